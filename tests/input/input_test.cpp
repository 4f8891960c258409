// Keys and the mouse as the screens read them: key codes, the keyboard hook,
// the poll, and the waits for a key or a click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/input.h"
#include "input/keyboard_hook.h"
#include "input/pointer.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/script.h"
#include "ui/screen_driver.h"

#include "support/test_host.h"

namespace {

// Fixture for tests that feed keys and mouse events into the test host, either directly or through
// a timed script, and then check what the input functions return.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        startMouseTestHost();
    }
    void TearDown() override {
        // Argument 1 takes the keyboard hook out and 0 puts it in. Removing it here and emptying
        // the key queue keeps one test's state from reaching the next.
        hookKeyboard(1);
        clearKeyboard();
        stopMouseTestHost();
    }
};

// A key entered with character 0 is told apart by its scan code, any other by its character. The
// queued keys of a case collapse into one result: a, b, c gives 'c', and 'a' followed by the left
// arrow gives KEY_LEFT.
TEST_F(InputTest, KeyCodes) {
    struct Case {
        std::vector<std::pair<uint8_t, uint8_t>> keys;  // scan code, character
        int16_t expected;
    } cases[] = {
        {{{SCAN_UP, 0}}, KEY_UP},
        {{{0x1E, 'a'}}, 97},
        {{{SCAN_F10, 0}}, KEY_F10},
        {{{0x1E, 'a'}, {0x30, 'b'}, {0x2E, 'c'}}, 'c'},  // typed ahead: only the last
        {{{SCAN_UP, 0}, {SCAN_DOWN, 0}}, KEY_DOWN},
        {{{0x1E, 'a'}, {SCAN_LEFT, 0}}, KEY_LEFT},
        {{{SCAN_RIGHT, 0}, {0x1E, 'a'}}, 'a'},
        {{{SCAN_ENTER, 13}}, KEY_ENTER},
    };
    for (const Case& c : cases) {
        for (auto [scan, character] : c.keys) enterKey(scan, character);
        EXPECT_EQ(readKey(), c.expected);
        // The cases share one queue, so a key left behind here would spoil the next case.
        EXPECT_FALSE(dosCharWaiting());
    }
}

TEST_F(InputTest, HookKeepsBreakKeysAway) {
    hookKeyboard(0);
    EXPECT_TRUE(keyboardHookInstalled());
    enterKey(0x2E, 0x03);  // Ctrl+C
    enterKey(SCAN_SCROLLLOCK, 0);
    enterKey(SCAN_NUMLOCK, 0);
    enterKey(0x1F, 0x13);  // Ctrl+S
    enterCharacter('q');
    EXPECT_EQ(readKey(), 'q');
    EXPECT_FALSE(dosCharWaiting());
    hookKeyboard(1);
    EXPECT_FALSE(keyboardHookInstalled());
    // The same Ctrl+C as above now arrives, as its character code 3.
    enterKey(0x2E, 0x03);
    EXPECT_EQ(readKey(), 3);
}

TEST_F(InputTest, PollReportsKeysFirstThenTheMouse) {
    // Position and buttons start nonzero so that a cleared field can be told from an untouched
    // one.
    InputEvent event{7, 8, 1, 1, 1};
    EXPECT_EQ(pollInput(event), 0);  // no mouse yet: only the buttons are cleared
    EXPECT_EQ(event.x, 7);
    EXPECT_EQ(event.y, 8);
    EXPECT_FALSE(anyButtonDown(event));

    setUpStartUpMouse();
    enterMouseMove(40, 30);
    enterMouseButton(MOUSE_RIGHT, true);
    enterMouseButton(MOUSE_MIDDLE, true);
    enterCharacter('z');
    event = InputEvent{1, 2, 0, 0, 0};
    // The key wins although the move and both buttons were entered before it. The mouse events
    // stay queued, and the event keeps its x of 1.
    EXPECT_EQ(pollInput(event), 'z');
    EXPECT_EQ(event.x, 1);
    EXPECT_FALSE(anyButtonDown(event));

    // Each poll takes a single mouse event, in the order entered. Button states carry over, so
    // right is still 1 when middle goes down.
    EXPECT_EQ(pollInput(event), 0);  // the move
    EXPECT_EQ(event.x, 40);
    EXPECT_EQ(event.y, 30);
    EXPECT_EQ(pollInput(event), 0);  // the right button
    EXPECT_EQ(event.right, 1);
    EXPECT_EQ(event.left, 0);
    EXPECT_EQ(pollInput(event), 0);  // and the middle one
    EXPECT_EQ(event.middle, 1);
    EXPECT_EQ(event.right, 1);
    EXPECT_EQ(event.left, 0);
}

