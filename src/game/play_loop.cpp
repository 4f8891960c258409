// The play loop: its poll, the cursor, picking, the turn, and the levels
// and ends of a game.
#include "game/play_loop.h"

#include <cstdint>

#include "game/board.h"
#include "game/connection.h"
#include "game/countdown.h"
#include "game/level_file.h"
#include "game/match_effects.h"
#include "game/picking.h"
#include "game/play_screen.h"
#include "game/side_buttons.h"
#include "input/hot_keys.h"
#include "input/input.h"
#include "input/pointer.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "resources/level_pictures.h"
#include "resources/picture_viewer.h"
#include "resources/z_archive.h"
#include "sound/delay.h"
#include "sound/music.h"
#include "sound/speaker_effects.h"
#include "ui/dialog.h"
#include "ui/screen_driver.h"

PlayState playState = {BUTTON_PASSWORD, -999, PICK_FIRST, 0, EMPTY};

namespace {

constexpr int NO_CHOICE = -1;
constexpr int16_t NO_PREVIOUS_CURSOR = -999;
constexpr int LAST_CURSOR = BUTTON_LIFT_SPECIALS;
constexpr int ANIMATION_TICKS = 4;          // a step once more than this many ticks passed
constexpr int CLOSING_ANIMATION_STEPS = 30; // finishes every running gate cycle
constexpr float GAME_OVER_PAUSE_SECONDS = 2.0f;

uint32_t lastAnimationTick = 0;

// ---- The poll ---------------------------------------------------------------------

// One gate-animation step when more than 4 ticks passed since the last one;
// a tick count that went back (midnight) starts the count anew. The tick is
// read afresh on every pass of the poll, so that the gates keep moving while
// the player rests.
void animationStep() {
    uint32_t now = biosTickCount();
    int32_t since = static_cast<int32_t>(now - lastAnimationTick);
    if (since < 0) {
        lastAnimationTick = now;
    } else if (since > ANIMATION_TICKS) {
        lastAnimationTick = now;
        animateCells();
    }
}

// While the buttons of a click are held: the countdown and the animation
// go on and the pointer follows the mouse. Keys typed meanwhile are dropped.
void followUntilReleased(const InputEvent& pressed) {
    InputEvent current = pressed;
    InputEvent last = pressed;
    for (;;) {
        tickCountdown();
        animationStep();
        int16_t key = pollInput(current);
        if (key == KEY_NONE && !anyButtonDown(current)) return;
        if (key != KEY_NONE) continue;
        followHeldClick(current, last);
    }
}

// ---- The cursor -------------------------------------------------------------------

int cursorFromButton(int button, int key) {
    switch (key) {
    case KEY_RIGHT:
        if (button == BUTTON_PASSWORD) return cellIndex(0, 4);
        if (button <= BUTTON_PICK_PAIR) return cellIndex(0, 5);
        return cellIndex(0, 6);
    case KEY_UP: return button == BUTTON_PASSWORD ? cellIndex(0, 4) : button - 1;
    case KEY_DOWN: return button == BUTTON_LIFT_SPECIALS ? button : button + 1;
    default: return button;
    }
}

int leftFromFirstColumn(int cell) {
    switch (cellRow(cell)) {
    case 4: return BUTTON_PASSWORD;
    case 5: return BUTTON_AUTO_PAIRS;
    case 6: return BUTTON_BUY_TIME;
    default: return cell;
    }
}

int cursorFromCell(int cell, int key) {
    int column = cellColumn(cell), row = cellRow(cell);
    switch (key) {
    case KEY_LEFT: return column > 0 ? cell - BOARD_ROWS : leftFromFirstColumn(cell);
    case KEY_RIGHT: return column < BOARD_COLUMNS - 1 ? cell + BOARD_ROWS : cell;
    case KEY_UP: return row > 0 ? cell - 1 : cell;
    case KEY_DOWN: return row < BOARD_ROWS - 1 ? cell + 1 : cell;
    default: return cell;
    }
}

void moveCursor(int key) {
    // The keys go on from where the mouse left the pointer.
    int cell = cellUnderPointer();
    if (cell >= 0) playState.cursorCell = static_cast<int16_t>(cell);
    playState.cursorCell = static_cast<int16_t>(cursorAfterKey(playState.cursorCell, key));
    followCursor();
}

// ---- Picking ------------------------------------------------------------------------

void pick(int cell) {
    int code = board.cells[cell];
    bool hadFirst = playState.pickState == PICK_SECOND;
    int first = hadFirst ? playState.firstPick : NO_PICK;
    int paired = pickStep(cell, &first, isPickable);
    if (!hadFirst && first != NO_PICK) {
        playState.firstPick = static_cast<int16_t>(cell);
        playState.firstPickCode = static_cast<int16_t>(code);
    }
    playState.pickState = first == NO_PICK ? PICK_FIRST : PICK_SECOND;
    if (paired != NO_PICK) matchPickedPair(paired, cell, UNITS_PER_PAIR);
}

// A first pick whose tile a side button took away, or that belonged to
// another level, is dropped: otherwise the next pick would be matched
// against a tile the player never chose.
void dropStalePick(int levelBefore) {
    if (playState.pickState != PICK_SECOND) return;
    bool sameLevel = gameState.level == levelBefore;
    if (!sameLevel || board.cells[playState.firstPick] != playState.firstPickCode) playState.pickState = PICK_FIRST;
}

// ---- The turn -----------------------------------------------------------------------

int choiceAtPoint(int x, int y) {
    int button = buttonAtPoint(x, y);
    if (button >= 0) return button;
    int cell = cellAtPoint(x, y);
    return cell >= 0 ? cell : NO_CHOICE;
}

int buttonForKey(int key) {
    switch (key) {
    case KEY_F5: return BUTTON_AUTO_PAIRS;
    case KEY_F6: return BUTTON_PICK_PAIR;
    case KEY_F7: return BUTTON_BUY_TIME;
    case KEY_F8: return BUTTON_LIFT_SPECIALS;
    default: return NO_CHOICE;
    }
}

// What this turn acts on: a clicked (or Entered) cell or button, which the
// cursor then takes, or the button of F5..F8. NO_CHOICE with `acts` false
// when the turn ends without an action.
int chooseForTurn(int key, const InputEvent& event, bool* acts) {
    *acts = true;
    if (event.left || key == KEY_ENTER || key == KEY_SPACE) {
        bool atPointer = key == KEY_ENTER || key == KEY_SPACE;
        int x = atPointer ? pointerState.requestedX : event.x;
        int y = atPointer ? pointerState.requestedY : event.y;
        int choice = choiceAtPoint(x, y);
        if (choice != NO_CHOICE) playState.cursorCell = static_cast<int16_t>(choice);
        return choice;
    }
    int button = buttonForKey(key);
    if (button == NO_CHOICE) *acts = false;
    return button;
}

void actOn(int choice) {
    if (choice >= BUTTON_PASSWORD) {
        int levelBefore = gameState.level;
        pressSideButton(choice);
        dropStalePick(levelBefore);
    } else if (choice >= 0) {
        pick(choice);
    }
}

// ---- Levels and the ends of a game ------------------------------------------------------

void loadLevelOrReport(int level) {
    if (loadLevel(level) != LEVEL_OK) showMessage(PLACE_ERROR_READING_LEVEL, TEXT_ERROR_READING_LEVEL);
}

void finishGateAnimations() {
    for (int step = 0; step < CLOSING_ANIMATION_STEPS; ++step) animateCells();
}

void showLevelPicture() {
    setPointerVisible(0);
    char name[LEVEL_PICTURE_NAME_SIZE];
    levelPictureName(gameState.level, ".Z", name);
    viewPicture(name);
    setVideoMode(CARD_VGA, MODE_GRAPHICS);
    restoreGamePalette();
    setPointerVisible(1);
    setPointerShape(POINTER_HAND);
    setPointerVisible(0);
}

// The board is cleared: the bonus, the picture, then the next level. True
// when that was the last level and the game has ended.
bool finishLevel() {
    finishGateAnimations();
    awardLevelBonus();
    showLevelPicture();
    gameState.level = static_cast<int16_t>(gameState.level + 1);
    if (gameState.level > levelFile.levelCount) return true;
    loadLevelOrReport(gameState.level);
    drawPlayScreen();
    playState.pickState = PICK_FIRST;
    playState.previousCursor = playState.cursorCell;
    movePointerToCursor(pointerSpot, playState.cursorCell);
    return false;
}

void gameOver() {
    finishGateAnimations();
    showMessage(PLACE_GAME_OVER, TEXT_GAME_OVER);
    toneThenTone(1700, 0.02f, 1, 1800, 0.01f, 100);
    delayOrKey(GAME_OVER_PAUSE_SECONDS);
    discardWaitingKeys();
}

void startGame() {
    gameState.inPlay = 1;
    playState.previousCursor = NO_PREVIOUS_CURSOR;
    playState.pickState = PICK_FIRST;
    gameState.level = 1;
    loadLevelOrReport(1);
    drawPlayScreen();
    setPointerShape(POINTER_HAND);
    playState.cursorCell = BUTTON_PASSWORD;
    movePointerToCursor(pointerSpot, BUTTON_PASSWORD);
    restartCountdown();
}

}  // namespace

