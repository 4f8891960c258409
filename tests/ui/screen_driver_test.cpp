// The video driver: clipped pixels and rows, whole-screen copies, character
// cells through the BIOS, text mode and the DAC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/host.h"
#include "ui/screen_driver.h"

namespace {

constexpr int SCREEN_BYTES = 320 * 200;

class ScreenDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        startHeadlessHost();
        setVideoMode(99, 0);
    }
    void TearDown() override { stopHeadlessHost(); }

    // Colour 0 is invisible to this count, so the values drawn by the tests have to be non-zero.
    static int nonZeroBytes(int upTo) {
        int count = 0;
        for (int i = 0; i < upTo; i++) count += displayMemory()[i] != 0;
        return count;
    }
};

TEST_F(ScreenDriverTest, PixelsOutsideTheScreenAreDropped) {
    struct Case {
        int x, y;
    } outside[] = {{320, 0}, {0, 200}, {-1, 0}, {0, -1}, {-32768, 5}, {1000, 1000}};
    // (320, 0) has the linear offset 320, which is valid memory at the start of row 1, so a check
    // on the offset alone would let it through.
    for (const Case& c : outside) putPixel(c.x, c.y, 9);
    EXPECT_EQ(nonZeroBytes(DISPLAY_MEMORY_SIZE), 0);

    putPixel(319, 199, 7);
    putPixel(0, 0, 8);
    putPixel(5, 2, 6);
    EXPECT_EQ(displayMemory()[SCREEN_BYTES - 1], 7);
    EXPECT_EQ(displayMemory()[0], 8);
    EXPECT_EQ(displayMemory()[2 * 320 + 5], 6);
    // Three bytes for three pixels: none of the writes touched a neighbour.
    EXPECT_EQ(nonZeroBytes(DISPLAY_MEMORY_SIZE), 3);
}

TEST_F(ScreenDriverTest, RowsAreClippedAtBothEdges) {
    uint8_t source[16];
    // Values 1..16 are countable and also name their source index, as value - 1.
    for (int i = 0; i < 16; i++) source[i] = static_cast<uint8_t>(i + 1);

    copyRowToScreen(-4, 10, 16, source);
    const uint8_t* row10 = displayMemory() + 10 * 320;
    // With x = -4 the first four source bytes fall off the left edge, so column 0 receives
    // source[4], which is 5.
    for (int i = 0; i < 12; i++) EXPECT_EQ(row10[i], i + 5) << "column " << i;
    EXPECT_EQ(row10[12], 0);
    EXPECT_EQ(row10[-1], 0);  // the end of row 9

    copyRowToScreen(310, 20, 16, source);
    const uint8_t* row20 = displayMemory() + 20 * 320;
    for (int i = 0; i < 10; i++) EXPECT_EQ(row20[310 + i], i + 1);
    EXPECT_EQ(row20[320], 0);  // the start of row 21 is not reached
    // 12 bytes from the left clip plus 10 from the right clip (columns 310..319).
    EXPECT_EQ(nonZeroBytes(SCREEN_BYTES), 22);

    // Wholly left, above, below, right of the screen, and empty rows.
    copyRowToScreen(-16, 30, 16, source);
    copyRowToScreen(0, -1, 16, source);
    copyRowToScreen(0, 200, 16, source);
    copyRowToScreen(320, 0, 16, source);
    copyRowToScreen(0, 40, 0, source);
    copyRowToScreen(0, 40, -5, source);
    EXPECT_EQ(nonZeroBytes(DISPLAY_MEMORY_SIZE), 22);
}

TEST_F(ScreenDriverTest, RowReadsAreClippedAndLeaveTheRestOfTheBuffer) {
    // The cast wraps at 256, so column 312 holds 56.
    for (int x = 0; x < 320; x++) displayMemory()[50 * 320 + x] = static_cast<uint8_t>(x);
    std::vector<uint8_t> buffer(16, 0xEE);
    copyRowFromScreen(-4, 50, 16, buffer.data());
    for (int i = 0; i < 4; i++) EXPECT_EQ(buffer[i], 0xEE);
    // Clipping does not shift the data to the front: screen column 0 lands in buffer[4], where it
    // would be without the clip.
    for (int i = 4; i < 16; i++) EXPECT_EQ(buffer[i], i - 4);

    std::vector<uint8_t> right(16, 0xEE);
    copyRowFromScreen(312, 50, 16, right.data());
    for (int i = 0; i < 8; i++) EXPECT_EQ(right[i], static_cast<uint8_t>(312 + i));
    for (int i = 8; i < 16; i++) EXPECT_EQ(right[i], 0xEE);

    std::vector<uint8_t> untouched(16, 0xEE);
    copyRowFromScreen(0, 200, 16, untouched.data());
    copyRowFromScreen(-16, 50, 16, untouched.data());
    EXPECT_EQ(untouched, std::vector<uint8_t>(16, 0xEE));
}

