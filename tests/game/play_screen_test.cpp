// The play screen drawn whole over a fixture archive: panel, separator,
// backdrop, fields and pips.
#include "game/play_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "game/board.h"
#include "input/pointer.h"

#include "support/fixed_screens.h"

namespace {

using namespace fixed_screens;
using PlayScreenTest = FixedScreenTest;

TEST_F(PlayScreenTest, PlayScreen) {
    writeFixtureArchive();
    setPipIcons();
    fillScreenWithPattern();
    for (int8_t& cell : board.cells) cell = EMPTY;
    board.cells[10] = -GATE_MEDIUM;
    board.cells[11] = -GATE_SHORT;
    board.cells[12] = WALL;
    cellTimers[10] = 5;
    cellTimers[90] = 7;
    gameState.score = 1234;
    gameState.level = 42;
    gameState.timeLeft = 317;
    for (int k = 0; k < 4; k++) gameState.powerUps[k] = static_cast<int16_t>(k);
    std::memcpy(currentPassword, "AB12", 5);

    drawPlayScreen();
    EXPECT_EQ(pointerVisible, 1);
    setPointerVisible(0);

    EXPECT_EQ(board.cells[10], GATE_MEDIUM);
    EXPECT_EQ(board.cells[11], GATE_SHORT);
    EXPECT_EQ(board.cells[12], WALL);
    for (int16_t timer : cellTimers) EXPECT_EQ(timer, 0);
    // The panel pieces and the separator between them.
    EXPECT_EQ(screenAt(44, 0), fixturePixel(49, 44, 0));
    EXPECT_EQ(screenAt(44, 61), fixturePixel(49, 44, 61));
    for (int x = 0; x <= 44; x++) EXPECT_EQ(screenAt(x, 62), 0) << x;
    EXPECT_EQ(screenAt(44, 63), fixturePixel(50, 44, 0));
    EXPECT_EQ(screenAt(44, 199), fixturePixel(50, 44, 136));
    // The backdrop (the wall of empty faces here) fills the rest.
    for (int y = 0; y < 200; y += 7)
        for (int x = 45; x < 320; x += 11) ASSERT_EQ(screenAt(x, y), 0) << x << "," << y;
    // Fields and pips.
    EXPECT_TRUE(fieldShows(5, 79, "001234"));
    EXPECT_TRUE(fieldShows(11, 101, "0042"));
    EXPECT_TRUE(fieldShows(11, 123, "0317"));
    EXPECT_TRUE(fieldShows(4, 136, "AB12"));
    EXPECT_EQ(screenAt(20, 149), 0);  // power-up 0: none
    EXPECT_EQ(screenAt(20, 161), 201);
    EXPECT_EQ(screenAt(12, 161), 0);
    EXPECT_EQ(screenAt(4, 185), 203);
}

}  // namespace