int cursorAfterKey(int cursor, int key) {
    if (!isArrowKey(key)) return cursor;
    int moved = cursor;
    if (cursor >= BUTTON_PASSWORD && cursor <= LAST_CURSOR) {
        moved = cursorFromButton(cursor, key);
    } else if (cursor >= 0 && cursor < BOARD_CELLS) {
        moved = cursorFromCell(cursor, key);
    }
    if (moved < 0) return 0;
    return moved > LAST_CURSOR ? LAST_CURSOR : moved;
}

void followCursor() {
    if (playState.cursorCell == playState.previousCursor) return;
    movePointerToCursor(pointerSpot, playState.cursorCell);
    playState.previousCursor = playState.cursorCell;
}

int pollPlayInput(InputEvent& event) {
    uint32_t now = biosTickCount();
    if (static_cast<int32_t>(now - lastAnimationTick) < 0) lastAnimationTick = now;
    InputEvent previous = POSITION_UNSEEN;
    for (;;) {
        restartSongAtEnd();
        tickCountdown();
        int16_t key = pollInput(event);
        animationStep();
        if (key != KEY_NONE) return key;
        if (gameState.timeLeft < 1) return POLL_TIME_OUT;
        if (!awaitClickStep(event, previous)) continue;
        followUntilReleased(event);
        return 0;
    }
}

int playGame() {
    startGame();
    InputEvent event{};
    for (;;) {
        int key = pollPlayInput(event);
        if (key == POLL_TIME_OUT) {
            gameOver();
            return GAME_ENDED;
        }
        if (isArrowKey(key)) moveCursor(key);
        if (key == KEY_ESCAPE) {
            gameState.inPlay = 0;
            return GAME_LEFT;
        }
        runHotKey(key, songForLevel(gameState.level));
        bool acts = false;
        int choice = chooseForTurn(key, event, &acts);
        if (!acts) continue;
        actOn(choice);
        if (isBoardCleared() && finishLevel()) return GAME_ENDED;
    }
}
