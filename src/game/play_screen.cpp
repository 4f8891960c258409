// The play screen: the board made ready for drawing, the split panel, the
// backdrop and the number fields.
#include "game/play_screen.h"

#include <algorithm>
#include <cstdint>

#include "game/board.h"
#include "game/board_drawing.h"
#include "game/power_up_counters.h"
#include "input/pointer.h"
#include "resources/backdrop.h"
#include "resources/z_archive.h"
#include "ui/bitmap.h"
#include "ui/font.h"

namespace {

// Paints the play screen in layers from the game state: panel, backdrop, board, then pips and
// fields. drawSplitPanel also builds the backdrop for the current level, which drawBackdrop then
// puts on the screen, so the level must be set first and the two calls must keep that order.
constexpr uint8_t SEPARATOR_COLOUR = 0;
constexpr uint8_t FIELD_COLOUR = 223;
constexpr uint8_t FIELD_BACKGROUND = 0;
constexpr int PLAY_PANEL_TOP_ENTRY = 49, PLAY_PANEL_BOTTOM_ENTRY = 50, PLAY_PANEL_SPLIT = 63;
constexpr int PANEL_RIGHT = 44;

void resetBoardForDrawing() {
    // A timer left running would let animateCells carry on the cycle of a gate that is closed
    // again here.
    std::fill(cellTimers, cellTimers + BOARD_CELLS, 0);
    for (int cell = 0; cell < BOARD_CELLS; cell++) {
        int8_t& code = board.cells[cell];
        // An open gate holds its code negated, so a cell is flipped only when its negation is a
        // gate code.
        if (isGate(-code)) code = static_cast<int8_t>(-code);
    }
}

void drawPlayFields() {
    drawNumber(SCORE_FIELD_X, SCORE_FIELD_Y, gameState.score, SCORE_DIGITS, FIELD_COLOUR, FIELD_BACKGROUND);
    drawNumber(LEVEL_FIELD_X, LEVEL_FIELD_Y, gameState.level, LEVEL_DIGITS, FIELD_COLOUR, FIELD_BACKGROUND);
    drawNumber(TIME_FIELD_X, TIME_FIELD_Y, gameState.timeLeft, TIME_DIGITS, FIELD_COLOUR, FIELD_BACKGROUND);
    drawText(PASSWORD_FIELD_X, PASSWORD_FIELD_Y, currentPassword, FIELD_COLOUR, FIELD_BACKGROUND);
}

}  // namespace

void drawBackdrop() { putBitmap(BACKDROP_X, BACKDROP_Y, backdropBuffer); }

void drawSplitPanel(int topEntry, int bottomEntry, int split) {
    setPointerVisible(0);
    prepareBackdrop(gameState.level);
    showEntry(0, 0, RESOURCE_ARCHIVE, topEntry);
    showEntry(0, split, RESOURCE_ARCHIVE, bottomEntry);
    setPointerVisible(0);
    // With the split at 63 the line lies on row 62, just above the lower entry.
    drawFrame(0, split - 1, PANEL_RIGHT, split - 1, SEPARATOR_COLOUR);
}

void drawPlayScreen() {
    drawSplitPanel(PLAY_PANEL_TOP_ENTRY, PLAY_PANEL_BOTTOM_ENTRY, PLAY_PANEL_SPLIT);
    drawBackdrop();
    // Has to come before drawBoard, so that the gates are drawn closed.
    resetBoardForDrawing();
    drawBoard();
    setPointerVisible(0);
    drawPowerUpCounters(PIPS_TOP);
    drawPlayFields();
    setPointerVisible(1);
}
