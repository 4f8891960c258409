// Depth-first search over match orders, with the moves that can never spoil
// a solution taken at once, and a memo of positions already known to fail.
//
// The search tests connections on a grid of its own that it keeps up to
// date as tiles go (the game's canConnect builds its grid from the global
// board on every call, which is too slow for thousands of positions); every
// order it finds is replayed through the game's canConnect before it is
// reported, so a solution always holds by the game's own rule.
#include "solver.h"

#include <cstring>
#include <unordered_set>

#include "game/connection.h"

namespace {

// The board with its one-cell rim, true where a path may pass.
struct Position {
    int8_t cells[BOARD_CELLS];
    bool open[GRID_COLUMNS][GRID_ROWS];
    int tilesLeft;
};

Position positionOf(const Board& b) {
    Position p;
    std::memcpy(p.cells, b.cells, BOARD_CELLS);
    p.tilesLeft = 0;
    for (int col = 0; col < GRID_COLUMNS; ++col) {
        for (int row = 0; row < GRID_ROWS; ++row) p.open[col][row] = true;
    }
    for (int cell = 0; cell < BOARD_CELLS; ++cell) {
        p.open[cellColumn(cell) + 1][cellRow(cell) + 1] = isPassable(b.cells[cell]);
        if (isOrdinaryTile(b.cells[cell])) ++p.tilesLeft;
    }
    return p;
}

void setCell(Position* p, int cell, int code) {
    if (isOrdinaryTile(p->cells[cell])) --p->tilesLeft;
    if (isOrdinaryTile(code)) ++p->tilesLeft;
    p->cells[cell] = static_cast<int8_t>(code);
    p->open[cellColumn(cell) + 1][cellRow(cell) + 1] = isPassable(code);
}

bool rowClear(const Position& p, int row, int fromCol, int toCol) {
    int step = fromCol < toCol ? 1 : -1;
    for (int col = fromCol; col != toCol; col += step) {
        if (!p.open[col][row]) return false;
    }
    return p.open[toCol][row];
}

bool columnClear(const Position& p, int col, int fromRow, int toRow) {
    int step = fromRow < toRow ? 1 : -1;
    for (int row = fromRow; row != toRow; row += step) {
        if (!p.open[col][row]) return false;
    }
    return p.open[col][toRow];
}

// The same rule as the game's: a chain of at most three axis-parallel
// segments through open grid cells, both end cells counting as open. With
// the ends opened, the cells join exactly when some grid row k is reached
// straight along both columns and is clear between them, or some grid
// column likewise.
bool joins(Position* p, int a, int b) {
    int ac = cellColumn(a) + 1, ar = cellRow(a) + 1;
    int bc = cellColumn(b) + 1, br = cellRow(b) + 1;
    bool keepA = p->open[ac][ar], keepB = p->open[bc][br];
    p->open[ac][ar] = p->open[bc][br] = true;
    bool found = false;
    for (int row = 0; row < GRID_ROWS && !found; ++row) {
        found = columnClear(*p, ac, ar, row) && columnClear(*p, bc, br, row) && rowClear(*p, row, ac, bc);
    }
    for (int col = 0; col < GRID_COLUMNS && !found; ++col) {
        found = rowClear(*p, ar, ac, col) && rowClear(*p, br, bc, col) && columnClear(*p, col, ar, br);
    }
    p->open[ac][ar] = keepA;
    p->open[bc][br] = keepB;
    return found;
}

SolverMove moveOf(int a, int b) { return SolverMove{static_cast<int8_t>(a), static_cast<int8_t>(b)}; }

// Candidate pairs of equal ordinary tiles, in cell order.
std::vector<SolverMove> equalPairs(const Position& p) {
    std::vector<SolverMove> pairs;
    for (int a = 0; a < BOARD_CELLS; ++a) {
        if (!isOrdinaryTile(p.cells[a])) continue;
        for (int b = a + 1; b < BOARD_CELLS; ++b) {
            if (p.cells[b] == p.cells[a]) pairs.push_back(moveOf(a, b));
        }
    }
    return pairs;
}

std::vector<SolverMove> joinablePairs(Position* p) {
    std::vector<SolverMove> result;
    for (const SolverMove& pair : equalPairs(*p)) {
        if (joins(p, pair.first, pair.second)) result.push_back(pair);
    }
    return result;
}

// Which cells still hold an ordinary tile: 91 bits in two words.
struct Occupancy {
    uint64_t low;
    uint64_t high;
    bool operator==(const Occupancy& other) const { return low == other.low && high == other.high; }
};

struct OccupancyHash {
    size_t operator()(const Occupancy& o) const {
        uint64_t h = o.low * 0x9E3779B97F4A7C15ull ^ (o.high + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        return static_cast<size_t>(h ^ (h >> 31));
    }
};

Occupancy occupancyOf(const Position& p) {
    Occupancy o{0, 0};
    for (int cell = 0; cell < BOARD_CELLS; ++cell) {
        if (!isOrdinaryTile(p.cells[cell])) continue;
        if (cell < 64) o.low |= 1ull << cell;
        else o.high |= 1ull << (cell - 64);
    }
    return o;
}

struct Search {
    Position position;
    int nodeLimit = 0;
    int nodes = 0;
    std::unordered_set<Occupancy, OccupancyHash> failed;
    std::vector<SolverMove> path;
    std::vector<int> pathKinds;
};

void takeMove(Search* s, const SolverMove& move) {
    s->pathKinds.push_back(s->position.cells[move.first]);
    s->path.push_back(move);
    setCell(&s->position, move.first, EMPTY);
    setCell(&s->position, move.second, EMPTY);
}

void undoMovesTo(Search* s, size_t length) {
    while (s->path.size() > length) {
        setCell(&s->position, s->path.back().first, s->pathKinds.back());
        setCell(&s->position, s->path.back().second, s->pathKinds.back());
        s->path.pop_back();
        s->pathKinds.pop_back();
    }
}

// Moves that keep every solution possible. Removing tiles only opens cells,
// so the last pair of a kind can go as soon as it connects, and four tiles
// of a kind can go as soon as they split into two pairs that connect one
// after the other: whatever order solved the board before still works after.
bool takeSafeMoves(Search* s, const std::vector<int>& cells) {
    if (cells.size() == 2) {
        if (!joins(&s->position, cells[0], cells[1])) return false;
        takeMove(s, moveOf(cells[0], cells[1]));
        return true;
    }
    if (cells.size() != 4) return false;
    static const int pairings[6][4] = {{0, 1, 2, 3}, {2, 3, 0, 1}, {0, 2, 1, 3},
                                       {1, 3, 0, 2}, {0, 3, 1, 2}, {1, 2, 0, 3}};
    for (const auto& q : pairings) {
        int a = cells[q[0]], b = cells[q[1]], c = cells[q[2]], d = cells[q[3]];
        if (!joins(&s->position, a, b)) continue;
        size_t before = s->path.size();
        takeMove(s, moveOf(a, b));
        if (joins(&s->position, c, d)) {
            takeMove(s, moveOf(c, d));
            return true;
        }
        undoMovesTo(s, before);
    }
    return false;
}

void takeAllSafeMoves(Search* s) {
    bool progress = true;
    while (progress) {
        progress = false;
        std::vector<int> cellsByKind[ORDINARY_TILE_KINDS];
        for (int cell = 0; cell < BOARD_CELLS; ++cell) {
            if (isOrdinaryTile(s->position.cells[cell])) cellsByKind[s->position.cells[cell]].push_back(cell);
        }
        for (const std::vector<int>& cells : cellsByKind) {
            if (takeSafeMoves(s, cells)) progress = true;
        }
    }
}

int searchFrom(Search* s) {
    size_t entry = s->path.size();
    takeAllSafeMoves(s);
    if (s->position.tilesLeft == 0) return SOLVE_FOUND;
    Occupancy key = occupancyOf(s->position);
    if (s->failed.count(key) == 0) {
        if (++s->nodes > s->nodeLimit) return SOLVE_GAVE_UP;
        for (const SolverMove& move : joinablePairs(&s->position)) {
            size_t before = s->path.size();
            takeMove(s, move);
            int result = searchFrom(s);
            if (result != SOLVE_NO_ORDER) return result;
            undoMovesTo(s, before);
        }
        s->failed.insert(key);
    }
    undoMovesTo(s, entry);
    return SOLVE_NO_ORDER;
}

bool kindCountsEven(const Board& b) {
    int counts[ORDINARY_TILE_KINDS] = {};
    for (int cell = 0; cell < BOARD_CELLS; ++cell) {
        if (isOrdinaryTile(b.cells[cell])) ++counts[b.cells[cell]];
    }
    for (int count : counts) {
        if (count % 2 != 0) return false;
    }
    return true;
}

// Puts a board into the global one and gives the old one back on leaving.
struct BoardLoan {
    Board saved;
    explicit BoardLoan(const Board& b) : saved(board) { board = b; }
    ~BoardLoan() { board = saved; }
};

// A small generator of our own so that play-outs come out the same on
// every host: xorshift32.
uint32_t nextState(uint32_t* state) {
    uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    return x;
}

// One random game: true when it ends cleared. Shuffling the candidates and
// taking the first that connects picks every connectable pair with the
// same chance.
bool playRandomly(Position p, uint32_t* state) {
    for (;;) {
        std::vector<SolverMove> pairs = equalPairs(p);
        if (pairs.empty()) return p.tilesLeft == 0;
        bool moved = false;
        for (size_t i = 0; i < pairs.size() && !moved; ++i) {
            size_t j = i + nextState(state) % (pairs.size() - i);
            std::swap(pairs[i], pairs[j]);
            if (joins(&p, pairs[i].first, pairs[i].second)) {
                setCell(&p, pairs[i].first, EMPTY);
                setCell(&p, pairs[i].second, EMPTY);
                moved = true;
            }
        }
        if (!moved) return false;
    }
}

}  // namespace

int solverJoins(const Board& position, int firstCell, int secondCell) {
    if (firstCell < 0 || secondCell < 0 || firstCell >= BOARD_CELLS || secondCell >= BOARD_CELLS) return 0;
    Position p = positionOf(position);
    return joins(&p, firstCell, secondCell) ? 1 : 0;
}

std::vector<SolverMove> connectablePairs(const Board& position) {
    Position p = positionOf(position);
    return joinablePairs(&p);
}

int solveBoard(const Board& start, int nodeLimit, std::vector<SolverMove>* moves, int* nodes) {
    if (moves) moves->clear();
    if (nodes) *nodes = 0;
    if (!kindCountsEven(start)) return SOLVE_ODD_KIND;
    Search search;
    search.position = positionOf(start);
    search.nodeLimit = nodeLimit;
    int result = searchFrom(&search);
    if (nodes) *nodes = search.nodes;
    if (result == SOLVE_FOUND && replayMoves(start, search.path) != 0) return SOLVE_RULE_MISMATCH;
    if (moves && result == SOLVE_FOUND) *moves = search.path;
    return result;
}

int replayMoves(const Board& start, const std::vector<SolverMove>& moves) {
    BoardLoan loan(start);
    for (const SolverMove& move : moves) {
        int a = move.first, b = move.second;
        if (a < 0 || b < 0 || a >= BOARD_CELLS || b >= BOARD_CELLS || a == b) return -1;
        if (!isOrdinaryTile(board.cells[a]) || board.cells[a] != board.cells[b]) return -1;
        if (canConnect(cellColumn(a), cellRow(a), cellColumn(b), cellRow(b)) != 1) return -1;
        board.cells[a] = EMPTY;
        board.cells[b] = EMPTY;
    }
    return isBoardCleared() ? 0 : -2;
}

int countRandomClears(const Board& start, int playouts, uint32_t seed) {
    Position p = positionOf(start);
    int clears = 0;
    uint32_t state = seed ? seed : 1;
    for (int game = 0; game < playouts; ++game) {
        if (playRandomly(p, &state)) ++clears;
    }
    return clears;
}
