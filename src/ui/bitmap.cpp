// The bitmap header, bitmaps to and from the screen and between buffers,
// and frames and boxes.
#include "ui/bitmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ui/screen_driver.h"

namespace {

// Bitmaps here are byte arrays: a four-byte header holding width then height, high byte first, and
// pixels of one byte each in rows without padding. The header accessors supply the row stride for
// each copy, so a buffer must have its size set before it can be drawn, pasted into or cut from.
// Screen transfers go row by row through the screen driver, while buffer-to-buffer work clips or
// refuses on its own.
constexpr uint8_t STAMP_COLOUR = 15;

int readBigEndian16(const uint8_t* bytes) { return bytes[0] << 8 | bytes[1]; }

// Keeps the low 16 bits only: 320 is stored as 01h 40h, and 65536 would read back as 0.
void writeBigEndian16(uint8_t* bytes, int value) {
    bytes[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
    bytes[1] = static_cast<uint8_t>(value & 0xFF);
}

// Each axis is swapped on its own, so any two opposite corners describe the same box.
void orderCorners(int& x1, int& y1, int& x2, int& y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
}

}  // namespace

int bitmapWidth(const uint8_t* bitmap) { return readBigEndian16(bitmap); }

int bitmapHeight(const uint8_t* bitmap) { return readBigEndian16(bitmap + 2); }

void setBitmapSize(uint8_t* bitmap, int width, int height) {
    writeBigEndian16(bitmap, width);
    writeBigEndian16(bitmap + 2, height);
}

void putBitmap(int x, int y, const uint8_t* bitmap) {
    int width = bitmapWidth(bitmap);
    int height = bitmapHeight(bitmap);
    const uint8_t* row = bitmapPixels(bitmap);
    for (int r = 0; r < height; r++, row += width) copyRowToScreen(x, y + r, width, row);
}

// The destination needs room for the header plus width * height bytes. A negative size returns
// before the header is touched.
void getBitmap(int x, int y, int width, int height, uint8_t* destination) {
    if (width < 0 || height < 0) return;
    setBitmapSize(destination, width, height);
    uint8_t* row = bitmapPixels(destination);
    for (int r = 0; r < height; r++, row += width) copyRowFromScreen(x, y + r, width, row);
}

void pasteBitmap(uint8_t* destination, const uint8_t* source, int x, int y) {
    int destinationWidth = bitmapWidth(destination);
    int destinationHeight = bitmapHeight(destination);
    if (x < 0 || x >= destinationWidth || y < 0 || y >= destinationHeight) return;
    int sourceWidth = bitmapWidth(source);
    // Clips at the right and bottom only: a source 10 wide pasted at x = 315 into a width of 320
    // copies 5 columns.
    int columns = std::min(sourceWidth, destinationWidth - x);
    int rows = std::min(bitmapHeight(source), destinationHeight - y);
    for (int r = 0; r < rows; r++) {
        std::memcpy(bitmapPixels(destination) + (y + r) * destinationWidth + x,
                    bitmapPixels(source) + r * sourceWidth, static_cast<size_t>(columns));
    }
}

void cutBitmap(uint8_t* destination, const uint8_t* source, int x, int y, int width, int height) {
    int sourceWidth = bitmapWidth(source);
    if (x < 0 || y < 0 || width < 0 || height < 0) return;
    // A cut reaching past the source is refused whole, not clipped, and leaves the destination's
    // old header and pixels in place.
    if (x + width > sourceWidth || y + height > bitmapHeight(source)) return;
    setBitmapSize(destination, width, height);
    for (int r = 0; r < height; r++) {
        std::memcpy(bitmapPixels(destination) + r * width,
                    bitmapPixels(source) + (y + r) * sourceWidth + x, static_cast<size_t>(width));
    }
}

void stampShape(uint8_t* destination, const uint8_t* source, int x, int y) {
    int destinationWidth = bitmapWidth(destination);
    int destinationHeight = bitmapHeight(destination);
    int sourceWidth = bitmapWidth(source);
    int sourceHeight = bitmapHeight(source);
    for (int r = 0; r < sourceHeight; r++) {
        int targetRow = y + r;
        // Clipping per pixel lets a shape hang over any edge, including the left and top, where
        // pasteBitmap draws nothing.
        if (targetRow < 0 || targetRow >= destinationHeight) continue;
        for (int k = 0; k < sourceWidth; k++) {
            int targetColumn = x + k;
            if (targetColumn < 0 || targetColumn >= destinationWidth) continue;
            // Zero is transparent; any other value only marks the shape and is drawn in
            // STAMP_COLOUR.
            if (bitmapPixels(source)[r * sourceWidth + k] == 0) continue;
            bitmapPixels(destination)[targetRow * destinationWidth + targetColumn] = STAMP_COLOUR;
        }
    }
}

void drawFrame(int x1, int y1, int x2, int y2, uint8_t colour) {
    orderCorners(x1, y1, x2, y2);
    for (int x = x1; x <= x2; x++) {
        putPixel(x, y1, colour);
        putPixel(x, y2, colour);
    }
    for (int y = y1; y <= y2; y++) {
        putPixel(x1, y, colour);
        putPixel(x2, y, colour);
    }
}

void fillBox(int x1, int y1, int x2, int y2, uint8_t colour) {
    orderCorners(x1, y1, x2, y2);
    // Only the screen can be filled: keeping the row inside it also keeps
    // the copy inside the line buffer.
    x1 = std::max(x1, 0);
    x2 = std::min(x2, SCREEN_WIDTH - 1);
    y1 = std::max(y1, 0);
    y2 = std::min(y2, SCREEN_HEIGHT - 1);
    // A box wholly beside the screen ends up reversed: columns -20 to -5 become 0 to -5, a
    // negative row width. Rows need no such test, since their loop then runs zero times.
    if (x1 > x2) return;
    uint8_t line[SCREEN_WIDTH];
    std::memset(line, colour, sizeof line);
    for (int y = y1; y <= y2; y++) copyRowToScreen(x1, y, x2 - x1 + 1, line);
}
