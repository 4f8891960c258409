// Fitting a decoded PNG or JPEG to what the picture viewer shows whole, and
// the look at its colours that decides how it is kept:
// - a picture of at most 256 colours that the viewer's 6-bit palette keeps
//   apart (no two of them the same once each component loses its two low
//   bits) is a palette picture: at most 1280 x 1024 and no more rows than
//   the viewer's four bands hold at its width (256,000 pixels in all); a
//   larger one is sampled down, each new pixel the colour at its centre, so
//   that it keeps exactly its own colours;
// - any other is a true-colour picture: at most 640 x 480, the screen of
//   the high-colour view; a larger one is averaged down, each new pixel the
//   mean of the area it covers in linear light.
// Both keep their aspect; a picture that fits keeps its size and its exact
// pixels. Transparent pixels are laid over black first (a half transparent
// pixel gets half its colour).
//
// Stands on the decoded picture of import/stb_decoder.h and the picture
// viewer's sizes (resources/picture_viewer.h).
#pragma once

#include <cstdint>

#include "import/stb_decoder.h"

constexpr int32_t TRUE_COLOUR_VIEW_WIDTH = 640;
constexpr int32_t TRUE_COLOUR_VIEW_HEIGHT = 480;

struct PictureSize {
    int32_t width;
    int32_t height;
};

// The size a picture of `width` x `height` is kept at.
PictureSize fitTrueColour(int32_t width, int32_t height);
PictureSize fitPalette(int32_t width, int32_t height);
// True when the picture is taken as a palette picture.
bool coloursStayApart(const DecodedPicture& picture);

// The picture at `size` into `rgb` (3 bytes per pixel, red, green, blue,
// rows from the top), laid over black: averaged or sampled down, or copied
// when it has that size already.
void averageDown(const DecodedPicture& picture, PictureSize size, uint8_t* rgb);
void sampleDown(const DecodedPicture& picture, PictureSize size, uint8_t* rgb);
