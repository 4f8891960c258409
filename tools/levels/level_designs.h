// The built-in levels as designed: each a 13 x 7 map drawn as text, with its
// name, password, number of tile kinds and power-up counts. Levels 1..27
// are the locked ones; 28..30 are meant as examples to copy and edit.
//
// Map characters, one row of 13 per line, top row first:
//   #  a cell for an ordinary tile (kinds are dealt to these in pairs)
//   .  empty
//   L  GATE_LONG     M  GATE_MEDIUM     S  GATE_SHORT
//   W  WALL
#pragma once

#include <cstdint>

struct LevelDesign {
    const char* name;
    const char* password;  // four of A-Z, 0-9
    int kinds;             // distinct ordinary kinds on the board
    int16_t powerUps[4];   // for side buttons 92..95
    const char* rows[7];   // 13 characters each
};

extern const LevelDesign levelDesigns[];
extern const int levelDesignCount;
