// The connection rule and the path search with its fixed preference order.
#include "game/connection.h"

#include "game/board.h"
#include "game/board_drawing.h"
#include "game/match_effects.h"

namespace {

// Decides whether two cells can be joined by a line of at most two turns through free cells, finds
// that line and carries out the match. Each query copies the board into a fresh RimGrid with a
// free border, so lines may run round the outside. computeReaches then opens the two ends in that
// copy and records which rows and columns can join them. tryConnect takes the path from findPath,
// draws it and hands a matched pair to resolveMatch, while canConnect reads the same reaches for a
// plain yes or no.
constexpr int GATE_OPENING_FRAMES = 5;

// Reach along the lines through A and B: the vertical reaches give, per grid
// row, the column of A or B when that row is reachable straight along the
// column; the horizontal reaches give, per grid column, the row.
struct Reaches {
    // An entry is UNREACHABLE or the end's own line number: for A at grid column 3, verticalA
    // holds 3 in the rows it reaches. filterRows relies on this when it uses the two values as the
    // ends of a run.
    int16_t verticalA[GRID_ROWS];
    int16_t verticalB[GRID_ROWS];
    int16_t horizontalA[GRID_COLUMNS];
    int16_t horizontalB[GRID_COLUMNS];
};

bool validCell(int cell) { return cell >= 0 && cell < BOARD_CELLS; }
bool validColumnRow(int column, int row) {
    return column >= 0 && column < BOARD_COLUMNS && row >= 0 && row < BOARD_ROWS;
}

// Board cells sit one step in from the rim, so cell 0 is grid point (1, 1).
GridPoint gridPointOf(int column, int row) {
    return GridPoint{static_cast<int16_t>(column + 1), static_cast<int16_t>(row + 1)};
}

// Closed gates and walls block like tiles; an open gate is negative and lets the line through.
bool blocked(const RimGrid& grid, int column, int row) { return grid.cells[column][row] >= 0; }

bool neighbours(GridPoint a, GridPoint b) {
    int dc = a.column - b.column, dr = a.row - b.row;
    return (dc == 0 && (dr == 1 || dr == -1)) || (dr == 0 && (dc == 1 || dc == -1));
}

// Equal values give -1, so callers rule them out first; their loops would otherwise start beyond
// the goal and walk away from it.
int stepTowards(int from, int to) { return from < to ? 1 : -1; }

void fill(int16_t* values, int count) {
    for (int i = 0; i < count; ++i) values[i] = UNREACHABLE;
}

// Marks the rows reachable up and down A's column and the columns reachable
// left and right along A's row.
void markReach(const RimGrid& grid, GridPoint p, int16_t* vertical, int16_t* horizontal) {
    // Each scan starts on p itself, so a p still holding a tile would reach nothing;
    // computeReaches must open it first.
    for (int row = p.row; row >= 0 && !blocked(grid, p.column, row); --row) vertical[row] = p.column;
    for (int row = p.row; row < GRID_ROWS && !blocked(grid, p.column, row); ++row) vertical[row] = p.column;
    for (int col = p.column; col >= 0 && !blocked(grid, col, p.row); --col) horizontal[col] = p.row;
    for (int col = p.column; col < GRID_COLUMNS && !blocked(grid, col, p.row); ++col) horizontal[col] = p.row;
}

// No blocked cell strictly between two points of one column or one row.
bool clearColumnBetween(const RimGrid& grid, int col, int fromRow, int toRow) {
    if (fromRow == toRow) return true;
    int step = stepTowards(fromRow, toRow);
    for (int row = fromRow + step; row != toRow; row += step) {
        if (blocked(grid, col, row)) return false;
    }
    return true;
}
bool clearRowBetween(const RimGrid& grid, int row, int fromCol, int toCol) {
    if (fromCol == toCol) return true;
    int step = stepTowards(fromCol, toCol);
    for (int col = fromCol + step; col != toCol; col += step) {
        if (blocked(grid, col, row)) return false;
    }
    return true;
}

// Keeps a row only when both ends reach it and its run from A's column to
// B's column is free; likewise a column with its run from A's row to B's row.
void filterRows(const RimGrid& grid, Reaches* r) {
    for (int row = 0; row < GRID_ROWS; ++row) {
        int16_t& a = r->verticalA[row];
        int16_t& b = r->verticalB[row];
        // clearRowBetween skips both end columns, which is enough because markReach has already
        // found those two cells free.
        if (a == UNREACHABLE || b == UNREACHABLE || !clearRowBetween(grid, row, a, b)) {
            a = b = UNREACHABLE;
        }
    }
}
void filterColumns(const RimGrid& grid, Reaches* r) {
    for (int col = 0; col < GRID_COLUMNS; ++col) {
        int16_t& a = r->horizontalA[col];
        int16_t& b = r->horizontalB[col];
        if (a == UNREACHABLE || b == UNREACHABLE || !clearColumnBetween(grid, col, a, b)) {
            a = b = UNREACHABLE;
        }
    }
}

// Opens both end cells, then computes and filters the reaches.
void computeReaches(RimGrid* grid, GridPoint a, GridPoint b, Reaches* r) {
    fill(r->verticalA, GRID_ROWS);
    fill(r->verticalB, GRID_ROWS);
    fill(r->horizontalA, GRID_COLUMNS);
    fill(r->horizontalB, GRID_COLUMNS);
    // Both ends are opened before either is marked, so A's reach can run through B and past it.
    // They stay open in this grid, which therefore serves one pair only.
    grid->cells[b.column][b.row] = RIM;
    grid->cells[a.column][a.row] = RIM;
    markReach(*grid, a, r->verticalA, r->horizontalA);
    markReach(*grid, b, r->verticalB, r->horizontalB);
    filterRows(*grid, r);
    filterColumns(*grid, r);
}

bool rowJoins(const Reaches& r, int row) {
    return r.verticalA[row] != UNREACHABLE && r.verticalB[row] != UNREACHABLE;
}
bool columnJoins(const Reaches& r, int col) {
    return r.horizontalA[col] != UNREACHABLE && r.horizontalB[col] != UNREACHABLE;
}

// Points a shape does not use stay (0, 0), which is also a real rim corner, so only the shape
// tells how many points count.
void setPath(ConnectionPath* path, int shape, GridPoint p1, GridPoint p2,
             GridPoint p3 = {0, 0}, GridPoint p4 = {0, 0}) {
    path->shape = static_cast<int16_t>(shape);
    path->points[0] = p1;
    path->points[1] = p2;
    path->points[2] = p3;
    path->points[3] = p4;
}

GridPoint gridPointAt(int column, int row) {
    return GridPoint{static_cast<int16_t>(column), static_cast<int16_t>(row)};
}

bool findStraight(const RimGrid& grid, GridPoint a, GridPoint b, ConnectionPath* path) {
    bool found = (a.column == b.column && clearColumnBetween(grid, a.column, a.row, b.row)) ||
                 (a.row == b.row && clearRowBetween(grid, a.row, a.column, b.column));
    if (found) setPath(path, STRAIGHT, a, b);
    return found;
}

bool findOneTurn(const Reaches& r, GridPoint a, GridPoint b, ConnectionPath* path) {
    // The corner at A's column and B's row is preferred: for A (3, 2) and B (6, 5) that is (3, 5),
    // and the second try is (6, 2).
    if (r.verticalA[b.row] != UNREACHABLE && r.horizontalB[a.column] != UNREACHABLE) {
        setPath(path, ONE_TURN, a, gridPointAt(a.column, b.row), b);
        return true;
    }
    if (r.verticalB[a.row] != UNREACHABLE && r.horizontalA[b.column] != UNREACHABLE) {
        setPath(path, ONE_TURN, a, gridPointAt(b.column, a.row), b);
        return true;
    }
    return false;
}

bool tryColumn(const Reaches& r, int col, GridPoint a, GridPoint b, ConnectionPath* path) {
    if (!columnJoins(r, col)) return false;
    // The middle leg runs along col: A (2, 3), B (5, 6) and col 4 give (2, 3), (4, 3), (4, 6), (5,
    // 6).
    setPath(path, TWO_TURNS, a, gridPointAt(col, a.row), gridPointAt(col, b.row), b);
    return true;
}
bool tryRow(const Reaches& r, int row, GridPoint a, GridPoint b, ConnectionPath* path) {
    if (!rowJoins(r, row)) return false;
    setPath(path, TWO_TURNS, a, gridPointAt(a.column, row), gridPointAt(b.column, row), b);
    return true;
}

// Z shapes between the two cells, then U shapes on A's upper, lower, left
// and right side; nearest to A first within each group.
bool findTwoTurns(const Reaches& r, GridPoint a, GridPoint b, ConnectionPath* path) {
    // For A (2, 3) and B (5, 6) this tries columns 3 and 4, then rows 4 and 5, then rows 2 down to
    // 0 and the other sides. The first hit wins, so another order would change which path is
    // drawn.
    if (a.column != b.column) {
        int step = stepTowards(a.column, b.column);
        for (int col = a.column + step; col != b.column; col += step) {
            if (tryColumn(r, col, a, b, path)) return true;
        }
    }
    if (a.row != b.row) {
        int step = stepTowards(a.row, b.row);
        for (int row = a.row + step; row != b.row; row += step) {
            if (tryRow(r, row, a, b, path)) return true;
        }
    }
    for (int row = a.row - 1; row >= 0; --row) {
        if (tryRow(r, row, a, b, path)) return true;
    }
    for (int row = a.row + 1; row < GRID_ROWS; ++row) {
        if (tryRow(r, row, a, b, path)) return true;
    }
    for (int col = a.column - 1; col >= 0; --col) {
        if (tryColumn(r, col, a, b, path)) return true;
    }
    for (int col = a.column + 1; col < GRID_COLUMNS; ++col) {
        if (tryColumn(r, col, a, b, path)) return true;
    }
    return false;
}

int searchPath(RimGrid* grid, GridPoint a, GridPoint b, ConnectionPath* path) {
    if (neighbours(a, b)) {
        setPath(path, NO_PATH_NEEDED, a, b);
        return 1;
    }
    Reaches reaches;
    computeReaches(grid, a, b, &reaches);
    // The path with the fewest turns wins. A cell paired with itself ends here as a straight path,
    // since equal rows count as clear.
    if (findStraight(*grid, a, b, path)) return 1;
    if (findOneTurn(reaches, a, b, path)) return 1;
    if (findTwoTurns(reaches, a, b, path)) return 1;
    return 0;
}

void drawConnection(const ConnectionPath& path) {
    const GridPoint* p = path.points;
    drawPath(path.shape, p[0].column, p[0].row, p[1].column, p[1].row, p[2].column, p[2].row,
             p[3].column, p[3].row);
}

}  // namespace

