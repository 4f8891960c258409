// pairpix-preview DATADIR OUTFILE [SCREENSFILE]: a contact sheet of every
// level as the player first sees it: the play screen drawn by the game
// itself, with the level's layout over the backdrop made from the level's
// own picture; and, when asked for, a sheet of the fixed screens as the game
// draws them, twice enlarged: the main menu, the "TOP 20" table of the
// default scores with a name being typed, the title picture, and the layout
// editor over the first level with its slot marks in the empty cells.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "game/board.h"
#include "game/board_drawing.h"
#include "game/level_file.h"
#include "game/play_screen.h"
#include "input/pointer.h"
#include "levels/layout_editor.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/image_file.h"
#include "resources/backdrop.h"
#include "resources/z_archive.h"
#include "shell/high_scores.h"
#include "shell/menu_screen.h"
#include "shell/title.h"
#include "tool_cli.h"
#include "ui/bitmap.h"
#include "ui/dialog.h"
#include "ui/screen_driver.h"

namespace {

constexpr int SHEET_COLUMNS = 5;
constexpr int GAP = 8;
constexpr int EDITOR_PANEL_ENTRY = 53;  // the layout editor's panel in RESOURCE.Z

void copyFrame(const RgbImage& frame, RgbImage& sheet, int left, int top) {
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* from = &frame.pixels[static_cast<size_t>(y) * frame.width * 3];
        uint8_t* to = &sheet.pixels[(static_cast<size_t>(top + y) * sheet.width + left) * 3];
        std::memcpy(to, from, static_cast<size_t>(frame.width) * 3);
    }
}

void copyFrameEnlarged(const RgbImage& frame, RgbImage& sheet, int left, int top, int scale) {
    for (int y = 0; y < frame.height * scale; ++y)
        for (int x = 0; x < frame.width * scale; ++x) {
            const uint8_t* from = &frame.pixels[(static_cast<size_t>(y / scale) * frame.width + x / scale) * 3];
            uint8_t* to = &sheet.pixels[(static_cast<size_t>(top + y) * sheet.width + left + x) * 3];
            std::memcpy(to, from, 3);
        }
}

// The score table as it looks while a player types a name in place 5.
void drawScoreTableScreen() {
    showEntry(0, 0, RESOURCE_ARCHIVE, TOP_TWENTY_ENTRY);
    putBiosText(TOP_TWENTY_TITLE_COLUMN, TOP_TWENTY_TITLE_ROW, TOP_TWENTY_TITLE, TOP_TWENTY_TITLE_COLOUR,
                HIGH_SCORE_SECOND_COLOUR);
    setDefaultHighScores();
    drawHighScores();
    putBiosText(HIGH_SCORE_NAME_COLUMN, HIGH_SCORE_FIRST_ROW + 4, "NEW PLAYER    ", NAME_ENTRY_COLOUR,
                NAME_ENTRY_SECOND_COLOUR);
}

// The layout editor's frame over level 1: the backdrop with its slot marks,
// the editor's panel and the board.
void drawLayoutEditorScreen() {
    gameState.level = 1;
    if (loadLevel(1) != 0) return;
    prepareBackdrop(gameState.level);
    markCellSlots();
    putBitmap(BACKDROP_X, BACKDROP_Y, backdropBuffer);
    showEntry(0, 0, RESOURCE_ARCHIVE, EDITOR_PANEL_ENTRY);
    drawBoard();
}

bool writeScreensSheet(const char* path) {
    constexpr int SCALE = 2, SCREENS = 4, COLUMNS = 2;
    RgbImage sheet;
    sheet.width = COLUMNS * (SCREEN_WIDTH * SCALE + GAP) + GAP;
    sheet.height = (SCREENS / COLUMNS) * (SCREEN_HEIGHT * SCALE + GAP) + GAP;
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 40);
    RgbImage frame;
    for (int n = 0; n < SCREENS; ++n) {
        if (n == 0) {
            restoreGamePalette();
            drawMenuScreen();
        } else if (n == 1) {
            restoreGamePalette();
            drawScoreTableScreen();
        } else if (n == 2) {
            showEntry(0, 0, RESOURCE_ARCHIVE, TITLE_PICTURE_ENTRY);
            applySharedPalette();
        } else {
            restoreGamePalette();
            drawLayoutEditorScreen();
        }
        setPointerVisible(0);
        renderDisplay(frame);
        copyFrameEnlarged(frame, sheet, GAP + (n % COLUMNS) * (SCREEN_WIDTH * SCALE + GAP),
                          GAP + (n / COLUMNS) * (SCREEN_HEIGHT * SCALE + GAP), SCALE);
    }
    restoreGamePalette();
    return writePng(path, sheet);
}

bool absolutePath(const char* given, char* out, size_t size) {
    if (given[0] == '/') {
        std::snprintf(out, size, "%s", given);
        return true;
    }
    char here[2048];
    if (!getcwd(here, sizeof here)) return false;
    std::snprintf(out, size, "%s/%s", here, given);
    return true;
}

}  // namespace

const ToolDescription TOOL = {
    "pairpix-preview",
    "usage: pairpix-preview DATADIR OUTFILE.png [SCREENS.png]\n"
    "Draws the play screen of every level of DATADIR (its RESOURCE.Z, RESOURCE.LVL and\n"
    "PICTURES) onto one contact sheet, OUTFILE.png, and with SCREENS.png the menu, the\n"
    "TOP 20 table, the title and the layout editor onto another; their folders are\n"
    "made when missing.\n"};

int main(int argc, char** argv) {
    int answered = answerStandardOption(TOOL, argc, argv);
    if (answered >= 0) return answered;
    if (argc != 3 && argc != 4) return toolUsageError(TOOL);
    if (!makeFolderOfFile(TOOL, argv[2]) || (argc == 4 && !makeFolderOfFile(TOOL, argv[3]))) return 1;
    char outPath[4096], screensPath[4096] = "";
    if (!absolutePath(argv[2], outPath, sizeof outPath)) return 1;
    if (argc == 4 && !absolutePath(argv[3], screensPath, sizeof screensPath)) return 1;
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    startHeadlessHost();
    setVideoMode(99, 0);
    if (loadResidentResources() != 0 || openLevelFile() != 0) {
        std::fprintf(stderr, "pairpix-preview: the data in %s cannot be read\n", argv[1]);
        stopHeadlessHost();
        return 1;
    }
    int levels = levelFile.levelCount;
    int rows = (levels + SHEET_COLUMNS - 1) / SHEET_COLUMNS;
    RgbImage sheet;
    sheet.width = SHEET_COLUMNS * (SCREEN_WIDTH + GAP) + GAP;
    sheet.height = rows * (SCREEN_HEIGHT + GAP) + GAP;
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 40);
    RgbImage frame;
    for (int n = 1; n <= levels; ++n) {
        gameState.level = static_cast<int16_t>(n);
        if (loadLevel(n) != 0) continue;
        drawPlayScreen();
        renderDisplay(frame);
        int index = n - 1;
        copyFrame(frame, sheet, GAP + (index % SHEET_COLUMNS) * (SCREEN_WIDTH + GAP),
                  GAP + (index / SHEET_COLUMNS) * (SCREEN_HEIGHT + GAP));
    }
    bool screens = !screensPath[0] || writeScreensSheet(screensPath);
    closeLevelFile();
    stopHeadlessHost();
    if (!writePng(outPath, sheet) || !screens) {
        std::fprintf(stderr, "pairpix-preview: cannot write %s\n", screens ? outPath : screensPath);
        return 1;
    }
    return 0;
}
