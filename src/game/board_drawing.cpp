// Cells and the whole board on the play screen.
#include "game/board_drawing.h"

#include "game/board.h"
#include "game/screen_layout.h"
#include "input/pointer.h"
#include "resources/backdrop.h"
#include "resources/z_archive.h"
#include "ui/bitmap.h"

namespace {

// Paints cells from the board's codes, the tile faces and pieces cut from the backdrop. Both
// drawCell and eraseCell first cut the cell's piece into the one shared cellPiece buffer, then put
// a bitmap on the screen. drawBoard chooses between them by code and hides the pointer once for
// the whole pass.
constexpr int HIGHEST_FACE_CODE = WALL;

// The cell's piece of the backdrop.
uint8_t cellPiece[bitmapBytes(CELL_WIDTH, CELL_HEIGHT)];

bool isOnBoard(int column, int row) { return column >= 0 && column < BOARD_COLUMNS && row >= 0 && row < BOARD_ROWS; }

void cutCellPiece(int cell) {
    cutBitmap(cellPiece, backdropBuffer, cellPictureX(cell), cellPictureY(cell), CELL_WIDTH, CELL_HEIGHT);
}

}  // namespace

void drawCell(int column, int row) {
    if (!isOnBoard(column, row)) return;
    int cell = cellIndex(column, row);
    int code = board.cells[cell];
    // A negative code would index before residentTiles, so an open gate such as -42 paints
    // nothing.
    if (code < 0 || code > HIGHEST_FACE_CODE) return;
    cutCellPiece(cell);
    uint8_t* face = residentTiles[code];
    const uint8_t* piece = bitmapPixels(cellPiece);
    for (const TilePixel& corner : TILE_CORNER_PIXELS) {
        int offset = corner.y * CELL_WIDTH + corner.x;
        // This changes the resident face itself, which keeps the corners of the last cell drawn,
        // so they must be replaced before every put.
        bitmapPixels(face)[offset] = piece[offset];
    }
    putBitmap(cellScreenX(cell), cellScreenY(cell), face);
}

void eraseCell(int column, int row) {
    if (!isOnBoard(column, row)) return;
    int cell = cellIndex(column, row);
    // A gate or wall keeps its code: only its picture goes.
    if (isOrdinaryTile(board.cells[cell])) board.cells[cell] = EMPTY;
    cutCellPiece(cell);
    putBitmap(cellScreenX(cell), cellScreenY(cell), cellPiece);
}

void eraseCellPointerHidden(int column, int row) {
    setPointerVisible(0);
    eraseCell(column, row);
    setPointerVisible(1);
}

void drawBoard() {
    setPointerVisible(0);
    for (int row = 0; row < BOARD_ROWS; row++) {
        for (int column = 0; column < BOARD_COLUMNS; column++) {
            if (board.cells[cellIndex(column, row)] == EMPTY) {
                eraseCell(column, row);
            } else {
                drawCell(column, row);
            }
        }
    }
    setPointerVisible(1);
}
