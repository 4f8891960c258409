// Match effects: the path, the removal animation, the tile hop and the gate
// animation.
#include "game/match_effects.h"

#include <algorithm>
#include <cstring>

#include "game/board.h"
#include "game/board_drawing.h"
#include "game/countdown.h"
#include "game/grid.h"
#include "game/screen_layout.h"
#include "input/pointer.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "resources/backdrop.h"
#include "resources/z_archive.h"
#include "sound/delay.h"
#include "ui/bitmap.h"
#include "ui/scratch_buffer.h"
#include "ui/screen_driver.h"

namespace {

// ---- Geometry -------------------------------------------------------------------

bool isOnBoard(int column, int row) {
    return column >= 0 && column < BOARD_COLUMNS && row >= 0 && row < BOARD_ROWS;
}

int codeAt(int column, int row) { return board.cells[cellIndex(column, row)]; }

bool hasFace(int code) { return code >= 0 && code <= WALL; }

// ---- The path ---------------------------------------------------------------------

constexpr float MARKER_STEP_SECONDS = 0.0015f;
constexpr int CORNER_DOT_STEP = 5;   // the start gets its dot this many pixels on
constexpr int CORNER_DOT_OFFSET = 2;

// Rim-grid columns and rows as screen points.
constexpr int LEFT_RIM_X = 47, RIGHT_RIM_X = 314;
constexpr int TOP_RIM_Y = 2, BOTTOM_RIM_Y = 193;

// The screen rectangle saved under a path: grid cells of 20 x 26 pixels,
// grid column 0 starting at x 32 and grid row 0 at y -17, cut to the screen
// right of the side panel.
constexpr int PATH_AREA_LEFT = BACKDROP_X;

// An end point on a standing tile leaves out a box around the tile (screen
// bounds, all exclusive).
struct ExclusionBox {
    bool active;
    int left, right, top, bottom;
};

int gridColumnToX(int column) {
    if (column == 0) return LEFT_RIM_X;
    if (column == GRID_COLUMNS - 1) return RIGHT_RIM_X;
    return CELL_WIDTH * column + 41;
}

int gridRowToY(int row) {
    if (row == 0) return TOP_RIM_Y;
    if (row == GRID_ROWS - 1) return BOTTOM_RIM_Y;
    return CELL_HEIGHT * row - 8;
}

bool isGridPoint(int column, int row) { return column >= 0 && column < GRID_COLUMNS && row >= 0 && row < GRID_ROWS; }

ExclusionBox exclusionBoxAt(int x, int y) {
    ExclusionBox box{false, 0, 0, 0, 0};
    bool onBoard = x > BOARD_LEFT && x < BOARD_LEFT + BOARD_COLUMNS * CELL_WIDTH - 1 && y > BOARD_TOP &&
                   y < BOARD_TOP + BOARD_ROWS * CELL_HEIGHT - 1;
    if (!onBoard) return box;
    int column = (x - BOARD_LEFT) / CELL_WIDTH, row = (y - BOARD_TOP) / CELL_HEIGHT;
    if (codeAt(column, row) < 0) return box;
    box = ExclusionBox{true, CELL_WIDTH * column + 47, CELL_WIDTH * column + 72, CELL_HEIGHT * row + 4,
                       CELL_HEIGHT * row + 35};
    return box;
}

bool insideXRange(const ExclusionBox& box, int x) { return box.active && x > box.left && x < box.right; }
bool insideYRange(const ExclusionBox& box, int y) { return box.active && y > box.top && y < box.bottom; }

void drawMarker(int x, int y) { putBitmap(x, y, pathMarker); }

// The marker steps keep to a schedule on the host clock, so that the time a
// countdown step takes (reading the tick count may yield the processor) is
// part of a step's wait rather than added to it. A run that falls behind
// (slow drawing) starts its schedule anew instead of hurrying.
struct StepPace {
    double nextStepEnd;
};

void startPace(StepPace* pace) { pace->nextStepEnd = hostSeconds(); }

void waitForStep(StepPace* pace) {
    double now = hostSeconds();
    pace->nextStepEnd = std::max(pace->nextStepEnd + MARKER_STEP_SECONDS, now);
    delaySeconds(static_cast<float>(pace->nextStepEnd - now));
}

// One step of a run: the start's corner dot at the fifth step, then the
// marker at (x, y), the step's wait and a countdown step.
void markerStep(StepPace* pace, int step, int x1, int y1, int x, int y) {
    if (step == CORNER_DOT_STEP) {
        drawMarker(x1, y1);
        putPixel(x1 + CORNER_DOT_OFFSET, y1 + CORNER_DOT_OFFSET, PATH_CORNER_DOT_COLOUR);
    }
    drawMarker(x, y);
    waitForStep(pace);
    tickCountdown();
}

int pointsOfShape(int shape) {
    switch (shape) {
    case STRAIGHT: return 2;
    case ONE_TURN: return 3;
    case TWO_TURNS: return 4;
    default: return 0;
    }
}

// ---- The removal animation ------------------------------------------------------------

constexpr float REMOVAL_EARLY_FRAME_SECONDS = 0.02f;
constexpr float REMOVAL_LATE_FRAME_SECONDS = 0.01f;
constexpr int REMOVAL_EARLY_FRAMES = 6;
constexpr int REMOVAL_AREA_BYTES = bitmapBytes(REMOVAL_AREA_WIDTH, REMOVAL_AREA_HEIGHT);

// The four work bitmaps of the removal animation, in scratchBuffer.
uint8_t* removalWork(int index) { return scratchBuffer + index * REMOVAL_AREA_BYTES; }

int removalAreaX(int column) { return CELL_WIDTH * column + 47; }
int removalAreaY(int row) { return CELL_HEIGHT * row + 5; }

// The frame over the saved screen: the frame's pixel where it is not 0, the
// saved pixel elsewhere (and wherever the frame is smaller than the area).
void composeRemovalFrame(const uint8_t* frame, const uint8_t* saved, uint8_t* image) {
    std::memcpy(image, saved, REMOVAL_AREA_BYTES);
    int frameWidth = std::min(bitmapWidth(frame), REMOVAL_AREA_WIDTH);
    int frameHeight = std::min(bitmapHeight(frame), REMOVAL_AREA_HEIGHT);
    int stride = bitmapWidth(frame);
    for (int row = 0; row < frameHeight; ++row) {
        for (int column = 0; column < frameWidth; ++column) {
            uint8_t pixel = bitmapPixels(frame)[row * stride + column];
            if (pixel != 0) bitmapPixels(image)[row * REMOVAL_AREA_WIDTH + column] = pixel;
        }
    }
}

// ---- The tile hop ------------------------------------------------------------------------

constexpr int LIFT_SHIFT = 2;
constexpr int LIFT_BYTES = bitmapBytes(LIFT_AREA_WIDTH, LIFT_AREA_HEIGHT);


uint8_t liftSlots[LIFT_SLOT_COUNT][LIFT_BYTES];
// The cell each slot was saved for, -1 when none.
int liftSlotCell[LIFT_SLOT_COUNT] = {-1, -1};
uint8_t liftImage[LIFT_BYTES];
uint8_t liftPicture[LIFT_BYTES];

int liftAreaX(int cell) { return cellScreenX(cell); }
int liftAreaY(int cell) { return cellScreenY(cell) - LIFT_SHIFT; }

// The face pixels left out of a raised tile: the tile's corner pixels but
// the top-right one, which the raised face keeps.
bool liftLeftOut(int row, int column) {
    bool topRight = row == 0 && column == CELL_WIDTH - 1;
    return isTileCornerPixel(column, row) && !topRight;
}

// The raised tile over the saved screen: the cell's own area shows the
// picture again, the face sits 2 pixels up and right.
void composeRaisedTile(int cell, const uint8_t* face) {
    uint8_t* image = bitmapPixels(liftImage);
    std::memset(liftPicture, 0, sizeof liftPicture);
    cutBitmap(liftPicture, backdropBuffer, cellPictureX(cell), cellPictureY(cell) - LIFT_SHIFT, LIFT_AREA_WIDTH,
              LIFT_AREA_HEIGHT);
    if (bitmapWidth(liftPicture) == LIFT_AREA_WIDTH) {
        for (int row = LIFT_SHIFT; row < LIFT_AREA_HEIGHT; ++row) {
            std::memcpy(image + row * LIFT_AREA_WIDTH, bitmapPixels(liftPicture) + row * LIFT_AREA_WIDTH,
                        CELL_WIDTH);
        }
    }
    for (int row = 0; row < CELL_HEIGHT; ++row) {
        for (int column = 0; column < CELL_WIDTH; ++column) {
            if (liftLeftOut(row, column)) continue;
            image[row * LIFT_AREA_WIDTH + column + LIFT_SHIFT] = bitmapPixels(face)[row * CELL_WIDTH + column];
        }
    }
}

// ---- The gate animation -----------------------------------------------------------------

constexpr int GATE_SLIDE_FRAMES = 3;
constexpr int POINTER_NEAR_MARGIN = 17;

// Steps an open gate rests and closes after its opening frames, by kind.
int16_t closingTimerOf(int code) {
    switch (code) {
    case -GATE_LONG: return -20;
    case -GATE_MEDIUM: return -15;
    case -GATE_SHORT: return -10;
    default: return 0;
    }
}

// The picture pixels that show through the face's top corners once it has
// slid by s pixels, as (row, column).
struct KeptPixel {
    int slide, row, column;
};
constexpr KeptPixel KEPT_PIXELS[] = {
    {1, 1, 0}, {1, 1, 1}, {1, 2, 0}, {1, 1, 18}, {2, 2, 0}, {2, 2, 17}, {3, 3, 16},
};

uint8_t gatePiece[bitmapBytes(CELL_WIDTH, CELL_HEIGHT)];
uint8_t gateImage[bitmapBytes(CELL_WIDTH, CELL_HEIGHT)];

bool pointerNear(int cell) {
    int x = pointerState.drawnX, y = pointerState.drawnY;
    int cellX = cellScreenX(cell), cellY = cellScreenY(cell);
    return x > cellX - POINTER_NEAR_MARGIN && x < cellX + CELL_WIDTH && y > cellY - POINTER_NEAR_MARGIN &&
           y < cellY + CELL_HEIGHT;
}

// The face slid s pixels down and left over the cell's picture piece; with
// `dissolving` only about half of its pixels, and no corner write-back.
void drawSlidFace(int cell, int code, int slide, bool dissolving) {
    std::memcpy(gateImage, gatePiece, sizeof gateImage);
    const uint8_t* face = bitmapPixels(residentTiles[code]);
    uint8_t* image = bitmapPixels(gateImage);
    for (int row = 0; row <= CELL_HEIGHT - 1 - slide; ++row) {
        for (int column = slide; column < CELL_WIDTH; ++column) {
            if (dissolving && nextRandom() % 2 != 0) continue;
            image[(row + slide) * CELL_WIDTH + column - slide] = face[row * CELL_WIDTH + column];
        }
    }
    if (!dissolving) {
        for (const KeptPixel& kept : KEPT_PIXELS) {
            if (kept.slide != slide) continue;
            int offset = kept.row * CELL_WIDTH + kept.column;
            image[offset] = bitmapPixels(gatePiece)[offset];
        }
    }
    putBitmap(cellScreenX(cell), cellScreenY(cell), gateImage);
}

void drawGateFrameOf(int column, int row, int frame) {
    int cell = cellIndex(column, row);
    int code = board.cells[cell];
    if (frame == GATE_FRAME_CLOSED) {
        drawCell(column, row);
    } else if (frame <= GATE_SLIDE_FRAMES) {
        drawSlidFace(cell, code, frame, false);
    } else if (frame == GATE_FRAME_DISSOLVING) {
        drawSlidFace(cell, code, GATE_SLIDE_FRAMES, true);
    } else {
        eraseCell(column, row);
    }
}

void stepCellTimer(int column, int row) {
    int cell = cellIndex(column, row);
    int16_t& timer = cellTimers[cell];
    if (timer < 0) {
        timer = static_cast<int16_t>(timer + 1);
        if (timer >= -GATE_FRAME_DISSOLVING) drawGateFrame(column, row, -timer);
    } else if (timer > 0) {
        drawGateFrame(column, row, 6 - timer);
        timer = timer == 1 ? closingTimerOf(board.cells[cell]) : static_cast<int16_t>(timer - 1);
    }
}

}  // namespace

