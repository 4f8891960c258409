// The match effects on the headless host: a fixture archive with patterned
// faces, a plain path marker and striped removal frames, a patterned level
// picture, and the screen read back from display memory, or, while an effect
// is still running, from a screenshot the script takes on the virtual clock.
#include "game/match_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/board_drawing.h"
#include "game/connection.h"
#include "game/countdown.h"
#include "game/play_screen.h"
#include "input/pointer.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/script.h"
#include "resources/backdrop.h"
#include "resources/z_archive.h"
#include "ui/bitmap.h"
#include "ui/screen_driver.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t MARKER_COLOUR = 175;
constexpr int MARKER_SIZE = 5;
constexpr int TILE = 3;
constexpr int FILLER = 8;

// Face pixels 1..100, different from their neighbours and from every shade
// of the level picture (105..168).
uint8_t facePixel(int row, int column) { return static_cast<uint8_t>(1 + (row * 20 + column) % 100); }

// Removal frame f: stripes of colour 200 + f, the rest transparent.
uint8_t removalPixel(int frame, int row, int column) {
    return (column + row + frame) % 4 == 0 ? static_cast<uint8_t>(200 + frame) : 0;
}

uint8_t picturePixel(int x, int y) { return static_cast<uint8_t>(SHADE_BASE + (x * 7 + y * 11 + x * y) % SHADE_COUNT); }

void writeFixtureArchive() {
    constexpr int ENTRY_COUNT = 72;
    std::vector<uint8_t> palette(768, 0);
    std::vector<std::vector<uint8_t>> pixels(ENTRY_COUNT);
    std::vector<ZPictureEntry> entries(ENTRY_COUNT);
    for (int n = 1; n <= ENTRY_COUNT; ++n) {
        int width = 4, height = 4;
        std::vector<uint8_t>& p = pixels[n - 1];
        if (n <= RESIDENT_TILE_COUNT) {
            width = 20, height = 26;
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; ++c) p.push_back(facePixel(r, c));
        } else if (n >= FIRST_COUNTER_ICON_ENTRY && n < FIRST_COUNTER_ICON_ENTRY + COUNTER_ICON_COUNT) {
            width = 7, height = 7;
        } else if (n == PATH_MARKER_ENTRY) {
            width = height = MARKER_SIZE;
            p.assign(MARKER_SIZE * MARKER_SIZE, MARKER_COLOUR);
        } else if (n >= FIRST_REMOVAL_FRAME_ENTRY && n <= GAME_PALETTE_ENTRY) {
            width = 29, height = 33;
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; ++c) p.push_back(removalPixel(n - FIRST_REMOVAL_FRAME_ENTRY, r, c));
        }
        if (p.empty()) p.assign(static_cast<size_t>(width * height), static_cast<uint8_t>(10 + n));
        entries[n - 1] = ZPictureEntry{Z_KIND_INDEXED, width, height, 0, 0, palette.data(), p.data()};
    }
    ASSERT_EQ(writeArchive(RESOURCE_ARCHIVE, entries.data(), ENTRY_COUNT), 0);
}

void fillPicture() {
    setBitmapSize(backdropBuffer, BACKDROP_WIDTH, BACKDROP_HEIGHT);
    for (int y = 0; y < BACKDROP_HEIGHT; ++y)
        for (int x = 0; x < BACKDROP_WIDTH; ++x)
            bitmapPixels(backdropBuffer)[y * BACKDROP_WIDTH + x] = picturePixel(x, y);
}

// Every DAC entry distinct, so that a screenshot gives the indices back:
// red holds the low six bits, green the top two.
void distinctPalette() {
    for (int c = 0; c < 256; ++c) setDacEntry(static_cast<uint8_t>(c & 63), static_cast<uint8_t>((c >> 6) * 21), 0, c);
}

using Screen = std::vector<uint8_t>;

Screen screenNow() { return Screen(displayMemory(), displayMemory() + SCREEN_WIDTH * SCREEN_HEIGHT); }
uint8_t at(const Screen& s, int x, int y) { return s[static_cast<size_t>(y * SCREEN_WIDTH + x)]; }
uint8_t pixel(int x, int y) { return displayMemory()[y * SCREEN_WIDTH + x]; }

