// The play field and the game state every part of play shares: the board of
// 13 columns by 7 rows, the tile codes, the per-cell effect counters, the
// game record, and the geometry that maps cells to screen pixels and back.
// Stands on the play screen's layout table.
#pragma once

#include <cstdint>

#include "game/screen_layout.h"

constexpr int BOARD_COLUMNS = 13;
constexpr int BOARD_ROWS = 7;
constexpr int BOARD_CELLS = 91;   // cells 0..90; CellIndex = column * 7 + row
constexpr int BOARD_BYTES = 98;   // bytes 91..97 are spare, stored with the level

// Tile codes: 0..41 ordinary tiles, the three gates (negated while open), the
// wall, and the empty cell.
enum TileCode : int8_t {
    GATE_LONG = 42,
    GATE_MEDIUM = 43,
    GATE_SHORT = 44,
    WALL = 45,
    EMPTY = -1,
};
constexpr int ORDINARY_TILE_KINDS = 42;

// Side buttons, named by the cell indices that follow the board's.
enum SideButton {
    BUTTON_PASSWORD = 91,
    BUTTON_AUTO_PAIRS = 92,
    BUTTON_PICK_PAIR = 93,
    BUTTON_BUY_TIME = 94,
    BUTTON_LIFT_SPECIALS = 95,
};

struct Board {
    int8_t cells[BOARD_BYTES];
};

struct GameState {
    int16_t level;
    int16_t timeLeft;     // units of 18 timer ticks
    int16_t powerUps[4];  // uses left behind buttons 92..95
    int32_t score;
    int16_t inPlay;       // 1 while the play loop runs
};

extern Board board;
extern GameState gameState;
extern int16_t cellTimers[BOARD_CELLS];
extern char currentPassword[5];

// The start values of the game record: level 1, 9999 units, 3 of each
// power-up, no score, not in play.
void resetGameState();

inline int cellIndex(int column, int row) { return column * BOARD_ROWS + row; }
inline int cellColumn(int cell) { return cell / BOARD_ROWS; }
inline int cellRow(int cell) { return cell % BOARD_ROWS; }

// Tile classes.
inline bool isOrdinaryTile(int code) { return code >= 0 && code < ORDINARY_TILE_KINDS; }
inline bool isGate(int code) { return code >= GATE_LONG && code <= GATE_SHORT; }
inline bool isPassable(int code) { return code < 0; }  // empty and open gates

// Cells on the play screen (its layout in game/screen_layout.h).
inline int cellScreenX(int cell) { return BOARD_LEFT + CELL_WIDTH * cellColumn(cell); }
inline int cellScreenY(int cell) { return BOARD_TOP + CELL_HEIGHT * cellRow(cell); }

// The cell's piece of the level picture starts at this picture point.
inline int cellPictureX(int cell) { return CELL_WIDTH * cellColumn(cell) + 7; }
inline int cellPictureY(int cell) { return CELL_HEIGHT * cellRow(cell) + 9; }

// Where the keyboard cursor puts the pointer for a cell (0..90) or a side
// button (91..95); any other value gives (-1, -1).
void pointerSpot(int cellOrButton, int* x, int* y);

// The cell under a screen point, or -1.
int cellAtPoint(int x, int y);
// The side button under a screen point (91..95), or -1.
int buttonAtPoint(int x, int y);

// 1 when no cell holds an ordinary tile (gates and walls may remain), else 0.
int isBoardCleared();