// ---- The path ---------------------------------------------------------------------

void drawPath(int shape, int column1, int row1, int column2, int row2, int column3, int row3,
              int column4, int row4) {
    const int columns[4] = {column1, column2, column3, column4};
    const int rows[4] = {row1, row2, row3, row4};
    int count = pointsOfShape(shape);
    if (count == 0) return;
    for (int i = 0; i < count; ++i) {
        if (!isGridPoint(columns[i], rows[i])) return;
    }
    int minColumn = *std::min_element(columns, columns + count);
    int maxColumn = *std::max_element(columns, columns + count);
    int minRow = *std::min_element(rows, rows + count);
    int maxRow = *std::max_element(rows, rows + count);

    int x = CELL_WIDTH * minColumn + 32, y = CELL_HEIGHT * minRow - 17;
    int width = (maxColumn - minColumn + 1) * CELL_WIDTH, height = (maxRow - minRow + 1) * CELL_HEIGHT;
    if (x < PATH_AREA_LEFT) {
        width -= PATH_AREA_LEFT - x;
        x = PATH_AREA_LEFT;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    width = std::min(width, SCREEN_WIDTH - x);
    height = std::min(height, SCREEN_HEIGHT - y);

    setPointerVisible(0);
    getBitmap(x, y, width, height, scratchBuffer);
    for (int i = 0; i + 1 < count; ++i) gridToScreen(columns[i], rows[i], columns[i + 1], rows[i + 1]);
    putBitmap(x, y, scratchBuffer);
    setPointerVisible(1);
}

void gridToScreen(int column1, int row1, int column2, int row2) {
    drawSegment(gridColumnToX(column1), gridRowToY(row1), gridColumnToX(column2), gridRowToY(row2));
}

void drawSegment(int x1, int y1, int x2, int y2) {
    if (x1 != x2 && y1 != y2) return;
    const ExclusionBox boxes[2] = {exclusionBoxAt(x1, y1), exclusionBoxAt(x2, y2)};
    StepPace pace;
    startPace(&pace);
    if (x1 == x2) {
        int direction = y2 > y1 ? 1 : -1;
        for (int y = y1, step = 0; y != y2; y += direction, ++step) {
            if (insideYRange(boxes[0], y) || insideYRange(boxes[1], y)) continue;
            markerStep(&pace, step, x1, y1, x1, y);
        }
    } else {
        int direction = x2 > x1 ? 1 : -1;
        for (int x = x1, step = 0; x != x2; x += direction, ++step) {
            if (insideXRange(boxes[0], x) || insideXRange(boxes[1], x)) continue;
            markerStep(&pace, step, x1, y1, x, y1);
        }
    }
}

// ---- The removal animation ------------------------------------------------------------

void explodePair(int column1, int row1, int column2, int row2) {
    if (!isOnBoard(column1, row1) || !isOnBoard(column2, row2)) return;
    const int xs[2] = {removalAreaX(column1), removalAreaX(column2)};
    const int ys[2] = {removalAreaY(row1), removalAreaY(row2)};
    uint8_t* saved[2] = {removalWork(0), removalWork(1)};
    uint8_t* images[2] = {removalWork(2), removalWork(3)};

    setPointerVisible(0);
    for (int area = 0; area < 2; ++area) {
        getBitmap(xs[area], ys[area], REMOVAL_AREA_WIDTH, REMOVAL_AREA_HEIGHT, saved[area]);
    }
    for (int frame = 0; frame < REMOVAL_FRAME_COUNT; ++frame) {
        for (int area = 0; area < 2; ++area) composeRemovalFrame(removalFrames[frame], saved[area], images[area]);
        for (int area = 0; area < 2; ++area) {
            putBitmap(xs[area], ys[area], images[area]);
            tickCountdown();
        }
        delaySeconds(frame < REMOVAL_EARLY_FRAMES ? REMOVAL_EARLY_FRAME_SECONDS : REMOVAL_LATE_FRAME_SECONDS);
    }
    for (int area = 0; area < 2; ++area) putBitmap(xs[area], ys[area], saved[area]);
    setPointerVisible(1);
}

// ---- The tile hop ------------------------------------------------------------------------

void liftTile(int cell, int slot) {
    if (cell < 0 || cell >= BOARD_CELLS || slot < 0 || slot >= LIFT_SLOT_COUNT) return;
    int code = board.cells[cell];
    if (!hasFace(code)) return;
    setPointerVisible(0);
    getBitmap(liftAreaX(cell), liftAreaY(cell), LIFT_AREA_WIDTH, LIFT_AREA_HEIGHT, liftSlots[slot]);
    liftSlotCell[slot] = cell;
    std::memcpy(liftImage, liftSlots[slot], LIFT_BYTES);
    composeRaisedTile(cell, residentTiles[code]);
    putBitmap(liftAreaX(cell), liftAreaY(cell), liftImage);
    setPointerVisible(1);
}

void dropTile(int cell, int slot) {
    if (cell < 0 || cell >= BOARD_CELLS || slot < 0 || slot >= LIFT_SLOT_COUNT) return;
    if (!hasFace(board.cells[cell]) || liftSlotCell[slot] != cell) return;
    setPointerVisible(0);
    putBitmap(liftAreaX(cell), liftAreaY(cell), liftSlots[slot]);
    setPointerVisible(1);
}

// ---- The gate animation -----------------------------------------------------------------

void animateCells() {
    for (int row = 0; row < BOARD_ROWS; ++row) {
        for (int column = 0; column < BOARD_COLUMNS; ++column) {
            if (cellTimers[cellIndex(column, row)] != 0) stepCellTimer(column, row);
        }
    }
}

void drawGateFrame(int column, int row, int frame) {
    if (!isOnBoard(column, row) || frame < GATE_FRAME_CLOSED || frame > GATE_FRAME_OPEN) return;
    int8_t& code = board.cells[cellIndex(column, row)];
    bool wasOpen = isGate(-code);
    if (wasOpen) code = static_cast<int8_t>(-code);
    if (!isGate(code) && code != WALL) {
        if (wasOpen) code = static_cast<int8_t>(-code);
        return;
    }
    std::memset(gatePiece, 0, sizeof gatePiece);
    setBitmapSize(gatePiece, CELL_WIDTH, CELL_HEIGHT);
    int cell = cellIndex(column, row);
    cutBitmap(gatePiece, backdropBuffer, cellPictureX(cell), cellPictureY(cell), CELL_WIDTH, CELL_HEIGHT);

    bool hidePointer = pointerVisible && pointerNear(cell);
    if (hidePointer) setPointerVisible(0);
    drawGateFrameOf(column, row, frame);
    if (hidePointer) setPointerVisible(1);
    if (wasOpen && frame != GATE_FRAME_CLOSED) code = static_cast<int8_t>(-code);
}
