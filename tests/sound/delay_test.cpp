// The speed calibration and the waits on the headless clock: their lengths,
// and a key that ends a wait and is thrown away.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "sound/delay.h"

namespace {

class DelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        startHeadlessHost();
        clearKeyboard();
    }
    void TearDown() override {
        clearKeyboard();
        stopHeadlessHost();
    }
};

TEST(SpeedFactorTest, FromTheMeasuredHundredths) {
    // The expected factor is 20000 / hs, with hs the hundredths elapsed and at least 1: 59.90 to
    // 0.40 is 50, giving 400.
    struct Case {
        DosTime t0, t1;
        float expected;
    } cases[] = {
        {{12, 0, 30, 40}, {12, 0, 30, 40}, 20000.0f},  // same hundredth: hs = 1
        {{12, 0, 59, 90}, {12, 1, 0, 40}, 400.0f},     // across the minute: hs = 50
        {{10, 0, 0, 0}, {10, 0, 1, 0}, 200.0f},
        {{10, 0, 5, 50}, {10, 0, 5, 20}, 20000.0f},    // going backwards: hs = 1
        {{23, 59, 59, 99}, {0, 0, 0, 1}, 10000.0f},    // midnight: hs = 2
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(speedFactorFor(c.t0, c.t1), c.expected);
}

TEST_F(DelayTest, CalibrationMeasuresOnTheClock) {
    speedFactor = 1.0f;
    calibrateSpeed();
    // The virtual clock does not move while the loop counts.
    EXPECT_FLOAT_EQ(speedFactor, 20000.0f);
}

TEST_F(DelayTest, DelaysWaitTheirLengthOnTheClock) {
    speedFactor = 1.0f;  // the length does not depend on the measurement
    double start = hostSeconds();
    delaySeconds(1.0f);
    EXPECT_NEAR(hostSeconds() - start, 1.0, 1e-6);
    start = hostSeconds();
    delaySeconds(0.0f);
    delaySeconds(-2.0f);
    // Exact on purpose: zero and negative lengths must not move the clock at all.
    EXPECT_EQ(hostSeconds(), start);
    delaySeconds(0.0015f);
    EXPECT_NEAR(hostSeconds() - start, 0.0015, 1e-6);
}

TEST_F(DelayTest, DelayOrKeyWithoutAKeyTakesItsLength) {
    double start = hostSeconds();
    EXPECT_EQ(delayOrKey(1.0f), 0);
    EXPECT_NEAR(hostSeconds() - start, 1.0, 0.002);
}

// What the player does meanwhile (moves and clicks the mouse, types into a
// wait that ignores keys) lengthens no wait, nor any of delayOrKey's steps.
TEST_F(DelayTest, WaitsKeepTheirLengthWhateverThePlayerDoes) {
    struct Case {
        const char* name;
        const char* perStep;  // script lines repeated every 3 ms
        bool keys;            // whether they are keys (delaySeconds only)
    } cases[] = {
        {"idle", "", false},
        {"mouse moving", "move 10 20\nwait 1.5\nmove 200 150\nwait 1.5\n", false},
        {"clicking", "click 30 40\nwait 3\n", false},
        {"typing", "key a\nwait 3\n", true},
    };
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < 400; ++i) text += *c.perStep ? c.perStep : "wait 3\n";
        std::vector<ScriptCommand> commands;
        std::string error;
        ASSERT_TRUE(parseScript(text, commands, error)) << error;
        double start = hostSeconds();
        for (ScriptCommand& command : commands) command.time += start;
        installScript(commands);
        delaySeconds(0.25f);
        EXPECT_NEAR(hostSeconds() - start, 0.25, 1e-6) << c.name;
        if (!c.keys) {
            double before = hostSeconds();
            EXPECT_EQ(delayOrKey(0.05f), 0) << c.name;  // steps of 0.5 ms
            EXPECT_NEAR(hostSeconds() - before, 0.05, 1e-6) << c.name;
        }
        clearScript();
        clearKeyboard();
    }
}

TEST_F(DelayTest, KeyWaitingBeforeEndsAtOnceAndAllKeysAreGone) {
    enterCharacter('a');
    // A key with character 0 between two ordinary ones, so emptying the buffer must get past it.
    enterKey(SCAN_F5, 0);
    enterCharacter('b');
    double start = hostSeconds();
    EXPECT_EQ(delayOrKey(3.0f), 1);
    EXPECT_LT(hostSeconds() - start, 0.01);
    EXPECT_FALSE(dosCharWaiting());
}

TEST_F(DelayTest, KeyDuringTheWaitEndsItWithinAStep) {
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parseScript("wait 500\nkey left\nkey x\n", commands, error)) << error;
    double start = hostSeconds();
    // Parsed times count from zero; adding the present clock puts the first key 0.5 s into the
    // wait.
    for (ScriptCommand& command : commands) command.time += start;
    installScript(commands);
    EXPECT_EQ(delayOrKey(1.0f), 1);
    double elapsed = hostSeconds() - start;
    EXPECT_GE(elapsed, 0.5);
    // One 0.01 s polling step late at most, plus 0.002 s of tolerance.
    EXPECT_LE(elapsed, 0.5 + 0.01 + 0.002);
    EXPECT_FALSE(dosCharWaiting());
}

}  // namespace
