// The video driver: the only code outside the picture viewer that touches
// the display memory and the video BIOS. It sets the 320 x 200 graphics mode
// with 256 colours or text mode, writes single pixels and whole rows clipped
// to the clip rectangle, copies the whole screen out and back, writes
// characters of the BIOS font into their cells, and passes palette data to
// the DAC. Stands on the display hardware of the platform layer: display
// memory, the video BIOS and the DAC.
#pragma once

#include <cstdint>

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 200;
constexpr int16_t CARD_VGA = 99;        // the only display card code in use
constexpr int16_t MODE_GRAPHICS = 0;    // 320 x 200, 256 colours (BIOS mode 13h)
constexpr int16_t MODE_TEXT = 99;       // 80 x 25 text (BIOS mode 2)

// Left, top, right and bottom, all inclusive.
struct ClipRect {
    int16_t left, top, right, bottom;
};

struct ScreenDriver {
    int16_t cardCode;
    int16_t modeIndex;
    int16_t width, height;
    ClipRect clipRect;
};

// Until the first mode set the driver describes the 320 x 200 screen with
// the whole screen as its clip rectangle.
extern ScreenDriver screenDriver;

// Mode MODE_GRAPHICS sets BIOS mode 13h (clearing the screen), the size
// 320 x 200 and the whole screen as clip rectangle; MODE_TEXT sets BIOS mode
// 2 and keeps size and clip rectangle. Other modes only store the values.
void setVideoMode(int16_t card, int16_t mode);

// Pixel (x, y) is byte y * 320 + x of display memory. Outside the clip
// rectangle nothing happens. In text mode pixel memory is not shown and
// writes go nowhere (reads leave the destination as it was).
void putPixel(int x, int y, uint8_t colour);
void copyRowToScreen(int x, int y, int length, const uint8_t* source);
void copyRowFromScreen(int x, int y, int length, uint8_t* destination);

// The whole screen, SCREEN_BYTES bytes row by row, copied out and back in,
// the clip rectangle aside; in text mode as the rows above.
constexpr int SCREEN_BYTES = SCREEN_WIDTH * SCREEN_HEIGHT;
void saveWholeScreen(uint8_t* destination);
void restoreWholeScreen(const uint8_t* source);

// One character of the BIOS font in the cell at (column, row), through the
// video BIOS: in graphics mode an 8 x 8 cell of the 40 x 25 grid in `colour`
// on `background`, in text mode with `colour` as its attribute. The BIOS
// cursor is left on the cell; the clip rectangle does not count.
void putCharacterCell(int column, int row, uint8_t character, uint8_t colour, uint8_t background);

// Palette data: red, green, blue per entry, each 0..63.
void setDacBlock(int first, int count, const uint8_t* rgb);
void getDacBlock(int first, int count, uint8_t* rgb);
void setDacEntry(uint8_t red, uint8_t green, uint8_t blue, int index);
void getDacEntry(int index, uint8_t* red, uint8_t* green, uint8_t* blue);
