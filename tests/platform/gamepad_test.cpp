// Game pads as the keyboard: the keys each control enters, the held
// directions' repeat, the stick's two thresholds and the script's `pad`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gamepad.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "support/queued_keys.h"

namespace {

// Feeds pad buttons, directions and stick positions to the pad code and checks the key words that
// reach the keyboard queue. Input comes in through script commands or directly through
// enterPadControl and enterPadAxis, with the time passed as an argument, so no test has to wait.
// repeatPadKeys then produces the repeats due at a given time, and takeQueuedKeys empties the
// queue, so each check sees just the keys entered since the one before. Held controls and queued
// keys outlive a test, which is why both are cleared before and after it.
class Gamepad : public ::testing::Test {
protected:
    void SetUp() override {
        startHeadlessHost();
        clearKeyboard();
        releasePadControls();
    }
    void TearDown() override {
        releasePadControls();
        clearKeyboard();
        stopHeadlessHost();
    }
    using Keys = std::vector<uint16_t>;
};

TEST_F(Gamepad, EachScriptedControlEntersItsKey) {
    // A key word has the character code in its low byte and the scan code in its high byte.
    // Directions have no character, so up is 0x4800 with a low byte of 0.
    struct Case {
        const char* name;
        uint16_t word;
    };
    const Case cases[] = {
        {"a", 0x1C0D},     {"B", 0x011B},        {"start", 0x1C0D},        {"x", 0x3F00},
        {"y", 0x4000},     {"leftshoulder", 0x4100}, {"lb", 0x4100},       {"rightshoulder", 0x4200},
        {"RB", 0x4200},    {"up", 0x4800},       {"dpdown", 0x5000},       {"left", 0x4B00},
        {"dpright", 0x4D00},
    };
    for (const Case& c : cases) {
        std::vector<ScriptCommand> commands;
        std::string error;
        ASSERT_TRUE(parseScript(std::string("pad ") + c.name, commands, error)) << error;
        installScript(commands);
        // The script contains no wait, so its command is already due at time 0.
        runScriptUntil(0.0);
        EXPECT_EQ(takeQueuedKeys(), Keys{c.word}) << c.name;
        // A scripted press is released at once: nothing repeats later.
        repeatPadKeys(10.0);
        EXPECT_EQ(takeQueuedKeys(), Keys{}) << c.name;
    }
}

TEST_F(Gamepad, TheScriptNamesAWrongPadCommand) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"pad", "line 1: missing argument to pad"},
        {"pad a b", "line 1: too many arguments to pad"},
        {"pad select", "line 1: unknown pad button 'select'"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptCommand> commands;
        std::string error;
        // The parser has to refuse the line as well as fill in the message, whose line numbers
        // count from 1.
        EXPECT_FALSE(parseScript(c.line, commands, error)) << c.line;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(Gamepad, AHeldDirectionRepeatsLikeAHeldKeyAndStopsOnRelease) {
    // The delay runs from this press at 1.0; the checks below stand just before and exactly on the
    // moments when a repeat falls due.
    enterPadControl(PAD_LEFT, true, 1.0);
    EXPECT_EQ(takeQueuedKeys(), Keys{0x4B00});
    repeatPadKeys(1.0 + PAD_REPEAT_DELAY - 0.01);
    EXPECT_EQ(takeQueuedKeys(), Keys{});
    repeatPadKeys(1.0 + PAD_REPEAT_DELAY);
    EXPECT_EQ(takeQueuedKeys(), Keys{0x4B00});
    repeatPadKeys(1.0 + PAD_REPEAT_DELAY + PAD_REPEAT_INTERVAL / 2);
    EXPECT_EQ(takeQueuedKeys(), Keys{});
    repeatPadKeys(1.0 + PAD_REPEAT_DELAY + PAD_REPEAT_INTERVAL);
    EXPECT_EQ(takeQueuedKeys(), Keys{0x4B00});
    // A long gap gives one repeat, not a burst of the missed ones.
    repeatPadKeys(5.0);
    EXPECT_EQ(takeQueuedKeys(), Keys{0x4B00});
    enterPadControl(PAD_LEFT, false, 5.01);
    repeatPadKeys(9.0);
    EXPECT_EQ(takeQueuedKeys(), Keys{});

    // Buttons do not repeat.
    enterPadControl(PAD_A, true, 10.0);
    repeatPadKeys(12.0);
    // The queue was not emptied after the press, so the single word covers both: the press entered
    // its key and two seconds of holding added none.
    EXPECT_EQ(takeQueuedKeys(), Keys{0x1C0D});
    enterPadControl(PAD_A, false, 12.0);

    // An unplugged pad lets go of what it held.
    enterPadControl(PAD_UP, true, 20.0);
    releasePadControls();
    repeatPadKeys(25.0);
    // The one word is the press at 20.0; a direction still held would have repeated by 25.0.
    EXPECT_EQ(takeQueuedKeys(), Keys{0x4800});
}

TEST_F(Gamepad, TheStickHoldsPastHalfWayAndLetsGoNearTheMiddle) {
    struct Step {
        PadAxis axis;
        int value;
        Keys keys;
    };
    // The value 12000 neither presses a stick at rest nor releases one already held, so the press
    // threshold lies above it and the release threshold below it. The gap keeps a stick that
    // trembles around one value from entering the key again and again. Going from 20000 to -32768
    // must release right and press left within one call.
    const Step steps[] = {
        {PAD_AXIS_X, 12000, {}},               // inside the press threshold
        {PAD_AXIS_X, 20000, {0x4D00}},         // right
        {PAD_AXIS_X, 12000, {}},               // still held: no second press
        {PAD_AXIS_X, 30000, {}},
        {PAD_AXIS_X, 4000, {}},                // let go
        {PAD_AXIS_X, 20000, {0x4D00}},         // a new press
        {PAD_AXIS_X, -32768, {0x4B00}},        // straight over to the left
        {PAD_AXIS_Y, -20000, {0x4800}},        // up, the left still held
        {PAD_AXIS_Y, 32767, {0x5000}},         // down
        {PAD_AXIS_X, 0, {}},
        {PAD_AXIS_Y, 0, {}},
    };
    double now = 0;
    // repeatPadKeys is not called inside the loop, so any key seen here comes from a press and not
    // from a repeat.
    for (const Step& step : steps) {
        now += 0.01;
        enterPadAxis(step.axis, step.value, now);
        EXPECT_EQ(takeQueuedKeys(), step.keys) << step.axis << " " << step.value;
    }
    repeatPadKeys(now + 10);
    EXPECT_EQ(takeQueuedKeys(), Keys{}) << "the stick in the middle holds nothing";
}

TEST_F(Gamepad, TheDpadAndTheStickHoldOneDirectionTogether) {
    enterPadControl(PAD_DOWN, true, 0.0);
    enterPadAxis(PAD_AXIS_Y, 30000, 0.1);
    // Two sources push the same way but enter one key: the stick joins a direction that is already
    // held and does not press it again.
    EXPECT_EQ(takeQueuedKeys(), Keys{0x5000});
    enterPadControl(PAD_DOWN, false, 0.2);
    repeatPadKeys(1.0);
    EXPECT_EQ(takeQueuedKeys(), Keys{0x5000}) << "the stick still holds it";
    // The stick is the last source to let go, and with it the direction ends, so nothing is due at
    // 3.0.
    enterPadAxis(PAD_AXIS_Y, 0, 1.1);
    repeatPadKeys(3.0);
    EXPECT_EQ(takeQueuedKeys(), Keys{});
}

}  // namespace
