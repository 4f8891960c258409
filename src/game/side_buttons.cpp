// The side buttons: which presses are refused, what a press costs and which
// action it runs; then the password jump and the four power-ups, three of
// which run small input loops of their own on the play loop's poll.
#include "game/side_buttons.h"

#include <cstdint>
#include <utility>

#include "game/board.h"
#include "game/board_drawing.h"
#include "game/connection.h"
#include "game/countdown.h"
#include "game/level_file.h"
#include "game/match_effects.h"
#include "game/picking.h"
#include "game/play_loop.h"
#include "game/play_screen.h"
#include "game/power_up_counters.h"
#include "input/input.h"
#include "input/pointer.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "resources/backdrop.h"
#include "sound/delay.h"
#include "sound/music.h"
#include "sound/speaker_effects.h"
#include "ui/bitmap.h"
#include "ui/dialog.h"
#include "ui/font.h"
#include "ui/scratch_buffer.h"
#include "ui/screen_driver.h"
#include "ui/screens.h"

namespace {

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

}  // namespace

ButtonRectangle sideButtonRectangle(int button) {
    if (!isSideButton(button)) return ButtonRectangle{0, 0, 0, 0};
    return SIDE_BUTTON_RECTANGLES[button - BUTTON_PASSWORD];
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
    if (button != BUTTON_AUTO_PAIRS) movePointerToCursor(pointerSpot, playState.cursorCell);
}

// ---- The power-ups' own loops -------------------------------------------------------

