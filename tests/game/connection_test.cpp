// The connection rule against an independent model: a breadth-first search
// over the rimmed grid counting segments, and a plain enumeration of the
// candidate paths in their order of preference, each checked cell by cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "game/board.h"
#include "game/connection.h"
#include "platform/host.h"

namespace {

// The board has 13 columns and 7 rows, and the rim adds one cell on each side, so board cell (0,
// 0) is grid cell (1, 1).
constexpr int W = 15;  // grid columns, rim included
constexpr int H = 9;   // grid rows, rim included
// An ordinary tile code; the tests use the codes just above it for tiles that must not match it.
constexpr int TILE = 7;

// Comparable by value, so whole point lists can be compared with the library's vector equality.
struct Pt {
    int c, r;
    bool operator==(const Pt&) const = default;
};

// ---- The model ------------------------------------------------------------

bool onRim(int c, int r) { return c == 0 || c == W - 1 || r == 0 || r == H - 1; }

// Passable in the model: the rim, empty cells, open gates, and both ends.
bool open(Pt p, Pt a, Pt b) {
    // The ends hold tiles and would otherwise block every path that tries to leave or arrive.
    if (p == a || p == b) return true;
    if (onRim(p.c, p.r)) return true;
    // Cells are stored column by column, seven to a column, and the rim is taken off by
    // subtracting one. A negative code is an empty cell or an open gate. The rim was answered
    // above because it has no cell in the array.
    return board.cells[(p.c - 1) * 7 + (p.r - 1)] < 0;
}

// Fewest axis-parallel segments from a to b, or 99: a breadth-first search
// over (cell, heading) where going on costs nothing and turning one segment.
int fewestSegments(Pt a, Pt b) {
    const int dc[4] = {1, -1, 0, 0}, dr[4] = {0, 0, 1, -1};
    // The heading is part of the state, since the same cell reached in another direction can cost
    // a different number of turns later. That makes 15 * 9 * 4 = 540 states.
    constexpr int STATES = W * H * 4;
    // Fewest segments found so far for each state, with 99 for one not reached.
    int best[STATES];
    std::fill(best, best + STATES, 99);
    // A double-ended queue in a ring large enough for every push.
    constexpr int RING = STATES * 8;
    // Kept between calls only to stay off the stack. Old contents do no harm because head and tail
    // start equal, which means an empty queue.
    static int ring[RING];
    int head = 0, tail = 0;
    // Packs column, row and heading into one number, taken apart again in the loop. Column 2, row
    // 3, heading 1 gives (2 * 9 + 3) * 4 + 1 = 85, and 85 % 4 = 1, 85 / 4 = 21, 21 / 9 = 2, 21 % 9
    // = 3.
    auto state = [](int c, int r, int d) { return (c * H + r) * 4 + d; };
    // RING is added before the step back so that the remainder stays positive: from 0 the head
    // goes to the last slot.
    auto pushFront = [&](int s) { head = (head + RING - 1) % RING; ring[head] = s; };
    auto pushBack = [&](int s) { ring[tail] = s; tail = (tail + 1) % RING; };
    // The first step in each direction opens the first segment, so it costs 1. A neighbour of a is
    // thus reached with one segment.
    for (int d = 0; d < 4; ++d) {
        int c = a.c + dc[d], r = a.r + dr[d];
        // The bounds come first because open() would read outside the board for a point beyond the
        // rim.
        if (c < 0 || c >= W || r < 0 || r >= H || !open({c, r}, a, b)) continue;
        best[state(c, r, d)] = 1;
        pushBack(state(c, r, d));
    }
    while (head != tail) {
        int s = ring[head];
        head = (head + 1) % RING;
        int d = s % 4, cell = s / 4, c = cell / H, r = cell % H;
        // A path ends at b. As b counts as passable, the search would otherwise run on through its
        // tile.
        if (Pt{c, r} == b) continue;
        for (int nd = 0; nd < 4; ++nd) {
            int nc = c + dc[nd], nr = r + dr[nd];
            if (nc < 0 || nc >= W || nr < 0 || nr >= H || !open({nc, nr}, a, b)) continue;
            int cost = best[s] + (nd == d ? 0 : 1);
            int ns = state(nc, nr, nd);
            // Only a strictly cheaper arrival is queued again, which is also what makes the search
            // end on a grid full of loops.
            if (cost >= best[ns]) continue;
            best[ns] = cost;
            // Going on is free and belongs in front, while a turn goes to the back. This keeps the
            // queue ordered by segments.
            if (nd == d) pushFront(ns);
            else pushBack(ns);
        }
    }
    int result = 99;
    // b may be entered from four sides, and the cheapest of them counts. It stays 99 when b was
    // never reached.
    for (int d = 0; d < 4; ++d) result = std::min(result, best[state(b.c, b.r, d)]);
    return result;
}

// A polyline whose every cell after the start is passable.
bool chainOpen(const std::vector<Pt>& points, Pt a, Pt b) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Pt p = points[i], q = points[i + 1];
        // Rejects a slanted leg, which the walk below would follow diagonally.
        if (p.c != q.c && p.r != q.r) return false;
        while (!(p == q)) {
            // The two comparisons give -1, 0 or 1, one step toward q. A leg between equal points
            // takes no step.
            p.c += (q.c > p.c) - (q.c < p.c);
            p.r += (q.r > p.r) - (q.r < p.r);
            if (!open(p, a, b)) return false;
        }
    }
    return true;
}

