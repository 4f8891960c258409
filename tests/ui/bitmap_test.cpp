// Bitmaps on the screen and between buffers: the header, clipping, paste,
// cut, stamp, frames and boxes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/host.h"
#include "ui/bitmap.h"
#include "ui/screen_driver.h"

namespace {

// A bitmap whose pixel (k, r) is base + r * width + k (mod 256).
std::vector<uint8_t> patternBitmap(int width, int height, int base = 1) {
    std::vector<uint8_t> bitmap(bitmapBytes(width, height));
    setBitmapSize(bitmap.data(), width, height);
    for (int i = 0; i < width * height; i++) bitmapPixels(bitmap.data())[i] = static_cast<uint8_t>(base + i);
    return bitmap;
}

// The colour first fills the header bytes too, so the size has to be written afterwards.
std::vector<uint8_t> filledBitmap(int width, int height, uint8_t colour) {
    std::vector<uint8_t> bitmap(bitmapBytes(width, height), colour);
    setBitmapSize(bitmap.data(), width, height);
    return bitmap;
}

// Takes the row length from the bitmap's own header, so a wrong width there shifts every row after
// the first. There is no bounds check: k and r must be inside.
uint8_t pixelAt(const std::vector<uint8_t>& bitmap, int k, int r) {
    return bitmapPixels(bitmap.data())[r * bitmapWidth(bitmap.data()) + k];
}

// One byte per pixel, 320 to a row: (5, 15) is byte 4805.
uint8_t screenAt(int x, int y) { return displayMemory()[y * 320 + x]; }

class BitmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        startHeadlessHost();
        // The tests count on an empty screen from here: they expect 0 where they have not drawn.
        setVideoMode(99, 0);
    }
    void TearDown() override { stopHeadlessHost(); }
};

TEST_F(BitmapTest, HeaderIsBigEndian) {
    uint8_t header[4];
    setBitmapSize(header, 0x0140, 0x00C8);
    EXPECT_EQ(header[0], 0x01);
    EXPECT_EQ(header[1], 0x40);
    EXPECT_EQ(header[2], 0x00);
    EXPECT_EQ(header[3], 0xC8);
    EXPECT_EQ(bitmapWidth(header), 320);
    EXPECT_EQ(bitmapHeight(header), 200);
    // The largest 16-bit width; read as a signed value it would come back as -1.
    setBitmapSize(header, 65535, 1);
    EXPECT_EQ(bitmapWidth(header), 65535);
}

TEST_F(BitmapTest, PutBitmapClipsAtTheLeftEdge) {
    std::vector<uint8_t> bitmap = patternBitmap(16, 16);
    // Bitmap column k lands at x = k - 4, so columns 4 to 15 fill x 0 to 11. Column 12 and the
    // rows 9 and 26 next to the drawn ones must stay empty.
    putBitmap(-4, 10, bitmap.data());
    for (int r = 0; r < 16; r++) {
        for (int x = 0; x < 12; x++) ASSERT_EQ(screenAt(x, 10 + r), pixelAt(bitmap, x + 4, r));
        EXPECT_EQ(screenAt(12, 10 + r), 0);
    }
    EXPECT_EQ(screenAt(0, 9), 0);
    EXPECT_EQ(screenAt(0, 26), 0);

    // Rows below the screen are skipped, the rest drawn.
    putBitmap(100, 190, bitmap.data());
    EXPECT_EQ(screenAt(100, 199), pixelAt(bitmap, 0, 9));
}

TEST_F(BitmapTest, GetBitmapLeavesTheOutsidePartAlone) {
    std::vector<uint8_t> screen = patternBitmap(320, 200, 0);
    putBitmap(0, 0, screen.data());

    std::vector<uint8_t> saved(bitmapBytes(8, 6), 0xAA);
    // Only the 4 x 4 pixels in the screen's corner exist. Their values lie between 60 and 255 and
    // none is 0xAA, so a pixel that still holds 0xAA was not copied.
    getBitmap(316, 196, 8, 6, saved.data());
    EXPECT_EQ(bitmapWidth(saved.data()), 8);
    EXPECT_EQ(bitmapHeight(saved.data()), 6);
    for (int r = 0; r < 6; r++) {
        for (int k = 0; k < 8; k++) {
            bool inside = 316 + k < 320 && 196 + r < 200;
            uint8_t expected = inside ? screenAt(316 + k, 196 + r) : 0xAA;
            EXPECT_EQ(pixelAt(saved, k, r), expected) << k << "," << r;
        }
    }
}

TEST_F(BitmapTest, PasteKeepsInsideTheDestination) {
    std::vector<uint8_t> source = patternBitmap(4, 3, 1);

    std::vector<uint8_t> destination = filledBitmap(10, 5, 0);
    std::vector<uint8_t> before = destination;
    // A corner outside the destination refuses the whole paste, although at (-1, 0) three source
    // columns would still fit.
    pasteBitmap(destination.data(), source.data(), -1, 0);
    pasteBitmap(destination.data(), source.data(), 0, -1);
    pasteBitmap(destination.data(), source.data(), 10, 0);
    pasteBitmap(destination.data(), source.data(), 0, 5);
    EXPECT_EQ(destination, before);

    // Overhang to the right and below is cut off instead: only column 0 of the source fits, in
    // rows 3 and 4, and the rest must not wrap into the next row.
    pasteBitmap(destination.data(), source.data(), 9, 3);
    for (int r = 0; r < 5; r++) {
        for (int k = 0; k < 10; k++) {
            uint8_t expected = (k == 9 && r >= 3) ? pixelAt(source, 0, r - 3) : 0;
            EXPECT_EQ(pixelAt(destination, k, r), expected) << k << "," << r;
        }
    }

    pasteBitmap(destination.data(), source.data(), 2, 1);
    EXPECT_EQ(pixelAt(destination, 2, 1), pixelAt(source, 0, 0));
    EXPECT_EQ(pixelAt(destination, 5, 3), pixelAt(source, 3, 2));
    EXPECT_EQ(pixelAt(destination, 6, 3), 0);
    EXPECT_EQ(bitmapWidth(destination.data()), 10);
}