namespace {

constexpr int NO_CELL = -1;
constexpr int POWER_UP_START_CELL = 45;  // column 6, row 3

// An arrow key moves the loop's cursor, going on from where the mouse left
// the pointer over the board; the pointer follows a changed cursor.
void moveLoopCursor(int* cursor, int key) {
    int cell = *cursor;
    int under = cellUnderPointer();
    if (under >= 0) cell = under;
    cell = powerUpCursorAfterKey(cell, key);
    if (cell != *cursor) movePointerToCursor(pointerSpot, cell);
    *cursor = cell;
}

// One turn of a power-up loop after its poll: arrows move the cursor; a
// left click, Enter or Space choose the board cell under the click point (for
// the keys the pointer's position), which the cursor takes. The chosen cell,
// or NO_CELL. Side buttons, F-keys and other keys choose nothing.
int chooseCell(int key, const InputEvent& event, int* cursor) {
    if (isArrowKey(key)) {
        moveLoopCursor(cursor, key);
        return NO_CELL;
    }
    bool byKey = key == KEY_ENTER || key == KEY_SPACE;
    if (!byKey && !(key == KEY_NONE && event.left)) return NO_CELL;
    int x = byKey ? pointerState.requestedX : event.x;
    int y = byKey ? pointerState.requestedY : event.y;
    int cell = cellAtPoint(x, y);
    if (cell != NO_CELL) *cursor = cell;
    return cell;
}

void startLoopCursor(int* cursor) {
    *cursor = POWER_UP_START_CELL;
    movePointerToCursor(pointerSpot, POWER_UP_START_CELL);
}

// ---- Auto pairs ------------------------------------------------------------------------

// The first pair in board order (lowest first cell, then lowest second cell)
// that connects is matched with its path and removal: true when one was.
bool matchFirstConnectablePair() {
    for (int p = 0; p < BOARD_CELLS - 1; ++p) {
        int code = board.cells[p];
        if (!isOrdinaryTile(code)) continue;
        for (int q = p + 1; q < BOARD_CELLS; ++q) {
            if (board.cells[q] == code && tryConnect(p, q, MODE_MATCH)) return true;
        }
    }
    return false;
}

// ---- Pick any pair -----------------------------------------------------------------------

// The free pair of equal ordinary tiles, no path needed: true when the
// chosen cell completed it.
bool pickFreely(int cell, int* first) {
    int paired = pickStep(cell, first, isOrdinaryTile);
    if (paired == NO_PICK) return false;
    eraseCellPointerHidden(cellColumn(paired), cellRow(paired));
    eraseCellPointerHidden(cellColumn(cell), cellRow(cell));
    explodePair(cellColumn(paired), cellRow(paired), cellColumn(cell), cellRow(cell));
    awardPair(0);
    return true;
}

// ---- Buy time ----------------------------------------------------------------------------

constexpr int BUY_TIME_STEPS = 15;
constexpr int16_t BUY_TIME_TONE_HZ = 550;
constexpr float BUY_TIME_TONE_SECONDS = 0.01f;
constexpr float BUY_TIME_STEP_SECONDS = 0.08f;

// ---- Lift specials -----------------------------------------------------------------------

constexpr int16_t LIFT_PERIOD_UNITS = 15;
constexpr int JOLT_PIXELS = 3;
constexpr float JOLT_SECONDS = 0.005f;
constexpr int NUMBER_COLOUR = 223;
constexpr uint8_t LIFT_RED = 63;

struct VisitOrder {
    int columns[BOARD_COLUMNS];
    int rows[BOARD_ROWS];
};

// Each place swapped with a random one, columns first, then rows.
VisitOrder shuffledOrder() {
    VisitOrder order{};
    for (int i = 0; i < BOARD_COLUMNS; ++i) order.columns[i] = i;
    for (int i = 0; i < BOARD_ROWS; ++i) order.rows[i] = i;
    for (int i = 0; i < BOARD_COLUMNS; ++i) std::swap(order.columns[i], order.columns[nextRandom() % BOARD_COLUMNS]);
    for (int i = 0; i < BOARD_ROWS; ++i) std::swap(order.rows[i], order.rows[nextRandom() % BOARD_ROWS]);
    return order;
}

// Closed gates and walls leave the board; their codes stay in `lifted`
// (EMPTY for every other cell). Open gates stay.
void takeSpecialsOff(int8_t lifted[BOARD_CELLS]) {
    for (int cell = 0; cell < BOARD_CELLS; ++cell) {
        int code = board.cells[cell];
        bool special = code >= GATE_LONG && code <= WALL;
        lifted[cell] = special ? static_cast<int8_t>(code) : static_cast<int8_t>(EMPTY);
        if (special) board.cells[cell] = EMPTY;
    }
}

// The play area shakes three pixels to the right and back.
void joltPlayArea() {
    getBitmap(BACKDROP_X, BACKDROP_Y, BACKDROP_WIDTH, BACKDROP_HEIGHT, scratchBuffer);
    putBitmap(BACKDROP_X + JOLT_PIXELS, BACKDROP_Y, scratchBuffer);
    delaySeconds(JOLT_SECONDS);
    putBitmap(BACKDROP_X, BACKDROP_Y, scratchBuffer);
}

// The pointer is hidden meanwhile.
void showLiftedCellsGo(const VisitOrder& order, const int8_t lifted[BOARD_CELLS]) {
    for (int column : order.columns) {
        for (int row : order.rows) {
            if (lifted[cellIndex(column, row)] == EMPTY) continue;
            joltPlayArea();
            eraseCell(column, row);
        }
    }
}

void putSpecialsBack(const VisitOrder& order, const int8_t lifted[BOARD_CELLS]) {
    for (int column : order.columns) {
        for (int row : order.rows) {
            int cell = cellIndex(column, row);
            if (lifted[cell] == EMPTY) continue;
            board.cells[cell] = lifted[cell];
            setPointerVisible(0);
            drawCell(column, row);
            setPointerVisible(1);
        }
    }
}

// A pick of the period, as in play but without time for a pair; after a
// second tile the pick starts over.
void pickDuringPeriod(int cell, int* first) {
    int paired = pickStep(cell, first, isPickable);
    if (paired != NO_PICK) matchPickedPair(paired, cell, 0);
}

// The period runs on the level's countdown until its time is out or the
// board is cleared; Esc and the F-keys do nothing.
void playLiftedPeriod(int* cursor) {
    int first = NO_PICK;
    InputEvent event{};
    for (;;) {
        int key = pollPlayInput(event);
        if (key == POLL_TIME_OUT) return;
        int cell = chooseCell(key, event, cursor);
        if (cell != NO_CELL) pickDuringPeriod(cell, &first);
        if (isBoardCleared()) return;
    }
}

// ---- Password jump ---------------------------------------------------------------------

// The level the password found is loaded: it is played from its start.
void startJumpedLevel() {
    constexpr int JUMP_POINTER_X = 39, JUMP_POINTER_Y = 105;
    gameState.score = 0;
    stopSong();
    // The load starts the level's song.
    if (loadLevel(gameState.level) != LEVEL_OK) showMessage(PLACE_ERROR_READING_LEVEL, TEXT_ERROR_READING_LEVEL);
    drawPlayScreen();
    setPointerShape(POINTER_HAND);
    movePointer(JUMP_POINTER_X, JUMP_POINTER_Y);
}

void redrawPasswordField() {
    setPointerVisible(0);
    drawText(PASSWORD_FIELD_X, PASSWORD_FIELD_Y, currentPassword, NUMBER_COLOUR, 0);
    setPointerVisible(1);
}

}  // namespace

