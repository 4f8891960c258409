// The full-screen pictures: the main menu (entry 71), the background of the
// score table (72), the title picture with its own palette (73), the
// lettering overlay of the title (74) and the two banners that scroll along
// the title's bottom strip (75, 76).
#include <cstddef>  // size_t, used by art.h

#include "art.h"
#include "draw_mask.h"
#include "palette.h"
#include "text_paint.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 200;
constexpr int CELL = 8;  // the character cells of the score table

// ---- shared backgrounds ------------------------------------------------------

// A quilted slate background: a diamond lattice of backdrop shades, darker
// towards the bottom, with a soft sheen in the diamonds' upper halves.
void drawLattice(ArtImage& image, uint32_t seed) {
    ArtRandom random(seed);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            int u = (x + y) % 24;
            int v = (x - y + 480) % 24;
            int base = 22 - y / 18;
            int level = base;
            if (u == 0 || v == 0) level = base - 7;           // the lattice seams
            else if (u == 1 || v == 1) level = base + 6;      // lit edge of each seam
            else if (u < 12 && v < 12) level = base + 3;      // upper quarter of a diamond
            if (random.below(11) == 0) level += 1;
            image.at(x, y) = palShade(std::clamp(level, 1, 60));
        }
}

void drawTileAt(ArtImage& image, int code, int x, int y) {
    ArtImage face = makeTileFace(code);
    overlay(image, face, x, y);
}

// A soft shadow under a tile (down and right), before the tile is drawn.
void drawTileShadow(ArtImage& image, int x, int y) {
    fillRect(image, x + 3, y + 3, x + 22, y + 28, PAL_DEEP_SHADOW);
}

// A raised plaque of the menu: bevelled slate, a gold rim.
void drawPlaque(ArtImage& image, int x1, int y1, int x2, int y2) {
    frameRect(image, x1 - 1, y1 - 1, x2 + 1, y2 + 1, PAL_DEEP_SHADOW);
    fillRect(image, x1 + 3, y1 + 3, x2 + 3, y2 + 3, PAL_DEEP_SHADOW);  // drop shadow
    fillRect(image, x1, y1, x2, y2, palShade(30));
    for (int y = y1 + 2; y <= y2 - 2; ++y) {
        int level = 36 - (y - y1) * 10 / std::max(1, y2 - y1);
        for (int x = x1 + 2; x <= x2 - 2; ++x) image.at(x, y) = palShade(level);
    }
    bevelRect(image, x1, y1, x2, y2, PAL_GOLD_FIRST + 6, PAL_GOLD_FIRST + 1);
    bevelRect(image, x1 + 1, y1 + 1, x2 - 1, y2 - 1, PAL_GOLD_FIRST + 3, PAL_GOLD_FIRST + 0);
}

const LetterStyle GOLD_LETTERS = {PAL_DEEP_SHADOW, palShade(4), 2, PAL_GOLD_FIRST + 2, 6, true,
                                  PAL_GOLD_FIRST + 7, PAL_GOLD_FIRST + 1};
const LetterStyle ICE_LETTERS = {PAL_DEEP_SHADOW, palShade(2), 2, palShade(44), 20, true, palShade(63),
                                 palShade(36)};

// ---- menu --------------------------------------------------------------------

struct MenuItem {
    const char* label;
    int bandTop;
    int bandBottom;
    int tileCode;
};

const MenuItem MENU_ITEMS[3] = {
    {"PLAY GAME", 80, 112, 3},
    {"LEVEL EDITOR", 118, 150, 42},
    {"QUIT", 156, 188, 45},
};

