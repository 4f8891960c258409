// Turns a level design into a level record: the map's cells become tiles,
// kinds are dealt to them in pairs by a seeded shuffle (or, where a shuffle
// will not do, placed pair by pair backwards from the cleared board), dealt
// again until the solver finds an order that clears the board. The best of
// the solvable deals is then tuned by swapping two tiles of different kinds
// at a time, keeping a swap only while the board stays solvable and its share
// of stuck random games comes nearer the target of the level's place in the
// progression. The time allowance is fitted to the number of pairs and to how
// often random play gets stuck (measured on 1000 games).
#pragma once

#include <cstdint>
#include <vector>

#include "game/board.h"
#include "game/level_file.h"
#include "level_designs.h"

constexpr int BUILD_OK = 0;
constexpr int BUILD_BAD_MAP = -1;       // unknown character, odd counts, too few pairs
constexpr int BUILD_NOT_SOLVABLE = -2;  // no deal of the kinds could be solved

constexpr int MAX_DEALS = 120;

struct BuiltLevel {
    LevelRecord record;
    int deals = 0;         // the number of the deal kept
    int randomClears = 0;  // of `playouts` random games
    int playouts = 0;
};

// The map of a design as a layout with every tile cell holding 0 (kinds not
// yet dealt); `tileCells` receives those cells in cell order.
int layoutFromDesign(const LevelDesign& design, int8_t layout[BOARD_BYTES], std::vector<int>* tileCells);

// The time allowance of level `number` with `pairs` pairs, of which random
// play clears `randomClears` of `playouts` games. Each matched pair gives 2
// units back, so a pair costs what finding it takes less those 2; early
// levels get more to spare.
int16_t timeAllowance(int number, int pairs, int randomClears, int playouts);

// Builds level `number` (1-based) from its design.
int buildLevel(const LevelDesign& design, int number, BuiltLevel* built);
