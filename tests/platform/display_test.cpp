// The display hardware in memory: modes, DAC, BIOS character output, the
// banked high-colour layouts and what renderDisplay makes of them.
#include "platform/display.h"
#include "support/dac_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <tuple>

#include "platform/font8x8.h"

namespace {

// Pixels are packed as three bytes in red, green, blue order with no padding between rows, so
// pixel (2, 3) of a 320 wide image starts at byte (3 * 320 + 2) * 3 = 2886. The index is not
// checked against the buffer, so callers assert the image size first.
Rgb renderedPixel(const RgbImage& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 3];
    return {p[0], p[1], p[2]};
}

// Widens a six-bit DAC value to eight bits by repeating its top two bits at the bottom, so that
// both ends of the range are reached: 0 gives 0, 21 gives 84 | 1 = 85, 32 gives 128 | 2 = 130 and
// 63 gives 255. The argument must be at most 63.
uint8_t expand6(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// The colour renderDisplay should give for a DAC entry. It reads the DAC at the time of the call,
// so it must run while the mode under test is still set.
Rgb dacAsRendered(int index) {
    Rgb entry = dacEntry(index);
    return {expand6(entry.red), expand6(entry.green), expand6(entry.blue)};
}

// A glyph is eight bytes, one per row from the top, and bit 7 is the leftmost pixel. Hence the
// shift of 7 for x = 0 and of 0 for x = 7.
bool glyphPixel(uint8_t ch, int x, int y) { return (glyph8x8(ch)[y] >> (7 - x)) & 1; }

// Mode 13h holds one byte per pixel in rows of 320, so (23, 16) is byte 16 * 320 + 23 = 5143.
uint8_t mode13Pixel(int x, int y) { return displayMemory()[y * 320 + x]; }

// Every pixel of the 8 x 8 cell at (row, column) of mode 13h is the glyph
// of ch in foreground on background.
void expectGraphicsCell(int row, int column, uint8_t ch, uint8_t foreground, uint8_t background) {
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++) {
            uint8_t expected = glyphPixel(ch, x, y) ? foreground : background;
            // A failed ASSERT in a helper returns from the helper only. It stops after one wrong
            // pixel instead of reporting 64, and the calling test carries on with its next line.
            ASSERT_EQ(mode13Pixel(column * 8 + x, row * 8 + y), expected)
                << "cell " << row << "," << column << " pixel " << x << "," << y;
        }
    }
}

// Sends control characters such as \a, \b, \r and \n through as they are, so tests can write them
// inside the text. The foreground matters in mode 13h; the text mode test shows cells keeping the
// attribute they already had.
void teletype(const std::string& text, uint8_t fg = 15) {
    for (char c : text) biosTeletype(static_cast<uint8_t>(c), fg);
}

// Starts from -1, which is no valid position, so a biosGetCursor that fills in nothing makes the
// comparison fail. The pair is row first, then column.
std::pair<int, int> cursor() {
    int row = -1, column = -1;
    biosGetCursor(&row, &column);
    return {row, column};
}

// ---- Character set ---------------------------------------------------------------

TEST(DisplayFont, PrintableGlyphsAreDrawnDistinctAndInTheirRows) {
    std::set<std::string> shapes;
    for (int ch = 0; ch < 256; ch++) {
        const uint8_t* glyph = glyph8x8(static_cast<uint8_t>(ch));
        // The length is given because a blank row in a glyph is a zero byte, which would end a C
        // string early.
        std::string shape(reinterpret_cast<const char*>(glyph), 8);
        bool blank = shape == std::string(8, '\0');
        // Characters 33 to 126 need a visible shape of their own. The rest, including the space,
        // 127 and the upper half, must be blank.
        if (ch > 32 && ch < 127) {
            EXPECT_FALSE(blank) << "character " << ch;
            EXPECT_TRUE(shapes.insert(shape).second) << "character " << ch << " looks like another";
        } else {
            EXPECT_TRUE(blank) << "character " << ch;
        }
        bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
        bool descender = std::string("gjpqy").find(static_cast<char>(ch)) != std::string::npos;
        if (letter) {
            // Row 7 is the gap between text lines, and only the letters g, j, p, q and y may reach
            // into it. Digits and punctuation are left out of this check.
            EXPECT_EQ(glyph[7] != 0, descender) << "character " << static_cast<char>(ch);
        }
    }
}