void drawMenuItem(ArtImage& image, const MenuItem& item) {
    int y1 = item.bandTop + 2;
    int y2 = item.bandBottom - 2;
    drawPlaque(image, 44, y1, 276, y2);
    drawTileAt(image, item.tileCode, 54, y1 + 2);
    ArtImage text = displayTextMask(item.label, 2, 3, 2);
    drawLettering(image, text, 86, (y1 + y2) / 2 - text.height / 2, ICE_LETTERS);
    // A gold gem at the right where the pointer rests.
    Mask gem(9, 9);
    maskPolygon(gem, {{4.5, 0}, {9, 4.5}, {4.5, 9}, {0, 4.5}});
    int gx = 250;
    int gy = (y1 + y2) / 2 - 4;
    paintOutline(image, gem, PAL_DEEP_SHADOW, true, true, gx, gy);
    paintBevel(image, gem, palFamily(FAM_RED, 5), palFamily(FAM_RED, 3), palFamily(FAM_RED, 1), gx, gy);
}

void drawMenuTitle(ArtImage& image) {
    ArtImage title = displayTextMask("PAIRPIX", 5, 6, 5);
    int x = (SCREEN_W - title.width) / 2;
    drawLettering(image, title, x, 14, GOLD_LETTERS);
    // Pairs of matching tiles at both sides of the name.
    const int left[2] = {6, 10};
    drawTileShadow(image, 14, 12);
    drawTileAt(image, left[0], 14, 12);
    drawTileShadow(image, 32, 36);
    drawTileAt(image, left[0], 32, 36);
    drawTileShadow(image, 268, 36);
    drawTileAt(image, left[1], 268, 36);
    drawTileShadow(image, 286, 12);
    drawTileAt(image, left[1], 286, 12);
}

}  // namespace

ArtImage makeMenuPicture() {
    ArtImage image(SCREEN_W, SCREEN_H);
    drawLattice(image, 7101);
    drawMenuTitle(image);
    for (const MenuItem& item : MENU_ITEMS) drawMenuItem(image, item);
    const char* footer = "F1 MUSIC   F2 SOUND";
    drawLabelCentred(image, SCREEN_W / 2 + 1, 192, footer, PAL_DEEP_SHADOW);
    drawLabelCentred(image, SCREEN_W / 2, 191, footer, palShade(50));
    return image;
}

// ---- score table ------------------------------------------------------------

namespace {

const char* const CUP_ROWS[] = {
    "GGGGGGGGGGGGGGG",
    "GgyyyyyyyyyyygG",
    ".GgyyyyyyyyygG.",
    "G.GgyyyyyyygG.G",
    "G..GgyyyyygG..G",
    "G..GgyyyyygG..G",
    ".G..GgyyygG..G.",
    "..GG.GgyggG.G..",
    ".....GgyggG....",
    "......GggG.....",
    ".......Gg......",
    ".......Gg......",
    "......GyggG....",
    ".....GGGGGGG...",
    "...GyyyyyyyyyG.",
    "...GgggggggggG.",
    "...GGGGGGGGGGG.",
};
const SpriteKey CUP_KEY[] = {{'G', PAL_GOLD_FIRST + 1}, {'g', PAL_GOLD_FIRST + 3}, {'y', PAL_GOLD_FIRST + 6}, {0, 0}};

// A plain black well for text: its character cells (inclusive) and a
// bevelled rim around them.
void drawTextWell(ArtImage& image, int col1, int row1, int col2, int row2, int margin) {
    // The well around the character cells, in the colour the text is written on.
    int x1 = col1 * CELL - margin;
    int y1 = row1 * CELL - margin;
    int x2 = (col2 + 1) * CELL - 1 + margin;
    int y2 = (row2 + 1) * CELL - 1 + margin;
    frameRect(image, x1 - 2, y1 - 2, x2 + 2, y2 + 2, PAL_DEEP_SHADOW);
    bevelRect(image, x1 - 1, y1 - 1, x2 + 1, y2 + 1, PAL_GOLD_FIRST + 1, PAL_GOLD_FIRST + 5);
    fillRect(image, x1, y1, x2, y2, PAL_SCORE_TABLE_CELLS);
}

}  // namespace

