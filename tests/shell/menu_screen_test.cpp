// The main menu's picture: the pointer shape it sets and the palette it
// leaves alone.
#include "shell/menu_screen.h"

#include <gtest/gtest.h>

#include "input/pointer.h"

#include "support/fixed_screens.h"

namespace {

using namespace fixed_screens;
using MenuScreenTest = FixedScreenTest;

TEST_F(MenuScreenTest, MenuScreenKeepsThePalette) {
    writeFixtureArchive();
    setPointerShape(POINTER_ARROW);
    Bytes dac = dacCopy();
    drawMenuScreen();
    setPointerVisible(0);
    EXPECT_EQ(screenAt(0, 0), fixturePixel(71, 0, 0));
    EXPECT_EQ(screenAt(319, 199), fixturePixel(71, 319, 199));
    EXPECT_EQ(pointerState.shape, pointerShapeImage(POINTER_HAND));
    // Only the pointer's own entries change with its shape.
    Bytes after = dacCopy();
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 750), Bytes(dac.begin(), dac.begin() + 750));
}

}  // namespace