// ---- Modes -------------------------------------------------------------------------

TEST(DisplayModes, Mode13ClearsMemoryAndLoadsTheStandardPalette) {
    biosSetVideoMode(0x13);
    // Memory, a DAC entry and the cursor are all disturbed between two sets of the same mode, so
    // the checks below fail if setting the mode already in use is treated as nothing to do.
    std::memset(displayMemory(), 0x5A, DISPLAY_MEMORY_SIZE);
    biosSetDacEntry(15, 1, 2, 3);
    biosSetCursor(4, 7);
    biosSetVideoMode(0x13);

    EXPECT_EQ(biosGetVideoMode(), 0x13);
    DisplayLayout layout = currentDisplayLayout();
    EXPECT_EQ(layout.kind, DisplayKind::Indexed);
    EXPECT_EQ(std::tie(layout.width, layout.height, layout.pitch), std::make_tuple(320, 200, 320));
    EXPECT_EQ(cursor(), std::make_pair(0, 0));
    for (int i = 0; i < DISPLAY_MEMORY_SIZE; i++) ASSERT_EQ(displayMemory()[i], 0) << "byte " << i;

    EXPECT_EQ(dacEntry(0), (Rgb{0, 0, 0}));
    EXPECT_EQ(dacEntry(1), (Rgb{0, 0, 42}));
    // Brown is the odd one among the first colours: its green is 21, half of the usual 42, which
    // would give a dark yellow.
    EXPECT_EQ(dacEntry(6), (Rgb{42, 21, 0}));
    EXPECT_EQ(dacEntry(7), (Rgb{42, 42, 42}));
    EXPECT_EQ(dacEntry(15), (Rgb{63, 63, 63}));
    EXPECT_EQ(dacEntry(16), (Rgb{0, 0, 0}));
    EXPECT_EQ(dacEntry(31), (Rgb{63, 63, 63}));
    // Entries 16 to 31 are a grey ramp that rises strictly from black to white. Starting at 17
    // lets each entry be compared with the one before it.
    for (int i = 17; i < 32; i++) {
        Rgb grey = dacEntry(i);
        EXPECT_TRUE(grey.red == grey.green && grey.green == grey.blue) << i;
        EXPECT_GT(grey.red, dacEntry(i - 1).red) << i;
    }
    EXPECT_EQ(dacEntry(32), (Rgb{0, 0, 63}));  // the first hue ring starts at full blue
    EXPECT_EQ(dacEntry(40), (Rgb{63, 0, 0}));
    EXPECT_EQ(dacEntry(48), (Rgb{0, 63, 0}));
    for (int i = 248; i < 256; i++) EXPECT_EQ(dacEntry(i), (Rgb{0, 0, 0})) << i;
    std::set<std::tuple<int, int, int>> distinct;
    for (int i = 0; i < 248; i++) {
        Rgb c = dacEntry(i);
        distinct.insert({c.red, c.green, c.blue});
    }
    // A lower bound rather than 248, since repeats are expected: black is at both 0 and 16, and
    // white at both 15 and 31.
    EXPECT_GT(distinct.size(), 220u);
}

