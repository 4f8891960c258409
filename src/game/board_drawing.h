// Drawing the board on the play screen: a cell's tile face over its piece
// of the level picture (the backdrop), an emptied cell, and the whole board.
// Stands on the board, the backdrop, the resident tile faces of the archive,
// the bitmaps and the pointer.
#pragma once

// Draws the face of the cell's code (0..45) over the cell's piece of the
// backdrop, which shows through the face's fourteen corner pixels. Cells
// with a negative code, and places off the board, are left as they are.
void drawCell(int column, int row);

// Off the board nothing happens. An ordinary tile becomes EMPTY; then, for
// any code, the cell's piece of the backdrop is drawn at the cell.
void eraseCell(int column, int row);
// The same with the mouse pointer hidden around it.
void eraseCellPointerHidden(int column, int row);

// With the pointer hidden: every cell row by row, EMPTY cells erased, the
// others drawn.
void drawBoard();