// ---- The actions ------------------------------------------------------------------

int powerUpCursorAfterKey(int cell, int key) {
    int moved = cell;
    switch (key) {
    case KEY_LEFT: moved = cell - BOARD_ROWS; break;
    case KEY_RIGHT: moved = cell + BOARD_ROWS; break;
    case KEY_UP: moved = cellRow(cell) > 0 ? cell - 1 : cell; break;
    case KEY_DOWN: moved = cellRow(cell) < BOARD_ROWS - 1 ? cell + 1 : cell; break;
    default: break;
    }
    if (moved < 0) return 0;
    return moved >= BOARD_CELLS ? BOARD_CELLS - 1 : moved;
}

void passwordJump() {
    char typed[LEVEL_PASSWORD_LENGTH + 1] = {};
    int entered = enterCodeTimed(PASSWORD_FIELD_X, PASSWORD_FIELD_Y, LEVEL_PASSWORD_LENGTH, typed, countdownRunning);
    discardWaitingKeys();
    // No match, the current level's own password or a failed search leave
    // the game as it was.
    if (entered == 0 && findLevelByPassword(typed) == 1) startJumpedLevel();
    redrawPasswordField();
}

int autoPairs() {
    constexpr int MOST_PAIRS = 3;
    int found = 0;
    while (found < MOST_PAIRS && matchFirstConnectablePair()) {
        found += 1;
        awardPair(UNITS_PER_PAIR);
    }
    return found;
}

int pickAnyPair() {
    int cursor = 0;
    startLoopCursor(&cursor);
    setPointerShape(POINTER_ARROW);
    int first = NO_PICK;
    InputEvent event{};
    for (;;) {
        int key = pollPlayInput(event);
        if (key == POLL_TIME_OUT || key == KEY_ESCAPE) break;
        int cell = chooseCell(key, event, &cursor);
        if (cell == NO_CELL || !pickFreely(cell, &first)) continue;
        setPointerShape(POINTER_HAND);
        return 1;
    }
    setPointerShape(POINTER_HAND);
    return 0;
}

void buyTime() {
    setPointerVisible(0);
    // Never below zero, also when called with less than one step's points.
    for (int step = 0; step < BUY_TIME_STEPS && gameState.score >= POINTS_PER_PAIR; ++step) {
        tone(BUY_TIME_TONE_HZ, BUY_TIME_TONE_SECONDS, 1);
        gameState.score -= POINTS_PER_PAIR;
        drawScoreField();
        gameState.timeLeft = static_cast<int16_t>(gameState.timeLeft + 1);
        drawTimeField();
        delaySeconds(BUY_TIME_STEP_SECONDS);
    }
    setPointerVisible(1);
}

void liftSpecials() {
    VisitOrder order = shuffledOrder();
    int8_t lifted[BOARD_CELLS];
    takeSpecialsOff(lifted);
    int16_t levelTime = gameState.timeLeft;

    setPointerVisible(0);
    showLiftedCellsGo(order, lifted);
    setPointerVisible(1);
    setPointerShape(POINTER_HAND);
    int cursor = 0;
    startLoopCursor(&cursor);
    restartCountdown();

    uint8_t red = 0, green = 0, blue = 0;
    getDacEntry(NUMBER_COLOUR, &red, &green, &blue);
    setDacEntry(LIFT_RED, 0, 0, NUMBER_COLOUR);
    gameState.timeLeft = LIFT_PERIOD_UNITS;
    drawTimeField();

    playLiftedPeriod(&cursor);

    gameState.timeLeft = levelTime;
    putSpecialsBack(order, lifted);
    setDacEntry(red, green, blue, NUMBER_COLOUR);
    drawTimeField();
}