TEST(DisplayModes, TextModesClearTheCellsAndLoadTheTextPalette) {
    for (int mode : {2, 3}) {
        biosSetVideoMode(0x13);
        // 41h is neither a space (20h) nor the attribute 07h, so a byte left behind by the
        // graphics mode cannot pass for a cleared cell.
        std::memset(displayMemory(), 0x41, 64000);
        biosSetVideoMode(mode);
        EXPECT_EQ(biosGetVideoMode(), mode);
        EXPECT_EQ(currentDisplayLayout().kind, DisplayKind::Text);
        EXPECT_EQ(cursor(), std::make_pair(0, 0));
        for (int row = 0; row < 25; row++) {
            for (int column = 0; column < 80; column++) {
                ASSERT_EQ(textCharAt(row, column), ' ');
                ASSERT_EQ(textAttrAt(row, column), 0x07);
            }
        }
        EXPECT_EQ(dacEntry(7), (Rgb{42, 42, 42}));
        // The text palette is laid out differently from that of mode 13h. Text colour 6 goes
        // through entry 20 and colours 8 to 15 through entries 56 to 63, so brown, dark grey and
        // white are looked up there.
        EXPECT_EQ(dacEntry(20), (Rgb{42, 21, 0}));
        EXPECT_EQ(dacEntry(56), (Rgb{21, 21, 21}));
        EXPECT_EQ(dacEntry(63), (Rgb{63, 63, 63}));
    }
}