// The whole screen goes out and back byte for byte whatever the clip
// rectangle, and nothing past its last row is touched; in text mode neither
// copy moves a byte.
TEST_F(ScreenDriverTest, WholeScreenCopiesIgnoreTheClipRectangle) {
    for (int i = 0; i < SCREEN_BYTES; i++) displayMemory()[i] = static_cast<uint8_t>(i * 7 % 251 + 1);
    std::vector<uint8_t> shown(displayMemory(), displayMemory() + SCREEN_BYTES);
    screenDriver.clipRect = {10, 20, 30, 40};
    std::vector<uint8_t> saved(SCREEN_BYTES + 1, 0xEE);
    saveWholeScreen(saved.data());
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), saved.begin()));
    EXPECT_EQ(saved[SCREEN_BYTES], 0xEE);

    std::fill(displayMemory(), displayMemory() + SCREEN_BYTES + 320, 0);
    restoreWholeScreen(saved.data());
    EXPECT_EQ(std::vector<uint8_t>(displayMemory(), displayMemory() + SCREEN_BYTES), shown);
    EXPECT_EQ(nonZeroBytes(SCREEN_BYTES + 320), SCREEN_BYTES);

    setVideoMode(99, 99);
    std::vector<uint8_t> untouched(SCREEN_BYTES, 0xEE);
    saveWholeScreen(untouched.data());
    EXPECT_EQ(untouched, std::vector<uint8_t>(SCREEN_BYTES, 0xEE));
    restoreWholeScreen(saved.data());
    EXPECT_EQ(textCharAt(0, 0), ' ');
    EXPECT_EQ(textAttrAt(0, 0), 0x07);
}

// A character cell lands on the 40 x 25 grid in its two colours, outside
// the clip rectangle too, and in text mode as a character with its attribute.
TEST_F(ScreenDriverTest, CharacterCellsAreWrittenThroughTheBios) {
    screenDriver.clipRect = {0, 0, 0, 0};
    putCharacterCell(39, 24, 'X', 14, 3);
    int row = 0, column = 0;
    biosGetCursor(&row, &column);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(column, 39);
    int glyphPixels = 0, backgroundPixels = 0;
    for (int y = 192; y < 200; y++)
        for (int x = 312; x < 320; x++) {
            uint8_t pixel = displayMemory()[y * 320 + x];
            glyphPixels += pixel == 14;
            backgroundPixels += pixel == 3;
        }
    EXPECT_GT(glyphPixels, 0);
    EXPECT_GT(backgroundPixels, 0);
    EXPECT_EQ(glyphPixels + backgroundPixels, 64);
    EXPECT_EQ(nonZeroBytes(SCREEN_BYTES), 64);

    setVideoMode(99, 99);
    putCharacterCell(5, 2, 'Q', 0x1E, 0);
    EXPECT_EQ(textCharAt(2, 5), 'Q');
    EXPECT_EQ(textAttrAt(2, 5), 0x1E);
}

TEST_F(ScreenDriverTest, TextModeKeepsTheGraphicsGeometry) {
    // This pixel is the witness for the clearing checked at the end of the test.
    putPixel(3, 3, 5);
    EXPECT_EQ(biosGetVideoMode(), 0x13);
    EXPECT_EQ(screenDriver.width, 320);
    EXPECT_EQ(screenDriver.height, 200);

    setVideoMode(99, 99);
    EXPECT_EQ(biosGetVideoMode(), 0x02);
    EXPECT_EQ(screenDriver.modeIndex, 99);
    EXPECT_EQ(screenDriver.cardCode, 99);
    EXPECT_EQ(screenDriver.width, 320);
    EXPECT_EQ(screenDriver.height, 200);
    ClipRect clip = screenDriver.clipRect;
    EXPECT_EQ(clip.left, 0);
    EXPECT_EQ(clip.top, 0);
    EXPECT_EQ(clip.right, 319);
    EXPECT_EQ(clip.bottom, 199);

    // Pixel memory is not shown in text mode: the text stays as it is.
    uint8_t row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    putPixel(0, 0, 'X');
    copyRowToScreen(0, 0, 8, row);
    EXPECT_EQ(textCharAt(0, 0), ' ');
    EXPECT_EQ(textAttrAt(0, 0), 0x07);
    EXPECT_EQ(textCharAt(0, 2), ' ');

    // Back in graphics the mode set has cleared the screen.
    setVideoMode(99, 0);
    EXPECT_EQ(biosGetVideoMode(), 0x13);
    EXPECT_EQ(displayMemory()[3 * 320 + 3], 0);
}

TEST_F(ScreenDriverTest, DacEntriesAndBlocksRoundTrip) {
    setDacEntry(10, 20, 30, 200);
    uint8_t red = 0, green = 0, blue = 0;
    getDacEntry(200, &red, &green, &blue);
    EXPECT_EQ(red, 10);
    EXPECT_EQ(green, 20);
    EXPECT_EQ(blue, 30);
    // The BIOS read must see the same register that the driver call wrote.
    biosGetDacEntry(200, &red, &green, &blue);
    EXPECT_EQ(red, 10);

    uint8_t block[9] = {1, 2, 3, 4, 5, 6, 63, 62, 61};
    setDacBlock(254, 3, block);  // the third entry is past the end of the DAC
    uint8_t back[6] = {};
    getDacBlock(254, 2, back);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 6), std::vector<uint8_t>(block, block + 6));
    // Entry 200 keeps its earlier values after the block write.
    getDacBlock(200, 1, back);
    EXPECT_EQ(back[0], 10);
    EXPECT_EQ(back[2], 30);
}

}  // namespace
