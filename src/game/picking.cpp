/*
 * Sounds and shows a pick, and finds the board cell under the pointer for the keyboard cursors.
 */
#include "game/picking.h"

#include <cstdint>

#include "game/match_effects.h"
#include "input/pointer.h"
#include "sound/delay.h"
#include "sound/speaker_effects.h"

namespace {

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
    // Both calls name slot 0, because dropTile restores only a slot saved for this same cell.
    liftTile(cell, 0);
    delaySeconds(HOP_SECONDS);
    dropTile(cell, 0);
}

int cellUnderPointer() {
    int x = pointerState.requestedX, y = pointerState.requestedY;
    // The side buttons end at x 41, so a pointer over them gives -1 and the callers keep their
    // cursor.
    bool overBoard =
        x > POINTER_BOARD_LEFT && x < POINTER_BOARD_RIGHT && y > POINTER_BOARD_TOP && y < POINTER_BOARD_BOTTOM;
    return overBoard ? cellAtPoint(x, y) : -1;
}