TEST(DisplayModes, HighColourModesHaveTheirLayouts) {
    // The layout is given as kind, width, height and pitch in bytes. The pitch may exceed the
    // visible row: mode 70h shows 320 * 3 = 960 bytes of each 2048.
    struct Case {
        const char* name;
        std::function<void()> set;
        int biosMode;
        DisplayLayout layout;
    };
    const Case cases[] = {
        {"70h", [] { biosSetVideoMode(0x70, 0x7930); }, 0x70, {DisplayKind::Bgr24, 320, 200, 2048}},
        {"71h", [] { biosSetVideoMode(0x71, 0x7930); }, 0x71, {DisplayKind::Bgr24, 640, 480, 2048}},
        {"10F0h 13h", [] { EXPECT_EQ(biosVideoExtension(0x10F0, 0x0013), 0x0010); }, 0x13,
         {DisplayKind::Rgb15, 320, 200, 640}},
        {"10F0h 2Eh", [] { EXPECT_EQ(biosVideoExtension(0x10F0, 0x002E), 0x0010); }, 0x2E,
         {DisplayKind::Rgb15, 640, 480, 1280}},
        {"10F0h FFh 2Eh", [] { EXPECT_EQ(biosVideoExtension(0x10F0, 0x2EFF), 0x0010); }, 0x2E,
         {DisplayKind::Bgr24, 640, 480, 1920}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from mode 13h with filled memory and non-zero bank registers, so the
        // zeros expected afterwards can only come from the mode set and not from the case before.
        biosSetVideoMode(0x13);
        std::memset(displayMemory(), 0x77, DISPLAY_MEMORY_SIZE);
        videoPortWrite8(0x3CD, 0x33);
        videoPortWrite8(0x3CE, 0x09);
        videoPortWrite8(0x3CF, 0x20);
        c.set();
        EXPECT_EQ(biosGetVideoMode(), c.biosMode);
        DisplayLayout layout = currentDisplayLayout();
        EXPECT_EQ(layout.kind, c.layout.kind);
        EXPECT_EQ(std::tie(layout.width, layout.height, layout.pitch),
                  std::tie(c.layout.width, c.layout.height, c.layout.pitch));
        EXPECT_EQ(videoPortRead8(0x3CD), 0);
        // Port 3CFh reads whichever register 3CEh has selected, so index 09h is chosen again
        // before its value is read.
        videoPortWrite8(0x3CE, 0x09);
        EXPECT_EQ(videoPortRead8(0x3CF), 0);
        EXPECT_EQ(vgaWindow(), displayMemory());
        EXPECT_EQ(displayMemory()[0], 0);
        // The last byte lies far outside the first 64 KB window, which shows that the whole
        // display memory is cleared.
        EXPECT_EQ(displayMemory()[DISPLAY_MEMORY_SIZE - 1], 0);
    }
}

TEST(DisplayModes, RefusedModeSetsChangeNothing) {
    biosSetVideoMode(0x13);
    // A marker byte. A refused mode set that still cleared the memory would wipe it, even if the
    // mode number stayed the same.
    displayMemory()[100] = 9;
    biosSetVideoMode(0x70);          // without the card's key
    biosSetVideoMode(0x71, 0x1234);  // wrong key
    biosSetVideoMode(0x12);          // a mode this display does not offer
    // A refused call hands back the AX value it was given, while an accepted one returns 0010h.
    // Here 14h is no offered mode, and neither is 13h in the form with FFh in the low byte.
    EXPECT_EQ(biosVideoExtension(0x10F0, 0x0014), 0x10F0);
    EXPECT_EQ(biosVideoExtension(0x10F0, 0x13FF), 0x10F0);
    EXPECT_EQ(biosVideoExtension(0x10F1, 0x0013), 0x10F1);
    EXPECT_EQ(biosVideoExtension(0x10F2, 0x0000), 0x10F2);
    // This call is answered with 0010h yet sets no mode, as the checks below confirm.
    EXPECT_EQ(biosVideoExtension(0x10F2, 0x0001), 0x0010);
    EXPECT_EQ(biosGetVideoMode(), 0x13);
    EXPECT_EQ(currentDisplayLayout().kind, DisplayKind::Indexed);
    EXPECT_EQ(displayMemory()[100], 9);
}

// ---- DAC -----------------------------------------------------------------------------

TEST(DisplayDac, ServicesKeepSixBitsAndRenderThroughTheDac) {
    biosSetVideoMode(0x13);
    // Only the low six bits are kept: FFh becomes 3Fh and 40h becomes 0, so large values wrap
    // rather than being limited to 63.
    biosSetDacEntry(200, 0xFF, 0x40, 0x3F);
    EXPECT_EQ(dacEntry(200), (Rgb{0x3F, 0x00, 0x3F}));

    uint8_t block[256 * 3];
    // The products run through the full byte range, so many have bits above the low six. Byte 10,
    // for example, is 70 and must read back as 70 & 3Fh = 6.
    for (int i = 0; i < 256 * 3; i++) block[i] = static_cast<uint8_t>(i * 7);
    biosSetDacBlock(0, 256, block);
    uint8_t back[256 * 3];
    biosGetDacBlock(0, 256, back);
    for (int i = 0; i < 256 * 3; i++) ASSERT_EQ(back[i], block[i] & 0x3F) << i;

    const uint8_t pastTheEnd[4 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    biosSetDacBlock(254, 4, pastTheEnd);  // the entries after 255 are dropped, not wrapped
    EXPECT_EQ(dacEntry(254), (Rgb{1, 2, 3}));
    EXPECT_EQ(dacEntry(255), (Rgb{4, 5, 6}));
    biosSetDacEntry(256, 9, 9, 9);
    biosSetDacEntry(-1, 9, 9, 9);
    // Entries 0 and 1 are where a wrapped block or index 256 would have landed. Their bytes are 0,
    // 7, 14 and 21, 28, 35, all below 64, so they compare without masking.
    EXPECT_EQ(dacEntry(0), (Rgb{block[0], block[1], block[2]}));
    EXPECT_EQ(dacEntry(1), (Rgb{block[3], block[4], block[5]}));

    biosSetDacEntry(5, 63, 32, 1);
    // Row 3, column 2. The expected colour is the entry widened to eight bits: 63 gives 255, 32
    // gives 130 and 1 gives 4.
    displayMemory()[3 * 320 + 2] = 5;
    RgbImage image;
    renderDisplay(image);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(renderedPixel(image, 2, 3), (Rgb{255, 130, 4}));
}

// ---- Character output ------------------------------------------------------------------

TEST(DisplayCharacters, WriteCharInMode13DrawsCellsInBlOnBh) {
    biosSetVideoMode(0x13);
    // The fill value is used by neither the foreground nor the background, so any pixel drawn
    // outside the intended cells shows up.
    std::memset(displayMemory(), 99, 64000);
    biosSetCursor(2, 3);
    // Three cells from column 3 on row 2 cover x 24 to 47 and y 16 to 23. The pixels probed below
    // lie just outside those edges. The cursor stays where it was, unlike with teletype output.
    biosWriteChar('A', 12, 5, 3);
    EXPECT_EQ(cursor(), std::make_pair(2, 3));
    expectGraphicsCell(2, 3, 'A', 12, 5);
    expectGraphicsCell(2, 4, 'A', 12, 5);
    expectGraphicsCell(2, 5, 'A', 12, 5);
    EXPECT_EQ(mode13Pixel(23, 16), 99);  // left of the first cell
    EXPECT_EQ(mode13Pixel(48, 16), 99);  // right of the last
    EXPECT_EQ(mode13Pixel(24, 24), 99);  // below

    biosSetCursor(24, 39);
    biosWriteChar('W', 1, 2, 5);  // only the last cell of the screen is there to write
    expectGraphicsCell(24, 39, 'W', 1, 2);
}

TEST(DisplayCharacters, TeletypeInMode13) {
    biosSetVideoMode(0x13);
    std::memset(displayMemory(), 44, 64000);
    biosSetCursor(1, 0);
    // The bell draws nothing and takes no cell, so the cursor ends at column 2 after H and i.
    teletype("Hi\a", 14);
    expectGraphicsCell(1, 0, 'H', 14, 0);
    EXPECT_EQ(cursor(), std::make_pair(1, 2));
    biosTeletype('!', 14);
    // Backspace only steps the cursor back to column 2; the question mark then draws over the
    // exclamation mark there.
    biosTeletype('\b');
    biosTeletype('?', 14);
    expectGraphicsCell(1, 2, '?', 14, 0);
    teletype("\r\n");
    EXPECT_EQ(cursor(), std::make_pair(2, 0));

    biosSetCursor(5, 39);
    biosTeletype('Z', 3);
    expectGraphicsCell(5, 39, 'Z', 3, 0);
    EXPECT_EQ(cursor(), std::make_pair(6, 0));

    biosSetCursor(24, 10);
    biosTeletype('Q', 7);
    // A line feed keeps the column, so the cursor stays at 11. On the bottom row it scrolls the
    // screen up one row instead of moving down.
    biosTeletype('\n');
    EXPECT_EQ(cursor(), std::make_pair(24, 11));
    expectGraphicsCell(23, 10, 'Q', 7, 0);
    expectGraphicsCell(0, 0, 'H', 14, 0);  // row 1 moved up to row 0
    for (int y = 192; y < 200; y++) {
        for (int x = 0; x < 320; x++) ASSERT_EQ(mode13Pixel(x, y), 0) << x << "," << y;
    }

    biosSetCursor(24, 39);
    biosTeletype('E', 9);  // the last cell: drawn, then wrap and scroll
    EXPECT_EQ(cursor(), std::make_pair(24, 0));
    expectGraphicsCell(23, 39, 'E', 9, 0);
}

TEST(DisplayCharacters, TeletypeAndWriteCharInTextMode) {
    biosSetVideoMode(3);
    biosSetCursor(0, 0);
    // Writes two cells with attribute 1Eh so that the teletype output below has existing
    // attributes to keep.
    biosWriteChar('x', 0x1E, 0, 2);
    EXPECT_EQ(cursor(), std::make_pair(0, 0));
    teletype("AB");
    EXPECT_EQ(textCharAt(0, 0), 'A');
    EXPECT_EQ(textAttrAt(0, 0), 0x1E);
    EXPECT_EQ(textCharAt(0, 1), 'B');
    EXPECT_EQ(textAttrAt(0, 1), 0x1E);
    // The cell after the two written ones still has the attribute from the mode set, so neither
    // call went too far.
    EXPECT_EQ(textAttrAt(0, 2), 0x07);

    biosSetCursor(3, 79);
    // C fills column 79 and the cursor wraps at once, so D lands at the start of row 4.
    teletype("CD");
    EXPECT_EQ(textCharAt(3, 79), 'C');
    EXPECT_EQ(textCharAt(4, 0), 'D');
    EXPECT_EQ(cursor(), std::make_pair(4, 1));

    biosSetCursor(24, 0);
    // The line feed on row 24 scrolls everything up by one: the text moves to row 23, D from row 4
    // to 3 and C from row 3 to 2. The new bottom row holds spaces with attribute 07h.
    teletype("last\r\n");
    EXPECT_EQ(cursor(), std::make_pair(24, 0));
    EXPECT_EQ(textCharAt(23, 0), 'l');
    EXPECT_EQ(textCharAt(3, 0), 'D');   // row 4 moved up
    EXPECT_EQ(textCharAt(2, 79), 'C');
    for (int column = 0; column < 80; column++) {
        ASSERT_EQ(textCharAt(24, column), ' ');
        ASSERT_EQ(textAttrAt(24, column), 0x07);
    }
}

TEST(DisplayCharacters, TextModeRendersGlyphsAttributesAndCursor) {
    biosSetVideoMode(3);
    biosWriteChar('A', 0x1E, 0);  // yellow on blue
    // Moves the cursor away from the top left cell, where its line would otherwise cover part of
    // the A being compared.
    biosSetCursor(5, 7);
    RgbImage image;
    renderDisplay(image);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 200);
    // Foreground 14 of attribute 1Eh is shown through DAC entry 62 and background 1 through entry
    // 1.
    Rgb yellow = dacAsRendered(62), blue = dacAsRendered(1);
    EXPECT_EQ(yellow, (Rgb{255, 255, 85}));
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++) {
            ASSERT_EQ(renderedPixel(image, x, y), glyphPixel('A', x, y) ? yellow : blue) << x << "," << y;
        }
    }
    Rgb grey = dacAsRendered(7), black = dacAsRendered(0);
    EXPECT_EQ(renderedPixel(image, 7 * 8 + 3, 5 * 8 + 0), black);
    EXPECT_EQ(renderedPixel(image, 7 * 8 + 0, 5 * 8 + 7), grey);  // the cursor line
    EXPECT_EQ(renderedPixel(image, 7 * 8 + 7, 5 * 8 + 6), grey);
    EXPECT_EQ(renderedPixel(image, 6 * 8 + 7, 5 * 8 + 7), black);
}

