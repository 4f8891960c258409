// The power-up pips for each count, drawn for all four power-ups and for
// one alone.
#include "game/power_up_counters.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "game/board.h"

#include "support/fixed_screens.h"

namespace {

using namespace fixed_screens;
using PowerUpCountersTest = FixedScreenTest;

TEST_F(PowerUpCountersTest, PipsShowTheCounts) {
    setPipIcons();
    struct Case {
        // Pips fill from the right: place p is lit once the count reaches 3 - p, so a count of 2
        // lights x 12 and 20. A count of 5 looks the same as 3.
        int count;
        bool shown[3];  // at x 4, 12, 20
    } cases[] = {{0, {false, false, false}}, {1, {false, false, true}}, {2, {false, true, true}},
                 {3, {true, true, true}},    {5, {true, true, true}}};
    const int xs[3] = {4, 12, 20};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Refilled for each case so that pips left by the previous count cannot satisfy the
        // checks.
        fillScreenWithPattern();
        for (int k = 0; k < 4; k++) gameState.powerUps[k] = static_cast<int16_t>(c.count);
        drawPowerUpCounters(65);
        for (int k = 0; k < 4; k++)
            for (int place = 0; place < 3; place++) {
                uint8_t colour = c.shown[place] ? 200 + k : 0;
                int x = xs[place], y = 65 + 12 * k;
                EXPECT_EQ(screenAt(x, y), colour);
                EXPECT_EQ(screenAt(x + 6, y + 7), colour);
                // A blank place is cleared through its eighth column, x + 7; for a lit pip that
                // column is left unchecked.
                if (!c.shown[place]) {
                    EXPECT_EQ(screenAt(x + 7, y + 7), 0);
                }
            }
        EXPECT_NE(screenAt(28, 65), 0);  // beside the last place: untouched
        EXPECT_NE(screenAt(4, 64), 0);
    }
    // One row alone; k outside 0..3 draws nothing.
    fillScreenWithPattern();
    Bytes before = screenCopy();
    drawPowerUpCounter(149, 4);
    drawPowerUpCounter(149, -1);
    EXPECT_EQ(screenCopy(), before);
    // The y passed is the top of row 0 whichever row is drawn: row 2 lands at 149 + 2 * 12 = 173.
    // Row 0 still has a count of 5 from the last case, so drawing it too would light (20, 149).
    gameState.powerUps[2] = 1;
    drawPowerUpCounter(149, 2);
    EXPECT_EQ(screenAt(20, 173), 202);
    EXPECT_EQ(screenAt(12, 173), 0);
    EXPECT_EQ(screenAt(20, 149), before[149 * 320 + 20]);
}

}  // namespace
