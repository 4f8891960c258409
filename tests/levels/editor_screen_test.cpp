// The level manager's frame over a fixture archive: its panel halves,
// separator, fields, pips and backdrop.
#include "levels/editor_screen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/board.h"
#include "input/pointer.h"
#include "levels/panel_layout.h"

#include "support/fixed_screens.h"

namespace {

using namespace fixed_screens;
using EditorScreenTest = FixedScreenTest;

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
    setPointerVisible(0);
    const int line = MANAGER_PANEL_SEPARATOR_Y;
    EXPECT_EQ(screenAt(44, line - 1), fixturePixel(51, 44, line - 1));
    for (int x = 0; x <= 44; x++) EXPECT_EQ(screenAt(x, line), 0) << x;
    EXPECT_EQ(screenAt(44, line + 1), fixturePixel(52, 44, 0));
    EXPECT_EQ(screenAt(44, 199), fixturePixel(52, 44, 199 - (line + 1)));
    EXPECT_TRUE(fieldShows(PANEL_LEVEL_FIELD_X, PANEL_LEVEL_FIELD_Y, "0031"));
    EXPECT_TRUE(fieldShows(PANEL_TIME_FIELD_X, PANEL_TIME_FIELD_Y, "0100"));
    EXPECT_TRUE(fieldShows(PANEL_PASSWORD_FIELD_X, PANEL_PASSWORD_FIELD_Y, "????"));
    EXPECT_EQ(screenAt(PIP_X[1], PANEL_PIPS_TOP), 200);
    EXPECT_EQ(screenAt(PIP_X[0], PANEL_PIPS_TOP), 0);
    EXPECT_EQ(screenAt(100, 100), 0);  // the backdrop
}

}  // namespace