// ---- Banked high-colour memory --------------------------------------------------------

Rgb patternColour(int x, int y) {
    // Each channel is cut to a byte and varies with both x and y, so a wrong pitch, bank or
    // channel order disturbs the comparison. At (100, 100) red is 1000 mod 256 = 232, green is 0
    // and blue is 533 mod 256 = 21. Drawing and checking both call this function, so nothing has
    // to be stored.
    return {static_cast<uint8_t>(x * 7 + y * 3), static_cast<uint8_t>(x ^ y), static_cast<uint8_t>(y * 5 + x / 3)};
}

// Writes a byte stream through the 64 KB window, selecting the next bank on
// port 3CDh (00h, 11h, 22h, ...) whenever the offset in the window wraps.
struct BankedStream {
    int bank = 0;
    int offset = 0;
    // Null until the first put or skip, when offset 0 makes selectNextBankIfDue fetch it.
    uint8_t* window = nullptr;

    // Runs before each byte rather than after it, so a stream that ends exactly on a bank boundary
    // does not select a bank it never uses. The window pointer is fetched after the port write
    // because it depends on the selected bank.
    void selectNextBankIfDue() {
        if (offset == 0 || offset == VGA_WINDOW_SIZE) {
            if (offset == VGA_WINDOW_SIZE) bank++;
            // Multiplying by 11h puts the bank in both nibbles, the write bank low and the read
            // bank high. This works up to bank 15; the largest picture here, 1920 * 480 = 921600
            // bytes, ends in bank 14.
            videoPortWrite8(0x3CD, static_cast<uint8_t>(bank * 0x11));
            window = vgaWindow();
            offset = 0;
        }
    }
    void put(uint8_t byte) {
        selectNextBankIfDue();
        window[offset++] = byte;
    }
    // Advances one byte at a time so that a bank boundary inside the skipped stretch is still
    // noticed.
    void skip(int count) {
        for (int i = 0; i < count; i++) {
            selectNextBankIfDue();
            offset++;
        }
    }
};

