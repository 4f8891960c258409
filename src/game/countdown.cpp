// The countdown's clicks, units and tempo steps, its two fields, and the
// level bonus counted into the score.
#include "game/countdown.h"

#include "game/board.h"
#include "game/power_up_counters.h"
#include "input/pointer.h"
#include "platform/clock.h"
#include "sound/delay.h"
#include "sound/music.h"
#include "sound/speaker_effects.h"
#include "ui/font.h"

uint32_t countdownStart = 0;
uint32_t countdownLastTick = 0;

namespace {

constexpr uint8_t FIELD_COLOUR = 223;
constexpr uint8_t FIELD_BACKGROUND = 0;

void countdownClick() { tone(400, 0.001f, 1); }

// Draws a number field, hiding a visible pointer that lies over it.
void drawFieldHidingPointer(int x, int y, int32_t value, int digits, bool pointerOver) {
    // A pointer that is already hidden must stay so, since the second call would otherwise show
    // it.
    bool hide = pointerOver && pointerVisible;
    if (hide) setPointerVisible(0);
    drawNumber(x, y, value, digits, FIELD_COLOUR, FIELD_BACKGROUND);
    if (hide) setPointerVisible(1);
}

// At 60 units or more only tick 1 clicks; from 59 down to 21 ticks 1 and 10; from 20 down ticks 1,
// 5, 10 and 14.
void clickOnTheTicksOfTheUnit(int32_t elapsed) {
    int timeLeft = gameState.timeLeft;
    if (timeLeft > 20 && timeLeft < 60 && elapsed == 10) countdownClick();
    if (timeLeft < 21 && (elapsed == 5 || elapsed == 10 || elapsed == 14)) countdownClick();
    if (elapsed == 1) countdownClick();
}

}  // namespace

void drawScoreField() {
    drawFieldHidingPointer(SCORE_FIELD_X, SCORE_FIELD_Y, gameState.score, SCORE_DIGITS,
                           pointerOverScoreField(pointerState.drawnX, pointerState.drawnY));
}

void drawTimeField() {
    drawFieldHidingPointer(TIME_FIELD_X, TIME_FIELD_Y, gameState.timeLeft, TIME_DIGITS,
                           pointerOverTimeField(pointerState.drawnX, pointerState.drawnY));
}

void restartCountdown() {
    countdownStart = biosTickCount();
    countdownLastTick = countdownStart;
}

void tickCountdown() {
    uint32_t now = biosTickCount();
    int32_t elapsed = static_cast<int32_t>(now - countdownStart);
    // Callers poll many times within one tick; without this test a click would repeat on each
    // poll.
    if (now != countdownLastTick) {
        clickOnTheTicksOfTheUnit(elapsed);
        countdownLastTick = now;
    }
    // The BIOS count restarts at midnight, which makes elapsed negative; that ends the unit at
    // once instead of stalling the countdown.
    if (elapsed >= 0 && elapsed < TICKS_PER_UNIT) return;
    gameState.timeLeft -= 1;
    if (gameState.timeLeft < 61 && gameState.timeLeft % 10 == 0) raiseTempo();
    drawTimeField();
    // Read afresh, so ticks spent drawing or beyond 18 are not charged to the next unit.
    countdownStart = biosTickCount();
}

bool countdownRunning() {
    tickCountdown();
    return gameState.timeLeft >= 1;
}

void awardLevelBonus() {
    // Hidden throughout, because the loops draw the fields directly, without the pointer test.
    setPointerVisible(0);
    while (gameState.timeLeft > 0) {
        tone(220, 0.003f, 1);
        gameState.score += 1;
        drawNumber(SCORE_FIELD_X, SCORE_FIELD_Y, gameState.score, SCORE_DIGITS, FIELD_COLOUR, FIELD_BACKGROUND);
        gameState.timeLeft -= 1;
        drawNumber(TIME_FIELD_X, TIME_FIELD_Y, gameState.timeLeft, TIME_DIGITS, FIELD_COLOUR, FIELD_BACKGROUND);
        delaySeconds(0.01f);
    }
    for (int k = 0; k < 4; ++k) {
        while (gameState.powerUps[k] > 0) {
            gameState.powerUps[k] -= 1;
            drawPowerUpCounters(PIPS_TOP);
            tone(450, 0.01f, 1);
            for (int step = 0; step < 50; ++step) {
                gameState.score += 6;
                drawNumber(SCORE_FIELD_X, SCORE_FIELD_Y, gameState.score, SCORE_DIGITS, FIELD_COLOUR,
                           FIELD_BACKGROUND);
                delaySeconds(0.006f);
            }
        }
    }
    setPointerVisible(1);
}
