// The fixed screens' shared effects: the palette fade, the pressed look of a
// button and its restoring.
#include "ui/screens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "input/pointer.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "platform/speaker.h"
#include "sound/speaker_effects.h"
#include "ui/bitmap.h"
#include "ui/screen_driver.h"

#include "support/test_host.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the whole 320 x 200 screen, so that a later comparison sees a change in any pixel.
Bytes screenCopy() { return Bytes(displayMemory(), displayMemory() + 64000); }
Bytes dacCopy() {
    // 256 entries of three components each. Entry n therefore starts at byte 3 * n.
    Bytes dac(768);
    getDacBlock(0, 256, dac.data());
    return dac;
}

// The divisor of timer channel 2 as read back: the last tone's, or 0 (the
// power-on count) when none sounded since clearSpeaker.
int timerDivisor() {
    // Both reads use the same port and deliver the low byte first, then the high one. Separate
    // statements fix that order, which the operands of a single expression would not.
    int low = speakerPortRead(0x42);
    int high = speakerPortRead(0x42);
    return high << 8 | low;
}
// Integer division drops the fraction: 1193280 / 2300 gives 518.
constexpr int CLICK_DIVISOR = 1193280 / 2300;

void fillScreenWithPattern() {
    // The values run from 1 to 251 and so are never 0. The row term adds to the shift between
    // rows: pixel (0, 0) is 1, (1, 0) is 14 and (0, 1) is 146.
    for (int i = 0; i < 64000; i++) displayMemory()[i] = static_cast<uint8_t>((i * 13 + i / 320) % 251 + 1);
}

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        startScreenTestHost();
    }
    void TearDown() override { stopScreenTestHost(); }
};

// ---- Fade --------------------------------------------------------------------------------

TEST_F(ScreensTest, FadeStepsOfOneEntry) {
    // Entry (63, 0, 20): (10, 0, 10), (15, 0, 15), (20, 0, 20), (25, 0, 20), ...
    struct Case {
        // The expected levels follow min(target, 5 * (step + 1)): step 11 gives 60 for a target of
        // 63, and step 12 would give 65 but stops at 63.
        int step;
        uint8_t red, green, blue;
    } cases[] = {{1, 10, 0, 10}, {2, 15, 0, 15}, {3, 20, 0, 20}, {4, 25, 0, 20}, {11, 60, 0, 20}, {12, 63, 0, 20},
                 {13, 63, 0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(fadeLevel(63, c.step), c.red);
        EXPECT_EQ(fadeLevel(0, c.step), c.green);
        EXPECT_EQ(fadeLevel(20, c.step), c.blue);
    }
    // A target below the level of the first step is reached at once and not overshot.
    EXPECT_EQ(fadeLevel(3, 1), 3);
}

TEST_F(ScreensTest, FadeInReachesTheTargetInItsRangeOnly) {
    // Every component starts at 40, so one that the fade must leave alone can be told from one it
    // wrote.
    Bytes start(768, 40);
    setDacBlock(0, 256, start.data());
    Bytes target(768);
    for (int i = 0; i < 768; i++) target[i] = static_cast<uint8_t>(i % 64);
    double begin = hostSeconds();
    fadeIn(target.data(), 10, 20);
    // Thirteen steps of 30 ms take 0.39 s.
    EXPECT_NEAR(hostSeconds() - begin, 13 * 0.03, 0.02);
    Bytes dac = dacCopy();
    // The end of the range is exclusive: entries 10..19 are bytes 30..59, and the bytes on both
    // sides must still hold 40.
    for (int i = 0; i < 768; i++) EXPECT_EQ(dac[i], (i >= 30 && i < 60) ? target[i] : 40) << i;

    // The whole palette, and a range beyond it cut to 0..256.
    fadeIn(target.data(), -5, 300);
    EXPECT_EQ(dacCopy(), target);
}

// ---- Button press -----------------------------------------------------------------------

TEST_F(ScreensTest, PressedLook) {
    // A 6 x 5 face: a vertical run of 166 in column 2 (rows 1..4: only its
    // top turns 126, the bottom edge stays), a 126 in the bottom row, a 166
    // under a 126 in column 4.
    const uint8_t face[5][6] = {
        {1, 1, 1, 1, 1, 1},
        {1, 9, 166, 9, 126, 1},
        {1, 9, 166, 9, 166, 1},
        {1, 9, 166, 9, 9, 1},
        {1, 126, 166, 9, 9, 1},
    };
    // The outer pixels take the frame colours, except the 126 in the bottom row, which turns 166.
    // Inside, 126 and 166 change places in column 4, and the run in column 2 changes only in row
    // 1.
    const uint8_t expected[5][6] = {
        {125, 123, 123, 123, 123, 137},
        {127, 9, 126, 9, 166, 156},
        {127, 9, 166, 9, 126, 156},
        {127, 9, 166, 9, 9, 156},
        {158, 166, 159, 159, 159, 157},
    };
    // Only `saved` is given a size here, so the size read back from `pressed` must come from
    // makePressedLook.
    Bytes saved(bitmapBytes(6, 5)), pressed(bitmapBytes(6, 5));
    setBitmapSize(saved.data(), 6, 5);
    std::memcpy(bitmapPixels(saved.data()), face, 30);
    makePressedLook(saved.data(), pressed.data());
    EXPECT_EQ(bitmapWidth(pressed.data()), 6);
    EXPECT_EQ(bitmapHeight(pressed.data()), 5);
    for (int r = 0; r < 5; r++)
        for (int c = 0; c < 6; c++) EXPECT_EQ(bitmapPixels(pressed.data())[r * 6 + c], expected[r][c]) << c << "," << r;
}

TEST_F(ScreensTest, ButtonPressRestoresTheScreenInBothCornerOrders) {
    fillScreenWithPattern();
    fillBox(29, 134, 41, 143, 166);
    Bytes before = screenCopy();
    for (auto corners : {std::vector<int>{41, 143, 29, 134}, std::vector<int>{29, 134, 41, 143}}) {
        // Clears the divisor, so that the second pass cannot succeed on the tone of the first.
        clearSpeaker();
        double begin = hostSeconds();
        buttonPressEffect(corners[0], corners[1], corners[2], corners[3]);
        EXPECT_NEAR(hostSeconds() - begin, 0.055, 0.002);
        EXPECT_EQ(timerDivisor(), CLICK_DIVISOR);
        EXPECT_EQ(pointerVisible, 1);
        // The effect ends with the pointer shown. It is hidden before the screens are compared, so
        // that its image does not count as a difference.
        setPointerVisible(0);
        EXPECT_EQ(screenCopy(), before);
    }
}

TEST_F(ScreensTest, ButtonPressLeavesATooLargeRectangleAlone) {
    double begin = hostSeconds();
    // Both corners belong to the rectangle: 32 x 16 pixels. Neither a click nor the wait of a
    // press may follow.
    buttonPressEffect(0, 0, 31, 15);  // 512 pixels
    EXPECT_EQ(timerDivisor(), 0);
    EXPECT_LT(hostSeconds() - begin, 0.01);
}

}  // namespace
