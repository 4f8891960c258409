// The 5 x 7 font: the glyph table, texts and number fields on the screen,
// and the frames and pauses of a flip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"
#include "ui/font.h"
#include "ui/screen_driver.h"

namespace {

// The fill laid over the whole display before each test. It differs from INK, PAPER and BACK, so a
// pixel that still holds it was not painted in any of the drawing colours.
constexpr uint8_t UNTOUCHED = 0x77;
constexpr uint8_t INK = 223;
constexpr uint8_t PAPER = 0;
constexpr uint8_t BACK = 40;

uint8_t screenAt(int x, int y) { return displayMemory()[y * 320 + x]; }

// The 5 x 7 cell at (x, y) as rows of "#" (colour `ink`), "." (colour
// `paper`) and "?" (anything else).
std::string cellAt(int x, int y, uint8_t ink, uint8_t paper) {
    // Seven groups of five marks with a space between them, the layout glyphRows also builds, so a
    // drawn cell and a table glyph compare as plain strings. A leftover or wrongly coloured pixel
    // becomes "?" and fails the comparison.
    std::string rows;
    for (int r = 0; r < 7; r++) {
        if (r) rows += ' ';
        for (int c = 0; c < 5; c++) {
            uint8_t v = screenAt(x + c, y + r);
            rows += v == ink ? '#' : v == paper ? '.' : '?';
        }
    }
    return rows;
}

bool cellUntouched(int x, int y) {
    for (int r = 0; r < 7; r++)
        for (int c = 0; c < 5; c++)
            if (screenAt(x + c, y + r) != UNTOUCHED) return false;
    return true;
}

// The glyph is read without a null check, so pass only characters that have one: '0' to 'Z' or a
// space.
std::string glyphRows(char ch) {
    const uint8_t* glyph = glyphOf(ch);
    std::string rows;
    for (int i = 0; i < 35; i++) {
        // A space goes before pixels 5, 10, up to 30, the first pixel of each row after the top
        // one.
        if (i && i % 5 == 0) rows += ' ';
        rows += glyph[i] ? '#' : '.';
    }
    return rows;
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        startHeadlessHost();
        setVideoMode(CARD_VGA, MODE_GRAPHICS);
        // The fill has to follow the mode set, which clears the screen and would wipe it.
        std::memset(displayMemory(), UNTOUCHED, 64000);
    }
    void TearDown() override { stopHeadlessHost(); }
};

TEST_F(FontTest, GlyphTableHoldsTheFontsPictures) {
    struct Case {
        char ch;
        const char* rows;
    } cases[] = {
        {'0', ".###. ##..# ##..# ##..# ##..# ##..# .###."},
        {'8', ".###. ##..# ###.# .###. #.### #..## .###."},
        {';', "..... .##.. .##.. ..... .##.. .##.. ..#.."},
        {'@', ".###. ##..# ##.## ##.## ##.## ##... .####"},
        {'A', "..#.. .#.#. ##..# ##..# ##### ##..# ##..#"},
        {'Q', ".###. ##..# ##..# ##..# ###.# ##.#. .##.#"},
        {'T', "####. .##.. .##.. .##.. .##.. .##.. .##.."},
        {'Z', "##### ....# ...## ..##. .##.. ##... #####"},
        {' ', "..... ..... ..... ..... ..... ..... ....."},
    };
    for (const Case& c : cases) EXPECT_EQ(glyphRows(c.ch), c.rows) << c.ch;
    // The index is the character code less that of '0': 'Z' is 90 - 48 = 42. The space does not
    // fit that run and sits behind it at 43.
    EXPECT_EQ(glyphOf('0'), Font5x7[0].data());
    EXPECT_EQ(glyphOf('Z'), Font5x7[42].data());
    EXPECT_EQ(glyphOf(' '), Font5x7[43].data());
    // '/' and '[' are the neighbours just outside '0' to 'Z', so they check both ends of the
    // range. Lower case is not folded to upper case.
    for (char ch : {'a', 'z', '-', '.', '/', '[', '\0'}) EXPECT_EQ(glyphOf(ch), nullptr) << ch;
    for (const auto& glyph : Font5x7)
        for (uint8_t bit : glyph) ASSERT_LE(bit, 1);
}

TEST_F(FontTest, TextDrawsOnlyCharactersWithGlyphsEachInItsPlace) {
    // Characters stand 6 pixels apart, so the third, 'C', being at index 3, starts at 10 + 18 =
    // 28. 'b' and '-' have no glyph: they paint nothing but still use up their places. The space
    // has a blank glyph, so its cell is painted with paper.
    drawText(10, 20, "Ab-C 9", INK, PAPER);
    EXPECT_EQ(cellAt(10, 20, INK, PAPER), glyphRows('A'));
    EXPECT_TRUE(cellUntouched(16, 20));
    EXPECT_TRUE(cellUntouched(22, 20));
    EXPECT_EQ(cellAt(28, 20, INK, PAPER), glyphRows('C'));
    EXPECT_EQ(cellAt(34, 20, INK, PAPER), glyphRows(' '));
    EXPECT_EQ(cellAt(40, 20, INK, PAPER), glyphRows('9'));
    for (int y = 20; y < 27; y++) EXPECT_EQ(screenAt(15, y), UNTOUCHED);  // the gap between characters
}

