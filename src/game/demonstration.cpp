// The demonstration: its board, its script of moves and gate phases, and
// the waits between them, each of which a key ends.
#include "game/demonstration.h"

#include <cstring>

#include "game/board.h"
#include "game/connection.h"
#include "game/match_effects.h"
#include "game/play_screen.h"
#include "input/pointer.h"
#include "sound/delay.h"

namespace {

struct DemoTile {
    int8_t code;
    int8_t column, row;
};

constexpr DemoTile DEMO_TILES[] = {
    {2, 3, 1},  {2, 4, 4},   {6, 1, 0},   {6, 4, 3},   {7, 2, 4},   {7, 2, 6},   {9, 5, 3},   {9, 7, 3},
    {11, 2, 3}, {11, 6, 1},  {13, 7, 0},  {13, 5, 6},  {15, 1, 5},  {15, 7, 5},  {17, 8, 3},  {17, 11, 4},
    {19, 6, 3}, {19, 9, 4},  {21, 7, 2},  {21, 7, 6},  {23, 3, 5},  {23, 5, 4},  {31, 9, 1},  {31, 9, 5},
    {37, 1, 1}, {37, 11, 1}, {GATE_LONG, 2, 1},   {GATE_LONG, 4, 1},   {GATE_MEDIUM, 8, 1}, {GATE_MEDIUM, 10, 1},
    {GATE_SHORT, 2, 5},      {GATE_SHORT, 4, 5},  {WALL, 8, 5},        {WALL, 10, 5},
};

// A step of the script: a move between two tiles, or a phase of the gate
// animation.
enum DemoStepKind { DEMO_MOVE, DEMO_GATES_OPEN, DEMO_GATES_CLOSE };

struct DemoStep {
    DemoStepKind kind;
    int column1, row1, column2, row2;  // the two tiles, or the opened gate pair
    int16_t extraOpenSteps;            // DEMO_GATES_OPEN: taken off both gates' timers
};

constexpr DemoStep DEMO_SCRIPT[] = {
    {DEMO_MOVE, 3, 1, 4, 4, 0},          // code 2, one turn
    {DEMO_MOVE, 2, 3, 6, 1, 0},          // code 11, two turns through row 2
    {DEMO_MOVE, 6, 3, 9, 4, 0},          // code 19, one turn
    {DEMO_MOVE, 1, 0, 4, 3, 0},          // code 6, two turns through column 3
    {DEMO_MOVE, 7, 2, 7, 6, 0},          // code 21: around the tile at (7, 3)
    {DEMO_MOVE, 9, 1, 9, 5, 0},          // code 31, straight down column 9
    {DEMO_MOVE, 3, 5, 5, 4, 0},          // code 23, one turn
    {DEMO_MOVE, 7, 0, 5, 6, 0},          // code 13, two turns through column 6
    {DEMO_MOVE, 2, 1, 4, 1, 0},          // the long gates open
    {DEMO_GATES_OPEN, 2, 1, 4, 1, 15},   // ... finish opening and stay open longer
    {DEMO_MOVE, 8, 1, 10, 1, 0},         // the medium gates open
    {DEMO_GATES_OPEN, 8, 1, 10, 1, 10},
    {DEMO_MOVE, 2, 5, 4, 5, 0},          // the short gates open
    {DEMO_GATES_OPEN, 2, 5, 4, 5, 5},
    {DEMO_MOVE, 8, 5, 10, 5, 0},         // the walls: the path shows, they stay
    {DEMO_MOVE, 1, 1, 11, 1, 0},         // code 37 through the open long and medium gates
    {DEMO_MOVE, 1, 5, 7, 5, 0},          // code 15 through the open short gates
    {DEMO_GATES_CLOSE, 0, 0, 0, 0, 0},   // short, then medium, then long gates close
    {DEMO_MOVE, 2, 4, 2, 6, 0},          // code 7: around the closed gate at (2, 5)
    {DEMO_MOVE, 8, 3, 11, 4, 0},         // code 17, one turn
    {DEMO_MOVE, 5, 3, 7, 3, 0},          // code 9, straight along row 3
};

constexpr int START_POINTER_X = 35, START_POINTER_Y = 139;
constexpr float OPENING_WAIT_SECONDS = 1.0f;
constexpr float CLOSING_WAIT_SECONDS = 3.0f;
constexpr float MOVE_WAIT_SECONDS = 0.2f;
constexpr float MATCH_WAIT_SECONDS = 0.4f;
constexpr int OPENING_STEPS = 5;
constexpr float OPENING_STEP_SECONDS = 0.3f;
constexpr int CLOSING_QUICK_STEPS = 7;
constexpr int CLOSING_SLOW_STEPS = 20;
constexpr float CLOSING_STEP_SECONDS = 0.2f;

bool keyEnded(float seconds) { return delayOrKey(seconds) != 0; }

int pointAtTile(int column, int row) {
    int x = 0, y = 0;
    pointerSpot(cellIndex(column, row), &x, &y);
    movePointer(x, y);
    return keyEnded(MOVE_WAIT_SECONDS);
}

// The tile rises, and after a wait comes down again, followed by the given
// wait. A key during the first wait still puts it down. True on a key.
bool hopWithWaits(int cell, float afterDrop) {
    liftTile(cell, 0);
    bool ended = keyEnded(MOVE_WAIT_SECONDS);
    dropTile(cell, 0);
    return ended || keyEnded(afterDrop);
}

// The gates of a pair finish opening; their rest is made longer.
bool openGatesFully(const DemoStep& step) {
    for (int i = 0; i < OPENING_STEPS; ++i) {
        animateCells();
        if (keyEnded(OPENING_STEP_SECONDS)) return true;
    }
    cellTimers[cellIndex(step.column1, step.row1)] -= step.extraOpenSteps;
    cellTimers[cellIndex(step.column2, step.row2)] -= step.extraOpenSteps;
    return false;
}

bool closeAllGates() {
    for (int i = 0; i < CLOSING_QUICK_STEPS; ++i) animateCells();
    for (int i = 0; i < CLOSING_SLOW_STEPS; ++i) {
        animateCells();
        if (keyEnded(CLOSING_STEP_SECONDS)) return true;
    }
    return false;
}

// True when a key ended the step.
bool runStep(const DemoStep& step) {
    switch (step.kind) {
    case DEMO_MOVE: return playDemoMove(step.column1, step.row1, step.column2, step.row2) != 0;
    case DEMO_GATES_OPEN: return openGatesFully(step);
    case DEMO_GATES_CLOSE: return closeAllGates();
    }
    return false;
}

}  // namespace