// The preferred path: the first open candidate in the search order.
// Returns the shape (-1 for neighbours, -2 for no path) and its points.
int preferredPath(Pt a, Pt b, std::vector<Pt>* out) {
    // Neighbours are settled before the candidates are built, since no cell lies between them that
    // could block.
    int dc = std::abs(a.c - b.c), dr = std::abs(a.r - b.r);
    if (dc + dr == 1) {
        *out = {a, b};
        return NO_PATH_NEEDED;
    }
    std::vector<std::pair<int, std::vector<Pt>>> candidates;
    // The order in which candidates are added is the rule under test: straight, the corner in a's
    // column, the corner in b's column, columns and rows between the two from a's side, then
    // detours above, below, left and right of a.
    if (a.c == b.c || a.r == b.r) candidates.push_back({STRAIGHT, {a, b}});
    candidates.push_back({ONE_TURN, {a, {a.c, b.r}, b}});
    candidates.push_back({ONE_TURN, {a, {b.c, a.r}, b}});
    // Leaves along a's row to column k, follows that column to b's row and goes on to b. viaRow
    // does the same with columns and rows exchanged.
    auto viaColumn = [&](int k) { candidates.push_back({TWO_TURNS, {a, {k, a.r}, {k, b.r}, b}}); };
    auto viaRow = [&](int k) { candidates.push_back({TWO_TURNS, {a, {a.c, k}, {b.c, k}, b}}); };
    // The direction from a to b. For equal coordinates the value is -1, but the loops that use it
    // are then skipped.
    int sc = b.c > a.c ? 1 : -1, sr = b.r > a.r ? 1 : -1;
    // Both end columns are left out, as a bend there is one of the corners above. From grid column
    // 3 to 7 this tries 4, 5 and 6.
    if (a.c != b.c)
        for (int k = a.c + sc; k != b.c; k += sc) viaColumn(k);
    if (a.r != b.r)
        for (int k = a.r + sr; k != b.r; k += sr) viaRow(k);
    // These loops run outward from a to the rim itself. They may repeat a line from between the
    // tiles, which changes nothing because it already failed as an earlier candidate.
    for (int k = a.r - 1; k >= 0; --k) viaRow(k);
    for (int k = a.r + 1; k < H; ++k) viaRow(k);
    for (int k = a.c - 1; k >= 0; --k) viaColumn(k);
    for (int k = a.c + 1; k < W; ++k) viaColumn(k);
    for (auto& [shape, points] : candidates) {
        if (chainOpen(points, a, b)) {
            *out = points;
            return shape;
        }
    }
    return -2;
}

// Cell 45 is column 6, row 3 on the board and so (7, 4) on the grid.
Pt gridOf(int cell) { return {cell / 7 + 1, cell % 7 + 1}; }