Screen screenFromShot(const std::string& file) {
    int width = 0, height = 0, channels = 0;
    unsigned char* rgb = stbi_load(file.c_str(), &width, &height, &channels, 3);
    Screen screen;
    if (!rgb || width != SCREEN_WIDTH || height != SCREEN_HEIGHT) {
        if (rgb) stbi_image_free(rgb);
        return screen;
    }
    for (int i = 0; i < width * height; ++i) {
        int low = rgb[3 * i] >> 2, high = (rgb[3 * i + 1] >> 2) / 21;
        screen.push_back(static_cast<uint8_t>(high << 6 | low));
    }
    stbi_image_free(rgb);
    return screen;
}

// Runs `effect` with a screenshot taken `after` seconds into it.
Screen screenDuring(double after, void (*effect)()) {
    const std::string file = (fs::current_path() / "during.png").string();
    fs::remove(file);
    installScript({ScriptCommand{hostSeconds() + after, "shot", {file}, 1}});
    effect();
    clearScript();
    return screenFromShot(file);
}

// The cell shows its piece of the level picture.
bool showsPiece(const Screen& s, int column, int row) {
    int cell = cellIndex(column, row);
    for (int r = 0; r < CELL_HEIGHT; ++r)
        for (int c = 0; c < CELL_WIDTH; ++c)
            if (at(s, cellScreenX(cell) + c, cellScreenY(cell) + r) !=
                picturePixel(cellPictureX(cell) + c, cellPictureY(cell) + r))
                return false;
    return true;
}

// The screen is unchanged except inside the given rectangles.
bool sameOutside(const Screen& a, const Screen& b, std::vector<std::array<int, 4>> boxes) {
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const std::array<int, 4>& r) {
                return x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3];
            });
            if (!inside && at(a, x, y) != at(b, x, y)) return false;
        }
    return true;
}

constexpr std::array<int, 4> timeField = {TIME_FIELD_X, TIME_FIELD_Y, 32, 8};

std::array<int, 4> cellBox(int column, int row) {
    return {BOARD_LEFT + CELL_WIDTH * column, BOARD_TOP + CELL_HEIGHT * row, CELL_WIDTH, CELL_HEIGHT};
}

void put(int column, int row, int code) { board.cells[cellIndex(column, row)] = static_cast<int8_t>(code); }
int code(int column, int row) { return board.cells[cellIndex(column, row)]; }

class MatchEffects : public ScratchFolderTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_effects_"));
        startHeadlessHost();
        setVideoMode(CARD_VGA, MODE_GRAPHICS);
        resetPointer();
        resetGameState();
        gameState.timeLeft = 500;
        restartCountdown();
        writeFixtureArchive();
        ASSERT_EQ(loadResidentResources(), 0);
        distinctPalette();
        fillPicture();
        std::memset(board.cells, EMPTY, sizeof board.cells);
        std::fill(std::begin(cellTimers), std::end(cellTimers), int16_t{0});
    }
    void TearDown() override {
        setPointerVisible(0);
        resetPointer();
        stopHeadlessHost();
        leaveScratchFolder();
    }

    void drawScreen() {
        putBitmap(BACKDROP_X, BACKDROP_Y, backdropBuffer);
        drawBoard();
        setPointerVisible(0);
    }
};

// ---- Paths ---------------------------------------------------------------------------

TEST_F(MatchEffects, NeighboursAreRemovedWithoutAPath) {
    std::memset(board.cells, FILLER, BOARD_CELLS);
    put(4, 2, TILE);
    put(5, 2, TILE);
    drawScreen();
    Screen before = screenNow();
    double start = hostSeconds();
    ASSERT_EQ(tryConnect(cellIndex(4, 2), cellIndex(5, 2), MODE_MATCH), 1);
    double elapsed = hostSeconds() - start;
    // Only the removal animation's waits, 6 x 0.02 s and 6 x 0.01 s, and
    // its 24 countdown steps, each a short poll of the clock.
    EXPECT_GE(elapsed, 0.18);
    EXPECT_LT(elapsed, 0.21);
    setPointerVisible(0);
    Screen after = screenNow();
    EXPECT_TRUE(showsPiece(after, 4, 2));
    EXPECT_TRUE(showsPiece(after, 5, 2));
    EXPECT_TRUE(sameOutside(before, after, {cellBox(4, 2), cellBox(5, 2)}));
}

