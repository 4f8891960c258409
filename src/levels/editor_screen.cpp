// The level manager's frame and its fields.
#include "levels/editor_screen.h"

#include <cstdint>

#include "game/board.h"
#include "game/play_screen.h"
#include "game/power_up_counters.h"
#include "input/pointer.h"
#include "ui/font.h"

namespace {

constexpr uint8_t FIELD_COLOUR = 223;
constexpr uint8_t FIELD_BACKGROUND = 0;
constexpr int EDITOR_PANEL_TOP_ENTRY = 51, EDITOR_PANEL_BOTTOM_ENTRY = 52, EDITOR_PANEL_SPLIT = 117;
constexpr int EDITOR_LEVEL_X = 11, EDITOR_LEVEL_Y = 17;
constexpr int EDITOR_TIME_X = 11, EDITOR_TIME_Y = 39;
constexpr int EDITOR_PASSWORD_X = 4, EDITOR_PASSWORD_Y = 52;
constexpr int EDITOR_PIPS_TOP = 65;

}  // namespace

// The fields are read from gameState and currentPassword at the call, so the level to be shown
// must already be in place there.
void drawEditorScreen() {
    drawSplitPanel(EDITOR_PANEL_TOP_ENTRY, EDITOR_PANEL_BOTTOM_ENTRY, EDITOR_PANEL_SPLIT);
    drawNumber(EDITOR_LEVEL_X, EDITOR_LEVEL_Y, gameState.level, LEVEL_DIGITS, FIELD_COLOUR, FIELD_BACKGROUND);
    drawNumber(EDITOR_TIME_X, EDITOR_TIME_Y, gameState.timeLeft, TIME_DIGITS, FIELD_COLOUR, FIELD_BACKGROUND);
    drawText(EDITOR_PASSWORD_X, EDITOR_PASSWORD_Y, currentPassword, FIELD_COLOUR, FIELD_BACKGROUND);
    drawPowerUpCounters(EDITOR_PIPS_TOP);
    drawBackdrop();
    // Comes last so that, for a pointer hidden until now, the square saved under it holds the
    // finished panel and backdrop and hiding it later brings back exactly that.
    setPointerVisible(1);
}
