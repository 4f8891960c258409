// Picking tiles, as the play loop and the power-ups' own loops do it: which
// tiles can be picked, the two-step pick of a pair with its tones and the
// hop of a picked tile, a found pair's match and award, and the cell an
// arrow key first takes when the mouse has left the pointer over the board.
// Stands on the board, the connection rule, the countdown, the match
// effects, the pointer and the speaker effects.
#pragma once

#include <cstdint>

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

// No first tile picked.
constexpr int NO_PICK = -1;

// One step of a two-step pick; *first holds the first tile's cell or
// NO_PICK. A cell whose code `pickable` refuses, and the first tile chosen
// again, change nothing. Without a first tile the cell becomes it (pick
// tone and hop). Otherwise the pick ends (*first becomes NO_PICK): a tile
// unlike the first gives the mismatch tone, an equal one the pick tone and
// hop. The first tile's cell when the step completed an equal pair, else
// NO_PICK.
int pickStep(int cell, int* first, bool (*pickable)(int code));

// A pair's 30 points and `timeUnits` more time, their fields redrawn (the
// time field only when time is given).
void awardPair(int16_t timeUnits);

// A picked pair of equal tiles is matched with its path and removal, or
// the nearest path shows that it does not connect. A matched pair of
// ordinary tiles is awarded with `timeUnits`; opened gates give nothing.
void matchPickedPair(int first, int second, int16_t timeUnits);

// The cell under the pointer's requested position when that lies inside
// the board area (52, 9)..(311, 190), bounds excluded; else -1.
int cellUnderPointer();