void setUpDemonstrationBoard() {
    std::memset(board.cells, EMPTY, sizeof board.cells);
    for (const DemoTile& tile : DEMO_TILES) board.cells[cellIndex(tile.column, tile.row)] = tile.code;
    resetGameState();
    std::memcpy(currentPassword, DEMONSTRATION_PASSWORD, sizeof currentPassword);
}

int playDemoMove(int column1, int row1, int column2, int row2) {
    int first = cellIndex(column1, row1), second = cellIndex(column2, row2);
    if (pointAtTile(column1, row1)) return 1;
    if (hopWithWaits(first, MOVE_WAIT_SECONDS)) return 1;
    if (pointAtTile(column2, row2)) return 1;
    if (hopWithWaits(second, MATCH_WAIT_SECONDS)) return 1;
    tryConnect(first, second, MODE_MATCH);
    return 0;
}

void runDemonstration() {
    // The countdown reads the BIOS tick count directly; its start is left
    // as it is, so the first animation step takes a unit off at once.
    setUpDemonstrationBoard();
    drawPlayScreen();
    setPointerShape(POINTER_HAND);
    movePointer(START_POINTER_X, START_POINTER_Y);
    if (keyEnded(OPENING_WAIT_SECONDS)) return;
    for (const DemoStep& step : DEMO_SCRIPT) {
        if (runStep(step)) return;
    }
    delayOrKey(CLOSING_WAIT_SECONDS);
}