ArtImage makeScoreTableBackground() {
    ArtImage image(SCREEN_W, SCREEN_H);
    drawLattice(image, 7201);
    drawTextWell(image, 8, 1, 31, 1, 3);
    drawTextWell(image, 7, 4, 32, 23, 3);
    // Column headings between the title and the table.
    drawLabelText(image, 8 * CELL, 3 * CELL - 3, "NO.", PAL_GOLD_FIRST + 6);
    drawLabelText(image, 11 * CELL, 3 * CELL - 3, "NAME", PAL_GOLD_FIRST + 6);
    drawLabelText(image, 32 * CELL - labelTextWidth("SCORE"), 3 * CELL - 3, "SCORE", PAL_GOLD_FIRST + 6);
    drawSprite(image, 16, 60, CUP_ROWS, 17, CUP_KEY);
    drawSprite(image, 289, 60, CUP_ROWS, 17, CUP_KEY);
    for (int i = 0; i < 3; ++i) {
        drawTileShadow(image, 14, 96 + i * 32);
        drawTileAt(image, 20 + i, 14, 96 + i * 32);
        drawTileShadow(image, 286, 96 + i * 32);
        drawTileAt(image, 20 + i, 286, 96 + i * 32);
    }
    return image;
}

// ---- title ------------------------------------------------------------------

namespace {

// The title palette's plan (its own, not the game palette):
//   0 black; 12 the flashing lettering (gold until the first flash);
//   15 white banner text; 16..47 sky, deep night blue (16) .. glowing rose
//   at the horizon (47); 48..63 sun, deep orange .. white-hot; 64..79 far
//   hills, dark .. light violet; 80..95 the tiled floor, dark .. light
//   teal; 96..111 the lettering's gold, dark .. light; 112..127 tile bone,
//   dark .. light; 128..135 the accent colours of the tiles' symbols;
//   136..143 stars; others black.
constexpr int T_SKY = 16;
constexpr int T_SUN = 48;
constexpr int T_HILL = 64;
constexpr int T_FLOOR = 80;
constexpr int T_GOLD = 96;
constexpr int T_BONE = 112;
constexpr int T_ACCENT = 128;
constexpr int T_STAR = 136;

struct Rgb {
    int r, g, b;
};

void putRamp(Palette8& pal, int first, int count, Rgb a, Rgb b) {
    for (int i = 0; i < count; ++i) {
        double t = count > 1 ? double(i) / (count - 1) : 0.0;
        pal[size_t(first + i) * 3 + 0] = uint8_t(std::lround(a.r + (b.r - a.r) * t));
        pal[size_t(first + i) * 3 + 1] = uint8_t(std::lround(a.g + (b.g - a.g) * t));
        pal[size_t(first + i) * 3 + 2] = uint8_t(std::lround(a.b + (b.b - a.b) * t));
    }
}

void putColour(Palette8& pal, int index, Rgb c) { putRamp(pal, index, 1, c, c); }

void buildTitlePalette(Palette8& pal) {
    pal.fill(0);
    putColour(pal, 12, {255, 206, 60});
    putColour(pal, 15, {255, 255, 255});
    putRamp(pal, T_SKY, 16, {4, 6, 30}, {60, 30, 110});
    putRamp(pal, T_SKY + 16, 16, {70, 34, 116}, {250, 128, 120});
    putRamp(pal, T_SUN, 16, {200, 60, 20}, {255, 250, 220});
    putRamp(pal, T_HILL, 16, {14, 8, 34}, {96, 56, 120});
    putRamp(pal, T_FLOOR, 16, {2, 16, 24}, {60, 170, 170});
    putRamp(pal, T_GOLD, 16, {60, 30, 0}, {255, 246, 200});
    putRamp(pal, T_BONE, 16, {60, 40, 26}, {255, 252, 236});
    const Rgb accents[8] = {{210, 20, 30}, {30, 90, 220}, {20, 150, 60}, {150, 40, 190},
                            {240, 140, 0}, {0, 160, 170}, {120, 10, 20}, {10, 40, 120}};
    for (int i = 0; i < 8; ++i) putColour(pal, T_ACCENT + i, accents[i]);
    putRamp(pal, T_STAR, 8, {90, 90, 140}, {255, 255, 255});
}

void drawSky(ArtImage& image) {
    ArtRandom random(7301);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < SCREEN_W; ++x) {
            // Ordered dither between neighbouring sky steps.
            int scaled = y * 31 * 4 / 119 + ((x + y) % 2 == 0 ? 2 : 0) + ((x / 2 + y) % 2);
            image.at(x, y) = uint8_t(T_SKY + std::min(31, scaled / 4));
        }
    for (int i = 0; i < 90; ++i) {
        int x = random.below(SCREEN_W);
        int y = random.below(80);
        int bright = random.below(8);
        image.at(x, y) = uint8_t(T_STAR + bright);
        if (bright == 7 && x > 0 && x < SCREEN_W - 1 && y > 0) {
            image.at(x - 1, y) = T_STAR + 3;
            image.at(x + 1, y) = T_STAR + 3;
            image.at(x, y - 1) = T_STAR + 3;
            image.at(x, y + 1) = T_STAR + 3;
        }
    }
}

