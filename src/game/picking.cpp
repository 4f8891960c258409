// The pick tones, the tile hop, the two-step pick, and a picked pair's
// match and award.
#include "game/picking.h"

#include <cstdint>

#include "game/connection.h"
#include "game/countdown.h"
#include "game/match_effects.h"
#include "input/pointer.h"
#include "sound/delay.h"
#include "sound/speaker_effects.h"

namespace {

// Turns a chosen cell into a pick, and two picked cells into a match with its award. pickStep
// keeps its progress only in the caller's `*first`, so each caller can run a pick of its own. The
// cell it returns goes with the second cell to matchPickedPair, which awards points only after the
// connection succeeds.
constexpr int16_t PICK_TONE_HZ = 400;
constexpr float PICK_TONE_SECONDS = 0.01f;
constexpr int16_t MISMATCH_TONE_HZ = 2600;
constexpr float MISMATCH_TONE_SECONDS = 0.07f;
constexpr float HOP_SECONDS = 0.06f;

constexpr int POINTER_BOARD_LEFT = 52, POINTER_BOARD_RIGHT = 311;
constexpr int POINTER_BOARD_TOP = 9, POINTER_BOARD_BOTTOM = 190;

}  // namespace

void pickTone() { tone(PICK_TONE_HZ, PICK_TONE_SECONDS, 1); }

void mismatchTone() { tone(MISMATCH_TONE_HZ, MISMATCH_TONE_SECONDS, 1); }

void hopTile(int cell) {
    liftTile(cell, 0);
    delaySeconds(HOP_SECONDS);
    dropTile(cell, 0);
}

int pickStep(int cell, int* first, bool (*pickable)(int code)) {
    int code = board.cells[cell];
    if (!pickable(code)) return NO_PICK;
    if (*first == NO_PICK) {
        *first = cell;
        pickTone();
        hopTile(cell);
        return NO_PICK;
    }
    if (cell == *first) return NO_PICK;
    // Copied before the reset, because the comparison and the return value below still need the
    // first cell.
    int firstCell = *first;
    *first = NO_PICK;
    if (code != board.cells[firstCell]) {
        mismatchTone();
        return NO_PICK;
    }
    pickTone();
    hopTile(cell);
    return firstCell;
}

void awardPair(int16_t timeUnits) {
    gameState.score += POINTS_PER_PAIR;
    if (timeUnits != 0) {
        gameState.timeLeft = static_cast<int16_t>(gameState.timeLeft + timeUnits);
        drawTimeField();
    }
    drawScoreField();
}

void matchPickedPair(int first, int second, int16_t timeUnits) {
    // Read before tryConnect, because a match changes the cells and the award depends on what the
    // pair was.
    int code = board.cells[second];
    if (!tryConnect(first, second, MODE_MATCH)) {
        showNearestPath(first, second);
        return;
    }
    if (isOrdinaryTile(code)) awardPair(timeUnits);
}

int cellUnderPointer() {
    int x = pointerState.requestedX, y = pointerState.requestedY;
    // All four bounds are strict, so only x 53..310 and y 10..189 go on to cellAtPoint.
    bool overBoard =
        x > POINTER_BOARD_LEFT && x < POINTER_BOARD_RIGHT && y > POINTER_BOARD_TOP && y < POINTER_BOARD_BOTTOM;
    return overBoard ? cellAtPoint(x, y) : -1;
}