void drawCard1Pattern(int width, int height) {
    uint8_t* row = nullptr;
    for (int y = 0; y < height; y++) {
        // Rows are 2048 bytes apart, so 32 of them fill one 64 KB window and the bank has to move
        // on each 32nd row.
        if (y % 32 == 0) {
            videoPortWrite8(0x3CE, 0x09);
            // Register 09h counts in steps of 4096 bytes. For y = 32 the value is 16, and 16 *
            // 4096 = 65536 is where row 32 begins; y = 448 gives 224. The mask keeps the start of
            // the 32-row group for y up to 511.
            videoPortWrite8(0x3CF, static_cast<uint8_t>((y & 0x1E0) / 2));
            row = vgaWindow();
        } else {
            row += 2048;
        }
        for (int x = 0; x < width; x++) {
            Rgb c = patternColour(x, y);
            row[3 * x] = c.blue;
            row[3 * x + 1] = c.green;
            row[3 * x + 2] = c.red;
        }
        // Fills the hidden end of each row, 1088 bytes at width 320 and 128 at width 640, so that
        // rendering with the wrong pitch brings these bytes into the picture.
        std::memset(row + 3 * width, 0xEE, 2048 - 3 * width);  // beyond what is shown
    }
}

void drawStreamPattern(int width, int height, int pitch, bool fifteenBit) {
    BankedStream stream;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            Rgb c = patternColour(x, y);
            if (fifteenBit) {
                // Packs five bits per channel into a little-endian word: blue in bits 0 to 4,
                // green in 5 to 9, red in 10 to 14. Green straddles the two bytes, and the cast
                // drops its upper part here. Colour (200, 100, 50) gives 86h and then 65h, the
                // word 6586h.
                stream.put(static_cast<uint8_t>((c.blue >> 3) + ((c.green & 0xF8) << 2)));
                stream.put(static_cast<uint8_t>(((c.red & 0xF8) >> 1) + ((c.green & 0xF8) >> 6)));
            } else {
                stream.put(c.blue);
                stream.put(c.green);
                stream.put(c.red);
            }
        }
        // Steps over what the pitch leaves after the pixels. With a pitch of 640, 320 pixels of
        // two bytes fill the row exactly and the count is 0.
        stream.skip(pitch - width * (fifteenBit ? 2 : 3));
    }
}

