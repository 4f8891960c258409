// Depth-first search over match orders, with the moves that can never spoil
// a solution taken at once, and a memo of positions already known to fail.
//
// The search tests connections on a grid of its own that it keeps up to
// date as tiles go (the game's canConnect builds its grid from the global
// board on every call, which is too slow for thousands of positions); every
// order it finds is replayed through the game's canConnect before it is
// reported, so a solution always holds by the game's own rule.
#include "solver.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>

#include "game/connection.h"

namespace {

// The board with its one-cell rim: where a path may pass, as one bit per
// grid column in each grid row and one bit per grid row in each grid column,
// so that a straight run is tested in one step.
struct Position {
    int8_t cells[BOARD_CELLS];
    uint16_t rowOpen[GRID_ROWS];
    uint16_t columnOpen[GRID_COLUMNS];
    int tilesLeft;
};

static_assert(GRID_COLUMNS <= 16 && GRID_ROWS <= 16, "a grid line must fit one 16-bit mask");

void setOpen(Position* p, int col, int row, bool open) {
    if (open) {
        p->rowOpen[row] = static_cast<uint16_t>(p->rowOpen[row] | 1u << col);
        p->columnOpen[col] = static_cast<uint16_t>(p->columnOpen[col] | 1u << row);
    } else {
        p->rowOpen[row] = static_cast<uint16_t>(p->rowOpen[row] & ~(1u << col));
        p->columnOpen[col] = static_cast<uint16_t>(p->columnOpen[col] & ~(1u << row));
    }
}

bool isOpen(const Position& p, int col, int row) { return (p.rowOpen[row] >> col) & 1u; }

Position positionOf(const Board& b) {
    Position p;
    std::memcpy(p.cells, b.cells, BOARD_CELLS);
    p.tilesLeft = 0;
    for (uint16_t& mask : p.rowOpen) mask = static_cast<uint16_t>((1u << GRID_COLUMNS) - 1);
    for (uint16_t& mask : p.columnOpen) mask = static_cast<uint16_t>((1u << GRID_ROWS) - 1);
    for (int cell = 0; cell < BOARD_CELLS; ++cell) {
        setOpen(&p, cellColumn(cell) + 1, cellRow(cell) + 1, isPassable(b.cells[cell]));
        if (isOrdinaryTile(b.cells[cell])) ++p.tilesLeft;
    }
    return p;
}

void setCell(Position* p, int cell, int code) {
    if (isOrdinaryTile(p->cells[cell])) --p->tilesLeft;
    if (isOrdinaryTile(code)) ++p->tilesLeft;
    p->cells[cell] = static_cast<int8_t>(code);
    setOpen(p, cellColumn(cell) + 1, cellRow(cell) + 1, isPassable(code));
}

// Whether every bit from `from` to `to` (either way round, both included)
// is set.
bool runOpen(uint16_t line, int from, int to) {
    int low = from < to ? from : to, high = from < to ? to : from;
    uint32_t run = ((1u << (high + 1)) - 1) & ~((1u << low) - 1);
    return (line & run) == run;
}

// The open run of a line that holds bit `at`: its first and last bits.
struct Run {
    int low;
    int high;
};

Run runThrough(uint16_t line, int at, int length) {
    uint32_t closed = ~static_cast<uint32_t>(line) & ((1u << length) - 1);
    uint32_t above = closed >> (at + 1), below = closed & ((1u << at) - 1);
    int high = above ? at + std::countr_zero(above) : length - 1;
    int low = below ? std::bit_width(below) : 0;
    return Run{low, high};
}

// The same rule as the game's: a chain of at most three axis-parallel
// segments through open grid cells, both end cells counting as open. With
// the ends opened, the cells join exactly when some grid row k is reached
// straight along both columns (it lies in both columns' open runs through
// the ends) and is clear between them, or some grid column likewise.
bool joins(Position* p, int a, int b) {
    int ac = cellColumn(a) + 1, ar = cellRow(a) + 1;
    int bc = cellColumn(b) + 1, br = cellRow(b) + 1;
    bool keepA = isOpen(*p, ac, ar), keepB = isOpen(*p, bc, br);
    setOpen(p, ac, ar, true);
    setOpen(p, bc, br, true);
    bool found = false;
    Run upA = runThrough(p->columnOpen[ac], ar, GRID_ROWS), upB = runThrough(p->columnOpen[bc], br, GRID_ROWS);
    for (int row = std::max(upA.low, upB.low); row <= std::min(upA.high, upB.high) && !found; ++row) {
        found = runOpen(p->rowOpen[row], ac, bc);
    }
    Run acrossA = runThrough(p->rowOpen[ar], ac, GRID_COLUMNS);
    Run acrossB = runThrough(p->rowOpen[br], bc, GRID_COLUMNS);
    for (int col = std::max(acrossA.low, acrossB.low); col <= std::min(acrossA.high, acrossB.high) && !found;
         ++col) {
        found = runOpen(p->columnOpen[col], ar, br);
    }
    setOpen(p, ac, ar, keepA);
    setOpen(p, bc, br, keepB);
    return found;
}

SolverMove moveOf(int a, int b) { return SolverMove{static_cast<int8_t>(a), static_cast<int8_t>(b)}; }

// Candidate pairs of equal ordinary tiles, in cell order (by first cell,
// then second). The cells of each kind are gathered in one pass first, so
// that a position costs its cells plus its pairs rather than every two cells.
void gatherEqualPairs(const Position& p, std::vector<SolverMove>* pairs) {
    uint8_t cellsOfKind[ORDINARY_TILE_KINDS][BOARD_CELLS];
    int count[ORDINARY_TILE_KINDS] = {};
    for (int cell = 0; cell < BOARD_CELLS; ++cell) {
        int kind = p.cells[cell];
        if (isOrdinaryTile(kind)) cellsOfKind[kind][count[kind]++] = static_cast<uint8_t>(cell);
    }
    int passed[ORDINARY_TILE_KINDS] = {};
    pairs->clear();
    for (int a = 0; a < BOARD_CELLS; ++a) {
        int kind = p.cells[a];
        if (!isOrdinaryTile(kind)) continue;
        for (int j = ++passed[kind]; j < count[kind]; ++j) pairs->push_back(moveOf(a, cellsOfKind[kind][j]));
    }
}

std::vector<SolverMove> equalPairs(const Position& p) {
    std::vector<SolverMove> pairs;
    gatherEqualPairs(p, &pairs);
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

// One random game from `p`, whose equal pairs are `startPairs`: true when
// it ends cleared. Shuffling the candidates and taking the first that
// connects picks every connectable pair with the same chance. Tiles only
// ever go, so the equal pairs left are those of the start whose cells both
// still hold their tile, kept in cell order.
bool playRandomly(Position p, const std::vector<SolverMove>& startPairs, uint32_t* state,
                  std::vector<SolverMove>* left, std::vector<SolverMove>* candidates) {
    *left = startPairs;
    std::vector<SolverMove>& pairs = *candidates;
    for (;;) {
        if (left->empty()) return p.tilesLeft == 0;
        pairs = *left;
        int taken = -1;
        for (size_t i = 0; i < pairs.size() && taken < 0; ++i) {
            size_t j = i + nextState(state) % (pairs.size() - i);
            std::swap(pairs[i], pairs[j]);
            if (joins(&p, pairs[i].first, pairs[i].second)) taken = static_cast<int>(i);
        }
        if (taken < 0) return false;
        int a = pairs[taken].first, b = pairs[taken].second;
        setCell(&p, a, EMPTY);
        setCell(&p, b, EMPTY);
        left->erase(std::remove_if(left->begin(), left->end(),
                                   [a, b](const SolverMove& m) {
                                       return m.first == a || m.first == b || m.second == a || m.second == b;
                                   }),
                    left->end());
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
    std::vector<SolverMove> startPairs = equalPairs(p), left, candidates;
    for (int game = 0; game < playouts; ++game) {
        if (playRandomly(p, startPairs, &state, &left, &candidates)) ++clears;
    }
    return clears;
}