void drawSun(ArtImage& image) {
    const double cx = 160, cy = 112, r = 44;
    for (int y = 60; y < 120; ++y)
        for (int x = 100; x < 220; ++x) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d > r) continue;
            // Horizontal gaps across the lower half of the sun.
            int band = (120 - y);
            if (y > cy - 22 && band % 7 < (y - (cy - 22)) / 9) continue;
            int step = 15 - int(d / r * 10) - (y > 95 ? 3 : 0);
            image.at(x, y) = uint8_t(T_SUN + std::clamp(step, 0, 15));
        }
}

void drawHills(ArtImage& image) {
    for (int x = 0; x < SCREEN_W; ++x) {
        double far = 100 + 8 * std::sin(x * 0.031) + 5 * std::sin(x * 0.083 + 1.3);
        double near = 110 + 6 * std::sin(x * 0.047 + 2.1) + 3 * std::sin(x * 0.13);
        for (int y = int(far); y < 120; ++y) image.at(x, y) = uint8_t(T_HILL + 6 - std::min(5, (y - int(far)) / 3));
        for (int y = int(near); y < 120; ++y) image.at(x, y) = uint8_t(T_HILL + 2);
    }
}

// A floor of tiles in perspective from the horizon (y 120) to the bottom.
void drawFloor(ArtImage& image) {
    const double horizon = 118;
    for (int y = 120; y < SCREEN_H; ++y) {
        double depth = 3000.0 / (y - horizon);  // distance into the picture
        int row = int(depth / 40);
        double rowFraction = depth / 40 - row;
        for (int x = 0; x < SCREEN_W; ++x) {
            double world = (x - 160) * depth / 300.0;
            int col = int(std::floor(world / 40));
            double colFraction = world / 40 - col;
            bool seam = rowFraction < 0.06 || colFraction < 0.04 * (1 + depth / 200);
            int light = std::clamp(int(15 - depth / 9), 1, 15);
            int level = ((row + col) & 1) ? light : light * 2 / 3;
            if (seam) level = std::max(0, light / 4);
            image.at(x, y) = uint8_t(T_FLOOR + level);
        }
    }
    // A darker ribbon where the banners scroll, so their white text reads.
    for (int y = 169; y <= 198; ++y)
        for (int x = 0; x < SCREEN_W; ++x) {
            uint8_t c = image.at(x, y);
            int level = (c - T_FLOOR) / 3;
            image.at(x, y) = uint8_t(T_FLOOR + level);
        }
    for (int x = 0; x < SCREEN_W; ++x) {
        image.at(x, 168) = T_GOLD + 9;
        image.at(x, 167) = T_GOLD + 4;
        image.at(x, 199) = T_GOLD + 4;
    }
}