// What is left of a channel after five-bit storage: the low three bits are lost and the top three
// are repeated in their place. 200 becomes 25 and then 200 | 6 = 206, while 255 stays 255.
uint8_t fiveBitsShown(uint8_t value) {
    int v = value >> 3;
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}

TEST(DisplayBanks, HighColourPatternsReadBackThroughRender) {
    struct Case {
        const char* name;
        std::function<void()> setMode;
        std::function<void()> draw;
        int width, height;
        bool fifteenBit;
    };
    const Case cases[] = {
        {"card 1, 70h", [] { biosSetVideoMode(0x70, 0x7930); }, [] { drawCard1Pattern(320, 200); }, 320, 200,
         false},
        {"card 1, 71h", [] { biosSetVideoMode(0x71, 0x7930); }, [] { drawCard1Pattern(640, 480); }, 640, 480,
         false},
        {"card 2, 13h", [] { biosVideoExtension(0x10F0, 0x13); }, [] { drawStreamPattern(320, 200, 640, true); },
         320, 200, true},
        {"card 2, 2Eh", [] { biosVideoExtension(0x10F0, 0x2E); }, [] { drawStreamPattern(640, 480, 1280, true); },
         640, 480, true},
        {"card 3, 2Eh", [] { biosVideoExtension(0x10F0, 0x2EFF); },
         [] { drawStreamPattern(640, 480, 1920, false); }, 640, 480, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setMode();
        c.draw();
        RgbImage image;
        renderDisplay(image);
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        // Guards the loop below, since renderedPixel reads the buffer without checking its size.
        ASSERT_EQ(image.pixels.size(), static_cast<size_t>(c.width) * c.height * 3);
        for (int y = 0; y < c.height; y++) {
            for (int x = 0; x < c.width; x++) {
                Rgb expected = patternColour(x, y);
                if (c.fifteenBit) {
                    expected = {fiveBitsShown(expected.red), fiveBitsShown(expected.green),
                                fiveBitsShown(expected.blue)};
                }
                ASSERT_EQ(renderedPixel(image, x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(DisplayBanks, RegistersAndWindowPlacement) {
    biosSetVideoMode(0x71, 0x7930);
    // A 16-bit write puts the low byte on the port itself and the high byte on the next one, so
    // index and value go out together.
    videoPortWrite16(0x3C4, 0x100F);
    EXPECT_EQ(videoPortRead8(0x3C4), 0x0F);
    EXPECT_EQ(videoPortRead8(0x3C5), 0x10);
    videoPortWrite8(0x3CE, 0x0B);
    videoPortWrite8(0x3CF, 0x03);
    EXPECT_EQ(videoPortRead8(0x3CF), 0x03);
    videoPortWrite16(0x3CE, 0x0509);  // index 09h, value 05h
    EXPECT_EQ(vgaWindow() - displayMemory(), 5 * 4096);
    // Index 09h is still selected. 255 steps of 4096 bytes may lie too near the end, so the window
    // must be held where all of it fits in display memory.
    videoPortWrite8(0x3CF, 0xFF);
    EXPECT_LE(vgaWindow() - displayMemory(), DISPLAY_MEMORY_SIZE - VGA_WINDOW_SIZE);
    EXPECT_EQ(videoPortRead8(0x3C0), 0xFF);

    biosVideoExtension(0x10F0, 0x2E);
    // On this card the low nibble alone places the window, in steps of 65536 bytes, while the port
    // reads back both nibbles.
    videoPortWrite8(0x3CD, 0x73);  // write bank 3, read bank 7
    EXPECT_EQ(vgaWindow() - displayMemory(), 3 * 65536);
    EXPECT_EQ(videoPortRead8(0x3CD), 0x73);
    videoPortWrite8(0x3CD, 0xFF);
    EXPECT_LE(vgaWindow() - displayMemory(), DISPLAY_MEMORY_SIZE - VGA_WINDOW_SIZE);

    biosSetVideoMode(0x13);
    // In mode 13h neither bank register moves the window, which stays at the start of display
    // memory.
    videoPortWrite8(0x3CD, 0x22);
    videoPortWrite16(0x3CE, 0x0409);
    EXPECT_EQ(vgaWindow(), displayMemory());
}

// ---- Change detection -------------------------------------------------------------------

TEST(DisplayChange, ReportsEachKindOfChangeOnce) {
    biosSetVideoMode(0x13);
    // Discards whatever the mode set and earlier tests left to report. Each call compares with the
    // one before, so the next must find nothing new.
    displayChanged();
    EXPECT_FALSE(displayChanged());

    struct Case {
        const char* name;
        std::function<void()> change;
        bool shows;
    };
    const Case cases[] = {
        {"pixel", [] { displayMemory()[319 + 199 * 320] = 1; }, true},
        {"same pixel again", [] { displayMemory()[319 + 199 * 320] = 1; }, false},
        {"memory past the screen", [] { displayMemory()[64000] = 1; }, false},
        {"DAC", [] { biosSetDacEntry(255, 1, 2, 3); }, true},
        {"cursor", [] { biosSetCursor(3, 3); }, true},
        {"mode", [] { biosSetVideoMode(3); }, true},
        {"text cell", [] { biosWriteChar('k', 0x07, 0); }, true},
        {"high-colour mode", [] { biosVideoExtension(0x10F0, 0x2EFF); }, true},
        {"last shown byte", [] { displayMemory()[1920 * 480 - 1] = 8; }, true},
    };
    // The cases run in order and build on each other: the repeated pixel needs the first case, the
    // text cell needs mode 3, and the last byte, 921599, is visible only in the 1920-byte layout
    // set just before. The second call checks that a change is reported once.
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(displayChanged(), c.shows) << c.name;
        EXPECT_FALSE(displayChanged()) << c.name;
    }
}

}  // namespace
