// The play-screen geometry and the shared game record.
#include <gtest/gtest.h>

#include <cstring>

#include "game/board.h"

namespace {

// The cases sit on both sides of each edge. Column borders fall at 52 + 20 x column and row
// borders at 9 + 26 x row, but x = 52 and y = 9 themselves are outside. For (200, 100) that gives
// column 7, row 3, and the index is 7 x 7 + 3 = 52.
TEST(BoardGeometry, PointsToCells) {
    struct Case {
        int x, y, cell;
    };
    const Case cases[] = {
        {52, 20, -1},  {60, 9, -1},    {53, 10, 0},   {71, 34, 0},   {72, 34, 7},
        {71, 35, 1},   {311, 190, 90}, {312, 190, -1}, {311, 191, -1}, {311, 10, 84},
        {53, 190, 6},  {200, 100, cellIndex(7, 3)},   {0, 0, -1},    {-5, 100, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cellAtPoint(c.x, c.y), c.cell) << "(" << c.x << ", " << c.y << ")";
    }
}

// Each button covers x 30 to 40 and eight lines. The tops are 135, 148, 160, 172 and 184: the
// first step is 13 and the others 12, so no single spacing fits them all.
TEST(BoardGeometry, PointsToSideButtons) {
    struct Case {
        int x, y, button;
    };
    const Case cases[] = {
        {35, 135, 91}, {35, 142, 91}, {35, 134, -1}, {35, 143, -1}, {35, 148, 92}, {35, 155, 92},
        {35, 156, -1}, {35, 160, 93}, {35, 167, 93}, {35, 172, 94}, {35, 179, 94}, {35, 184, 95},
        {35, 191, 95}, {35, 192, -1}, {30, 139, 91}, {40, 188, 95}, {29, 139, -1}, {41, 139, -1},
        {35, 100, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(buttonAtPoint(c.x, c.y), c.button) << "(" << c.x << ", " << c.y << ")";
    }
}

// A round trip: the spot for an index must hit the same cell or button again when it is looked up
// as a point.
TEST(BoardGeometry, PointerSpotsLieOnWhatTheyName) {
    for (int i = 0; i < 96; ++i) {
        int x = 0, y = 0;
        pointerSpot(i, &x, &y);
        if (i < BOARD_CELLS) {
            EXPECT_EQ(x, 65 + 20 * cellColumn(i));
            EXPECT_EQ(y, 28 + 26 * cellRow(i));
            EXPECT_EQ(cellAtPoint(x, y), i);
        } else {
            EXPECT_EQ(x, 35);
            EXPECT_EQ(buttonAtPoint(x, y), i);
        }
    }
    const int buttonY[] = {139, 152, 164, 176, 188};
    for (int i = 0; i < 5; ++i) {
        int x = 0, y = 0;
        pointerSpot(91 + i, &x, &y);
        EXPECT_EQ(y, buttonY[i]);
    }
    // The first index past the buttons gives (-1, -1). Starting from 0 shows that the function
    // writes both values.
    int x = 0, y = 0;
    pointerSpot(96, &x, &y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

TEST(BoardState, ClearedMeansNoOrdinaryTileLeft) {
    // The board is global, so it is put back at the end for the other tests.
    Board saved = board;
    const int8_t remaining[] = {EMPTY, GATE_LONG, GATE_MEDIUM, GATE_SHORT, WALL, -GATE_LONG, -GATE_SHORT};
    for (int i = 0; i < BOARD_CELLS; ++i) board.cells[i] = remaining[i % 7];
    board.cells[95] = 3;  // spare bytes are not cells
    EXPECT_EQ(isBoardCleared(), 1);
    // Code 0 is a tile and not an empty cell. Each code is tried alone in the last cell and then
    // in the first, which catches a scan that stops short at either end.
    const int lastTile[] = {0, 41};
    for (int code : lastTile) {
        board.cells[90] = static_cast<int8_t>(code);
        EXPECT_EQ(isBoardCleared(), 0) << "code " << code;
        board.cells[0] = static_cast<int8_t>(code);
        board.cells[90] = WALL;
        EXPECT_EQ(isBoardCleared(), 0) << "code " << code;
        board.cells[0] = EMPTY;
    }
    board = saved;
}

TEST(BoardState, ResetGivesTheStartValues) {
    GameState saved = gameState;
    // Each value here differs from its start value, so a field the reset forgets shows up.
    gameState = {7, 12, {0, 1, 2, 9}, 12345, 1};
    resetGameState();
    EXPECT_EQ(gameState.level, 1);
    EXPECT_EQ(gameState.timeLeft, 9999);
    for (int16_t uses : gameState.powerUps) EXPECT_EQ(uses, 3);
    EXPECT_EQ(gameState.score, 0);
    EXPECT_EQ(gameState.inPlay, 0);
    gameState = saved;
}

}  // namespace