void buildRimGrid(RimGrid* grid) {
    for (int col = 0; col < GRID_COLUMNS; ++col) {
        for (int row = 0; row < GRID_ROWS; ++row) grid->cells[col][row] = RIM;
    }
    for (int col = 0; col < BOARD_COLUMNS; ++col) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            grid->cells[col + 1][row + 1] = board.cells[cellIndex(col, row)];
        }
    }
}

int findPath(int firstCell, int secondCell, ConnectionPath* path) {
    // The side button numbers 91..95 are turned away here too, before they could index the grid.
    if (!validCell(firstCell) || !validCell(secondCell)) return 0;
    RimGrid grid;
    buildRimGrid(&grid);
    GridPoint a = gridPointOf(cellColumn(firstCell), cellRow(firstCell));
    GridPoint b = gridPointOf(cellColumn(secondCell), cellRow(secondCell));
    return searchPath(&grid, a, b, path);
}

int tryConnect(int firstCell, int secondCell, int mode) {
    if (!validCell(firstCell) || !validCell(secondCell)) return 0;
    // A cell cannot be matched with itself: that would remove a single tile.
    if (mode == MODE_MATCH && firstCell == secondCell) return 0;
    // Only a match compares codes; in any other mode two unlike cells may be joined.
    if (mode == MODE_MATCH && board.cells[firstCell] != board.cells[secondCell]) return 0;
    ConnectionPath path;
    if (!findPath(firstCell, secondCell, &path)) return 0;
    if (path.shape != NO_PATH_NEEDED) drawConnection(path);
    if (mode == MODE_MATCH) {
        resolveMatch(cellColumn(firstCell), cellRow(firstCell), cellColumn(secondCell),
                     cellRow(secondCell));
    }
    return 1;
}

