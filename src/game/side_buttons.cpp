// The side buttons: which presses are refused, what a press costs and which
// action it runs. The dispatch and the counting are complete; the actions
// themselves are placeholders (see below).
#include "game/side_buttons.h"

#include "game/board.h"
#include "game/play_loop.h"
#include "game/power_up_counters.h"
#include "input/pointer.h"
#include "ui/screens.h"

namespace {

constexpr int BUTTON_COUNT = 5;
constexpr ButtonRectangle BUTTON_RECTANGLES[BUTTON_COUNT] = {
    {29, 134, 41, 143}, {29, 147, 41, 156}, {29, 159, 41, 168}, {29, 171, 41, 180}, {29, 183, 41, 192},
};
constexpr int BUY_TIME_MINIMUM_SCORE = 30;

bool isSideButton(int button) { return button >= BUTTON_PASSWORD && button <= BUTTON_LIFT_SPECIALS; }

// The power-up counter (0..3) behind button 92..95.
int powerUpOf(int button) { return button - BUTTON_AUTO_PAIRS; }

void showPress(int button) {
    ButtonRectangle r = sideButtonRectangle(button);
    buttonPressEffect(r.x1, r.y1, r.x2, r.y2);
}

void useOne(int k) {
    gameState.powerUps[k] -= 1;
    drawPowerUpCounter(PIPS_TOP, k);
}

void pressAutoPairs() {
    showPress(BUTTON_AUTO_PAIRS);
    playState.pickState = PICK_FIRST;
    // A search that removes nothing costs nothing.
    if (autoPairs() > 0) useOne(powerUpOf(BUTTON_AUTO_PAIRS));
}

void pressPickPair() {
    int k = powerUpOf(BUTTON_PICK_PAIR);
    showPress(BUTTON_PICK_PAIR);
    gameState.powerUps[k] -= 1;
    // Leaving with Esc or running out of time gives the use back.
    if (pickAnyPair() == 0) gameState.powerUps[k] += 1;
    drawPowerUpCounter(PIPS_TOP, k);
}

void pressBuyTime() {
    showPress(BUTTON_BUY_TIME);
    if (gameState.score < BUY_TIME_MINIMUM_SCORE) return;
    useOne(powerUpOf(BUTTON_BUY_TIME));
    buyTime();
}

void pressLiftSpecials() {
    showPress(BUTTON_LIFT_SPECIALS);
    useOne(powerUpOf(BUTTON_LIFT_SPECIALS));
    liftSpecials();
}

void pointerBackToCursor() {
    int x = 0, y = 0;
    pointerSpot(playState.cursorCell, &x, &y);
    movePointer(x, y);
}

}  // namespace

ButtonRectangle sideButtonRectangle(int button) {
    if (!isSideButton(button)) return ButtonRectangle{0, 0, 0, 0};
    return BUTTON_RECTANGLES[button - BUTTON_PASSWORD];
}

void pressSideButton(int button) {
    if (!isSideButton(button)) return;
    if (button == BUTTON_PASSWORD) {
        showPress(button);
        passwordJump();
        return;
    }
    if (gameState.powerUps[powerUpOf(button)] <= 0) return;  // refused
    switch (button) {
    case BUTTON_AUTO_PAIRS: pressAutoPairs(); break;
    case BUTTON_PICK_PAIR: pressPickPair(); break;
    case BUTTON_BUY_TIME: pressBuyTime(); break;
    default: pressLiftSpecials(); break;
    }
    if (button != BUTTON_AUTO_PAIRS) pointerBackToCursor();
}

// ---- The actions ------------------------------------------------------------------
//
// NOT YET BUILT: each of the five bodies below is a placeholder that does
// nothing (no code entry, no pair removed, no score or time changed); the
// power-ups replace them.

void passwordJump() {}

int autoPairs() { return 0; }

int pickAnyPair() { return 0; }

void buyTime() {}

void liftSpecials() {}
