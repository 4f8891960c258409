// pairpix-preview DATADIR OUTFILE: a contact sheet of every level as the
// player first sees it: the play screen drawn by the game itself, with the
// level's layout over the backdrop made from the level's own picture.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "game/board.h"
#include "levels/level_file.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/image_file.h"
#include "resources/z_archive.h"
#include "tool_cli.h"
#include "ui/screen_driver.h"
#include "ui/screens.h"

namespace {

constexpr int SHEET_COLUMNS = 5;
constexpr int GAP = 8;

void copyFrame(const RgbImage& frame, RgbImage& sheet, int left, int top) {
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* from = &frame.pixels[static_cast<size_t>(y) * frame.width * 3];
        uint8_t* to = &sheet.pixels[(static_cast<size_t>(top + y) * sheet.width + left) * 3];
        std::memcpy(to, from, static_cast<size_t>(frame.width) * 3);
    }
}

}  // namespace

const ToolDescription TOOL = {
    "pairpix-preview",
    "usage: pairpix-preview DATADIR OUTFILE.png\n"
    "Draws the play screen of every level of DATADIR (its RESOURCE.Z, RESOURCE.LVL and\n"
    "PICTURES) onto one contact sheet, OUTFILE.png; its folder is made when missing.\n"};

int main(int argc, char** argv) {
    int answered = answerStandardOption(TOOL, argc, argv);
    if (answered >= 0) return answered;
    if (argc != 3) return toolUsageError(TOOL);
    if (!makeFolderOfFile(TOOL, argv[2])) return 1;
    char outPath[4096];
    if (argv[2][0] == '/') {
        std::snprintf(outPath, sizeof outPath, "%s", argv[2]);
    } else {
        char here[2048];
        if (!getcwd(here, sizeof here)) return 1;
        std::snprintf(outPath, sizeof outPath, "%s/%s", here, argv[2]);
    }
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    startTestHost();
    setVideoMode(99, 0);
    if (loadResidentResources() != 0 || openLevelFile() != 0) {
        std::fprintf(stderr, "pairpix-preview: the data in %s cannot be read\n", argv[1]);
        stopTestHost();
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
    closeLevelFile();
    stopTestHost();
    if (!writePng(outPath, sheet)) {
        std::fprintf(stderr, "pairpix-preview: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}
