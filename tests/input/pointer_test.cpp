// The software pointer on the screen: its shapes and colours, the screen
// under it kept, its range, the arrow's colour flow and drawing under it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "input/input.h"
#include "input/pointer.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "support/dac_entry.h"
#include "ui/bitmap.h"
#include "ui/screen_driver.h"

#include "support/test_host.h"

namespace {

using Rows = std::vector<std::string>;

// The expected pictures are 16 letters wide, top row first. A dot lets the background through, A
// is colour 255, B is 254, and so on downwards.
const Rows HAND = {
    ".AA.............", "ACBA............", "ABBA............", ".ABBA.A.AA.A....",
    ".ABBAABABBABA...", "..ABBABBABBABA..", "..ABBBABBABABBA.", "...ABBABBABBABBA",
    "..AABBBABBABABBA", ".ABBABBABBABBBBA", ".ABBABBBBBBBBBBA", "..ABBABBBBBBBBBA",
    "..ABBABBBBBBBBBA", "...ABBBBBBBBBBA.", "...ABBBBBBBBBBA.", "....ABBBBBBBBBA.",
};
const Rows YES_NO = {
    "................", "................", "................", "................",
    "................", "AA..A..A.A...A..", "AA..A..A.AA..A..", "AA..A.AA.AAA.A..",
    ".AAA..A..AAAAA..", "..A..AA..AA.AA..", "..A..A...AA..A..", "..A..A...AA..A..",
    "................", "................", "................", "................",
};
// At rest the arrow uses A to E, colours 255 to 251. Colour 250 appears only while the colours
// flow.
const Rows ARROW = {
    "A...............", "AA..............", "ABA.............", "BBBB............",
    "BCCBB...........", "BCCCCB..........", "CCDDDCC.........", "CDDDDDDC........",
    "CDDEEEEDD.......", "DDEEEEEEEE......", "DEEE............", "DEE.............",
    "EE..............", "E...............", "................", "................",
};

// There is no bounds check, so callers must stay on the screen. (50, 60) is byte 60 * 320 + 50 =
// 19250.
uint8_t screenAt(int x, int y) { return displayMemory()[y * 320 + x]; }

// The colour a row letter stands for over a background colour.
uint8_t expectedPixel(char letter, uint8_t background) {
    return letter == '.' ? background : static_cast<uint8_t>(255 - (letter - 'A'));
}

// Fills the screen with a pattern that never uses colours 250..255.
void paintBackground() {
    // One pixel to the right changes the value by 7 and one row down by 41 (2240 + 1, modulo 200),
    // so background put back slightly out of place shows up.
    for (int i = 0; i < 320 * 200; i++) displayMemory()[i] = static_cast<uint8_t>((i * 7 + i / 320) % 200);
}

std::vector<uint8_t> screenCopy() { return std::vector<uint8_t>(displayMemory(), displayMemory() + 320 * 200); }

class PointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        startMouseTestHost();
    }
    void TearDown() override { stopMouseTestHost(); }

    // Checks the 16 x 16 square at (x, y) against the rows over `background`.
    static void expectDrawn(const Rows& rows, int x, int y, const std::vector<uint8_t>& background) {
        // Fewer than 16 rows may be passed for a pointer cut off at the bottom. Columns past the
        // right edge are skipped, since their index would run into the next screen row.
        for (int r = 0; r < int(rows.size()); r++)
            for (int k = 0; k < 16 && x + k < 320; k++) {
                uint8_t under = background[(y + r) * 320 + x + k];
                // A failed ASSERT leaves only this helper; the calling test goes on.
                ASSERT_EQ(screenAt(x + k, y + r), expectedPixel(rows[r][k], under)) << "row " << r << " column " << k;
            }
    }
};

TEST_F(PointerTest, ShapesAndTheirColours) {
    struct Case {
        int shape;
        const Rows* rows;
        std::vector<Rgb> colours;  // entries 255 downwards
        int animated;
    } cases[] = {
        {1, &HAND, {{30, 22, 18}, {49, 32, 21}, {50, 50, 50}}, 0},
        {3, &YES_NO, std::vector<Rgb>(6, Rgb{63, 63, 63}), 0},
        {4, &ARROW, {{63, 58, 0}, {63, 52, 0}, {63, 46, 0}, {63, 40, 0}, {63, 46, 0}, {63, 52, 0}}, 1},
    };
    paintBackground();
    std::vector<uint8_t> background = screenCopy();
    for (const Case& c : cases) {
        SCOPED_TRACE("shape " + std::to_string(c.shape));
        // Marks the six entries with a known colour first. The hand sets only 255, 254 and 253, so
        // 250 to 252 must still hold the mark; with six colours the second loop below has nothing
        // to check.
        for (int i = 250; i <= 255; i++) biosSetDacEntry(i, 1, 2, 3);
        setPointerShape(c.shape);
        for (size_t i = 0; i < c.colours.size(); i++) EXPECT_EQ(dacEntry(255 - int(i)), c.colours[i]);
        for (int i = 250; i < 256 - int(c.colours.size()); i++) EXPECT_EQ(dacEntry(i), (Rgb{1, 2, 3}));
        EXPECT_EQ(pointerState.animated, c.animated);
        movePointer(100, 50);
        setPointerVisible(1);
        expectDrawn(*c.rows, 100, 50, background);
        setPointerVisible(0);
        // Hiding must restore the whole screen, which also gives the next shape the same
        // background.
        EXPECT_EQ(screenCopy(), background);
    }
}