// A tile standing on the floor, in the title's own colours.
void drawTitleTile(ArtImage& image, int x, int y, int accent) {
    fillRect(image, x + 3, y + 3, x + 24, y + 31, T_FLOOR + 0);
    fillRect(image, x, y, x + 21, y + 28, T_BONE + 3);
    fillRect(image, x, y, x + 19, y + 25, T_BONE + 12);
    for (int i = 0; i < 20; ++i) image.at(x + i, y) = T_BONE + 15;
    for (int i = 0; i < 26; ++i) image.at(x, y + i) = T_BONE + 15;
    Mask mark(20, 26);
    maskCircle(mark, 10, 13, 6);
    maskCircle(mark, 10, 13, 3, false);
    maskRect(mark, 9, 5, 10, 21);
    paintFlat(image, mark, uint8_t(T_ACCENT + accent), x, y);
}

// The letters of the title as a mask, 207 x 49, the name centred.
ArtImage titleMask() {
    ArtImage text = displayTextMask("PAIRPIX", 5, 6, 6);
    ArtImage mask(207, 49, 0);
    int ox = (mask.width - text.width) / 2 - 2;
    int oy = 2;
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x)
            if (text.at(x, y)) mask.at(ox + x, oy + y) = 1;
    return mask;
}

}  // namespace

ArtImage makeTitlePicture(Palette8& titlePalette) {
    buildTitlePalette(titlePalette);
    ArtImage image(SCREEN_W, SCREEN_H);
    drawSky(image);
    drawSun(image);
    drawHills(image);
    drawFloor(image);
    drawTitleTile(image, 26, 128, 0);
    drawTitleTile(image, 52, 122, 0);
    drawTitleTile(image, 248, 122, 1);
    drawTitleTile(image, 274, 128, 1);
    // The name: a deep gold extrusion, a black outline and a lit gold face;
    // the overlay of entry 74 covers the face inside its one-pixel rim.
    ArtImage mask = titleMask();
    ArtImage outline = growMask(mask, 1);
    const int lx = 56, ly = 6;
    for (int d = 6; d >= 1; --d) stampMask(image, outline, lx + d, ly + d, uint8_t(T_GOLD + 1 + d / 2));
    stampMask(image, outline, lx, ly, 0);
    stampMask(image, mask, lx, ly, T_GOLD + 15);
    ArtImage inner(mask.width, mask.height, 0);
    for (int y = 1; y < mask.height - 1; ++y)
        for (int x = 1; x < mask.width - 1; ++x)
            if (mask.at(x, y) && mask.at(x + 1, y) && mask.at(x, y + 1)) inner.at(x, y) = 1;
    stampMask(image, inner, lx, ly, T_GOLD + 11);
    return image;
}

ArtImage makeTitleLettering() {
    ArtImage mask = titleMask();
    ArtImage overlayMask(mask.width, mask.height, 0);
    for (int y = 1; y < mask.height - 1; ++y)
        for (int x = 1; x < mask.width - 1; ++x)
            if (mask.at(x, y) && mask.at(x - 1, y) && mask.at(x, y - 1) && mask.at(x + 1, y) && mask.at(x, y + 1))
                overlayMask.at(x, y) = 1;
    return overlayMask;
}

ArtImage makeTitleBanner(int which) {
    const char* text = which == 0 ? "MATCH THE PAIRS!" : "PRESS ANY KEY";
    const int width = which == 0 ? 297 : 209;
    const int height = 30;
    ArtImage mask = displayTextMask(text, 3, 3, 3);
    if (mask.width > width) mask = displayTextMask(text, 3, 3, 2);
    if (mask.width > width) mask = displayTextMask(text, 2, 3, 2);
    ArtImage banner(width, height, 0);
    int ox = (width - mask.width) / 2;
    int oy = (height - mask.height) / 2;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.at(x, y) && banner.inside(ox + x, oy + y)) banner.at(ox + x, oy + y) = PAL_BANNER_TEXT;
    return banner;
}
