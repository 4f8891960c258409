// Where things stand on the play screen, in screen pixels: the board's
// cells, the tile pixels through which the level picture shows, and the
// side panel's number fields, power-up pips and buttons. The game draws and
// hit-tests by these; the art generator draws the tiles and the panel to
// fit them. Plain constants; stands on nothing.
#pragma once

// ---- The board -------------------------------------------------------------------

constexpr int CELL_WIDTH = 20;
constexpr int CELL_HEIGHT = 26;
constexpr int BOARD_LEFT = 52;   // x of column 0
constexpr int BOARD_TOP = 9;     // y of row 0
constexpr int BACKDROP_X = 45;   // where the level picture's (0, 0) lies
constexpr int BACKDROP_Y = 0;

// A pixel of a tile, from the tile's top-left corner.
struct TilePixel {
    int x, y;
};

// The tile pixels that show the level picture rather than the face: the
// rounded top-left corner, the top-right pixel, the bottom-left pixel and
// the rounded bottom-right corner.
constexpr int TILE_CORNER_PIXEL_COUNT = 14;
constexpr TilePixel TILE_CORNER_PIXELS[TILE_CORNER_PIXEL_COUNT] = {
    {0, 0},   {1, 0},   {2, 0},   {19, 0}, {0, 1},   {1, 1},   {0, 2},
    {19, 23}, {18, 24}, {19, 24}, {0, 25}, {17, 25}, {18, 25}, {19, 25},
};

constexpr bool isTileCornerPixel(int x, int y) {
    for (const TilePixel& corner : TILE_CORNER_PIXELS) {
        if (corner.x == x && corner.y == y) return true;
    }
    return false;
}

// ---- The side panel ----------------------------------------------------------------

// The play screen's panel is drawn in two pieces with a separator line
// between them: the top piece ends on the row above the line, the bottom
// piece starts on the row below it.
constexpr int PLAY_PANEL_SEPARATOR_Y = 62;

// Fixed fields of the play screen.
constexpr int SCORE_FIELD_X = 5, SCORE_FIELD_Y = 79, SCORE_DIGITS = 6;
constexpr int LEVEL_FIELD_X = 11, LEVEL_FIELD_Y = 101, LEVEL_DIGITS = 4;
constexpr int TIME_FIELD_X = 11, TIME_FIELD_Y = 123, TIME_DIGITS = 4;
constexpr int PASSWORD_FIELD_X = 4, PASSWORD_FIELD_Y = 136;
constexpr int PIPS_TOP = 149, PIPS_ROW_STEP = 12;

// The pips of a power-up: three 8 x 8 places in its row, at these x (the
// same on every panel that shows pips).
constexpr int PIP_SIZE = 8;
constexpr int PIP_X[3] = {4, 12, 20};

// While the pointer is over these fields it is hidden for their redraw.
inline bool pointerOverScoreField(int x, int y) { return x < 42 && y > 62 && y < 88; }
inline bool pointerOverTimeField(int x, int y) { return x < 36 && y > 106 && y < 131; }

// A button's rectangle, both corners inclusive.
struct ButtonRectangle {
    int x1, y1, x2, y2;
};

// The side buttons 91..95, top to bottom: the password jump, then the four
// power-ups beside their pip rows. A click counts strictly inside the edges.
constexpr int SIDE_BUTTON_COUNT = 5;
constexpr ButtonRectangle SIDE_BUTTON_RECTANGLES[SIDE_BUTTON_COUNT] = {
    {29, 134, 41, 143}, {29, 147, 41, 156}, {29, 159, 41, 168}, {29, 171, 41, 180}, {29, 183, 41, 192},
};
