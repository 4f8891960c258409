// The mouse driver: reset, host pixels in eighths within the ranges, button
// changes between reads, and the host pointer moved with the position.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/mouse.h"

namespace {

struct MouseReading {
    uint16_t buttons;
    int16_t x, y;
};

// Fetches buttons and position in a single driver call, because a read can use up a queued button
// change. Two calls could give values from different moments.
MouseReading readMouse() {
    MouseReading r{};
    mouseReadState(&r.buttons, &r.x, &r.y);
    return r;
}

class MouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        startHeadlessHost();
        setMouseAttached(true);
        // 0xFFFF reports a mouse present. If it fails, the test body is skipped.
        ASSERT_EQ(mouseReset(), 0xFFFF);
    }
    void TearDown() override {
        // The mouse must be attached again before the reset, as a reset without one fails and a
        // test may have left it detached.
        setMouseAttached(true);
        mouseReset();
        stopHeadlessHost();
    }
};

TEST_F(MouseTest, ResetCentresWithDefaultRanges) {
    // A narrowed range and a pressed button give the reset something to undo.
    mouseSetRangeX(8, 80);
    enterMouseButton(MOUSE_LEFT, true);
    mouseReset();
    MouseDriverState s = mouseDriverState();
    EXPECT_EQ(s.minX, 0);
    EXPECT_EQ(s.maxX, 639);
    EXPECT_EQ(s.minY, 0);
    EXPECT_EQ(s.maxY, 199);
    EXPECT_EQ(s.x, 320);
    EXPECT_EQ(s.y, 100);
    MouseReading r = readMouse();
    EXPECT_EQ(r.buttons, 0);  // the press before the reset is forgotten
    EXPECT_EQ(r.x, 320);
    EXPECT_EQ(r.y, 100);
}

TEST_F(MouseTest, HostPixelsBecomeEighthsClampedToTheRanges) {
    mouseSetRangeX(0, 318 * 8);
    mouseSetRangeY(0, 198 * 8);
    struct Case { int px, py; int16_t x, y; };
    // Pixels are multiplied by 8 and then clamped: 10 gives 80, while 319 gives 2552 and is cut to
    // 2544, the maximum of 318 * 8. Likewise -3 gives -24 and becomes 0, and 500 gives 4000 and
    // becomes 1584.
    const Case cases[] = {
        {10, 20, 80, 160}, {0, 0, 0, 0}, {319, 199, 2544, 1584}, {-3, 500, 0, 1584},
    };
    for (const Case& c : cases) {
        enterMouseMove(c.px, c.py);
        MouseReading r = readMouse();
        EXPECT_EQ(r.x, c.x) << c.px;
        EXPECT_EQ(r.y, c.y) << c.py;
    }
}

TEST_F(MouseTest, RangeSwapsMinimumAboveMaximumAndClampsPosition) {
    mouseSetRangeX(800, 80);
    mouseSetRangeY(400, 40);
    MouseDriverState s = mouseDriverState();
    EXPECT_EQ(s.minX, 80);
    EXPECT_EQ(s.maxX, 800);
    EXPECT_EQ(s.minY, 40);
    EXPECT_EQ(s.maxY, 400);
    // The position from the reset lies inside both new ranges, so setting them leaves it alone.
    EXPECT_EQ(s.x, 320);
    EXPECT_EQ(s.y, 100);
    // Now 320 lies outside, and the position is pulled to 100 at once, without waiting for a read.
    mouseSetRangeX(0, 100);
    EXPECT_EQ(mouseDriverState().x, 100);
    mouseSetPosition(-50, 1000);
    MouseReading r = readMouse();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 400);
}

TEST_F(MouseTest, PressAndReleaseBetweenReadsAreBothSeen) {
    mouseSetRangeX(0, 318 * 8);
    // Needed for the positions below: the default maximum of 199 would cut the 240 that pixel row
    // 30 becomes.
    mouseSetRangeY(0, 198 * 8);
    enterMouseMove(10, 10);
    enterMouseButton(MOUSE_LEFT, true);
    enterMouseMove(20, 15);
    enterMouseMove(40, 30);
    enterMouseButton(MOUSE_LEFT, false);
    enterMouseButton(MOUSE_RIGHT, true);
    enterMouseButton(MOUSE_RIGHT, true);  // no change: nothing queued

    // Each read goes no further than the next button change. This one stops before the press, at
    // 10 * 8 = 80, so a press and release between two reads still show up one after the other.
    MouseReading moved = readMouse();
    EXPECT_EQ(moved.buttons, 0);
    EXPECT_EQ(moved.x, 80);
    MouseReading pressed = readMouse();
    EXPECT_EQ(pressed.buttons, MOUSE_LEFT);
    EXPECT_EQ(pressed.x, 320);  // moves with the button down collapse into the last
    EXPECT_EQ(pressed.y, 240);
    MouseReading released = readMouse();
    EXPECT_EQ(released.buttons, 0);
    MouseReading right = readMouse();
    EXPECT_EQ(right.buttons, MOUSE_RIGHT);
    // With nothing left in the queue, a read repeats the last state.
    MouseReading again = readMouse();
    EXPECT_EQ(again.buttons, MOUSE_RIGHT);
    EXPECT_EQ(again.x, 320);
    EXPECT_EQ(again.y, 240);
    EXPECT_EQ(mouseDriverState().buttons, MOUSE_RIGHT);
}