TEST_F(FontTest, NumberFieldsHaveExactlyTheirWidth) {
    // A value too long for its field keeps its last digits: 123456 in four places shows 3456. In
    // -123 the minus sign takes the first place, but having no glyph it leaves that cell as it
    // was.
    struct Case {
        int32_t value;
        int width;
        const char* shown;  // "_" for a cell left as it was
    } cases[] = {
        {7, 4, "0007"},       {0, 4, "0000"},       {123456, 4, "3456"},     {1234567, 6, "234567"},
        {9999, 4, "9999"},    {42, 1, "2"},         {-5, 4, "_0_5"},          {-123, 4, "_123"},
        {INT32_MIN, 11, "_2147483648"},
    };
    for (const Case& c : cases) {
        // Every case draws at the same spot, so digits of the one before would spoil the checks
        // for untouched cells.
        std::memset(displayMemory(), UNTOUCHED, 64000);
        drawNumber(5, 79, c.value, c.width, INK, PAPER);
        std::string shown(c.shown);
        shown.resize(c.width);
        for (int i = 0; i < c.width; i++) {
            int x = 5 + 6 * i;
            if (shown[i] == '_') {
                EXPECT_TRUE(cellUntouched(x, 79)) << c.value << " place " << i;
            } else {
                EXPECT_EQ(cellAt(x, 79, INK, PAPER), glyphRows(shown[i])) << c.value << " place " << i;
            }
        }
        // The cell just past the field; for width 4 it starts at 5 + 24 = 29.
        EXPECT_TRUE(cellUntouched(5 + 6 * c.width, 79)) << c.value;
    }
}

TEST_F(FontTest, FlipFramesTurnTheCharacterOver) {
    // '?' rows 0..6: .###. #..## ...## ..##. ..##. ..... ..##.
    struct Case {
        // `ink` is the colour expected in that frame: the back colour in frames 5 to 10, where the
        // old character is seen upside down, and the front colour otherwise. Frames 4 and 10 show
        // it edge on as a single bar. Frame 11 still draws the old character; the new one first
        // appears in frame 12.
        int frame;
        uint8_t ink;
        const char* rows;
    } cases[] = {
        {1, INK, ".###. #..## ...## ..##. ..##. ..... ..##."},
        {2, INK, "..... ..... ...## ..##. ..##. ..##. ....."},
        {3, INK, "..... ..... .###. ..##. ..##. ..... ....."},
        {4, INK, "..... ..... ..... ##### ..... ..... ....."},
        {5, BACK, "..... ..... ..##. ..##. .###. ..... ....."},
        {6, BACK, "..... ..##. ..##. ..##. ...## .###. ....."},
        {7, BACK, "..##. ..... ..##. ..##. ...## #..## .###."},
        {8, BACK, "..... ..##. ..##. ..##. ...## .###. ....."},
        {9, BACK, "..... ..... ..##. ..##. .###. ..... ....."},
        {10, BACK, "..... ..... ..... ##### ..... ..... ....."},
        {11, INK, "..... ..... .###. ..##. ..##. ..... ....."},
        {12, INK, "..... ##### ...## ..##. .##.. .##.. ....."},  // "7": rows 0, 2, 3, 4, 6
        {13, INK, "##### ....# ...## ..##. .##.. .##.. .##.."},
    };
    // The cell is not refilled between frames, so each frame must also paint its blank rows, or
    // parts of the frame before would remain.
    for (const Case& c : cases) {
        drawFlipFrame(100, 50, '?', '7', INK, BACK, PAPER, c.frame);
        EXPECT_EQ(cellAt(100, 50, c.ink, PAPER), c.rows) << "frame " << c.frame;
    }
    // Refilled so that frames 0 and 14, just outside 1 to 13, can be seen to draw nothing.
    std::memset(displayMemory(), UNTOUCHED, 64000);
    drawFlipFrame(100, 50, '?', '7', INK, BACK, PAPER, 0);
    drawFlipFrame(100, 50, '?', '7', INK, BACK, PAPER, 14);
    EXPECT_TRUE(cellUntouched(100, 50));
}

TEST_F(FontTest, FlipWithoutAFromGlyphShowsOnlyTheLastTwoFrames) {
    // These frames all draw the old character, and '-' has no glyph to draw.
    for (int frame = 1; frame <= 11; frame++) {
        drawFlipFrame(100, 50, '-', 'A', INK, BACK, PAPER, frame);
        EXPECT_TRUE(cellUntouched(100, 50)) << frame;
    }
    drawFlipFrame(100, 50, '-', 'A', INK, BACK, PAPER, 13);
    EXPECT_EQ(cellAt(100, 50, INK, PAPER), glyphRows('A'));
}

TEST_F(FontTest, FlipsPauseAfterEveryFrameAndEndOnTheNewText) {
    double start = hostSeconds();
    flipChar(40, 40, '?', '?', INK, BACK, PAPER);
    double oneFlip = hostSeconds() - start;
    // Thirteen frames of 0.02 s make 0.26 s, even when both characters are the same. The 1e-6
    // allows for rounding in the clock's sums.
    EXPECT_GE(oneFlip, 13 * 0.02 - 1e-6);
    EXPECT_LT(oneFlip, 13 * 0.02 + 0.1);
    EXPECT_EQ(cellAt(40, 40, INK, PAPER), glyphRows('?'));

    start = hostSeconds();
    flipText(60, 60, "AB12", "XY34", 4, INK, BACK, PAPER);
    double textFlip = hostSeconds() - start;
    EXPECT_GE(textFlip, 13 * 0.02 - 1e-6);
    // A pause for each of the four characters would take 4 x 0.26 = 1.04 s, far above this limit
    // of 0.36 s.
    EXPECT_LT(textFlip, 13 * 0.02 + 0.1);  // one pause per frame, not per character
    const char* shown = "XY34";
    for (int j = 0; j < 4; j++) EXPECT_EQ(cellAt(60 + 6 * j, 60, INK, PAPER), glyphRows(shown[j])) << j;
}

}  // namespace