int canConnect(int columnA, int rowA, int columnB, int rowB) {
    if (!validColumnRow(columnA, rowA) || !validColumnRow(columnB, rowB)) return 0;
    RimGrid grid;
    buildRimGrid(&grid);
    GridPoint a = gridPointOf(columnA, rowA);
    GridPoint b = gridPointOf(columnB, rowB);
    if (neighbours(a, b)) return 1;
    Reaches reaches;
    computeReaches(&grid, a, b, &reaches);
    // Straight lines and single turns need no test of their own: A (2, 3) and B (5, 3) with a free
    // run between them join on row 3.
    for (int row = 0; row < GRID_ROWS; ++row) {
        if (rowJoins(reaches, row)) return 1;
    }
    for (int col = 0; col < GRID_COLUMNS; ++col) {
        if (columnJoins(reaches, col)) return 1;
    }
    return 0;
}

int nearestReachableCell(int firstCell, int secondCell) {
    if (!validCell(firstCell) || !validCell(secondCell)) return -1;
    int columnA = cellColumn(firstCell), rowA = cellRow(firstCell);
    int columnB = cellColumn(secondCell), rowB = cellRow(secondCell);
    // Squared distances on the board reach at most 12 * 12 + 6 * 6 = 180, so the first reachable
    // cell beats this start value. The first cell reaches itself, so two valid cells never give
    // -1.
    int bestDistance = 30000;
    int bestCell = -1;
    for (int col = 0; col < BOARD_COLUMNS; ++col) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            int d = (columnB - col) * (columnB - col) + (rowB - row) * (rowB - row);
            // The cheap distance test comes first because canConnect builds and searches a whole
            // grid. What the target holds does not matter to canConnect, which opens it, so the
            // nearest cell may hold a tile or a wall.
            if (d > bestDistance || !canConnect(columnA, rowA, col, row)) continue;
            int cell = cellIndex(col, row);
            // At equal distance an EMPTY cell replaces the earlier choice, so the last such cell
            // in column order stays. An open gate does not count as EMPTY.
            if (d < bestDistance || board.cells[cell] == EMPTY) {
                bestDistance = d;
                bestCell = cell;
            }
        }
    }
    return bestCell;
}

