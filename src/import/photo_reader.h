// PNG and JPEG pictures (".PNG", ".JPG", or any file that starts with their
// signatures), decoded by stb_image through the conversion's buffered
// source: PNG of every colour type and depth (16-bit samples keep their
// high byte), interlaced or not, with or without transparency; JPEG
// baseline and progressive, grey or colour, turned as its EXIF orientation
// says. Stands on stb_image and its resizer, the conversion's buffered
// source, the looks through JPEG markers and PNG chunks, and the picture
// container's row writer.
//
// The header reader decodes the whole picture, since its kind and size
// depend on all its pixels: transparent pixels are laid over black (the
// darkest shade of the backdrop), a picture over MAX_IMPORT_SIDE a side is
// scaled down to fit with an area filter (keeping its aspect), and a
// picture of at most 256 colours becomes kind 8 with exactly those colours
// (in the order they first appear, the rest of the palette black); any
// other becomes kind 24. The body reader writes the rows and frees the
// picture.
//
// Memory: a header announcing more than MAX_PHOTO_PIXELS is refused before
// anything is decoded; a 12-megapixel photograph takes well under 300 MB.
//
// readPngHeader, readJpegHeader: 0; -1 not the format's signature; -3 a
// picture stb_image cannot decode, a JPEG or PNG that the look through its
// markers or chunks refuses (import/jpeg_check.h, import/png_check.h), more
// than MAX_PHOTO_PIXELS, or no memory.
// readPhotoBody: 0.
#pragma once

#include <cstdint>

constexpr int64_t MAX_PHOTO_PIXELS = 64000000;

// The signatures that choose these readers whatever the file's name.
extern const uint8_t PNG_SIGNATURE[8];
extern const uint8_t JPEG_SIGNATURE[3];

int readPngHeader();
int readJpegHeader();
int readPhotoBody();

// The EXIF orientation (1..8) of JPEG data in `bytes`; 1 when it has none.
int jpegOrientation(const uint8_t* bytes, int32_t size);
