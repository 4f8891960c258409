// The connection rule: two cells join when a chain of at most three straight,
// axis-parallel segments links them through empty cells, open gates or the
// one-cell rim around the board. Offers the path search, the yes/no test, the
// match itself and the hint path shown after a failed match. Stands on the
// board and the rim grid; draws through the board drawing and the match
// effects.
#pragma once

#include <cstdint>

#include "game/grid.h"

// Modes of tryConnect.
constexpr int MODE_SHOW = 0;   // draw the path only
constexpr int MODE_MATCH = 1;  // codes must be equal; draw, then resolve the match

// Marks a grid line or cell that cannot be reached.
constexpr int16_t UNREACHABLE = -999;

// Fills the grid from the board.
void buildRimGrid(RimGrid* grid);

// The path tryConnect would draw between two cells (0..90), chosen by the
// fixed search order, without any code test: 1 and the path when the cells
// connect, 0 when they do not (or a cell is out of range). Changes nothing.
int findPath(int firstCell, int secondCell, ConnectionPath* path);

// Tests the pair first picked, then second; in MODE_MATCH the codes must be
// equal, the path is drawn and the match resolved. 1 when connected, else 0.
int tryConnect(int firstCell, int secondCell, int mode);

// 1 when the two cells (board column and row, 0-based) connect, else 0.
// Draws and changes nothing; the second cell counts as passable.
int canConnect(int columnA, int rowA, int columnB, int rowB);

// The cell nearest the second (by squared distance) that the first connects
// to; on a tie the first in column-major order wins unless a later one is
// empty. -1 only for a cell out of range.
int nearestReachableCell(int firstCell, int secondCell);

// After a failed match: draws the path from the first cell to the cell
// nearest the second that the first connects to. Removes nothing.
void showNearestPath(int firstCell, int secondCell);

// What a successful match does: a wall stays, a gate pair opens, any other
// pair is erased and blown away.
void resolveMatch(int column1, int row1, int column2, int row2);