void showNearestPath(int firstCell, int secondCell) {
    int bestCell = nearestReachableCell(firstCell, secondCell);
    // MODE_SHOW only draws the path; the board stays as it was.
    if (bestCell >= 0) tryConnect(firstCell, bestCell, MODE_SHOW);
}

void resolveMatch(int column1, int row1, int column2, int row2) {
    if (!validColumnRow(column1, row1) || !validColumnRow(column2, row2)) return;
    int first = cellIndex(column1, row1), second = cellIndex(column2, row2);
    // Testing one cell is enough for pairs from tryConnect, whose codes are equal.
    if (board.cells[first] == WALL) return;
    if (isGate(board.cells[first]) && isGate(board.cells[second])) {
        cellTimers[first] = GATE_OPENING_FRAMES;
        cellTimers[second] = GATE_OPENING_FRAMES;
        // A gate stays in its cell with its sign turned, 43 to -43, so path searches pass through
        // it at once, whatever its timer holds.
        board.cells[first] = static_cast<int8_t>(-board.cells[first]);
        board.cells[second] = static_cast<int8_t>(-board.cells[second]);
        return;
    }
    // Both tiles are EMPTY on the board before explodePair starts.
    eraseCellPointerHidden(column1, row1);
    eraseCellPointerHidden(column2, row2);
    explodePair(column1, row1, column2, row2);
}
