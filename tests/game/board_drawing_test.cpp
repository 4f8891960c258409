// The game's board drawn over the backdrop: tile faces with the picture in
// their corners, the cells left alone or erased, the whole board.
#include <gtest/gtest.h>

#include <cstring>

#include "game/board.h"
#include "game/board_drawing.h"
#include "game/screen_layout.h"
#include "input/pointer.h"
#include "platform/display.h"
#include "resources/backdrop.h"
#include "resources/resource_test_support.h"
#include "resources/z_archive.h"
#include "ui/bitmap.h"

using namespace resource_test;

namespace {

// The three sources of a pixel use separate ranges: the picture 1 to 97, the faces 150 to 196 for
// codes 0 to 45, and the untouched screen 0xF0, which is 240. One byte therefore tells where a
// pixel came from. At (7, 9) the picture holds 1 + (21 + 45) % 97 = 67.
uint8_t pictureAt(int x, int y) { return static_cast<uint8_t>(1 + (x * 3 + y * 5) % 97); }
// The value alternates like a chessboard, so a face shifted by one pixel is noticed. Code 5 gives
// 155 and 156 in turn.
uint8_t faceAt(int code, int row, int column) { return static_cast<uint8_t>(150 + code + (row + column) % 2); }
// Screen memory is one byte a pixel in rows of 320, so (52, 9) is at offset 2932.
uint8_t screenAt(int x, int y) { return displayMemory()[y * 320 + x]; }

// Fills the backdrop, the faces and the screen with computable patterns, so that the helpers can
// check a cell pixel by pixel without stored pictures.
class BoardDrawingTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // The size is set before the pixels are written, and the loops below then use rows of 275
        // bytes.
        setBitmapSize(backdropBuffer, BACKDROP_WIDTH, BACKDROP_HEIGHT);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 275; x++) bitmapPixels(backdropBuffer)[y * 275 + x] = pictureAt(x, y);
        for (int code = 0; code < 46; code++) {
            setBitmapSize(residentTiles[code], 20, 26);
            for (int r = 0; r < 26; r++)
                for (int c = 0; c < 20; c++) bitmapPixels(residentTiles[code])[r * 20 + c] = faceAt(code, r, c);
        }
        // Covers the whole array, the spare bytes behind the 91 cells included, so that nothing is
        // left from an earlier test.
        std::memset(board.cells, EMPTY, sizeof board.cells);
        std::memset(displayMemory(), 0xF0, 64000);
    }
    // Drawing can leave the pointer visible, so its state is reset before the next test starts.
    void TearDown() override {
        resetPointer();
        DataFolderTest::TearDown();
    }
    // Whether the cell shows the face of `code` with the picture in its corners.
    static bool cellShowsFace(int column, int row, int code) {
        for (int r = 0; r < 26; r++) {
            for (int c = 0; c < 20; c++) {
                // Cells are 20 by 26 pixels from (52, 9) on. Cell (12, 6) therefore spans x 292 to
                // 311 and y 165 to 190, which is where the edge checks at 51 and 312 come from.
                int x = 52 + 20 * column + c, y = 9 + 26 * row + r;
                // The backdrop starts 45 pixels to the right of the screen's edge, so screen x 52
                // shows its column 7.
                uint8_t expected = isTileCornerPixel(c, r) ? pictureAt(x - 45, y) : faceAt(code, r, c);
                if (screenAt(x, y) != expected) return false;
            }
        }
        return true;
    }
    // The look of an erased cell: the picture in all 520 pixels, not just in the corners.
    static bool cellShowsPicture(int column, int row) {
        for (int r = 0; r < 26; r++)
            for (int c = 0; c < 20; c++) {
                int x = 52 + 20 * column + c, y = 9 + 26 * row + r;
                if (screenAt(x, y) != pictureAt(x - 45, y)) return false;
            }
        return true;
    }
    // Compares with the fill value from SetUp, which neither the picture nor a face contains.
    static bool cellUntouched(int column, int row) {
        for (int r = 0; r < 26; r++)
            for (int c = 0; c < 20; c++)
                if (screenAt(52 + 20 * column + c, 9 + 26 * row + r) != 0xF0) return false;
        return true;
    }
};

