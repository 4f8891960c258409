// The countdown on the virtual clock: its units and clicks, a late poll,
// the level bonus, and the entries that wait on the running time.
#include <gtest/gtest.h>

#include "game/board.h"
#include "game/countdown.h"
#include "input/pointer.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "platform/speaker.h"
#include "sound/speaker_effects.h"
#include "ui/dialog.h"
#include "ui/screen_driver.h"

#include "support/test_host.h"

namespace {

class CountdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        startHeadlessHost();
        setVideoMode(99, 0);
        resetGameState();
        soundOn = 1;
        clearSpeaker();
    }
    void TearDown() override { stopHeadlessHost(); }

    // Keeps calling tickCountdown until `units` units have passed; gives the
    // number of 400 Hz clicks heard meanwhile.
    int clicksOverUnits(int units) {
        int startTime = gameState.timeLeft;
        restartCountdown();
        clearSpeaker();
        while (startTime - gameState.timeLeft < units) tickCountdown();
        int clicks = 0;
        for (const SpeakerChange& change : takeSpeakerChanges())
            if (change.on && change.frequency > 390 && change.frequency < 410) ++clicks;
        return clicks;
    }
};

TEST_F(CountdownTest, ClicksGrowAsTimeRunsLow) {
    struct Case {
        int timeLeft, clicksPerUnit;
    } cases[] = {{70, 1}, {25, 2}, {20, 4}, {5, 4}};
    for (const Case& c : cases) {
        gameState.timeLeft = static_cast<int16_t>(c.timeLeft);
        // Over three units the first unit's clicks belong to the start value,
        // so measure one unit at a time.
        EXPECT_EQ(clicksOverUnits(1), c.clicksPerUnit) << "at " << c.timeLeft;
    }
}

TEST_F(CountdownTest, AUnitLastsEighteenTicks) {
    gameState.timeLeft = 100;
    restartCountdown();
    uint32_t start = biosTickCount();
    while (gameState.timeLeft == 100) tickCountdown();
    uint32_t end = biosTickCount();
    EXPECT_GE(end - start, 18u);
    EXPECT_LE(end - start, 19u);
}

TEST_F(CountdownTest, ALatePollTakesOnlyOneUnit) {
    gameState.timeLeft = 100;
    restartCountdown();
    hostWait(60.0);  // a minute away from the countdown, as on the boss screen
    tickCountdown();
    EXPECT_EQ(gameState.timeLeft, 99);
    tickCountdown();
    EXPECT_EQ(gameState.timeLeft, 99);  // the next unit starts now
}

TEST_F(CountdownTest, BonusCountsTimeThenPowerUps) {
    gameState.score = 1000;
    gameState.timeLeft = 120;
    for (int16_t& count : gameState.powerUps) count = 0;
    awardLevelBonus();
    EXPECT_EQ(gameState.score, 1120);
    EXPECT_EQ(gameState.timeLeft, 0);

    gameState.score = 0;
    gameState.powerUps[0] = 1;
    gameState.powerUps[1] = 1;
    gameState.powerUps[3] = 1;
    awardLevelBonus();
    EXPECT_EQ(gameState.score, 900);
    for (int16_t count : gameState.powerUps) EXPECT_EQ(count, 0);
}

// A code typed while the level runs: the entry waits on countdownRunning.
class TimedEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        startMouseTestHost();
        clearScript();
        soundOn = 1;
        resetGameState();
        clearSpeaker();
    }
    void TearDown() override {
        clearScript();
        clearKeyboard();
        stopMouseTestHost();
    }
};

TEST_F(TimedEntryTest, TimedCodeRunsTheCountdownAndGivesUpWhenTimeRunsOut) {
    gameState.timeLeft = 100;
    restartCountdown();
    installScriptFromNow("wait 3000\ntype ab12\n");
    char buffer[5];
    EXPECT_EQ(enterCodeTimed(4, 136, 4, buffer, countdownRunning), 0);
    EXPECT_STREQ(buffer, "AB12");
    EXPECT_LT(gameState.timeLeft, 100);
    EXPECT_GE(gameState.timeLeft, 96);

    // The player hesitates: the time runs out and the entry gives up.
    gameState.timeLeft = 2;
    restartCountdown();
    double start = hostSeconds();
    EXPECT_EQ(enterCodeTimed(4, 136, 4, buffer, countdownRunning), -1);
    EXPECT_EQ(gameState.timeLeft, 0);
    EXPECT_GE(hostSeconds() - start, 1.5);
    EXPECT_LT(hostSeconds() - start, 3.0);
    EXPECT_EQ(pointerVisible, 1);

    // The untimed entry ignores the clock.
    gameState.timeLeft = 0;
    for (char ch : {'w', 'x', 'y', 'z'}) enterCharacter(ch);
    EXPECT_EQ(enterCode(4, 136, 4, buffer), 0);
}

}  // namespace
