// The level manager's frame over a fixture archive: its panel halves,
// separator, fields, pips and backdrop.
#include "levels/editor_screen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/board.h"
#include "input/pointer.h"

#include "support/fixed_screens.h"

namespace {

using namespace fixed_screens;
using EditorScreenTest = FixedScreenTest;

// Sets level, time, one count and the password by hand, draws the frame once, then samples single
// pixels and fields.
TEST_F(EditorScreenTest, EditorScreen) {
    writeFixtureArchive();
    setPipIcons();
    fillScreenWithPattern();
    gameState.level = 31;
    gameState.timeLeft = 100;
    gameState.powerUps[0] = 2;
    std::memcpy(currentPassword, "????", 5);

    drawEditorScreen();
    EXPECT_EQ(pointerVisible, 1);
    // The pointer is drawn into the same screen memory, so it is hidden before pixels are
    // compared.
    setPointerVisible(0);
    EXPECT_EQ(screenAt(44, 115), fixturePixel(51, 44, 115));
    for (int x = 0; x <= 44; x++) EXPECT_EQ(screenAt(x, 116), 0) << x;
    // The lower half starts below the black line in row 116: screen row 117 is its row 0, and
    // screen row 199 is its row 199 - 117 = 82.
    EXPECT_EQ(screenAt(44, 117), fixturePixel(52, 44, 0));
    EXPECT_EQ(screenAt(44, 199), fixturePixel(52, 44, 82));
    EXPECT_TRUE(fieldShows(11, 17, "0031"));
    EXPECT_TRUE(fieldShows(11, 39, "0100"));
    EXPECT_TRUE(fieldShows(4, 52, "????"));
    EXPECT_EQ(screenAt(12, 65), 200);
    EXPECT_EQ(screenAt(4, 65), 0);
    EXPECT_EQ(screenAt(100, 100), 0);  // the backdrop
}

}  // namespace