// The same code is drawn in two distant cells, because corners kept from the first drawing would
// be wrong in the second: the picture holds 67 under the first pixel of cell (0, 0) and 15 under
// that of cell (12, 6).
TEST_F(BoardDrawingTest, FacesShowEachCellsOwnPictureInTheirCorners) {
    board.cells[cellIndex(0, 0)] = 5;
    board.cells[cellIndex(12, 6)] = 5;
    board.cells[cellIndex(3, 2)] = WALL;
    drawCell(0, 0);
    drawCell(12, 6);
    drawCell(3, 2);
    EXPECT_TRUE(cellShowsFace(0, 0, 5));
    EXPECT_TRUE(cellShowsFace(12, 6, 5));
    EXPECT_TRUE(cellShowsFace(3, 2, WALL));
    EXPECT_EQ(screenAt(51, 9), 0xF0);   // nothing left of the cell
    EXPECT_EQ(screenAt(312, 190), 0xF0);  // nor right of the last
}

TEST_F(BoardDrawingTest, DrawCellLeavesEmptyAndOpenGateCellsAlone) {
    board.cells[cellIndex(1, 1)] = EMPTY;
    board.cells[cellIndex(2, 1)] = -GATE_LONG;
    drawCell(1, 1);
    drawCell(2, 1);
    drawCell(13, 0);
    drawCell(0, 7);
    EXPECT_TRUE(cellUntouched(1, 1));
    EXPECT_TRUE(cellUntouched(2, 1));
    // Checks the full screen, so a drawing outside the two cells by the calls off the board would
    // show as well. The assertion stops at the first wrong pixel instead of reporting thousands.
    for (int i = 0; i < 64000; i++) ASSERT_EQ(displayMemory()[i], 0xF0) << i;
}

// The picture is drawn over the cell for each code in the table, but the code itself is replaced
// only for ordinary tiles, here 0 and 41. Walls and gates, closed or open, keep theirs.
TEST_F(BoardDrawingTest, EraseCellEmptiesOnlyOrdinaryTiles) {
    struct Case {
        int code, after;
    } cases[] = {{0, EMPTY}, {41, EMPTY}, {GATE_LONG, GATE_LONG}, {GATE_SHORT, GATE_SHORT},
                 {WALL, WALL}, {-GATE_MEDIUM, -GATE_MEDIUM}, {EMPTY, EMPTY}};
    for (const Case& c : cases) {
        // Without this reset the picture left by the case before would satisfy the check even if
        // eraseCell drew nothing.
        std::memset(displayMemory(), 0xF0, 64000);
        board.cells[cellIndex(4, 3)] = static_cast<int8_t>(c.code);
        eraseCell(4, 3);
        EXPECT_EQ(board.cells[cellIndex(4, 3)], c.after) << c.code;
        EXPECT_TRUE(cellShowsPicture(4, 3)) << c.code;
    }
}

TEST_F(BoardDrawingTest, EraseCellOffTheBoardDoesNothing) {
    Board before = board;
    // Column 13, row 0 would have the index 13 * 7 + 0 = 91. The 3 placed there would turn into
    // EMPTY if eraseCell computed the index without a range check. The copy was taken earlier, so
    // it needs the same value.
    board.cells[91] = 3;  // a spare byte right behind the last cell
    before.cells[91] = 3;
    eraseCell(13, 0);
    eraseCell(0, 7);
    eraseCell(-1, 0);
    eraseCellPointerHidden(13, 0);
    EXPECT_EQ(std::memcmp(board.cells, before.cells, sizeof board.cells), 0);
    for (int i = 16 * 320; i < 64000; i++) ASSERT_EQ(displayMemory()[i], 0xF0) << i;  // below the pointer's square
}

TEST_F(BoardDrawingTest, DrawBoardDrawsEveryCellAndShowsThePointer) {
    // Every third cell is empty and the others go through the codes: cell 4 and cell 50 both get
    // code 4, while cell 6 is EMPTY.
    for (int cell = 0; cell < BOARD_CELLS; cell++) board.cells[cell] = static_cast<int8_t>(cell % 3 == 0 ? EMPTY : cell % 46);
    drawBoard();
    for (int column = 0; column < 13; column++) {
        for (int row = 0; row < 7; row++) {
            int cell = cellIndex(column, row);
            if (cell % 3 == 0) {
                EXPECT_TRUE(cellShowsPicture(column, row)) << cell;
            } else {
                EXPECT_TRUE(cellShowsFace(column, row, cell % 46)) << cell;
            }
        }
    }
    EXPECT_EQ(pointerVisible, 1);
}

}  // namespace