struct RimCase {
    const char* name;
    int column1, row1, column2, row2;  // board cells, tiles between them
    bool vertical;                     // the rim run is vertical
    int rimCoordinate;                 // x of a vertical run, y of a horizontal one
};

TEST_F(MatchEffects, RimPathsRunOutsideTheBoardAndAreRestored) {
    const RimCase cases[] = {
        {"left rim", 0, 0, 0, 6, true, 47},
        {"right rim", 12, 6, 12, 1, true, 314},
        {"top rim", 2, 0, 8, 0, false, 2},
        {"bottom rim", 8, 6, 2, 6, false, 193},
    };
    for (const RimCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(board.cells, FILLER, BOARD_CELLS);
        put(c.column1, c.row1, TILE);
        put(c.column2, c.row2, TILE);
        drawScreen();
        Screen before = screenNow();
        setPointerVisible(1);
        static int first, second;
        first = cellIndex(c.column1, c.row1);
        second = cellIndex(c.column2, c.row2);
        // 0.1 s in, the path is growing along the rim.
        Screen during = screenDuring(0.1, [] { tryConnect(first, second, MODE_MATCH); });
        ASSERT_EQ(during.size(), before.size());
        EXPECT_EQ(code(c.column1, c.row1), EMPTY);
        EXPECT_EQ(code(c.column2, c.row2), EMPTY);

        // Markers on the rim line; the panel left of the picture untouched.
        int markers = 0;
        for (int i = 0; i < (c.vertical ? SCREEN_HEIGHT : SCREEN_WIDTH); ++i) {
            int x = c.vertical ? c.rimCoordinate : i, y = c.vertical ? i : c.rimCoordinate;
            markers += at(during, x, y) == MARKER_COLOUR;
        }
        EXPECT_GT(markers, 40);

        // Afterwards only the two cells changed, to their picture pieces
        // (and the time field, as the countdown went on).
        EXPECT_EQ(pointerVisible, 1);
        setPointerVisible(0);
        Screen after = screenNow();
        EXPECT_TRUE(showsPiece(after, c.column1, c.row1));
        EXPECT_TRUE(showsPiece(after, c.column2, c.row2));
        EXPECT_TRUE(sameOutside(before, after, {cellBox(c.column1, c.row1), cellBox(c.column2, c.row2), timeField}));
    }
}

TEST_F(MatchEffects, GridPointsMapToTheirScreenPoints) {
    // A short run from each kind of grid point leaves a marker whose top
    // left lies on the point.
    struct Case {
        int column, row, x, y;
    };
    const Case cases[] = {{0, 3, 47, 70}, {14, 3, 314, 70}, {5, 0, 141, 2}, {5, 8, 141, 193}, {1, 1, 61, 18}, {13, 7, 301, 174}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << ", " << c.row);
        setVideoMode(CARD_VGA, MODE_GRAPHICS);
        distinctPalette();
        // Runs go right or down, so that nothing is drawn left of or above
        // the start.
        if (c.column == 14) gridToScreen(c.column, c.row, c.column, c.row + 1);
        else gridToScreen(c.column, c.row, c.column + 1, c.row);
        EXPECT_EQ(pixel(c.x, c.y), MARKER_COLOUR);
        EXPECT_NE(pixel(c.x - 1, c.y), MARKER_COLOUR);
        EXPECT_NE(pixel(c.x, c.y - 1), MARKER_COLOUR);
    }
}

