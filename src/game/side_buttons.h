// The five side buttons of the play screen: 91 the level password jump and
// 92..95 the four power-ups, whose uses come with each level. A press that
// is not refused starts with the button's pressed look; a power-up without
// uses left is refused and costs nothing. Stands on the play loop (the
// power-ups' own loops run on its poll), picking, the connection rule, the
// match effects, the countdown and the level file, and below the game on
// the drawing, the dialogs, the input and the sound.
#pragma once

#include "game/screen_layout.h"

// The rectangle of side button 91..95 (others give all zeros).
ButtonRectangle sideButtonRectangle(int button);

// The play loop's action for side button 91..95; other numbers do nothing.
// 92 drops the loop's first pick; after 93, 94 and 95 the pointer goes back
// to the spot of the loop's cursor.
void pressSideButton(int button);

// The actions behind the buttons, after the pressed look and the counting.
// The password jump: four characters typed over the password field (the
// countdown keeps running); a level with that password is loaded and played
// from its start with the score at 0. The field shows the current level's
// password again afterwards, whatever was typed.
void passwordJump();
// Removes up to three connectable pairs, lowest first cell (then lowest
// second cell) first, each with its path and removal, 30 points and 2 units:
// how many were removed.
int autoPairs();
// The player removes one pair of equal ordinary tiles without a path, with
// the arrow pointer and a cursor of its own starting on cell 45: 1 when
// removed (30 points, no time), 0 when left with Esc or when the time ran
// out. The play loop's cursor and pick are left alone.
int pickAnyPair();
// Turns score into time: up to 15 steps of 30 points for one unit, while
// 30 points or more are left.
void buyTime();
// All closed gates and walls leave the board, each with a jolt of the play
// area, for a period of 15 units with the numbers in red, during which pairs
// are matched as in play for 30 points each and the level's own time stands
// still; then they come back and the level's time goes on where it was.
void liftSpecials();

// The cursor of the power-ups' own loops after an arrow key (other keys
// leave it): Left and Right one column, clamped to cells 0..90 rather than
// stopped at the edge; Up and Down one row within the column.
int powerUpCursorAfterKey(int cell, int key);
