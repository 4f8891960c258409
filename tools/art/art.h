// The artwork generator of "RESOURCE.Z": every entry drawn by code from our
// own designs, deterministic (fixed seeds), in the game palette unless an
// entry brings its own. main.cpp assembles the archive and the preview sheets.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// One picture in palette indices.
struct ArtImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height, rows from the top

    ArtImage() = default;
    ArtImage(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    uint8_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

using Palette8 = std::array<uint8_t, 768>;  // 256 x red, green, blue, 8-bit components

// palette.cpp: the game palette (the palette of entry 70, used by every
// screen but the title), with its plan of fixed roles written down there.
const Palette8& gamePalette8();

// tiles.cpp: entries 1..48, the 20 x 26 faces of tile codes 0..47.
ArtImage makeTileFace(int code);

// effects.cpp: entries 54..57 (counter pips of buttons 92..95), 58 (path
// marker), 59..70 (the twelve 29 x 33 frames of the removal burst).
ArtImage makeCounterPip(int button);  // 0..3
ArtImage makePathMarker();
ArtImage makeRemovalFrame(int frame);  // 0..11

// panels.cpp: entries 49, 50 (play screen panel), 51, 52 (level manager
// panel), 53 (layout editor panel).
ArtImage makePlayPanelTop();
ArtImage makePlayPanelBottom();
ArtImage makeManagerPanelTop();
ArtImage makeManagerPanelBottom();
ArtImage makeEditorPanel();

// screens.cpp: entry 71 (main menu), 72 (background of the score table),
// 73 (title picture, with its own palette), 74 (the 207 x 49 lettering
// overlay), 75 and 76 (the two banners of the title's bottom strip).
ArtImage makeMenuPicture();
ArtImage makeScoreTableBackground();
ArtImage makeTitlePicture(Palette8& titlePalette);
ArtImage makeTitleLettering();
ArtImage makeTitleBanner(int which);  // 0 or 1
