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
//   hills, dark .. light violet; 80..95 the lake, deep night blue .. the
//   rose of the horizon mirrored; 96..111 the ribbon's gold, dark ..
//   light; 112..127 tile bone, dark .. light; 128..133 the name's slate
//   depth and silver rim, dark .. light; 136..143
//   stars; 160..247 the game palette's entries 16..103 (tile body and the
//   symbols' colour families), so that the tiles standing in the lake are
//   the faces of the game; others black.
constexpr int T_SKY = 16;
constexpr int T_SUN = 48;
constexpr int T_HILL = 64;
constexpr int T_WATER = 80;
constexpr int T_GOLD = 96;
constexpr int T_BONE = 112;
constexpr int T_SILVER = 128;          // the name's rim and depth, 6 steps
constexpr int T_STAR = 136;
constexpr int T_FACES = 160;            // game palette 16..103 from here
constexpr int FACE_COLOURS_FIRST = 16;
constexpr int FACE_COLOURS_LAST = 103;
constexpr int HORIZON = 120;            // the lake's far shore
constexpr int RIBBON_TOP = 167;         // the banners' strip, to the bottom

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
    putRamp(pal, T_WATER, 8, {4, 6, 26}, {40, 26, 84});
    putRamp(pal, T_WATER + 8, 8, {52, 32, 96}, {196, 106, 118});
    putRamp(pal, T_GOLD, 16, {60, 30, 0}, {255, 246, 200});
    putRamp(pal, T_BONE, 16, {60, 40, 26}, {255, 252, 236});
    const Palette8& game = gamePalette8();
    for (int i = FACE_COLOURS_FIRST; i <= FACE_COLOURS_LAST; ++i)
        for (int c = 0; c < 3; ++c) pal[size_t(T_FACES + i - FACE_COLOURS_FIRST) * 3 + c] = game[size_t(i) * 3 + c];
    putRamp(pal, T_STAR, 8, {90, 90, 140}, {255, 255, 255});
    putRamp(pal, T_SILVER, 6, {22, 24, 40}, {236, 238, 248});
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

uint32_t titleHash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// The lake from the far shore to the bottom: the sky mirrored, darker with
// nearness, broken by long low ripples; the hills' dark reflection along the
// shore; and the sun's path of glitter, widening towards the viewer.
void drawLake(ArtImage& image) {
    for (int y = HORIZON; y < SCREEN_H; ++y) {
        int d = y - HORIZON;
        double nearness = d / double(SCREEN_H - HORIZON);  // 0 at the shore .. 1
        for (int x = 0; x < SCREEN_W; ++x) {
            double ripple = std::sin(x * 0.045 + d * d * 0.021) + std::sin(x * 0.11 - d * 0.7) * 0.5;
            double level = 15.2 - nearness * 15.5 + ripple * 0.9;
            if ((x + y) % 2 == 0) level += 0.5;
            image.at(x, y) = uint8_t(T_WATER + std::clamp(int(level), 0, 15));
        }
    }
    // The hills mirrored along the shore.
    for (int x = 0; x < SCREEN_W; ++x) {
        double near = 110 + 6 * std::sin(x * 0.047 + 2.1) + 3 * std::sin(x * 0.13);
        int depth = int((HORIZON - near) * 0.8);
        for (int d = 0; d < depth; ++d) {
            int y = HORIZON + d;
            if ((d > depth - 3) && titleHash(x, y, 3) % 2) continue;  // a frayed lower edge
            image.at(x, y) = uint8_t(T_HILL + 1 + (d < 2));
        }
    }
    // The path of glitter under the sun: short horizontal flecks, denser and
    // brighter towards its middle.
    for (int y = HORIZON + 2; y < SCREEN_H; ++y) {
        int d = y - HORIZON;
        double halfWidth = 8 + d * 0.75;
        for (int x = 0; x < SCREEN_W; ++x) {
            double offCentre = std::fabs(x + 0.5 - 160) / halfWidth;
            if (offCentre >= 1) continue;
            int run = 2 + d / 14;  // flecks lengthen towards the viewer
            uint32_t h = titleHash(x / run, y, 11);
            double chance = (1 - offCentre * offCentre) * 0.85;
            if ((h % 1000) / 1000.0 >= chance) continue;
            int bright = 15 - int(offCentre * 8) - d / 16 - int(h % 3);
            image.at(x, y) = uint8_t(T_SUN + std::clamp(bright, 2, 15));
        }
    }
}

