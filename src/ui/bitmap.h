// Bitmaps and the drawing primitives built on the video driver. A bitmap is
// a plain byte buffer: width and height as 2-byte big-endian numbers, then
// one palette index per pixel, rows from the top, each row from the left.
// At most 65,536 bytes in all (a whole 320 x 200 screen fits). Whoever
// builds a bitmap owns its buffer; nothing here allocates.
#pragma once

#include <cstdint>

constexpr int BITMAP_HEADER_SIZE = 4;
constexpr int BITMAP_MAX_BYTES = 65536;

// Bytes a width x height bitmap takes, header included.
constexpr int bitmapBytes(int width, int height) { return BITMAP_HEADER_SIZE + width * height; }

int bitmapWidth(const uint8_t* bitmap);
int bitmapHeight(const uint8_t* bitmap);
void setBitmapSize(uint8_t* bitmap, int width, int height);

// Pixel (column, row) is bitmapPixels(bitmap)[row * width + column].
inline uint8_t* bitmapPixels(uint8_t* bitmap) { return bitmap + BITMAP_HEADER_SIZE; }
inline const uint8_t* bitmapPixels(const uint8_t* bitmap) { return bitmap + BITMAP_HEADER_SIZE; }

// Draws the bitmap opaque with its top-left pixel at (x, y), clipped.
void putBitmap(int x, int y, const uint8_t* bitmap);

// Writes the header (width, height) and reads the screen rectangle into the
// pixels; pixels of the rectangle outside the clip rectangle are left as
// they were. The buffer holds at least bitmapBytes(width, height).
void getBitmap(int x, int y, int width, int height, uint8_t* destination);

// Copies source into destination with its top-left pixel at (x, y), which
// must lie inside the destination (else nothing happens); what reaches past
// the destination's right or bottom edge is dropped.
void pasteBitmap(uint8_t* destination, const uint8_t* source, int x, int y);

// Makes a width x height bitmap of the source rectangle at (x, y), which
// must lie inside the source (else nothing happens, header included). The
// buffer holds at least bitmapBytes(width, height).
void cutBitmap(uint8_t* destination, const uint8_t* source, int x, int y, int width, int height);

// Sets destination pixels to colour 15 under every non-zero source pixel
// placed at (x, y); what falls outside the destination is dropped.
void stampShape(uint8_t* destination, const uint8_t* source, int x, int y);

// One-pixel outline and filled box with corners (x1, y1) and (x2, y2), both
// inclusive, in either order.
void drawFrame(int x1, int y1, int x2, int y2, uint8_t colour);
void fillBox(int x1, int y1, int x2, int y2, uint8_t colour);
