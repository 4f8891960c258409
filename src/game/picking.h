// Picking tiles, as the play loop and the power-ups' own loops do it: which
// tiles can be picked, the tones of a pick and of a mismatch, the hop of a
// picked tile, and the cell an arrow key first takes when the mouse has
// left the pointer over the board.
#pragma once

#include "game/board.h"

// Ordinary tiles and closed gates; not empty cells, open gates or walls.
constexpr int HIGHEST_PICKABLE_CODE = WALL - 1;
inline bool isPickable(int code) { return code >= 0 && code <= HIGHEST_PICKABLE_CODE; }

// 400 Hz for 0.01 s.
void pickTone();
// 2600 Hz for 0.07 s.
void mismatchTone();

// The tile lifts, stays up 0.06 s and drops back.
void hopTile(int cell);

// The cell under the pointer's requested position when that lies inside
// the board area (52, 9)..(311, 190), bounds excluded; else -1.
int cellUnderPointer();
