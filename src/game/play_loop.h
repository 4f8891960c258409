// One game: from level 1 until the time of a level runs out, the last level
// is cleared or the player presses Esc. The play loop owns the play screen's
// input: the keyboard cursor over the 91 cells and the five side buttons,
// clicks on cells and buttons, the two-step picking of a tile pair, the hot
// keys, the end of a level and the two ends of a game. Its poll also keeps
// the music, the countdown and the gate animation going. Stands on the rest
// of the game layer (board, rules, effects, side buttons, level file), the
// input and hot keys, the dialogs, the picture viewer and the music.
#pragma once

#include <cstdint>

struct InputEvent;

// pollPlayInput's result when the level's time has run out.
constexpr int POLL_TIME_OUT = -999;

// Picking states.
constexpr int16_t PICK_FIRST = 1;   // waiting for the first tile
constexpr int16_t PICK_SECOND = 2;  // a first tile is picked

// The loop's cursor and selection, shared with the side buttons (the
// auto-pair power-up drops the pick; some buttons put the pointer back on
// the cursor).
struct PlayState {
    int16_t cursorCell;      // cell 0..90 or side button 91..95
    int16_t previousCursor;  // the cursor value the pointer was last moved for
    int16_t pickState;       // PICK_FIRST or PICK_SECOND
    int16_t firstPick;       // the cell of the first tile
    int16_t firstPickCode;   // the code that cell held when it was picked
};
extern PlayState playState;

// How a game ended, as playGame tells its caller (the main menu).
constexpr int GAME_LEFT = 0;   // Esc: inPlay is 0 again, no score to show
constexpr int GAME_ENDED = 1;  // game over or the last level cleared

// Plays one game and returns how it ended. After GAME_ENDED the final score
// is in gameState.score and inPlay is still 1: the caller shows the score in
// the high-score table, then clears both.
int playGame();

// One input poll of the play screen: a key code (non-zero), 0 after a click
// (the event then holds the position and buttons at the moment the button
// went down; the call returns once all buttons are up), or POLL_TIME_OUT.
// Meanwhile the song restarts when it has ended, the countdown runs and the
// gate animation takes a step at most every 5 timer ticks.
int pollPlayInput(InputEvent& event);

// The cursor after an arrow key (other keys leave it), clamped to 0..95:
// within the board one column or row, stopped at the edges; from column 0
// rows 4, 5 and 6 lead left to buttons 91, 92 and 94; on the buttons Up and
// Down walk the column (91 up leads to cell 4), Right leads to cells 4..6.
int cursorAfterKey(int cursor, int key);

// Moves the pointer to the cursor's spot when the cursor changed since the
// pointer was last moved for it.
void followCursor();
