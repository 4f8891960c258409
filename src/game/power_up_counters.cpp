// The power-up pips.
#include "game/power_up_counters.h"

#include "game/board.h"
#include "game/screen_layout.h"
#include "input/pointer.h"
#include "resources/z_archive.h"
#include "ui/bitmap.h"

namespace {

// Shows each power-up count as a row of three places, filled from the right, with a row for each
// kind.
constexpr int POWER_UP_KINDS = 4;
constexpr int PIP_SHOWN_FROM[3] = {3, 2, 1};  // the count from which each place shows its pip
constexpr uint8_t HIDDEN_PIP_COLOUR = 0;

}  // namespace

void drawPowerUpCounter(int y0, int k) {
    if (k < 0 || k >= POWER_UP_KINDS) return;
    // Kept so that a pointer the caller has hidden stays hidden after the redraw.
    int16_t wasVisible = pointerVisible;
    setPointerVisible(0);
    int y = y0 + PIPS_ROW_STEP * k;
    int count = gameState.powerUps[k];
    for (int place = 0; place < 3; place++) {
        int x = PIP_X[place];
        // A count of 2 leaves the first place blank and fills the other two; counts above 3 look
        // like 3.
        if (count >= PIP_SHOWN_FROM[place]) {
            putBitmap(x, y, counterIcons[k]);
        } else {
            fillBox(x, y, x + PIP_SIZE - 1, y + PIP_SIZE - 1, HIDDEN_PIP_COLOUR);
        }
    }
    setPointerVisible(wasVisible);
}

void drawPowerUpCounters(int y0) {
    for (int k = 0; k < POWER_UP_KINDS; k++) drawPowerUpCounter(y0, k);
}
