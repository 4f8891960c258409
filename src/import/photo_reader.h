// PNG and JPEG pictures (".PNG", ".JPG", or any file that starts with their
// signatures), decoded by stb_image (import/stb_decoder.h): PNG of every
// colour type and depth (16-bit samples keep their high byte), interlaced
// or not, with or without transparency (an alpha channel, or a transparent
// colour of a palette, grey or true-colour picture); JPEG baseline and
// progressive, grey or colour, turned as its EXIF orientation says. Stands
// on the looks through JPEG markers and PNG chunks, stb_image built with
// counted memory, the fit to the viewer (import/photo_fit.h), the
// conversion's buffered source and the picture container's row writer.
//
// The header reader decodes the whole picture, since its kind and size
// depend on all its pixels: transparent pixels are laid over black (the
// darkest shade of the backdrop), and the picture is fitted to what the
// viewer shows whole, as a palette picture (kind 8, exactly its colours in
// the order they first appear, the rest of the palette black) when the
// 6-bit palette keeps its colours apart, else in true colour (kind 24).
// The body reader writes the rows and frees the picture.
//
// Bounds, before anything is decoded: a file cut short, a header of more
// than MAX_PHOTO_PIXELS, a JPEG of more than MAX_JPEG_BLOCKS_DECODED
// blocks of decoding, and any file whose decoding would hold more than
// MAX_DECODING_BYTES at once are refused (with their REFUSAL_ reason); the
// decoding itself may hold only a little more than its layout needs, so
// that data unpacking to more than its picture fails within that.
//
// readPngHeader, readJpegHeader: 0; -1 not the format's signature; -3 a
// picture stb_image cannot decode, one that the look at its markers or
// chunks refuses (import/jpeg_check.h, import/png_check.h), beyond the
// bounds, or no memory.
// readPhotoBody: 0.
#pragma once

#include <cstdint>

constexpr int64_t MAX_PHOTO_PIXELS = 64000000;
constexpr int64_t MAX_DECODING_BYTES = int64_t{448} << 20;

// The signatures that choose these readers whatever the file's name.
extern const uint8_t PNG_SIGNATURE[8];
extern const uint8_t JPEG_SIGNATURE[3];

int readPngHeader();
int readJpegHeader();
int readPhotoBody();

// The EXIF orientation (1..8) of JPEG data in `bytes`; 1 when it has none.
int jpegOrientation(const uint8_t* bytes, int32_t size);