TEST_F(BitmapTest, CutNeedsTheWholeRectangleInsideTheSource) {
    std::vector<uint8_t> source = patternBitmap(10, 8, 1);
    std::vector<uint8_t> destination(bitmapBytes(4, 3), 0x55);
    std::vector<uint8_t> before = destination;
    cutBitmap(destination.data(), source.data(), 7, 0, 4, 3);  // one pixel past the right edge
    cutBitmap(destination.data(), source.data(), 0, 6, 4, 3);  // one past the bottom
    EXPECT_EQ(destination, before);

    // The exact fit: 6 + 4 = 10 and 5 + 3 = 8 reach the edges without passing them.
    cutBitmap(destination.data(), source.data(), 6, 5, 4, 3);
    EXPECT_EQ(bitmapWidth(destination.data()), 4);
    EXPECT_EQ(bitmapHeight(destination.data()), 3);
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 4; k++) EXPECT_EQ(pixelAt(destination, k, r), pixelAt(source, 6 + k, 5 + r));
}

TEST_F(BitmapTest, StampShapeMarksNonZeroPixelsInside) {
    std::vector<uint8_t> shape = filledBitmap(3, 2, 0);
    bitmapPixels(shape.data())[0] = 9;  // (0, 0)
    bitmapPixels(shape.data())[5] = 1;  // (2, 1)
    std::vector<uint8_t> destination = filledBitmap(4, 4, 7);
    // Here (0, 0) lands at (2, 2), while (2, 1) would land at (4, 3), past the right edge. The
    // mark is 15 whatever the shape's own value, and its zero pixels leave the 7 beneath.
    stampShape(destination.data(), shape.data(), 2, 2);
    stampShape(destination.data(), shape.data(), -2, -1);  // only (2, 1) lands, at (0, 0)
    for (int r = 0; r < 4; r++) {
        for (int k = 0; k < 4; k++) {
            bool stamped = (k == 2 && r == 2) || (k == 0 && r == 0);
            EXPECT_EQ(pixelAt(destination, k, r), stamped ? 15 : 7) << k << "," << r;
        }
    }
}

TEST_F(BitmapTest, FramesAndBoxes) {
    drawFrame(10, 20, 5, 15, 3);
    std::vector<uint8_t> reversed(bitmapBytes(320, 200));
    getBitmap(0, 0, 320, 200, reversed.data());
    // The first frame has to be gone before the second is drawn, or the comparison would hold even
    // if the second call drew nothing.
    setVideoMode(99, 0);
    drawFrame(5, 15, 10, 20, 3);
    std::vector<uint8_t> ordered(bitmapBytes(320, 200));
    getBitmap(0, 0, 320, 200, ordered.data());
    EXPECT_EQ(reversed, ordered);
    int drawn = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) drawn += screenAt(x, y) == 3;
    // Both corners belong to the frame, so it is 6 x 6: two rows of 6 and two sides of 4 between
    // them, 20 pixels.
    EXPECT_EQ(drawn, 2 * 6 + 2 * 4);
    EXPECT_EQ(screenAt(5, 15), 3);
    EXPECT_EQ(screenAt(10, 20), 3);
    EXPECT_EQ(screenAt(7, 17), 0);

    drawFrame(0, 100, 319, 100, 4);  // a separator line
    for (int x = 0; x < 320; x++) ASSERT_EQ(screenAt(x, 100), 4);
    EXPECT_EQ(screenAt(0, 99), 0);

    fillBox(50, 60, 50, 60, 8);
    EXPECT_EQ(screenAt(50, 60), 8);
    EXPECT_EQ(screenAt(51, 60), 0);
    EXPECT_EQ(screenAt(49, 60), 0);
    EXPECT_EQ(screenAt(50, 61), 0);

    fillBox(40, 33, 30, 30, 9);
    // The scan reaches two pixels beyond the box on each side, so a box one pixel too large in any
    // direction is noticed.
    for (int y = 28; y < 36; y++)
        for (int x = 28; x < 43; x++) EXPECT_EQ(screenAt(x, y) == 9, x >= 30 && x <= 40 && y >= 30 && y <= 33);

    // Wider than the screen: the screen's part of every row is filled.
    fillBox(-10, 150, 330, 151, 6);
    for (int x = 0; x < 320; x++) ASSERT_EQ(screenAt(x, 151), 6);
    // Without clipping, x 320 to 330 of row 151 would run on into the first 11 pixels of row 152.
    EXPECT_EQ(screenAt(0, 152), 0);
}

}  // namespace
