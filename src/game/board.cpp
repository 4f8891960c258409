// The shared board, game record and per-cell timers, and the mapping between
// cells, side buttons and screen points.
#include "game/board.h"

// Holds the board, record and timers that play shares, and turns cell and button numbers into
// screen points and back. Cells are 0..90 and side buttons follow at 91..95, so pointerSpot takes
// either in one number. The way back needs both cellAtPoint and buttonAtPoint, each giving -1
// outside its own areas.
Board board = {};
GameState gameState = {1, 9999, {3, 3, 3, 3}, 0, 0};
int16_t cellTimers[BOARD_CELLS] = {};
char currentPassword[5] = "    ";

namespace {

constexpr int SIDE_BUTTON_SPOT_X = 35;
constexpr int sideButtonSpotY[SIDE_BUTTON_COUNT] = {139, 152, 164, 176, 188};

constexpr int CELL_SPOT_X = 65, CELL_SPOT_Y = 28;

}  // namespace

void resetGameState() {
    gameState.level = 1;
    gameState.timeLeft = 9999;
    for (int16_t& uses : gameState.powerUps) uses = 3;
    gameState.score = 0;
    gameState.inPlay = 0;
}

void pointerSpot(int cellOrButton, int* x, int* y) {
    // Cell 15 is column 2, row 1, so its spot is x = 65 + 2 * CELL_WIDTH, y = 28 + CELL_HEIGHT.
    if (cellOrButton >= 0 && cellOrButton < BOARD_CELLS) {
        *x = CELL_SPOT_X + CELL_WIDTH * cellColumn(cellOrButton);
        *y = CELL_SPOT_Y + CELL_HEIGHT * cellRow(cellOrButton);
    } else if (cellOrButton >= BUTTON_PASSWORD && cellOrButton < BUTTON_PASSWORD + SIDE_BUTTON_COUNT) {
        *x = SIDE_BUTTON_SPOT_X;
        *y = sideButtonSpotY[cellOrButton - BUTTON_PASSWORD];
    } else {
        *x = -1;
        *y = -1;
    }
}

int cellAtPoint(int x, int y) {
    // The bounds are strict, so the divisions below stay within columns 0..12 and rows 0..6.
    bool insideX = x > BOARD_LEFT && x < BOARD_LEFT + BOARD_COLUMNS * CELL_WIDTH;
    bool insideY = y > BOARD_TOP && y < BOARD_TOP + BOARD_ROWS * CELL_HEIGHT;
    if (!insideX || !insideY) return -1;
    return cellIndex((x - BOARD_LEFT) / CELL_WIDTH, (y - BOARD_TOP) / CELL_HEIGHT);
}

int buttonAtPoint(int x, int y) {
    for (int i = 0; i < SIDE_BUTTON_COUNT; ++i) {
        const ButtonRectangle& r = SIDE_BUTTON_RECTANGLES[i];
        if (x > r.x1 && x < r.x2 && y > r.y1 && y < r.y2) return BUTTON_PASSWORD + i;
    }
    return -1;
}

int isBoardCleared() {
    for (int cell = 0; cell < BOARD_CELLS; ++cell) {
        if (isOrdinaryTile(board.cells[cell])) return 0;
    }
    return 1;
}