// The shape tells how many of the points belong to the path; the rest are not compared.
std::vector<Pt> pointsOf(const ConnectionPath& path) {
    int used = path.shape == TWO_TURNS ? 4 : path.shape == ONE_TURN ? 3 : 2;
    std::vector<Pt> points;
    for (int i = 0; i < used; ++i) points.push_back({path.points[i].column, path.points[i].row});
    return points;
}

// ---- Boards ---------------------------------------------------------------

void fillBoard(int8_t code) {
    // Clears the bytes behind the last cell too, which the loop does not reach but the comparisons
    // of whole boards include.
    std::memset(board.cells, 0, sizeof board.cells);
    for (int i = 0; i < BOARD_CELLS; ++i) board.cells[i] = code;
}

void put(int column, int row, int code) { board.cells[cellIndex(column, row)] = static_cast<int8_t>(code); }
int at(int column, int row) { return board.cells[cellIndex(column, row)]; }

// A random board: about `emptyShare` empty cells, the rest mostly tiles of a
// few kinds, with some closed and open gates and walls.
void randomBoard(std::mt19937& rng, double emptyShare) {
    // One draw decides each cell by bands. With a share of 0.3, values below 0.30 are empty, up to
    // 0.35 open gates, up to 0.40 closed gates, up to 0.45 walls, and the rest tiles of codes 0 to
    // 5. With 0.9, empty cells and gates already fill the range.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < BOARD_CELLS; ++i) {
        double u = unit(rng);
        int code;
        if (u < emptyShare) code = EMPTY;
        else if (u < emptyShare + 0.05) code = -(42 + static_cast<int>(rng() % 3));
        else if (u < emptyShare + 0.10) code = 42 + static_cast<int>(rng() % 3);
        else if (u < emptyShare + 0.15) code = WALL;
        else code = static_cast<int>(rng() % 6);
        board.cells[i] = static_cast<int8_t>(code);
    }
}

class Connection : public ::testing::Test {
protected:
    void SetUp() override {
        startHeadlessHost();
        // Opening a gate sets the timer of its cell, so the timers are cleared to keep one test's
        // gates out of the next.
        std::memset(cellTimers, 0, sizeof cellTimers);
        fillBoard(EMPTY);
    }
    void TearDown() override { stopHeadlessHost(); }
};

// ---- Agreement with the model on random boards ------------------------------

TEST_F(Connection, RandomBoardsAgreeWithSearchAndPreferenceOrder) {
    // A fixed seed makes a reported round and pair of cells repeatable. The five shares take
    // turns, so each is used for 240 of the 1200 boards.
    std::mt19937 rng(20240601);
    const double shares[] = {0.1, 0.3, 0.5, 0.7, 0.9};
    int connected = 0, refused = 0, twoTurns = 0;
    for (int round = 0; round < 1200; ++round) {
        randomBoard(rng, shares[round % 5]);
        for (int pair = 0; pair < 12; ++pair) {
            int a = static_cast<int>(rng() % BOARD_CELLS), b = static_cast<int>(rng() % BOARD_CELLS);
            // A cell paired with itself is left out, as the model has no meaning for it.
            if (a == b) continue;
            Pt ga = gridOf(a), gb = gridOf(b);
            // Two turns are the limit, which is the same as three segments.
            bool expected = fewestSegments(ga, gb) <= 3;
            int got = canConnect(cellColumn(a), cellRow(a), cellColumn(b), cellRow(b));
            ASSERT_EQ(got, expected ? 1 : 0) << "round " << round << " cells " << a << ", " << b;

            std::vector<Pt> want;
            int wantShape = preferredPath(ga, gb, &want);
            // The search and the enumeration were written separately, so this separates a mistake
            // in the model from one in the game's rule before the real path is compared.
            ASSERT_EQ(wantShape != -2, expected) << "model disagrees with itself";
            ConnectionPath path;
            ASSERT_EQ(findPath(a, b, &path), got);
            if (got) {
                ASSERT_EQ(path.shape, wantShape) << "round " << round << " cells " << a << ", " << b;
                ASSERT_EQ(pointsOf(path), want) << "round " << round << " cells " << a << ", " << b;
                ++connected;
                twoTurns += path.shape == TWO_TURNS;
            } else {
                ++refused;
            }
        }
    }
    // The boards exercise both outcomes and the longest shapes.
    EXPECT_GT(connected, 3000);
    // The lower bounds keep the test from passing on boards where nearly all pairs connect or
    // nearly none do.
    EXPECT_GT(refused, 3000);
    EXPECT_GT(twoTurns, 1000);
}