// A click the game did not read while it happened is not replayed half a
// second later; a button still held is seen.
TEST_F(MouseTest, ClicksNobodyReadAreGoneLater) {
    enterMouseMove(10, 10);
    enterMouseButton(MOUSE_LEFT, true);
    enterMouseButton(MOUSE_LEFT, false);
    enterMouseButton(MOUSE_RIGHT, true);
    // Long enough for the unread left click to go stale. The right button is still down, so it is
    // reported at once, with the position 10 * 8 = 80.
    hostWait(0.5);
    MouseReading now = readMouse();
    EXPECT_EQ(now.buttons, MOUSE_RIGHT);
    EXPECT_EQ(now.x, 80);
    EXPECT_EQ(readMouse().buttons, MOUSE_RIGHT);
}

TEST_F(MouseTest, SetPositionOvertakesQueuedMovesButKeepsButtons) {
    enterMouseMove(30, 30);
    enterMouseButton(MOUSE_MIDDLE, true);
    mouseSetPosition(16, 24);
    MouseReading first = readMouse();
    EXPECT_EQ(first.x, 16);
    EXPECT_EQ(first.y, 24);
    // The press keeps its own place in the queue and shows only at the second read, but at the new
    // position rather than where the earlier move had put it.
    EXPECT_EQ(first.buttons, 0);
    MouseReading second = readMouse();
    EXPECT_EQ(second.buttons, MOUSE_MIDDLE);
    EXPECT_EQ(second.x, 16);
    EXPECT_EQ(second.y, 24);
}

TEST_F(MouseTest, WithoutAMouseResetFailsAndButtonsReadUp) {
    setMouseAttached(false);
    EXPECT_EQ(mouseReset(), 0);
    enterMouseButton(MOUSE_LEFT, true);
    EXPECT_EQ(readMouse().buttons, 0);
    // Read twice because a queued press can come out one read late, as it does after a queued
    // move.
    EXPECT_EQ(readMouse().buttons, 0);
}

}  // namespace

namespace {

// A backend that records where the game put the pointer.
struct PointerBackend : HostBackend {
    // Static so that the test can read them although runHosted gets the backend from a factory.
    static inline int warpX = -1, warpY = -1, warps = 0;
    double now() override { return 0; }
    double startTimeOfDay() override { return 0; }
    void pump() override {}
    void idle() override {}
    void wait(double) override {}
    void warpPointer(int x, int y) override {
        warpX = x;
        warpY = y;
        warps++;
    }
    uint32_t randomSeed() override { return 1; }
    bool hasAudio() override { return false; }
};

HostBackend* makePointerBackend() { return new PointerBackend; }

TEST(MouseWarp, SetPositionMovesTheHostPointerToTheClampedPixel) {
    PointerBackend::warps = 0;
    setenv("PAIRPIX_VIDEO", "sdl", 1);
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // A different exit status for each check lets a failure show which one it was.
    int status = runHosted(1, argv, [](int, char**) {
        mouseReset();
        mouseSetRangeX(0, 318 * 8);
        mouseSetRangeY(0, 198 * 8);
        // 807 eighths divide down to pixel 100; the spare 7 must not round it up to 101.
        mouseSetPosition(100 * 8 + 7, 50 * 8);
        if (PointerBackend::warpX != 100 || PointerBackend::warpY != 50) return 1;
        // Clamping comes before the division: 5000 becomes 2544, which is pixel 318, and -40
        // becomes 0.
        mouseSetPosition(5000, -40);
        if (PointerBackend::warpX != 318 || PointerBackend::warpY != 0) return 2;
        // Exactly two warps, so neither the reset nor the range calls before them moved the host
        // pointer.
        return PointerBackend::warps == 2 ? 0 : 3;
    }, makePointerBackend);
    unsetenv("PAIRPIX_VIDEO");
    EXPECT_EQ(status, 0);
    // Puts the default ranges back, as the driver's state outlives the run.
    mouseReset();
}

}  // namespace