// The strip the banners scroll along: the lake darkened so that their white
// text reads, between two gold rules.
void drawBannerRibbon(ArtImage& image) {
    for (int y = RIBBON_TOP + 2; y <= SCREEN_H - 2; ++y)
        for (int x = 0; x < SCREEN_W; ++x) {
            uint8_t c = image.at(x, y);
            bool water = c >= T_WATER && c < T_WATER + 16;
            image.at(x, y) = water ? uint8_t(T_WATER + (c - T_WATER) / 3) : uint8_t(T_WATER + 3);
        }
    for (int x = 0; x < SCREEN_W; ++x) {
        image.at(x, RIBBON_TOP + 1) = T_GOLD + 9;
        image.at(x, RIBBON_TOP) = T_GOLD + 4;
        image.at(x, SCREEN_H - 1) = T_GOLD + 4;
    }
}

// A face of the game standing in the lake, in the title's copy of the game
// colours, with its broken reflection below it (cut at the ribbon).
void drawTitleTile(ArtImage& image, int x, int y, int code) {
    ArtImage face = makeTileFace(code);
    auto titleColour = [](uint8_t c) -> uint8_t {
        if (c >= FACE_COLOURS_FIRST && c <= FACE_COLOURS_LAST) return uint8_t(T_FACES + c - FACE_COLOURS_FIRST);
        return c == PAL_WHITE ? uint8_t(15) : uint8_t(T_BONE + 8);
    };
    for (int fy = 0; fy < face.height; ++fy)
        for (int fx = 0; fx < face.width; ++fx) {
            uint8_t c = face.at(fx, fy);
            if (c && image.inside(x + fx, y + fy)) image.at(x + fx, y + fy) = titleColour(c);
        }
    // The reflection: every other row of the face from the bottom up, a
    // little shifted by the ripples, in the lake's lighter blues.
    int base = y + face.height;
    for (int r = 0; base + r < RIBBON_TOP - 1 && r < 16; ++r) {
        if (r % 3 == 2) continue;
        int fy = face.height - 1 - r * 3 / 2;
        if (fy < 0) break;
        int shift = int(std::lround(std::sin((base + r) * 1.7) * 1.2));
        for (int fx = 0; fx < face.width; ++fx) {
            uint8_t c = face.at(fx, fy);
            int px = x + fx + shift, py = base + r;
            if (!c || !image.inside(px, py)) continue;
            bool bone = c >= PAL_BONE_FIRST && c < PAL_BONE_FIRST + PAL_BONE_COUNT;
            image.at(px, py) = uint8_t(T_WATER + (bone ? 12 : 8) - r / 5);
        }
    }
}

// The letters of the title as a mask, 207 x 49, the name centred.
// The title's name, lettered for it: a geometric face 38 pixels tall with
// strokes 8 wide, round bowls and clean diagonals, measured on a 4 x 4 grid
// per pixel and set where more than half of a pixel is covered.
constexpr int NAME_HEIGHT = 38;
constexpr double NAME_STROKE = 8.0;

// A glyph as the union of shapes; x and y in pixels from its top left.
struct GlyphShape {
    enum Kind { BAR, BOWL } kind;
    double x0, y0, x1, y1;  // BAR: the middle line from (x0, y0) to (x1, y1), flat ends
                            // BOWL: the right half of a ring round (x0, y0), outer radius x1
};

struct NameGlyph {
    double width;
    std::vector<GlyphShape> shapes;
};

bool insideBar(const GlyphShape& g, double x, double y) {
    double dx = g.x1 - g.x0, dy = g.y1 - g.y0, length = std::sqrt(dx * dx + dy * dy);
    double along = ((x - g.x0) * dx + (y - g.y0) * dy) / length;
    double across = ((x - g.x0) * dy - (y - g.y0) * dx) / length;
    return along >= 0 && along <= length && std::fabs(across) <= NAME_STROKE / 2;
}

bool insideBowl(const GlyphShape& g, double x, double y) {
    double d = std::hypot(x - g.x0, y - g.y0);
    return x >= g.x0 && d <= g.x1 && d >= g.x1 - NAME_STROKE;
}

bool insideGlyph(const NameGlyph& glyph, double x, double y) {
    if (y < 0 || y > NAME_HEIGHT || x < 0 || x > glyph.width) return false;
    for (const GlyphShape& g : glyph.shapes)
        if (g.kind == GlyphShape::BAR ? insideBar(g, x, y) : insideBowl(g, x, y)) return true;
    return false;
}

