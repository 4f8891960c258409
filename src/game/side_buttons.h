// The five side buttons of the play screen: 91 the level password jump and
// 92..95 the four power-ups, whose uses come with each level. A press that
// is not refused starts with the button's pressed look; a power-up without
// uses left is refused and costs nothing.
#pragma once

// A button's rectangle, both corners inclusive.
struct ButtonRectangle {
    int x1, y1, x2, y2;
};
// The rectangle of side button 91..95 (others give all zeros).
ButtonRectangle sideButtonRectangle(int button);

// The play loop's action for side button 91..95; other numbers do nothing.
// 92 drops the loop's first pick; after 93, 94 and 95 the pointer goes back
// to the spot of the loop's cursor.
void pressSideButton(int button);

// The actions behind the buttons, after the pressed look and the counting.
// NOT YET BUILT: all five are placeholders that do nothing yet (autoPairs
// and pickAnyPair give 0).
// The password jump: four characters typed over the password field; a level
// with that password is loaded and played from its start with the score at 0.
void passwordJump();
// Removes up to three connectable pairs, lowest cells first: how many.
int autoPairs();
// The player removes one pair of equal tiles without a path: 1 when removed,
// 0 when left with Esc or when the time ran out.
int pickAnyPair();
// Turns score into time: up to 15 steps of 30 points for one unit.
void buyTime();
// All gates and walls leave the board for a period of 15 units.
void liftSpecials();