TEST_F(PointerTest, MovingRestoresTheBackground) {
    paintBackground();
    std::vector<uint8_t> background = screenCopy();
    setPointerShape(1);
    movePointer(10, 10);
    EXPECT_EQ(screenCopy(), background);  // hidden: nothing drawn
    setPointerVisible(1);
    // The old square covers 10 to 25 both ways and the new one starts at (14, 18). The old
    // background has to go back before the new one is saved, or parts of the first hand would be
    // kept as background.
    movePointer(14, 18);  // overlaps the old square
    EXPECT_EQ(pointerState.drawnX, 14);
    EXPECT_EQ(pointerState.drawnY, 18);
    EXPECT_EQ(pointerState.requestedX, 14);
    expectDrawn(HAND, 14, 18, background);
    // These four columns lie left of the new square, so only restoring can have cleaned them.
    for (int y = 10; y < 26; y++)
        for (int x = 10; x < 14; x++) ASSERT_EQ(screenAt(x, y), background[y * 320 + x]);
    movePointer(310, 195);  // partly off the screen
    // At (310, 195) five rows and ten columns fit on the screen, hence only the first five rows of
    // the hand.
    expectDrawn({HAND[0], HAND[1], HAND[2], HAND[3], HAND[4]}, 310, 195, background);
    setPointerVisible(0);
    EXPECT_EQ(screenCopy(), background);
}

TEST_F(PointerTest, ShapeChangeRedrawsOnlyAVisiblePointer) {
    paintBackground();
    std::vector<uint8_t> background = screenCopy();
    setPointerShape(1);
    movePointer(40, 40);
    setPointerShape(4);
    // Changing the shape of a hidden pointer must neither draw it nor make it visible.
    EXPECT_EQ(screenCopy(), background);
    EXPECT_EQ(pointerVisible, 0);

    setPointerVisible(1);
    setPointerShape(3);
    EXPECT_EQ(pointerVisible, 1);
    expectDrawn(YES_NO, 40, 40, background);

    // Not a shape: image, colours and the animation flag stay.
    Rgb before = dacEntry(255);
    setPointerShape(2);
    expectDrawn(YES_NO, 40, 40, background);
    EXPECT_EQ(dacEntry(255), before);
    EXPECT_EQ(pointerState.animated, 0);
}

TEST_F(PointerTest, RangeIsCutToTheScreenInDriverUnits) {
    // The range and position reach the driver only while mousePresent is non-zero, so it is set by
    // hand here.
    mousePresent = static_cast<int16_t>(mouseReset());
    ASSERT_NE(mousePresent, 0);
    setPointerRange(-5, 400, 0, 500);
    MouseDriverState driver = mouseDriverState();
    EXPECT_EQ(driver.minX, 0);
    // The driver counts eight units per pixel: the limit of 400 is cut to 319, and 319 * 8 = 2552.
    // Likewise 199 * 8 = 1592 for the rows.
    EXPECT_EQ(driver.maxX, 2552);
    EXPECT_EQ(driver.minY, 0);
    EXPECT_EQ(driver.maxY, 1592);

    movePointer(30, 40);
    EXPECT_EQ(mouseDriverState().x, 240);
    EXPECT_EQ(mouseDriverState().y, 320);

    // Without a mouse the driver is left alone.
    mousePresent = 0;
    setPointerRange(10, 20, 10, 20);
    movePointer(50, 50);
    EXPECT_EQ(mouseDriverState().maxX, 2552);
    EXPECT_EQ(mouseDriverState().x, 240);
}