// P and R share the stem and the bowl: 23 pixels tall, its arcs round the
// point 11.5 below the top.
std::vector<GlyphShape> stemAndBowl(double width) {
    const double h = NAME_STROKE / 2, r = 11.5, cx = width - r;
    return {{GlyphShape::BAR, h, 0, h, NAME_HEIGHT},
            {GlyphShape::BAR, 0, h, cx, h},
            {GlyphShape::BAR, 0, 2 * r - h, cx, 2 * r - h},
            {GlyphShape::BOWL, cx, r, r, 0}};
}

NameGlyph nameGlyph(char c) {
    const double h = NAME_STROKE / 2, H = NAME_HEIGHT;
    switch (c) {
        case 'P': return {26, stemAndBowl(26)};
        case 'R': {
            NameGlyph g{28, stemAndBowl(27)};
            g.shapes.push_back({GlyphShape::BAR, 12, 17, 28 - h * 0.7, H + 2});
            return g;
        }
        case 'I': return {8, {{GlyphShape::BAR, h, 0, h, H}}};
        case 'A':
            return {32,
                    {{GlyphShape::BAR, 16, -3, 3, H + 3},
                     {GlyphShape::BAR, 16, -3, 29, H + 3},
                     {GlyphShape::BAR, 10, 0, 22, 0},
                     {GlyphShape::BAR, 8, 27, 24, 27}}};
        default:  // 'X'
            return {30, {{GlyphShape::BAR, 3, -3, 27, H + 3}, {GlyphShape::BAR, 27, -3, 3, H + 3}}};
    }
}

ArtImage titleMask() {
    const char* name = "PAIRPIX";
    const int gap = 6;
    std::vector<NameGlyph> glyphs;
    double total = 0;
    for (const char* c = name; *c; ++c) {
        glyphs.push_back(nameGlyph(*c));
        total += glyphs.back().width + (c[1] ? gap : 0);
    }
    ArtImage mask(207, 49, 0);
    // Room for the rim, the outline and the depth below and to the right.
    double x = std::floor((mask.width - total) / 2) - 3;
    const int top = 2;
    for (const NameGlyph& glyph : glyphs) {
        for (int py = 0; py < NAME_HEIGHT; ++py)
            for (int px = int(x); px <= int(x + glyph.width) + 1; ++px) {
                int covered = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        covered += insideGlyph(glyph, px + (sx + 0.5) / 4 - x, py + (sy + 0.5) / 4);
                if (covered > 8 && mask.inside(px, top + py)) mask.at(px, top + py) = 1;
            }
        x += glyph.width + gap;
    }
    return mask;
}

}  // namespace

ArtImage makeTitlePicture(Palette8& titlePalette) {
    buildTitlePalette(titlePalette);
    ArtImage image(SCREEN_W, SCREEN_H);
    drawSky(image);
    drawSun(image);
    drawHills(image);
    drawLake(image);
    // Two matching pairs of the game's faces: suns at the left, blossoms at
    // the right.
    drawTitleTile(image, 30, 134, 28);
    drawTitleTile(image, 56, 127, 28);
    drawTitleTile(image, 244, 127, 27);
    drawTitleTile(image, 270, 134, 27);
    drawBannerRibbon(image);
    // The name: a slate depth that darkens away from the letters, a black
    // outline and a silver rim, lit at the top left, round the face that
    // the overlay of entry 74 colours; neutral greys go with every hue the
    // face takes.
    ArtImage mask = titleMask();
    ArtImage outline = growMask(mask, 1);
    const int lx = 56, ly = 6;
    for (int d = 5; d >= 1; --d) stampMask(image, outline, lx + d, ly + d, uint8_t(T_SILVER + 3 - (d + 1) / 2));
    stampMask(image, outline, lx, ly, 0);
    stampMask(image, mask, lx, ly, T_SILVER + 5);
    ArtImage lower(mask.width, mask.height, 0);
    for (int y = 1; y < mask.height - 1; ++y)
        for (int x = 1; x < mask.width - 1; ++x)
            if (mask.at(x, y) && (!mask.at(x + 1, y) || !mask.at(x, y + 1))) lower.at(x, y) = 1;
    stampMask(image, lower, lx, ly, T_SILVER + 3);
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
