// The video driver: the mode set, clipped pixel and row copies in display
// memory, and the BIOS calls for character cells and the DAC.
#include "ui/screen_driver.h"

#include <cstring>

#include "platform/display.h"

ScreenDriver screenDriver = {CARD_VGA, MODE_GRAPHICS, SCREEN_WIDTH, SCREEN_HEIGHT,
                             {0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1}};

namespace {

constexpr int BIOS_MODE_GRAPHICS = 0x13;
constexpr int BIOS_MODE_TEXT = 0x02;

// Any mode value other than MODE_TEXT counts as graphics here, including values for which
// setVideoMode makes no BIOS call.
bool pixelMemoryShown() { return screenDriver.modeIndex != MODE_TEXT; }

// The part of a row that lies inside the clip rectangle: false when none
// does; otherwise x and length are cut and skip is how many leading bytes
// of the row are left out.
bool clipRow(int& x, int y, int& length, int& skip) {
    const ClipRect& clip = screenDriver.clipRect;
    skip = 0;
    if (x > clip.right || y > clip.bottom || y < clip.top) return false;
    // The right end is cut first, while x is still the requested start. With the left edge at 0, a
    // row of 10 bytes at x = -4 then gives skip 4, length 6 and x 0.
    if (x + length > clip.right + 1) length = clip.right - x + 1;
    if (x < clip.left) {
        skip = clip.left - x;
        length -= skip;
        x = clip.left;
    }
    return length > 0;
}

uint8_t* pixelAddress(int x, int y) { return displayMemory() + y * SCREEN_WIDTH + x; }

}  // namespace

void setVideoMode(int16_t card, int16_t mode) {
    screenDriver.cardCode = card;
    screenDriver.modeIndex = mode;
    if (mode == MODE_TEXT) {
        biosSetVideoMode(BIOS_MODE_TEXT);
    } else if (mode == MODE_GRAPHICS) {
        biosSetVideoMode(BIOS_MODE_GRAPHICS);
        screenDriver.width = SCREEN_WIDTH;
        screenDriver.height = SCREEN_HEIGHT;
        // Any narrower clip rectangle set before is lost with the mode change.
        screenDriver.clipRect = {0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};
    }
}

void putPixel(int x, int y, uint8_t colour) {
    const ClipRect& clip = screenDriver.clipRect;
    if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom) return;
    if (!pixelMemoryShown()) return;
    *pixelAddress(x, y) = colour;
}

void copyRowToScreen(int x, int y, int length, const uint8_t* source) {
    int skip = 0;
    if (!source || !pixelMemoryShown() || !clipRow(x, y, length, skip)) return;
    std::memcpy(pixelAddress(x, y), source + skip, static_cast<size_t>(length));
}

void copyRowFromScreen(int x, int y, int length, uint8_t* destination) {
    int skip = 0;
    if (!destination || !pixelMemoryShown() || !clipRow(x, y, length, skip)) return;
    // Bytes of the destination that belong to clipped pixels are left as they were, so the row
    // keeps its alignment.
    std::memcpy(destination + skip, pixelAddress(x, y), static_cast<size_t>(length));
}

void saveWholeScreen(uint8_t* destination) {
    if (pixelMemoryShown()) std::memcpy(destination, pixelAddress(0, 0), SCREEN_BYTES);
}

void restoreWholeScreen(const uint8_t* source) {
    if (pixelMemoryShown()) std::memcpy(pixelAddress(0, 0), source, SCREEN_BYTES);
}

void putCharacterCell(int column, int row, uint8_t character, uint8_t colour, uint8_t background) {
    biosSetCursor(row, column);
    biosWriteChar(character, colour, background, 1);
}

void setDacBlock(int first, int count, const uint8_t* rgb) { biosSetDacBlock(first, count, rgb); }

void getDacBlock(int first, int count, uint8_t* rgb) { biosGetDacBlock(first, count, rgb); }

void setDacEntry(uint8_t red, uint8_t green, uint8_t blue, int index) {
    biosSetDacEntry(index, red, green, blue);
}

void getDacEntry(int index, uint8_t* red, uint8_t* green, uint8_t* blue) {
    biosGetDacEntry(index, red, green, blue);
}