TEST_F(InputTest, MouseWithoutDriverIsNotPresent) {
    setMouseAttached(false);
    initMouse();
    EXPECT_EQ(mousePresent, 0);
    // The pointer gets its default shape even without a driver.
    EXPECT_EQ(pointerState.shape, pointerShapeImage(1));
    enterMouseButton(MOUSE_LEFT, true);
    InputEvent event{};
    EXPECT_EQ(pollInput(event), 0);
    EXPECT_EQ(event.left, 0);
}

TEST_F(InputTest, WaitKeyOrClick) {
    setUpStartUpMouse();
    installScriptFromNow("wait 100\nclick 20 20\n");
    EXPECT_EQ(waitKeyOrClick(), 0);
    // Script waits are in milliseconds, so the click cannot come before 0.1 s.
    EXPECT_GE(hostSeconds(), 0.1);

    // A key typed while the button is held comes back.
    installScriptFromNow("wait 50\ndown left\nwait 50\nkey k\nwait 50\nup left\n");
    EXPECT_EQ(waitKeyOrClick(), 'k');
    // Outlasts the 150 ms script, so the button's release is past before the next wait starts.
    hostWait(0.2);

    installScriptFromNow("wait 50\nkey up\n");
    EXPECT_EQ(waitKeyOrClick(), KEY_UP);
}

TEST_F(InputTest, TrackingReportsPressedButtonAndReleasePosition) {
    setUpStartUpMouse();
    setPointerShape(4);
    movePointer(5, 5);
    setPointerVisible(1);
    // Pressed at (10, 10) and released at (40, 30): the event must carry the release position, yet
    // still name the left button that is up by then. The five waits of 100 ms add up to the 0.5 s
    // checked below.
    installScriptFromNow("wait 100\nmove 10 10\nwait 100\ndown left\nwait 100\nmove 25 20\nwait 100\nmove 40 30\n"
              "wait 100\nup left\n");
    InputEvent event{};
    EXPECT_EQ(waitClickTracking(event), 0);
    EXPECT_EQ(event.x, 40);
    EXPECT_EQ(event.y, 30);
    EXPECT_EQ(event.left, 1);
    EXPECT_EQ(event.right, 0);
    EXPECT_EQ(pointerState.drawnX, 40);
    EXPECT_EQ(pointerState.drawnY, 30);
    EXPECT_GE(hostSeconds(), 0.5);
}

TEST_F(InputTest, ClickAtRestIsNotLostToTheShimmer) {
    setUpStartUpMouse();
    setPointerShape(4);
    movePointer(60, 60);
    setPointerVisible(1);
    // Move, press and release all at one moment while the arrow shimmers.
    installScriptFromNow("wait 300\nclick 60 60 right\n");
    // The pointer already rests at (60, 60), so the position gives no hint of the click; only the
    // button does.
    InputEvent event{};
    EXPECT_EQ(waitClickTracking(event), 0);
    EXPECT_EQ(event.right, 1);
    EXPECT_EQ(event.x, 60);
    EXPECT_EQ(event.y, 60);
}

TEST_F(InputTest, TrackingEndsOnAKey) {
    // The second pass has no mouse, so the key alone must end the wait.
    for (bool withMouse : {true, false}) {
        setMouseAttached(withMouse);
        initMouse();
        setPointerRange(0, 318, 0, 198);
        setPointerShape(4);
        movePointer(60, 60);
        setPointerVisible(1);
        installScriptFromNow("wait 200\nkey esc\n");
        InputEvent event{};
        // The clock runs on across both passes, so the wait is measured from here.
        double start = hostSeconds();
        EXPECT_EQ(waitClickTracking(event), KEY_ESCAPE);
        EXPECT_GE(hostSeconds() - start, 0.2);
        setPointerVisible(0);
    }
}

}  // namespace
