// The level manager's frame and its fields.
#include "levels/editor_screen.h"

#include <cstdint>

#include "game/board.h"
#include "game/play_screen.h"
#include "game/power_up_counters.h"
#include "input/pointer.h"
#include "levels/panel_layout.h"
#include "ui/font.h"

namespace {

constexpr uint8_t FIELD_COLOUR = 223;
constexpr uint8_t FIELD_BACKGROUND = 0;
constexpr int EDITOR_PANEL_TOP_ENTRY = 51, EDITOR_PANEL_BOTTOM_ENTRY = 52;
constexpr int EDITOR_PANEL_SPLIT = MANAGER_PANEL_SEPARATOR_Y + 1;

}  // namespace

void drawEditorScreen() {
    drawSplitPanel(EDITOR_PANEL_TOP_ENTRY, EDITOR_PANEL_BOTTOM_ENTRY, EDITOR_PANEL_SPLIT);
    drawNumber(PANEL_LEVEL_FIELD_X, PANEL_LEVEL_FIELD_Y, gameState.level, PANEL_FIELD_DIGITS, FIELD_COLOUR,
               FIELD_BACKGROUND);
    drawNumber(PANEL_TIME_FIELD_X, PANEL_TIME_FIELD_Y, gameState.timeLeft, PANEL_FIELD_DIGITS, FIELD_COLOUR,
               FIELD_BACKGROUND);
    drawText(PANEL_PASSWORD_FIELD_X, PANEL_PASSWORD_FIELD_Y, currentPassword, FIELD_COLOUR, FIELD_BACKGROUND);
    drawPowerUpCounters(PANEL_PIPS_TOP);
    drawBackdrop();
    setPointerVisible(1);
}
