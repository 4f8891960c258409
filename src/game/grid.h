// The rim grid the connection rule works on, and the paths through it: the
// types the path search hands out and the path drawing takes in. Plain
// definitions; stands on nothing.
#pragma once

#include <cstdint>

// The board with a one-cell rim: grid cell (k + 1, r + 1) holds the code of
// board cell (k, r); the rim always holds -1. Negative values are passable.
constexpr int GRID_COLUMNS = 15;
constexpr int GRID_ROWS = 9;
constexpr int16_t RIM = -1;
struct RimGrid {
    int16_t cells[GRID_COLUMNS][GRID_ROWS];  // [grid column][grid row]
};

// Shapes of a connecting path, as handed to the path drawing.
enum PathShape : int16_t {
    NO_PATH_NEEDED = -1,  // the cells are neighbours; nothing is drawn
    STRAIGHT = 0,         // A, B
    ONE_TURN = 1,         // A, corner, B
    TWO_TURNS = 2,        // A, first corner, second corner, B
};

struct GridPoint {
    int16_t column;
    int16_t row;
};

// A found connection in grid coordinates; points the shape does not use are
// (0, 0). For neighbours the shape is NO_PATH_NEEDED with points A and B.
struct ConnectionPath {
    int16_t shape;
    GridPoint points[4];
};
