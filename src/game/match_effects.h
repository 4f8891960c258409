// What a match looks like on the screen: the connecting path laid out marker
// by marker, and the removal animation over the two emptied cells.
#pragma once

// Draws the path of the given shape (STRAIGHT, ONE_TURN, TWO_TURNS of
// game/connection.h) through its points in rim-grid coordinates (grid column,
// grid row), then restores the screen; points the shape does not use are 0.
void drawPath(int shape, int column1, int row1, int column2, int row2, int column3, int row3,
              int column4, int row4);

// The removal animation over two cells (board column and row).
void explodePair(int column1, int row1, int column2, int row2);

// NOT YET BUILT: liftTile, dropTile and animateCells are placeholders that
// draw nothing and leave the cell timers alone.
// The hop of a picked tile: liftTile saves the screen under the raised tile
// into save slot 0 or 1 and draws the tile 2 pixels up and to the right;
// dropTile puts the slot's saved screen back. Cells not holding a code 0..45
// are left alone.
void liftTile(int cell, int slot);
void dropTile(int cell, int slot);

// One step of every running gate animation (the cellTimers): an opened gate
// shows its opening frames, rests, then closes again.
void animateCells();
