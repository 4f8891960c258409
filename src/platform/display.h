// The display hardware as the game sees it: display memory, the 256-entry
// DAC, the video BIOS services and the super-VGA registers of the three
// high-colour display cards. Backends turn whatever is current into pixels.
// Stands on the 8 x 8 character set only.
#pragma once

#include <cstdint>
#include <vector>

// ---- Display memory --------------------------------------------------------

// Total display memory. The largest high-colour layout (2048-byte rows,
// 480 rows) fits, with one spare 64 KB window behind it.
constexpr int DISPLAY_MEMORY_SIZE = 2048 * 512 + 65536;
constexpr int VGA_WINDOW_SIZE = 65536;

// The start of display memory. In mode 13h pixel (x, y) is byte y * 320 + x
// of the first 64,000 bytes.
uint8_t* displayMemory();

// The 64 KB window at A000:0000: display memory from the selected write bank
// on (bank 0 in mode 13h, where it is the same as displayMemory()).
uint8_t* vgaWindow();

// ---- Video BIOS (interrupt 10h) ----------------------------------------------

// AH = 00h. Mode 13h (320 x 200 x 256) and mode 2 (80 x 25 text) clear the
// screen; mode 13h also loads the standard VGA palette. Modes 70h and 71h
// (card type 1: 24-bit, 2048-byte rows, 320 x 200 or 640 x 480) are accepted
// only with bx == 0x7930. Any other mode leaves everything as it was.
void biosSetVideoMode(int mode, uint16_t bx = 0);

// AH = 0Fh: the mode in force.
int biosGetVideoMode();

// The BIOS extension: AX = 10F0h sets a high-colour mode (BL = 13h: 15-bit
// 320 x 200, 640-byte rows; BL = 2Eh: 15-bit 640 x 480, 1280-byte rows;
// BL = FFh with BH = 2Eh: 24-bit 640 x 480, 1920-byte rows); AX = 10F2h
// with BL = 1 is the DAC mode call. Returns AX: 0010h when done.
uint16_t biosVideoExtension(uint16_t ax, uint16_t bx);

// The four DAC services: AX = 1010h, 1012h, 1015h, 1017h. Components are
// 6-bit (0..63); larger values are kept to their low 6 bits, as the DAC does.
void biosSetDacEntry(int index, uint8_t red, uint8_t green, uint8_t blue);
void biosSetDacBlock(int first, int count, const uint8_t* rgb);
void biosGetDacEntry(int index, uint8_t* red, uint8_t* green, uint8_t* blue);
void biosGetDacBlock(int first, int count, uint8_t* rgb);

// AH = 02h: cursor to (row, column) of the character grid.
void biosSetCursor(int row, int column);
void biosGetCursor(int* row, int* column);

// AH = 09h: count copies of ch at the cursor, the cursor not moving. In mode
// 13h each is an 8 x 8 cell in colour bl on background colour bh; in text
// mode bl is the attribute.
void biosWriteChar(uint8_t ch, uint8_t bl, uint8_t bh, int count = 1);

// AH = 0Eh: teletype output at the cursor, handling 7, 8, 10 and 13, with
// wrapping and scrolling. In mode 13h a 40 x 25 grid, each cell drawn whole:
// glyph pixels in colour fg, the rest 0; in text mode 80 x 25 with the
// cell's attribute kept.
void biosTeletype(uint8_t ch, uint8_t fg = 15);

// ---- Super-VGA registers ------------------------------------------------------

// Ports 3C4h (sequencer, 16-bit writes), 3CEh/3CFh (graphics controller:
// index 09h is the card-1 bank in 4 KB units), 3CDh (card-2/3 bank: low
// nibble write bank, high nibble read bank, 64 KB units).
void videoPortWrite8(uint16_t port, uint8_t value);
void videoPortWrite16(uint16_t port, uint16_t value);
uint8_t videoPortRead8(uint16_t port);

// ---- What the backends show -----------------------------------------------------

enum class DisplayKind { Indexed, Text, Rgb15, Bgr24 };

// The layout of the mode in force.
struct DisplayLayout {
    DisplayKind kind;
    int width, height;  // in pixels (text: 640 x 200, 8 x 8 cells)
    int pitch;          // bytes per row of display memory (indexed and high colour)
};
DisplayLayout currentDisplayLayout();

// An RGB picture of the display, 8 bits per component, rows from the top.
// It is meant to be shown at a 4:3 picture whatever its size.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * height * 3
};
void renderDisplay(RgbImage& out);

// True when what the display shows (memory in use, DAC, text, mode) differs
// from the last time this returned true; the first call is true.
bool displayChanged();

// Text mode contents, for tests: character and attribute at (row, column).
uint8_t textCharAt(int row, int column);
uint8_t textAttrAt(int row, int column);