TEST_F(MatchEffects, SegmentsLeaveOutStandingTilesAndDotOnlyOtherStarts) {
    // Grid points (3, 2) and (8, 2) are board cells (2, 1) and (7, 1), at
    // screen points (101, 44) and (201, 44).
    struct Case {
        const char* name;
        int startCode, endCode;
        bool dot;
    };
    const Case cases[] = {
        {"empty corner to empty corner", EMPTY, EMPTY, true},
        {"from a tile", TILE, EMPTY, false},
        {"to a tile", EMPTY, TILE, true},
        {"open gate corner", -GATE_SHORT, EMPTY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setVideoMode(CARD_VGA, MODE_GRAPHICS);
        put(2, 1, c.startCode);
        put(7, 1, c.endCode);
        gridToScreen(3, 2, 8, 2);
        EXPECT_EQ(pixel(103, 46) == PATH_CORNER_DOT_COLOUR, c.dot);
        // Inside a tile's box (x 88..111 for column 2, 188..211 for column
        // 7) no marker starts (the last one before the box reaches 4 pixels
        // into it); outside it the run is whole.
        bool startBox = c.startCode >= 0, endBox = c.endCode >= 0;
        for (int x = 101; x < 201; ++x) {
            bool left = (startBox && x < 112) || (endBox && x > 191);
            EXPECT_EQ(pixel(x, 44) == MARKER_COLOUR || pixel(x, 44) == PATH_CORNER_DOT_COLOUR, !left) << "x " << x;
        }
        // The run stops before its end point.
        if (!endBox) {
            EXPECT_EQ(pixel(201 + MARKER_SIZE - 1, 44), 0);
        }
    }
    // Diagonal points draw nothing.
    setVideoMode(CARD_VGA, MODE_GRAPHICS);
    Screen before = screenNow();
    double start = hostSeconds();
    drawSegment(60, 20, 100, 40);
    EXPECT_EQ(screenNow(), before);
    EXPECT_EQ(hostSeconds(), start);
}

TEST_F(MatchEffects, PathStepsRunTheCountdown) {
    // A 200-pixel run waits 0.3 s and keeps the level clock going.
    gameState.timeLeft = 100;
    restartCountdown();
    double start = hostSeconds();
    for (int i = 0; i < 10; ++i) drawSegment(60, 100, 260, 100);
    EXPECT_NEAR(hostSeconds() - start, 3.0, 0.1);
    EXPECT_LE(gameState.timeLeft, 98);
    EXPECT_GE(gameState.timeLeft, 97);
}

// ---- The removal animation ---------------------------------------------------------------

TEST_F(MatchEffects, ExplosionDrawsItsFramesOverTheSavedScreenAndLeavesThePieces) {
    std::memset(board.cells, FILLER, BOARD_CELLS);
    drawScreen();
    eraseCell(3, 2);
    eraseCell(9, 5);
    Screen before = screenNow();
    // 0.03 s in: frame 1 is up in both areas.
    Screen during = screenDuring(0.03, [] { explodePair(3, 2, 9, 5); });
    ASSERT_EQ(during.size(), before.size());
    const int areas[2][2] = {{20 * 3 + 47, 26 * 2 + 5}, {20 * 9 + 47, 26 * 5 + 5}};
    int wrong = 0;
    for (const auto& area : areas) {
        for (int r = 0; r < 33; ++r)
            for (int c = 0; c < 29; ++c) {
                uint8_t frame = removalPixel(1, r, c);
                uint8_t want = frame ? frame : at(before, area[0] + c, area[1] + r);
                wrong += at(during, area[0] + c, area[1] + r) != want;
            }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(sameOutside(before, during, {{areas[0][0], areas[0][1], 29, 33}, {areas[1][0], areas[1][1], 29, 33}}));

    setPointerVisible(0);
    Screen after = screenNow();
    EXPECT_EQ(after, before);
    EXPECT_TRUE(showsPiece(after, 3, 2));
    EXPECT_TRUE(showsPiece(after, 9, 5));
}

TEST_F(MatchEffects, OverlappingExplosionsOfNeighboursPutEverythingBack) {
    std::memset(board.cells, FILLER, BOARD_CELLS);
    drawScreen();
    eraseCell(12, 6);
    eraseCell(12, 5);
    Screen before = screenNow();
    explodePair(12, 6, 12, 5);
    setPointerVisible(0);
    EXPECT_EQ(screenNow(), before);
    // Cells off the board: nothing.
    explodePair(13, 0, 0, 0);
    explodePair(0, 0, 0, 7);
    EXPECT_EQ(screenNow(), before);
}

// ---- The tile hop ----------------------------------------------------------------------

TEST_F(MatchEffects, RaisedTileShowsThePictureInItsGapAndDropsBack) {
    std::memset(board.cells, FILLER, BOARD_CELLS);
    put(3, 2, TILE);
    drawScreen();
    Screen before = screenNow();
    const int cell = cellIndex(3, 2);
    const int x = cellScreenX(cell), y = cellScreenY(cell);  // (112, 61)
    liftTile(cell, 0);
    setPointerVisible(0);
    Screen lifted = screenNow();
    EXPECT_TRUE(sameOutside(before, lifted, {{x, y - 2, 22, 28}}));
    // The face 2 up and 2 right, its corners left out.
    EXPECT_EQ(at(lifted, x + 2 + 5, y - 2 + 7), facePixel(7, 5));
    EXPECT_EQ(at(lifted, x + 2 + 18, y - 2 + 0), facePixel(0, 18));
    // Of the tile's corner pixels the raised face keeps the top-right one,
    // as the resident face holds it.
    EXPECT_EQ(at(lifted, x + 2 + 19, y - 2 + 0), bitmapPixels(residentTiles[TILE])[19]);
    // Left-out face pixels: (0, 0) shows the screen above, (25, 0) the
    // picture, (25, 19) the right neighbour.
    EXPECT_EQ(at(lifted, x + 2, y - 2), at(before, x + 2, y - 2));
    EXPECT_EQ(at(lifted, x + 2, y + 23), picturePixel(x + 2 - BACKDROP_X, y + 23));
    EXPECT_EQ(at(lifted, x + 21, y + 23), at(before, x + 21, y + 23));
    // The gap: the cell's left two columns and bottom two rows are picture.
    for (int r = 0; r < 26; ++r) EXPECT_EQ(at(lifted, x, y + r), picturePixel(x - BACKDROP_X, y + r));
    for (int c = 0; c < 20; ++c) EXPECT_EQ(at(lifted, x + c, y + 25), picturePixel(x + c - BACKDROP_X, y + 25));

    dropTile(cellIndex(4, 2), 0);  // not the lifted cell: nothing
    setPointerVisible(0);
    EXPECT_EQ(screenNow(), lifted);
    dropTile(cell, 0);
    setPointerVisible(0);
    EXPECT_EQ(screenNow(), before);

    // Empty cells and other slots are left alone.
    put(5, 5, EMPTY);
    liftTile(cellIndex(5, 5), 0);
    liftTile(cell, 2);
    setPointerVisible(0);
    EXPECT_EQ(screenNow(), before);
}

// ---- The gate animation ---------------------------------------------------------------

// What the gate cell at (6, 2) shows: the frame number 0..5 it matches, or -1.
int shownGateFrame() {
    const int cell = cellIndex(6, 2);
    const int x = cellScreenX(cell), y = cellScreenY(cell);
    Screen s = screenNow();
    if (showsPiece(s, 6, 2)) return 5;
    // Frame 0: the face in place (its corners aside).
    if (at(s, x + 10, y + 10) == facePixel(10, 10) && at(s, x + 5, y + 20) == facePixel(20, 5)) return 0;
    for (int slide = 1; slide <= 3; ++slide) {
        int matches = 0, total = 0;
        for (int r = 3; r < 23; ++r)
            for (int c = 3; c < 17; ++c, ++total) matches += at(s, x + c - slide, y + r + slide) == facePixel(r, c);
        if (matches == total) return slide;
        if (slide == 3 && matches > total / 4 && matches < total * 3 / 4) return 4;
    }
    return -1;
}

TEST_F(MatchEffects, GatePairsOpenLetPathsThroughAndCloseOnTheirCycle) {
    struct Case {
        int gate, cycle;
    };
    const Case cases[] = {{GATE_LONG, 25}, {GATE_MEDIUM, 20}, {GATE_SHORT, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gate);
        std::memset(board.cells, FILLER, BOARD_CELLS);
        std::fill(std::begin(cellTimers), std::end(cellTimers), int16_t{0});
        put(6, 2, c.gate);
        put(6, 3, c.gate);
        put(5, 2, TILE);
        put(7, 2, TILE);
        put(5, 3, TILE + 1);
        put(7, 3, TILE + 1);
        drawScreen();
        ASSERT_EQ(tryConnect(cellIndex(6, 2), cellIndex(6, 3), MODE_MATCH), 1);
        ASSERT_EQ(code(6, 2), -c.gate);

        std::vector<int> frames;
        bool pathDuringRest = false;
        for (int step = 1; step <= c.cycle; ++step) {
            animateCells();
            EXPECT_EQ(code(6, 2) < 0, step < c.cycle) << "step " << step;
            EXPECT_EQ(code(6, 3), code(6, 2));
            frames.push_back(shownGateFrame());
            if (step == 1) {
                // The picture shows through the face's slid top corners.
                const int x = cellScreenX(cellIndex(6, 2)), y = cellScreenY(cellIndex(6, 2));
                EXPECT_EQ(pixel(x, y + 1), picturePixel(x - BACKDROP_X, y + 1));
                EXPECT_EQ(pixel(x + 18, y + 1), picturePixel(x + 18 - BACKDROP_X, y + 1));
            }
            if (step == 8) {
                setPointerVisible(0);
                pathDuringRest = tryConnect(cellIndex(5, 2), cellIndex(7, 2), MODE_MATCH) == 1;
                setPointerVisible(0);
            }
        }
        EXPECT_TRUE(pathDuringRest);
        EXPECT_EQ(code(5, 2), EMPTY);
        // Opening 1..5, open while resting, closing 4..0.
        std::vector<int> want = {1, 2, 3, 4, 5};
        want.resize(static_cast<size_t>(c.cycle - 5), 5);
        for (int f : {4, 3, 2, 1, 0}) want.push_back(f);
        EXPECT_EQ(frames, want);
        EXPECT_EQ(code(6, 2), c.gate);
        EXPECT_EQ(cellTimers[cellIndex(6, 2)], 0);
        EXPECT_EQ(canConnect(5, 3, 7, 3), 0);
        // Closed: further steps change nothing.
        Screen closed = screenNow();
        animateCells();
        EXPECT_EQ(screenNow(), closed);
    }
}

TEST_F(MatchEffects, GateUnderThePointerAnimatesWithoutTraces) {
    put(6, 2, GATE_SHORT);
    put(6, 3, GATE_SHORT);
    drawScreen();
    Screen closedBefore = screenNow();
    const int cell = cellIndex(6, 2);
    movePointer(cellScreenX(cell) + 4, cellScreenY(cell) + 6);
    setPointerVisible(1);
    ASSERT_EQ(tryConnect(cell, cellIndex(6, 3), MODE_MATCH), 1);
    // Frames under the pointer, then a rest with the gate open: hiding the
    // pointer then shows the open cell, not what lay under the pointer before.
    for (int step = 0; step < 7; ++step) animateCells();
    EXPECT_EQ(pointerVisible, 1);
    setPointerVisible(0);
    EXPECT_TRUE(showsPiece(screenNow(), 6, 2));
    setPointerVisible(1);
    for (int step = 7; step < 15; ++step) animateCells();
    EXPECT_EQ(code(6, 2), GATE_SHORT);
    setPointerVisible(0);
    EXPECT_EQ(screenNow(), closedBefore);
}

TEST_F(MatchEffects, NewPlayScreenClosesARunningGateAtOnce) {
    put(6, 2, GATE_LONG);
    put(6, 3, GATE_LONG);
    drawScreen();
    ASSERT_EQ(tryConnect(cellIndex(6, 2), cellIndex(6, 3), MODE_MATCH), 1);
    for (int step = 0; step < 7; ++step) animateCells();
    ASSERT_EQ(code(6, 2), -GATE_LONG);
    drawPlayScreen();
    EXPECT_EQ(code(6, 2), GATE_LONG);
    EXPECT_EQ(code(6, 3), GATE_LONG);
    EXPECT_EQ(cellTimers[cellIndex(6, 2)], 0);
    EXPECT_EQ(cellTimers[cellIndex(6, 3)], 0);
    setPointerVisible(0);
    Screen fresh = screenNow();
    const int x = cellScreenX(cellIndex(6, 2)), y = cellScreenY(cellIndex(6, 2));
    EXPECT_EQ(at(fresh, x + 10, y + 10), facePixel(10, 10));
    for (int step = 0; step < 30; ++step) animateCells();
    EXPECT_EQ(screenNow(), fresh);
}

TEST_F(MatchEffects, GateFramesLeaveOtherCellsAndKeepTheCode) {
    put(2, 2, TILE);
    put(3, 3, WALL);
    put(4, 4, -GATE_MEDIUM);
    drawScreen();
    Screen before = screenNow();
    drawGateFrame(2, 2, 3);   // an ordinary tile: nothing
    drawGateFrame(13, 2, 3);  // off the board
    drawGateFrame(5, 5, 5);   // empty
    EXPECT_EQ(screenNow(), before);
    drawGateFrame(4, 4, 5);
    EXPECT_EQ(code(4, 4), -GATE_MEDIUM);
    drawGateFrame(3, 3, 5);  // a wall shows its piece and stays
    EXPECT_EQ(code(3, 3), WALL);
    EXPECT_TRUE(showsPiece(screenNow(), 3, 3));
}

}  // namespace