TEST_F(Connection, ShowModeConnectsExactlyWhenCanConnectAndChangesNothing) {
    std::mt19937 rng(77);
    for (int round = 0; round < 200; ++round) {
        randomBoard(rng, 0.2 + 0.15 * (round % 5));
        Board before = board;
        for (int pair = 0; pair < 5; ++pair) {
            int a = static_cast<int>(rng() % BOARD_CELLS), b = static_cast<int>(rng() % BOARD_CELLS);
            if (a == b) continue;
            int expected = canConnect(cellColumn(a), cellRow(a), cellColumn(b), cellRow(b));
            ASSERT_EQ(tryConnect(a, b, MODE_SHOW), expected);
            // Compares all bytes, so removing a pair or opening a gate in show mode would be
            // caught.
            ASSERT_EQ(std::memcmp(&before, &board, sizeof board), 0);
        }
    }
}

TEST_F(Connection, MatchModeRemovesConnectedOrdinaryPairs) {
    std::mt19937 rng(4242);
    int removed = 0;
    for (int round = 0; round < 400; ++round) {
        randomBoard(rng, 0.3 + 0.1 * (round % 4));
        int a = static_cast<int>(rng() % BOARD_CELLS), b = static_cast<int>(rng() % BOARD_CELLS);
        if (a == b) continue;
        int code = static_cast<int>(rng() % 6);
        // Both cells get the same ordinary code, because match mode refuses different ones and
        // random cells would seldom agree.
        board.cells[a] = board.cells[b] = static_cast<int8_t>(code);
        Board before = board;
        // Asked before tryConnect, which empties the two cells and so changes the board the answer
        // depends on.
        int expected = canConnect(cellColumn(a), cellRow(a), cellColumn(b), cellRow(b));
        ASSERT_EQ(tryConnect(a, b, MODE_MATCH), expected);
        if (expected) {
            EXPECT_EQ(board.cells[a], EMPTY);
            EXPECT_EQ(board.cells[b], EMPTY);
            // The expected board is the earlier copy with just this pair taken out. After a
            // refusal the copy stays as it was, so the comparison then demands an unchanged board.
            before.cells[a] = before.cells[b] = EMPTY;
            ++removed;
        }
        ASSERT_EQ(std::memcmp(&before, &board, sizeof board), 0) << "only the pair may change";
    }
    EXPECT_GT(removed, 50);
}

// ---- Shapes in particular places ------------------------------------------

struct ShapeCase {
    const char* name;
    // Counted on the board from 0, while the points below are one higher because of the rim: tile
    // (5, 3) appears there as {6, 4}.
    int columnA, rowA, columnB, rowB;
    std::vector<std::pair<int, int>> openCells;  // board cells left empty on a full board
    int shape;                                   // -2: not connected
    std::vector<Pt> points;                      // grid coordinates
};