TEST_F(PointerTest, ArrowColoursFlowAtRestAndMovingRestoresThem) {
    for (bool withMouse : {false, true}) {
        SCOPED_TRACE(withMouse ? "mouse" : "no mouse");
        setVideoMode(99, 0);
        resetPointer();
        setMouseAttached(withMouse);
        initMouse();
        setPointerRange(0, 318, 0, 198);
        ASSERT_EQ(mousePresent != 0, withMouse);
        paintBackground();
        std::vector<uint8_t> background = screenCopy();
        setPointerShape(4);
        movePointer(50, 60);
        setPointerVisible(1);

        // The tip (A, 255) and a pixel of row 9 (E, 251) step down and wrap.
        const int tip[] = {254, 253, 252, 251, 250, 255, 254};
        const int row9[] = {250, 255, 254, 253, 252, 251, 250};
        for (int step = 0; step < 7; step++) {
            double before = hostSeconds();
            animatePointer(50, 60);
            // The step is its pause and no more: the mouse reads cost nothing.
            EXPECT_NEAR(hostSeconds() - before, 0.03, 1e-9);
            ASSERT_EQ(screenAt(50, 60), tip[step]) << "step " << step;
            ASSERT_EQ(screenAt(59, 69), row9[step]) << "step " << step;
            // Not part of the arrow: the background next to it.
            ASSERT_EQ(screenAt(51, 60), background[60 * 320 + 51]);
        }
        // Somewhere else than the pointer, nothing happens.
        animatePointer(80, 80);
        EXPECT_EQ(screenAt(50, 60), 254);

        movePointer(52, 60);
        expectDrawn(ARROW, 52, 60, background);
        EXPECT_EQ(screenAt(50, 60), background[60 * 320 + 50]);
        setPointerVisible(0);
        EXPECT_EQ(screenCopy(), background);

        // Hidden, or with a still shape, the screen is left alone.
        animatePointer(52, 60);
        EXPECT_EQ(screenCopy(), background);
        setPointerShape(1);
        setPointerVisible(1);
        std::vector<uint8_t> withHand = screenCopy();
        animatePointer(52, 60);
        EXPECT_EQ(screenCopy(), withHand);
        setPointerVisible(0);
    }
}

TEST_F(PointerTest, AnimationStopsWhenTheMouseMoves) {
    initMouse();
    setPointerRange(0, 318, 0, 198);
    paintBackground();
    setPointerShape(4);
    movePointer(50, 60);
    setPointerVisible(1);
    // Taken with the arrow showing; an animation call that notices movement must leave exactly
    // this picture.
    std::vector<uint8_t> drawn = screenCopy();
    // The first reading is at (90, 90), the next one at (95, 95).
    enterMouseMove(90, 90);
    enterMouseButton(MOUSE_LEFT, true);
    enterMouseMove(95, 95);
    animatePointer(50, 60);
    EXPECT_EQ(screenCopy(), drawn);

    // The press the animation saw is still handed to the next poll.
    InputEvent event{};
    EXPECT_EQ(pollInput(event), 0);
    // The animation took the press off the mouse while looking for movement. Had it not kept it,
    // left would be 0 here.
    EXPECT_EQ(event.left, 1);
    EXPECT_EQ(event.x, 95);
    EXPECT_EQ(event.y, 95);
}

}  // namespace

namespace {

TEST_F(PointerTest, ShimmerAfterARedrawShowsTheNewScreen) {
    initMouse();
    setPointerRange(0, 318, 0, 198);
    paintBackground();
    setPointerShape(4);
    movePointer(50, 60);
    setPointerVisible(1);
    // Gets the flow going over the old background, so that anything remembered from it would show
    // after the redraw.
    animatePointer(50, 60);
    // The screen under the pointer is drawn anew, the pointer hidden around it.
    setPointerVisible(0);
    // The box covers the pointer's whole square, so pixels outside the arrow's outline must be 7
    // afterwards.
    fillBox(40, 50, 90, 90, 7);
    setPointerVisible(1);
    animatePointer(50, 60);
    EXPECT_EQ(screenAt(51, 60), 7);
    // One step from the resting 255 gives 254; a flow carried on from before the redraw would give
    // 253.
    EXPECT_EQ(screenAt(50, 60), 254);  // the flow starts again from the drawn arrow
    EXPECT_EQ(screenAt(65, 75), 7);
}

TEST_F(PointerTest, PointerOffVariantsDrawUnderThePointer) {
    setPointerShape(1);
    movePointer(20, 20);
    setPointerVisible(1);
    fillBoxPointerOff(0, 0, 100, 100, 77);
    EXPECT_EQ(pointerVisible, 1);
    // The pointer is drawn over the new box, and its background is the box.
    EXPECT_EQ(screenAt(21, 20), 255);  // row 0 ".AA..."
    EXPECT_EQ(screenAt(20, 20), 77);   // transparent
    setPointerVisible(0);
    for (int y = 20; y < 36; y++)
        for (int x = 20; x < 36; x++) ASSERT_EQ(screenAt(x, y), 77);

    // Hidden before: visible afterwards.
    drawFramePointerOff(0, 0, 100, 100, 5);
    EXPECT_EQ(pointerVisible, 1);
    EXPECT_EQ(screenAt(0, 0), 5);
    EXPECT_EQ(screenAt(21, 20), 255);
}

}  // namespace
