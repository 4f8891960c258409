// The display hardware in memory: one flat display memory, the DAC, the
// video BIOS services, the super-VGA bank registers and the conversion of
// whatever mode is in force into RGB pixels. Nothing here talks to a
// backend; backends read the display through renderDisplay.
#include "platform/display.h"

#include <algorithm>
#include <cstring>

#include "platform/font8x8.h"

namespace {

// Models a display adapter as one block of state, reached through video(): display memory, colour
// table, cursor, registers and the mode in force. Mode calls go through enterMode, which wipes the
// screen, so drawing has to follow a mode switch. Drawing comes either as raw bytes through
// displayMemory and vgaWindow or as characters through biosWriteChar and biosTeletype, and both
// end in the same memory. The mode's layout alone decides how renderDisplay reads those bytes as
// pixels. displayChanged compares the state with a private snapshot to tell whether the picture
// may differ.
constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
constexpr int TEXT_PITCH = TEXT_COLUMNS * 2;
constexpr int TEXT_BYTES = TEXT_ROWS * TEXT_PITCH;
constexpr uint8_t TEXT_BLANK = ' ';
constexpr uint8_t TEXT_DEFAULT_ATTR = 0x07;

// 40 cells of 8 pixels make 320 and 25 make 200, so this grid covers mode 13h exactly. The cell
// drawing code has no bounds check of its own and relies on that fit.
constexpr int GRAPHICS_COLUMNS = 40;
constexpr int GRAPHICS_ROWS = 25;
constexpr int CELL_SIZE = 8;

constexpr int DAC_ENTRIES = 256;
constexpr uint8_t DAC_COMPONENT_MASK = 0x3F;

constexpr uint16_t CARD1_MODE_KEY = 0x7930;
constexpr uint16_t EXTENSION_SET_MODE = 0x10F0;
constexpr uint16_t EXTENSION_DAC_MODE = 0x10F2;
constexpr uint16_t EXTENSION_DONE = 0x0010;

constexpr uint8_t GC_CARD1_BANK = 0x09;
constexpr int CARD1_BANK_UNIT = 4096;
constexpr int CARD23_BANK_UNIT = 65536;

// How the 64 KB window at A000:0000 is placed in display memory.
enum class BankScheme { None, GraphicsController, BankPort };

// The mode number does not identify a mode by itself: 0x13 stands for both MODE_13 and
// HICOLOR_320, and 0x2E for both 640 x 480 BankPort modes. Code that has to tell them apart must
// look at layout.kind too.
struct VideoMode {
    int biosMode;
    DisplayLayout layout;
    BankScheme banks;
};

constexpr VideoMode TEXT_MODE_2 = {0x02, {DisplayKind::Text, 640, 200, TEXT_PITCH}, BankScheme::None};
constexpr VideoMode TEXT_MODE_3 = {0x03, {DisplayKind::Text, 640, 200, TEXT_PITCH}, BankScheme::None};
constexpr VideoMode MODE_13 = {0x13, {DisplayKind::Indexed, 320, 200, 320}, BankScheme::None};
// The pitch is larger than the visible row: 320 pixels of 3 bytes take 960 of the 2048 bytes, and
// the rest of each row is never rendered.
constexpr VideoMode MODE_70 = {0x70, {DisplayKind::Bgr24, 320, 200, 2048}, BankScheme::GraphicsController};
constexpr VideoMode MODE_71 = {0x71, {DisplayKind::Bgr24, 640, 480, 2048}, BankScheme::GraphicsController};
constexpr VideoMode HICOLOR_320 = {0x13, {DisplayKind::Rgb15, 320, 200, 640}, BankScheme::BankPort};
constexpr VideoMode HICOLOR_640 = {0x2E, {DisplayKind::Rgb15, 640, 480, 1280}, BankScheme::BankPort};
constexpr VideoMode TRUECOLOR_640 = {0x2E, {DisplayKind::Bgr24, 640, 480, 1920}, BankScheme::BankPort};

struct Rgb6 {
    uint8_t red, green, blue;
};

struct VideoState {
    // Allocated once and never resized, since mode changes only refill it. Pointers handed out by
    // displayMemory therefore stay valid across mode switches.
    std::vector<uint8_t> memory = std::vector<uint8_t>(DISPLAY_MEMORY_SIZE, 0);
    Rgb6 dac[DAC_ENTRIES] = {};
    VideoMode mode = TEXT_MODE_3;
    int cursorRow = 0;
    int cursorColumn = 0;
    uint8_t sequencerIndex = 0;
    // With 256 entries and an 8-bit index, no index value can reach outside the array; the
    // graphics registers below use the same arrangement.
    uint8_t sequencer[256] = {};
    uint8_t graphicsIndex = 0;
    uint8_t graphics[256] = {};
    uint8_t bankPort = 0;
};

// What the display showed the last time displayChanged returned true.
struct DisplaySnapshot {
    bool taken = false;
    // Holds just the bytes the snapshot's mode shows, so its length also takes part in the
    // comparison.
    std::vector<uint8_t> memory;
    Rgb6 dac[DAC_ENTRIES] = {};
    int biosMode = 0;
    DisplayKind kind = DisplayKind::Text;
    int cursorRow = 0;
    int cursorColumn = 0;
};

// Declared early because enterMode and textCell need it, while its own body calls enterMode.
VideoState& video();

// ---- Palettes ------------------------------------------------------------------

// The 64 colours of the EGA palette: bits 0..2 add two thirds of blue,
// green and red, bits 3..5 one third.
Rgb6 egaColour(int index) {
    // Each component is 0, 21, 42 or 63. Index 20 (binary 010100) has the strong red bit and the
    // weak green bit, giving (42, 21, 0), a brown; index 56 has the three weak bits and gives the
    // grey (21, 21, 21).
    auto component = [index](int strongBit, int weakBit) {
        return static_cast<uint8_t>(((index >> strongBit) & 1) * 42 + ((index >> weakBit) & 1) * 21);
    };
    return {component(2, 5), component(1, 4), component(0, 3)};
}

// The 16 colours of the 16-colour modes, as the attribute controller
// routes them to the EGA palette entries.
constexpr uint8_t ATTRIBUTE_TO_DAC[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

void loadTextPalette(VideoState& state) {
    // The mask repeats the 64 colours four times, so all 256 entries are defined although text
    // attributes reach none above 63.
    for (int i = 0; i < DAC_ENTRIES; i++) state.dac[i] = egaColour(i & 63);
}

// One ring of 24 hues, blue - magenta - red - yellow - green - cyan, with
// components running between low and high.
void appendHueRing(std::vector<Rgb6>& palette, int high, int low) {
    constexpr int STEPS_PER_SECTOR = 4;
    // Adding half the divisor rounds to nearest. From 0 to 63, steps 0 to 4 give 0, 16, 32, 47 and
    // 63, so both ends are hit exactly.
    auto between = [high, low](int step) {
        return static_cast<uint8_t>(low + ((high - low) * step + STEPS_PER_SECTOR / 2) / STEPS_PER_SECTOR);
    };
    // A sector stops one step short of its end colour because the next sector starts with it.
    // Sector 0 runs from (0, 0, 63) to (47, 0, 63), and sector 1 opens with (63, 0, 63), so no hue
    // appears twice in a ring whose low is below its high.
    for (int sector = 0; sector < 6; sector++) {
        for (int step = 0; step < STEPS_PER_SECTOR; step++) {
            uint8_t rising = between(step);
            uint8_t falling = between(STEPS_PER_SECTOR - step);
            auto hi = static_cast<uint8_t>(high);
            auto lo = static_cast<uint8_t>(low);
            switch (sector) {
                case 0: palette.push_back({rising, lo, hi}); break;   // blue to magenta
                case 1: palette.push_back({hi, lo, falling}); break;  // magenta to red
                case 2: palette.push_back({hi, rising, lo}); break;   // red to yellow
                case 3: palette.push_back({falling, hi, lo}); break;  // yellow to green
                case 4: palette.push_back({lo, hi, rising}); break;   // green to cyan
                default: palette.push_back({lo, falling, hi}); break; // cyan to blue
            }
        }
    }
}

// The palette of the 256-colour mode: the 16 EGA colours, a 16-step grey
// ramp, nine hue rings (three intensities, each at three saturations) and
// black for the last eight entries.
std::vector<Rgb6> makeStandardPalette() {
    std::vector<Rgb6> palette;
    for (uint8_t attribute : ATTRIBUTE_TO_DAC) palette.push_back(egaColour(attribute));
    for (int i = 0; i < 16; i++) {
        // Spreads 0..63 over 16 steps with rounding: i = 1 gives 70 / 15 = 4, i = 8 gives 34 and i
        // = 15 gives 63.
        auto grey = static_cast<uint8_t>((i * 63 + 7) / 15);
        palette.push_back({grey, grey, grey});
    }
    // The low component sets the saturation: for 63 the three rings use 0, 31 and 44, and the
    // higher it is the paler the hues. Nine rings of 24 after the first 32 entries end at 248. The
    // order of the pushes is the palette numbering, so it must not change.
    constexpr int INTENSITIES[3] = {63, 28, 16};
    for (int high : INTENSITIES) {
        appendHueRing(palette, high, 0);
        appendHueRing(palette, high, high / 2);
        appendHueRing(palette, high, high * 7 / 10);
    }
    palette.resize(DAC_ENTRIES, Rgb6{0, 0, 0});
    return palette;
}

void loadStandardPalette(VideoState& state) {
    // Built on first use and then reused. The copy has no length check; it fits because
    // makeStandardPalette ends with exactly DAC_ENTRIES entries.
    static const std::vector<Rgb6> standard = makeStandardPalette();
    std::copy(standard.begin(), standard.end(), state.dac);
}

// ---- Modes -------------------------------------------------------------------------

uint8_t* textCell(int row, int column) {
    // A cell is two bytes, character then attribute: row 1, column 2 starts at 160 + 4 = 164.
    // Nothing is checked here, so callers must pass a position inside the 80 x 25 grid.
    return video().memory.data() + row * TEXT_PITCH + column * 2;
}

void clearTextRow(int row) {
    for (int column = 0; column < TEXT_COLUMNS; column++) {
        uint8_t* cell = textCell(row, column);
        cell[0] = TEXT_BLANK;
        cell[1] = TEXT_DEFAULT_ATTR;
    }
}

// The single way into a mode. Both bank registers return to 0, so vgaWindow starts at the
// beginning of display memory again. The high-colour modes leave the DAC as it was, because their
// pixels do not go through it.
void enterMode(const VideoMode& mode) {
    VideoState& state = video();
    state.mode = mode;
    // Has to come before the text rows are blanked, as it would otherwise turn their spaces and
    // attributes back into zeros.
    std::fill(state.memory.begin(), state.memory.end(), uint8_t{0});
    state.graphics[GC_CARD1_BANK] = 0;
    state.bankPort = 0;
    state.cursorRow = 0;
    state.cursorColumn = 0;
    if (mode.layout.kind == DisplayKind::Text) {
        for (int row = 0; row < TEXT_ROWS; row++) clearTextRow(row);
        loadTextPalette(state);
    } else if (mode.layout.kind == DisplayKind::Indexed) {
        loadStandardPalette(state);
    }
}

// The program starts in text mode 3, as the BIOS leaves it.
VideoState& video() {
    static VideoState state;
    // The flag is set before enterMode is called because enterMode calls video() again. That inner
    // call must find the flag set and return the finished state, or the two would recurse without
    // end.
    static bool started = false;
    if (!started) {
        started = true;
        enterMode(TEXT_MODE_3);
    }
    return state;
}

bool isTextMode() { return video().mode.layout.kind == DisplayKind::Text; }
bool isIndexedMode() { return video().mode.layout.kind == DisplayKind::Indexed; }

// Every mode other than text gets the 40-column grid, even the high-colour ones. The character
// services return early in those, so the value is used for mode 13h only.
int gridColumns() { return isTextMode() ? TEXT_COLUMNS : GRAPHICS_COLUMNS; }
int gridRows() { return isTextMode() ? TEXT_ROWS : GRAPHICS_ROWS; }

// ---- Character output -----------------------------------------------------------

// Draws one 8 x 8 cell of mode 13h: glyph pixels in foreground, the rest in
// background.
void drawGraphicsCell(int row, int column, uint8_t ch, uint8_t foreground, uint8_t background) {
    const uint8_t* glyph = glyph8x8(ch);
    uint8_t* memory = video().memory.data();
    for (int y = 0; y < CELL_SIZE; y++) {
        // Mode 13h has one byte per pixel, so row 2, column 3 starts at (2 * 8) * 320 + 3 * 8 =
        // 5144.
        uint8_t* pixel = memory + (row * CELL_SIZE + y) * MODE_13.layout.pitch + column * CELL_SIZE;
        for (int x = 0; x < CELL_SIZE; x++) {
            // Bit 7 of a glyph byte is the leftmost pixel.
            bool set = (glyph[y] >> (7 - x)) & 1;
            pixel[x] = set ? foreground : background;
        }
    }
}

bool cellOnGrid(int row, int column) {
    return row >= 0 && row < gridRows() && column >= 0 && column < gridColumns();
}

// Source and destination overlap, hence memmove. Text mode moves 3840 of 4000 bytes and blanks the
// last row with spaces in the default attribute; mode 13h moves 61,440 of 64,000 bytes and clears
// the last 8 pixel rows to colour 0.
void scrollUpOneLine() {
    uint8_t* memory = video().memory.data();
    if (isTextMode()) {
        std::memmove(memory, memory + TEXT_PITCH, TEXT_BYTES - TEXT_PITCH);
        clearTextRow(TEXT_ROWS - 1);
        return;
    }
    constexpr int pitch = MODE_13.layout.pitch;
    constexpr int screenBytes = pitch * MODE_13.layout.height;
    constexpr int lineBytes = pitch * CELL_SIZE;
    std::memmove(memory, memory + lineBytes, screenBytes - lineBytes);
    std::memset(memory + screenBytes - lineBytes, 0, lineBytes);
}

// Keeps the column, so a line break that should start at the left edge needs a carriage return
// (13) as well.
void lineFeed() {
    VideoState& state = video();
    if (state.cursorRow < gridRows() - 1) {
        state.cursorRow++;
    } else {
        state.cursorRow = gridRows() - 1;
        scrollUpOneLine();
    }
}

void teletypeDraw(uint8_t ch, uint8_t foreground) {
    VideoState& state = video();
    if (!cellOnGrid(state.cursorRow, state.cursorColumn)) return;
    if (isTextMode()) {
        // The attribute byte is left alone, so in text mode the foreground argument has no effect
        // and the new character takes the colours already in the cell.
        textCell(state.cursorRow, state.cursorColumn)[0] = ch;
    } else {
        drawGraphicsCell(state.cursorRow, state.cursorColumn, ch, foreground, 0);
    }
    state.cursorColumn++;
    // Wraps as soon as the last column is filled, not when the next character arrives. A character
    // written at row 24, column 79 therefore scrolls the screen at once and leaves the cursor at
    // row 24, column 0.
    if (state.cursorColumn >= gridColumns()) {
        state.cursorColumn = 0;
        lineFeed();
    }
}

// ---- Rendering ----------------------------------------------------------------------

uint8_t expandSixBits(uint8_t value) { return static_cast<uint8_t>((value << 2) | (value >> 4)); }
// Copying the top bits into the low ones stretches the range evenly: 31 becomes 248 + 7 = 255, 16
// becomes 132 and 0 stays 0. A plain shift would leave white at 248.
uint8_t expandFiveBits(int value) { return static_cast<uint8_t>((value << 3) | (value >> 2)); }

// Takes the index unchecked, so it must be 0..255; a display byte or an ATTRIBUTE_TO_DAC value
// always is. Six-bit 63, 42 and 21 come out as 255, 170 and 85.
void putDacColour(uint8_t* out, int index) {
    const Rgb6& entry = video().dac[index];
    out[0] = expandSixBits(entry.red);
    out[1] = expandSixBits(entry.green);
    out[2] = expandSixBits(entry.blue);
}

void renderIndexed(const DisplayLayout& layout, RgbImage& out) {
    const uint8_t* memory = video().memory.data();
    uint8_t* pixel = out.pixels.data();
    for (int y = 0; y < layout.height; y++) {
        const uint8_t* row = memory + y * layout.pitch;
        for (int x = 0; x < layout.width; x++, pixel += 3) putDacColour(pixel, row[x]);
    }
}

void renderRgb15(const DisplayLayout& layout, RgbImage& out) {
    const uint8_t* memory = video().memory.data();
    uint8_t* pixel = out.pixels.data();
    for (int y = 0; y < layout.height; y++) {
        const uint8_t* row = memory + y * layout.pitch;
        for (int x = 0; x < layout.width; x++, pixel += 3) {
            // Pixels are stored low byte first, with red in bits 10..14, green in 5..9 and blue in
            // 0..4. Bytes 00h 7Ch form 7C00h, which is full red; bit 15 is ignored.
            int word = row[2 * x] | (row[2 * x + 1] << 8);
            pixel[0] = expandFiveBits((word >> 10) & 0x1F);
            pixel[1] = expandFiveBits((word >> 5) & 0x1F);
            pixel[2] = expandFiveBits(word & 0x1F);
        }
    }
}

void renderBgr24(const DisplayLayout& layout, RgbImage& out) {
    const uint8_t* memory = video().memory.data();
    uint8_t* pixel = out.pixels.data();
    for (int y = 0; y < layout.height; y++) {
        const uint8_t* row = memory + y * layout.pitch;
        for (int x = 0; x < layout.width; x++, pixel += 3) {
            // Display memory holds blue, green, red, and the image wants red first, so the outer
            // two bytes change places.
            pixel[0] = row[3 * x + 2];
            pixel[1] = row[3 * x + 1];
            pixel[2] = row[3 * x];
        }
    }
}

// The cursor of text mode: a steady underline over the two bottom pixel rows
// of its cell, in the cell's foreground colour.
constexpr int CURSOR_FIRST_LINE = 6;

void renderTextCell(int row, int column, RgbImage& out) {
    const VideoState& state = video();
    const uint8_t* cell = textCell(row, column);
    const uint8_t* glyph = glyph8x8(cell[0]);
    uint8_t foreground[3], background[3];
    // The low nibble picks the foreground and bits 4..6 the background; bit 7 is ignored, so there
    // is no blinking or bright background. Attribute 1Fh gives DAC entry 63 on entry 1, white on
    // blue.
    putDacColour(foreground, ATTRIBUTE_TO_DAC[cell[1] & 0x0F]);
    putDacColour(background, ATTRIBUTE_TO_DAC[(cell[1] >> 4) & 0x07]);
    bool cursorHere = row == state.cursorRow && column == state.cursorColumn;
    for (int y = 0; y < CELL_SIZE; y++) {
        uint8_t bits = glyph[y];
        if (cursorHere && y >= CURSOR_FIRST_LINE) bits = 0xFF;
        // Image rows are packed without padding, so row 1, column 2 starts at (8 * 640 + 16) * 3 =
        // 15,408. This needs out.width and the pixel buffer to be set first, which renderDisplay
        // does.
        uint8_t* pixel = out.pixels.data() + ((row * CELL_SIZE + y) * out.width + column * CELL_SIZE) * 3;
        for (int x = 0; x < CELL_SIZE; x++, pixel += 3) {
            const uint8_t* colour = ((bits >> (7 - x)) & 1) ? foreground : background;
            std::memcpy(pixel, colour, 3);
        }
    }
}

void renderText(RgbImage& out) {
    for (int row = 0; row < TEXT_ROWS; row++) {
        for (int column = 0; column < TEXT_COLUMNS; column++) renderTextCell(row, column, out);
    }
}

// The bytes of display memory the mode in force shows.
size_t bytesInUse(const DisplayLayout& layout) {
    // Text height counts pixel rows, not memory rows, so pitch times height would give 32,000
    // bytes where the text occupies only 4000.
    if (layout.kind == DisplayKind::Text) return TEXT_BYTES;
    return static_cast<size_t>(layout.pitch) * layout.height;
}

}  // namespace

// ---- Display memory -------------------------------------------------------------

uint8_t* displayMemory() { return video().memory.data(); }

// The bank is applied when this is called, not when the pointer is used. After a bank register
// write the caller has to fetch the window again, or it keeps writing to the old bank.
uint8_t* vgaWindow() {
    const VideoState& state = video();
    long offset = 0;
    if (state.mode.banks == BankScheme::GraphicsController) {
        offset = static_cast<long>(state.graphics[GC_CARD1_BANK]) * CARD1_BANK_UNIT;
    } else if (state.mode.banks == BankScheme::BankPort) {
        offset = static_cast<long>(state.bankPort & 0x0F) * CARD23_BANK_UNIT;
    }
    // Keeps a full 64 KB behind the returned pointer. The highest banks start at 255 * 4096 =
    // 1,044,480 and 15 * 65536 = 983,040, both under the limit of 1,048,576, so the clamp only
    // matters if the units or the memory size change.
    offset = std::min<long>(offset, DISPLAY_MEMORY_SIZE - VGA_WINDOW_SIZE);
    return video().memory.data() + offset;
}

// ---- Video BIOS ------------------------------------------------------------------

void biosSetVideoMode(int mode, uint16_t bx) {
    switch (mode) {
        case 0x02: enterMode(TEXT_MODE_2); break;
        case 0x03: enterMode(TEXT_MODE_3); break;
        case 0x13: enterMode(MODE_13); break;
        case 0x70:
            // Without the key the request is dropped silently, and the old mode and its picture
            // remain. A caller can find out through biosGetVideoMode.
            if (bx == CARD1_MODE_KEY) enterMode(MODE_70);
            break;
        case 0x71:
            if (bx == CARD1_MODE_KEY) enterMode(MODE_71);
            break;
        default: break;
    }
}

int biosGetVideoMode() { return video().mode.biosMode; }

uint16_t biosVideoExtension(uint16_t ax, uint16_t bx) {
    uint8_t bl = bx & 0xFF;
    uint8_t bh = bx >> 8;
    if (ax == EXTENSION_SET_MODE) {
        if (bl == 0x13) {
            enterMode(HICOLOR_320);
        } else if (bl == 0x2E) {
            enterMode(HICOLOR_640);
        } else if (bl == 0xFF && bh == 0x2E) {
            enterMode(TRUECOLOR_640);
        } else {
            // Handing AX back unchanged signals a refused call, since no accepted AX equals
            // EXTENSION_DONE.
            return ax;
        }
        return EXTENSION_DONE;
    }
    // Accepted without changing any state; the mode's layout already settles how pixels are
    // decoded.
    if (ax == EXTENSION_DAC_MODE && bl == 1) return EXTENSION_DONE;
    return ax;
}

void biosSetDacEntry(int index, uint8_t red, uint8_t green, uint8_t blue) {
    if (index < 0 || index >= DAC_ENTRIES) return;
    video().dac[index] = {static_cast<uint8_t>(red & DAC_COMPONENT_MASK),
                          static_cast<uint8_t>(green & DAC_COMPONENT_MASK),
                          static_cast<uint8_t>(blue & DAC_COMPONENT_MASK)};
}

// The entries of a block that exist: a block running past the last entry
// stops there.
int dacBlockLength(int first, int count) {
    // Compares with the room left instead of adding first and count, which could overflow. A block
    // of 10 from entry 250 gives 6, and a start outside the table gives 0.
    if (first < 0 || first >= DAC_ENTRIES || count <= 0) return 0;
    return std::min(count, DAC_ENTRIES - first);
}

void biosSetDacBlock(int first, int count, const uint8_t* rgb) {
    if (!rgb) return;
    // Only the entries that exist are read from rgb, three bytes each, so a block cut short at
    // entry 255 leaves the rest of the buffer unread.
    for (int i = 0; i < dacBlockLength(first, count); i++) {
        biosSetDacEntry(first + i, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }
}

void biosGetDacEntry(int index, uint8_t* red, uint8_t* green, uint8_t* blue) {
    // An index outside the table reads as black, and any of the three outputs may be null.
    Rgb6 entry{0, 0, 0};
    if (index >= 0 && index < DAC_ENTRIES) entry = video().dac[index];
    if (red) *red = entry.red;
    if (green) *green = entry.green;
    if (blue) *blue = entry.blue;
}

void biosGetDacBlock(int first, int count, uint8_t* rgb) {
    if (!rgb) return;
    for (int i = 0; i < dacBlockLength(first, count); i++) {
        biosGetDacEntry(first + i, &rgb[3 * i], &rgb[3 * i + 1], &rgb[3 * i + 2]);
    }
}

// Clamps to the text grid in every mode, so in mode 13h the column can be 40..79, off the screen.
// biosWriteChar then draws nothing, while biosTeletype first pulls the cursor back to column 39.
void biosSetCursor(int row, int column) {
    video().cursorRow = std::clamp(row, 0, TEXT_ROWS - 1);
    video().cursorColumn = std::clamp(column, 0, TEXT_COLUMNS - 1);
}

void biosGetCursor(int* row, int* column) {
    if (row) *row = video().cursorRow;
    if (column) *column = video().cursorColumn;
}

void biosWriteChar(uint8_t ch, uint8_t bl, uint8_t bh, int count) {
    if (!isTextMode() && !isIndexedMode()) return;
    const VideoState& state = video();
    int columns = gridColumns();
    int cellCount = gridRows() * columns;
    int position = state.cursorRow * columns + state.cursorColumn;
    if (state.cursorColumn >= columns) return;
    // Runs on into the following rows but stops at the last cell without scrolling. In text mode,
    // 5 copies from row 24, column 78 start at position 1998 and fill only cells 1998 and 1999. A
    // count of zero or less writes nothing.
    for (int i = 0; i < count && position + i < cellCount; i++) {
        int row = (position + i) / columns;
        int column = (position + i) % columns;
        if (isTextMode()) {
            uint8_t* cell = textCell(row, column);
            cell[0] = ch;
            cell[1] = bl;
        } else {
            drawGraphicsCell(row, column, ch, bl, bh);
        }
    }
}

void biosTeletype(uint8_t ch, uint8_t fg) {
    // Cells are drawn as text bytes or as one-byte pixels, which fits neither high-colour format,
    // so the call does nothing there.
    if (!isTextMode() && !isIndexedMode()) return;
    VideoState& state = video();
    state.cursorColumn = std::min(state.cursorColumn, gridColumns() - 1);
    switch (ch) {
        case 7: break;
        case 8:
            // Only moves the cursor: the character stays on screen, and column 0 does not step
            // back to the previous row.
            if (state.cursorColumn > 0) state.cursorColumn--;
            break;
        case 10: lineFeed(); break;
        case 13: state.cursorColumn = 0; break;
        default: teletypeDraw(ch, fg); break;
    }
}

// ---- Super-VGA registers -----------------------------------------------------------

void videoPortWrite8(uint16_t port, uint8_t value) {
    VideoState& state = video();
    switch (port) {
        case 0x3C4: state.sequencerIndex = value; break;
        // Data goes to the register chosen by the last index write, so the index port has to be
        // written first. The choice persists until the next index write.
        case 0x3C5: state.sequencer[state.sequencerIndex] = value; break;
        case 0x3CE: state.graphicsIndex = value; break;
        case 0x3CF: state.graphics[state.graphicsIndex] = value; break;
        case 0x3CD: state.bankPort = value; break;
        default: break;
    }
}

// The low byte must go first because it selects the register that the high byte fills. Writing
// 1009h to port 3CEh selects register 09h and stores 10h, which moves the card-1 window to 16 *
// 4096 = 65,536.
void videoPortWrite16(uint16_t port, uint16_t value) {
    videoPortWrite8(port, static_cast<uint8_t>(value & 0xFF));
    videoPortWrite8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t videoPortRead8(uint16_t port) {
    const VideoState& state = video();
    switch (port) {
        case 0x3C4: return state.sequencerIndex;
        case 0x3C5: return state.sequencer[state.sequencerIndex];
        case 0x3CE: return state.graphicsIndex;
        case 0x3CF: return state.graphics[state.graphicsIndex];
        case 0x3CD: return state.bankPort;
        default: return 0xFF;
    }
}

// ---- What the backends show ---------------------------------------------------------

DisplayLayout currentDisplayLayout() { return video().mode.layout; }

void renderDisplay(RgbImage& out) {
    const DisplayLayout layout = currentDisplayLayout();
    out.width = layout.width;
    out.height = layout.height;
    // Sized before any renderer runs, as they write through raw pointers and count on width *
    // height * 3 bytes being there.
    out.pixels.assign(static_cast<size_t>(layout.width) * layout.height * 3, 0);
    switch (layout.kind) {
        case DisplayKind::Indexed: renderIndexed(layout, out); break;
        case DisplayKind::Text: renderText(out); break;
        case DisplayKind::Rgb15: renderRgb15(layout, out); break;
        case DisplayKind::Bgr24: renderBgr24(layout, out); break;
    }
}

// There is one snapshot for the whole program, and returning true replaces it. A change is thus
// reported once: a second caller asking right afterwards gets false.
bool displayChanged() {
    static DisplaySnapshot last;
    const VideoState& state = video();
    const DisplayLayout layout = state.mode.layout;
    size_t used = bytesInUse(layout);
    // The size test stands before memcmp so that memory is compared only when both sides hold the
    // same number of bytes. Mode number and kind are both checked because modes share numbers. The
    // cursor counts in every mode, even where it is not drawn.
    bool same = last.taken && last.biosMode == state.mode.biosMode && last.kind == layout.kind &&
                last.cursorRow == state.cursorRow && last.cursorColumn == state.cursorColumn &&
                last.memory.size() == used && std::memcmp(last.memory.data(), state.memory.data(), used) == 0 &&
                std::memcmp(last.dac, state.dac, sizeof state.dac) == 0;
    if (same) return false;
    last.taken = true;
    last.biosMode = state.mode.biosMode;
    last.kind = layout.kind;
    last.cursorRow = state.cursorRow;
    last.cursorColumn = state.cursorColumn;
    last.memory.assign(state.memory.begin(), state.memory.begin() + static_cast<long>(used));
    std::memcpy(last.dac, state.dac, sizeof state.dac);
    return true;
}

// Does not check the mode: in a graphics mode it returns whatever pixel byte lies at that offset.
// Positions outside the grid give 0.
uint8_t textCharAt(int row, int column) {
    if (row < 0 || row >= TEXT_ROWS || column < 0 || column >= TEXT_COLUMNS) return 0;
    return textCell(row, column)[0];
}

uint8_t textAttrAt(int row, int column) {
    if (row < 0 || row >= TEXT_ROWS || column < 0 || column >= TEXT_COLUMNS) return 0;
    return textCell(row, column)[1];
}