// The table also fixes the order of preference. With both corners of a diagonal open, the one in
// the first tile's column wins. In the last case grid columns 4 and 6 both give an open Z, and
// column 4 is taken because it is nearer to the first tile.
TEST_F(Connection, ShapesOnAFullBoard) {
    const ShapeCase cases[] = {
        {"vertical neighbours", 5, 3, 5, 4, {}, NO_PATH_NEEDED, {{6, 4}, {6, 5}}},
        {"horizontal neighbours", 5, 3, 6, 3, {}, NO_PATH_NEEDED, {{6, 4}, {7, 4}}},
        {"diagonal, both corners blocked", 5, 3, 6, 4, {}, -2, {}},
        {"diagonal through B's column", 5, 3, 6, 4, {{6, 3}}, ONE_TURN, {{6, 4}, {7, 4}, {7, 5}}},
        {"diagonal through A's column", 5, 3, 6, 4, {{5, 4}}, ONE_TURN, {{6, 4}, {6, 5}, {7, 5}}},
        {"diagonal, both corners open", 5, 3, 6, 4, {{5, 4}, {6, 3}}, ONE_TURN, {{6, 4}, {6, 5}, {7, 5}}},
        {"board row 0 over the rim", 2, 0, 8, 0, {}, TWO_TURNS, {{3, 1}, {3, 0}, {9, 0}, {9, 1}}},
        {"board row 6 under the rim", 8, 6, 2, 6, {}, TWO_TURNS, {{9, 7}, {9, 8}, {3, 8}, {3, 7}}},
        {"board column 0 by the left rim", 0, 0, 0, 6, {}, TWO_TURNS, {{1, 1}, {0, 1}, {0, 7}, {1, 7}}},
        {"board column 12 by the right rim", 12, 6, 12, 1, {}, TWO_TURNS,
         {{13, 7}, {14, 7}, {14, 2}, {13, 2}}},
        {"top row to left column needs three turns", 4, 0, 0, 5, {}, -2, {}},
        {"top row to bottom row", 3, 0, 9, 6, {}, -2, {}},
        {"left column to right column", 0, 2, 12, 2, {}, -2, {}},
        {"straight along an open column", 4, 1, 4, 5, {{4, 2}, {4, 3}, {4, 4}}, STRAIGHT, {{5, 2}, {5, 6}}},
        {"straight blocked, U would need three turns", 4, 1, 4, 5, {{4, 2}, {4, 4}}, -2, {}},
        {"Z through a column between", 2, 2, 6, 4, {{3, 2}, {4, 2}, {4, 3}, {4, 4}, {5, 4}},
         TWO_TURNS, {{3, 3}, {5, 3}, {5, 5}, {7, 5}}},
        {"Z nearest A wins", 2, 2, 6, 4,
         {{3, 2}, {4, 2}, {5, 2}, {3, 3}, {5, 3}, {3, 4}, {4, 4}, {5, 4}},
         TWO_TURNS, {{3, 3}, {4, 3}, {4, 5}, {7, 5}}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // With tiles everywhere else, only the rim and the listed cells are passable, so each case
        // has just the routes it names.
        fillBoard(TILE + 1);
        for (auto [col, row] : c.openCells) put(col, row, EMPTY);
        put(c.columnA, c.rowA, TILE);
        put(c.columnB, c.rowB, TILE);
        int a = cellIndex(c.columnA, c.rowA), b = cellIndex(c.columnB, c.rowB);
        ConnectionPath path;
        int found = findPath(a, b, &path);
        // Both entry points have to give the same answer for a pair, connected or not.
        EXPECT_EQ(canConnect(c.columnA, c.rowA, c.columnB, c.rowB), found);
        if (c.shape == -2) {
            EXPECT_EQ(found, 0);
            // Without a connection there is no path to compare, so its contents are not looked at.
            continue;
        }
        ASSERT_EQ(found, 1);
        EXPECT_EQ(path.shape, c.shape);
        EXPECT_EQ(pointsOf(path), c.points);
    }
}

// On an empty board both corners are open, and the bend lies in the column of whichever tile is
// given first. Swapping the tiles thus gives a different route and not the same one backwards.
TEST_F(Connection, LCornerFollowsTheFirstTile) {
    put(2, 1, TILE);
    put(6, 4, TILE);
    ConnectionPath path;
    ASSERT_EQ(findPath(cellIndex(2, 1), cellIndex(6, 4), &path), 1);
    EXPECT_EQ(path.shape, ONE_TURN);
    EXPECT_EQ(pointsOf(path), (std::vector<Pt>{{3, 2}, {3, 5}, {7, 5}}));
    ASSERT_EQ(findPath(cellIndex(6, 4), cellIndex(2, 1), &path), 1);
    EXPECT_EQ(pointsOf(path), (std::vector<Pt>{{7, 5}, {7, 2}, {3, 2}}));
}

// ---- Codes, gates and walls -----------------------------------------------

TEST_F(Connection, NeighboursOnAFullBoardAreRemoved) {
    // No cell is open, so the pairs can connect only as neighbours.
    fillBoard(TILE + 1);
    put(3, 3, TILE);
    put(3, 4, TILE);
    put(9, 2, TILE + 2);
    put(10, 2, TILE + 2);
    EXPECT_EQ(tryConnect(cellIndex(3, 3), cellIndex(3, 4), MODE_MATCH), 1);
    // The later cell is given first here, so the order of the two must not matter.
    EXPECT_EQ(tryConnect(cellIndex(10, 2), cellIndex(9, 2), MODE_MATCH), 1);
    EXPECT_EQ(at(3, 3), EMPTY);
    EXPECT_EQ(at(3, 4), EMPTY);
    EXPECT_EQ(at(9, 2), EMPTY);
    EXPECT_EQ(at(10, 2), EMPTY);
}

TEST_F(Connection, MatchModeRefusesDifferentCodesAndTheSameCell) {
    put(1, 1, TILE);
    put(5, 1, TILE + 1);
    // Shows that a path exists, so the refusal that follows is due to the codes alone.
    EXPECT_EQ(canConnect(1, 1, 5, 1), 1);
    EXPECT_EQ(tryConnect(cellIndex(1, 1), cellIndex(5, 1), MODE_MATCH), 0);
    EXPECT_EQ(tryConnect(cellIndex(1, 1), cellIndex(1, 1), MODE_MATCH), 0);
    EXPECT_EQ(at(1, 1), TILE);
    EXPECT_EQ(at(5, 1), TILE + 1);
    // Show mode does not look at the codes.
    EXPECT_EQ(tryConnect(cellIndex(1, 1), cellIndex(5, 1), MODE_SHOW), 1);
    EXPECT_EQ(at(5, 1), TILE + 1);
}

TEST_F(Connection, GatePairOpensAndLetsPathsThroughUntilClosed) {
    fillBoard(TILE + 1);
    // Two long gates side by side in column 6, rows 2 and 3; two tiles left
    // and right of the upper gate.
    put(6, 2, GATE_LONG);
    put(6, 3, GATE_LONG);
    put(5, 2, TILE);
    put(7, 2, TILE);
    // The closed gate blocks the straight way, and the full board leaves no other.
    EXPECT_EQ(canConnect(5, 2, 7, 2), 0);

    ASSERT_EQ(tryConnect(cellIndex(6, 2), cellIndex(6, 3), MODE_MATCH), 1);
    // An opened gate keeps its code with the sign turned, so it is passable and its kind can still
    // be restored.
    EXPECT_EQ(at(6, 2), -GATE_LONG);
    EXPECT_EQ(at(6, 3), -GATE_LONG);
    // A matched long gate gets 5 on the timer of both of its cells.
    EXPECT_EQ(cellTimers[cellIndex(6, 2)], 5);
    EXPECT_EQ(cellTimers[cellIndex(6, 3)], 5);
    EXPECT_EQ(isBoardCleared(), 0);

    EXPECT_EQ(canConnect(5, 2, 7, 2), 1);
    ConnectionPath path;
    ASSERT_EQ(findPath(cellIndex(5, 2), cellIndex(7, 2), &path), 1);
    EXPECT_EQ(path.shape, STRAIGHT);

    // The test closes the gate by writing the positive code back; it does not wait for the timer.
    put(6, 2, GATE_LONG);  // the gate closes
    EXPECT_EQ(canConnect(5, 2, 7, 2), 0);
}

TEST_F(Connection, WallPairConnectsButStays) {
    put(0, 0, WALL);
    put(4, 0, WALL);
    // The result 1 means that the pair was connected, not that the cells changed: walls stay on
    // the board.
    EXPECT_EQ(tryConnect(cellIndex(0, 0), cellIndex(4, 0), MODE_MATCH), 1);
    EXPECT_EQ(at(0, 0), WALL);
    EXPECT_EQ(at(4, 0), WALL);
}

TEST_F(Connection, WallsAndClosedGatesBlockOpenGatesDoNot) {
    fillBoard(TILE + 1);
    // Row 3 is the only lane through a full board. Going round by the rim would take more than
    // three segments, so the cell in the middle decides alone.
    for (int col = 0; col < BOARD_COLUMNS; ++col) put(col, 3, EMPTY);
    put(1, 3, TILE);
    put(9, 3, TILE);
    const int middle[] = {GATE_LONG, GATE_MEDIUM, GATE_SHORT, WALL, TILE, -GATE_LONG, -GATE_MEDIUM, -GATE_SHORT, EMPTY};
    for (int code : middle) {
        put(5, 3, code);
        // The sign alone gives the expected result: negative codes let the path through and the
        // others stop it.
        EXPECT_EQ(canConnect(1, 3, 9, 3), code < 0 ? 1 : 0) << "code " << code;
    }
}

TEST_F(Connection, OutOfRangeCellsNeverConnect) {
    ConnectionPath path;
    EXPECT_EQ(canConnect(-1, 0, 0, 1), 0);
    EXPECT_EQ(canConnect(0, 0, 13, 0), 0);
    EXPECT_EQ(canConnect(0, 7, 0, 5), 0);
    // The last cell is 90, so 91 is the first index outside the board.
    EXPECT_EQ(findPath(0, 91, &path), 0);
    EXPECT_EQ(tryConnect(-1, 0, MODE_SHOW), 0);
    // Here -1 stands for no cell, as 0 is a valid index.
    EXPECT_EQ(nearestReachableCell(0, 95), -1);
}

// ---- The hint path after a failed match ---------------------------------------

TEST_F(Connection, NearestCellOfAWalledInTileIsANeighbour) {
    fillBoard(TILE + 1);
    put(6, 3, TILE);
    put(1, 1, TILE);
    // In a full board the tile reaches only its four neighbours. Of these (5, 3) and (6, 2) lie
    // toward the target, and (5, 3) is the expected choice.
    EXPECT_EQ(nearestReachableCell(cellIndex(6, 3), cellIndex(1, 1)), cellIndex(5, 3));
    Board before = board;
    showNearestPath(cellIndex(6, 3), cellIndex(1, 1));
    // Showing the path is display only and must leave the board as it was.
    EXPECT_EQ(std::memcmp(&before, &board, sizeof board), 0);
}

TEST_F(Connection, NearestCellTieGoesToTheFirstScannedUnlessALaterOneIsEmpty) {
    // A in the top left corner reaches the top row through the rim. B at
    // (6, 1) is out of reach; of the cells next to it, (6, 0) is reachable.
    fillBoard(TILE + 1);
    put(0, 0, TILE);
    put(6, 1, TILE);
    const int a = cellIndex(0, 0), b = cellIndex(6, 1);
    // A goes up to the rim, along it and down to (6, 0), which uses all three segments. B lies
    // right below that tile and is cut off by it.
    EXPECT_EQ(nearestReachableCell(a, b), cellIndex(6, 0));

    // Opening (7, 0) lets A reach the tile at (7, 1), just as near B but
    // later in the scan: the earlier cell keeps it.
    put(7, 0, EMPTY);
    // The opened cell lets the last segment run down column 7 from the rim as far as (7, 1).
    EXPECT_EQ(canConnect(0, 0, 7, 1), 1);
    EXPECT_EQ(nearestReachableCell(a, b), cellIndex(6, 0));

    // An open gate there is passable but not empty: the earlier cell stays.
    put(7, 1, -GATE_LONG);
    EXPECT_EQ(nearestReachableCell(a, b), cellIndex(6, 0));

    // When that later cell is empty, it wins the tie.
    put(7, 1, EMPTY);
    // B is still out of reach although the cell beside it is empty, because turning into it would
    // take a fourth segment.
    EXPECT_EQ(canConnect(0, 0, 6, 1), 0);
    EXPECT_EQ(nearestReachableCell(a, b), cellIndex(7, 1));
}

}  // namespace
