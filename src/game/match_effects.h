// What a match looks like on the screen: the hop of a picked tile, the
// connecting path laid out marker by marker, the removal animation over the
// two emptied cells, and the opening and closing of gate pairs. Every effect
// draws straight on the screen, puts back what it covered, and keeps the
// countdown running while it takes time. Stands on the board and its
// drawing, the countdown, the resident graphics of the archive, the
// backdrop, the drawing layer, the delays and the random numbers.
#pragma once

// The colour of the dot at the corner a path segment starts from.
constexpr int PATH_CORNER_DOT_COLOUR = 172;

// Size of the area of a removal animation around its cell.
constexpr int REMOVAL_AREA_WIDTH = 29;
constexpr int REMOVAL_AREA_HEIGHT = 33;

// Size of the screen a raised tile covers (its save slots).
constexpr int LIFT_AREA_WIDTH = 22;
constexpr int LIFT_AREA_HEIGHT = 28;
constexpr int LIFT_SLOT_COUNT = 2;

// Frames of drawGateFrame: 0 the closed gate, 1..3 the face sliding down
// and left, 4 the face half dissolved, 5 the picture piece alone.
constexpr int GATE_FRAME_CLOSED = 0;
constexpr int GATE_FRAME_DISSOLVING = 4;
constexpr int GATE_FRAME_OPEN = 5;

// Draws the path of the given shape (STRAIGHT, ONE_TURN, TWO_TURNS of
// game/grid.h) through its points in rim-grid coordinates (grid column,
// grid row), then restores the screen; points the shape does not use are 0.
// Another shape, or a point outside the grid, draws nothing.
void drawPath(int shape, int column1, int row1, int column2, int row2, int column3, int row3,
              int column4, int row4);

// Draws the segment between two rim-grid points: column 0 lies at x 47,
// column 14 at x 314, columns 1..13 at 20 g + 41; row 0 at y 2, row 8 at
// y 193, rows 1..7 at 26 h - 8.
void gridToScreen(int column1, int row1, int column2, int row2);

// A horizontal or vertical run of path markers from (x1, y1) towards
// (x2, y2), one pixel a step with a short wait and a countdown step each,
// leaving out the picked tiles at its ends; once the run is 5 pixels away
// from its start, the start gets a marker with a dot of the corner colour.
// A diagonal pair of points draws nothing. The markers stay on the screen.
void drawSegment(int x1, int y1, int x2, int y2);

// The twelve-frame removal animation over two cells (board column and row),
// each in a 29 x 33 area 5 pixels left of and 4 above its cell; the screen
// under both areas is put back afterwards. Cells off the board: nothing.
void explodePair(int column1, int row1, int column2, int row2);

// The hop of a picked tile: liftTile saves the 22 x 28 screen under the
// raised tile into save slot 0 or 1 and draws the tile 2 pixels up and to the
// right, the picture showing in the gap; dropTile puts the slot's saved
// screen back if the slot was saved for that cell. Cells not holding a code
// 0..45, and other slots, are left alone.
void liftTile(int cell, int slot);
void dropTile(int cell, int slot);

// One step of every running gate animation (the cellTimers): an opened gate
// shows its opening frames, rests, then closes again.
void animateCells();

// Draws one frame (0..5, see above) of the gate or wall at a board cell; an
// open gate keeps its code, frame 0 closes it. Other cells: nothing.
void drawGateFrame(int column, int row, int frame);
