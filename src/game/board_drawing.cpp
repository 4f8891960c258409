// Cells and the whole board on the play screen.
#include "game/board_drawing.h"

#include "game/board.h"
#include "input/pointer.h"
#include "resources/backdrop.h"
#include "resources/z_archive.h"
#include "ui/bitmap.h"

namespace {

// Paints cells from the codes in board.cells, using the level picture in backdropBuffer and the
// faces in residentTiles, which must both be filled beforehand. Drawing and erasing both first cut
// the cell's part of the picture into the shared buffer cellPiece, so its contents last only until
// the next cell. drawBoard chooses between the two by code and hides the pointer once around the
// whole pass.
constexpr int HIGHEST_FACE_CODE = WALL;

// The face pixels through which the picture shows, as (row, column).
constexpr int CORNER_PIXEL_COUNT = 14;
constexpr int CORNER_PIXELS[CORNER_PIXEL_COUNT][2] = {
    {0, 0}, {0, 1}, {0, 2}, {0, 19}, {1, 0}, {1, 1}, {2, 0},
    {23, 19}, {24, 18}, {24, 19}, {25, 0}, {25, 17}, {25, 18}, {25, 19},
};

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
    if (code < 0 || code > HIGHEST_FACE_CODE) return;
    cutCellPiece(cell);
    uint8_t* face = residentTiles[code];
    const uint8_t* piece = bitmapPixels(cellPiece);
    for (const auto& place : CORNER_PIXELS) {
        // Pixels are stored row by row, so (23, 19) is at 23 * 20 + 19 = 479.
        int offset = place[0] * CELL_WIDTH + place[1];
        // This writes into the shared face itself, so it keeps the corners of the last cell drawn
        // with that code; each draw must replace all fourteen.
        bitmapPixels(face)[offset] = piece[offset];
    }
    putBitmap(cellScreenX(cell), cellScreenY(cell), face);
}

void eraseCell(int column, int row) {
    if (!isOnBoard(column, row)) return;
    int cell = cellIndex(column, row);
    // Gates and walls keep their codes even though the picture now covers them.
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
                // An open gate such as -42 also comes here, and drawCell returns without drawing
                // it.
                drawCell(column, row);
            }
        }
    }
    setPointerVisible(1);
}
