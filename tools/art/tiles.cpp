// The 48 tile faces (entries 1..48), 20 x 26 each.
//
// Body: an ivory face (x 0..17, y 0..23) lit from the top left, standing on
// a jade back that shows as a two-pixel edge on the right and at the bottom.
// The corners that the board drawing fills with the picture behind (three
// pixels round at the top left and bottom right, one at the other two) are
// left out of the silhouette, so the tile looks rounded there.
//
// Codes 0..41, four families:
//   0..8    coins 1..9        round coins in blue, green and red
//   9..17   sticks 1..9       jointed canes in green, red and jade
//   18..26  numerals 1..9     a blue numeral over a seal coloured by its
//                             group of three, with one to three studs
//   27..41  pictograms        blossom, sun, maple leaf, snowflake (the four
//                             seasons), moon, star, storm cloud (the sky),
//                             fish, bird, butterfly (creatures), crown, key,
//                             clover, heart, ruby (treasures)
// Specials: 42 iron portcullis (long gate), 43 wooden door (medium gate),
// 44 low picket gate (short gate), 45 stone wall, 46 a seamless slate
// lattice (the fallback backdrop), 47 the back of a tile.
#include <cstddef>  // size_t, used by art.h

#include "art.h"
#include "draw_mask.h"
#include "game/screen_layout.h"
#include "palette.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

constexpr int W = CELL_WIDTH;
constexpr int H = CELL_HEIGHT;
// Symbols are drawn in coordinates of their own and laid on the body one pixel in from its top
// left, so symbol point (8, 11) ends up at (9, 12) of the tile.
constexpr int SYM_W = 16;  // symbol area at (1, 1) .. (16, 22)
constexpr int SYM_H = 22;
constexpr double PI = 3.14159265358979323846;

// These four helpers add a step to the start of a ramp without checking it; a step beyond the ramp
// would pick whatever colour comes next in the palette.
uint8_t bone(int step) { return uint8_t(PAL_BONE_FIRST + step); }
uint8_t stone(int step) { return uint8_t(PAL_STONE_FIRST + step); }
uint8_t wood(int step) { return uint8_t(PAL_WOOD_FIRST + step); }
uint8_t iron(int step) { return uint8_t(PAL_IRON_FIRST + step); }

// Colours of a body: face highlight, face, face shade, back edge, back dark.
struct BodyColours {
    // The tables below fill these by position, so the order of the fields matters. faceEdge is the
    // shaded right column and bottom row of the face; back and backDark are the inner and the
    // outer pixel of the back's edge.
    uint8_t highlight, face, faceLow, faceEdge, back, backDark;
};

const BodyColours IVORY = {bone(15), bone(13), bone(12), bone(10), palFamily(FAM_JADE, 2),
                           palFamily(FAM_JADE, 0)};
// gateFrame looks for stone(5), the face colour given here, when it lights the left column.
// Changing the face step means changing that test too.
const BodyColours STONE_BODY = {stone(7), stone(5), stone(4), stone(3), stone(2), stone(0)};

// The tile body: face with a lit top/left rim and a soft lower-right fall-off,
// the back edge on the right (x 18, 19) and at the bottom (y 24, 25).
ArtImage drawBody(const BodyColours& c) {
    // Paints the full rectangle by region, touches up single pixels, and cuts the corners last.
    ArtImage img(W, H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t v;
            bool face = x <= 17 && y <= 23;
            if (face) {
                // The order of the tests settles the overlaps: (17, 0) and (0, 23) belong to the
                // lit rim and to the shaded one, and take the highlight. The soft shade covers
                // only the lower right; column 16, for instance, enters it at row 15.
                if (x == 0 || y == 0) v = c.highlight;
                else if (x == 17 || y == 23) v = c.faceEdge;
                else if (x + y > 30) v = c.faceLow;
                else v = c.face;
            } else {
                bool outer = x == 19 || y == 25;
                v = outer ? c.backDark : c.back;
            }
            img.at(x, y) = v;
        }
    // The rim continues round the top-left curve; the back's rounded end.
    img.at(1, 2) = c.highlight;
    img.at(2, 1) = c.highlight;
    img.at(18, 0) = c.back;
    img.at(19, 1) = c.backDark;
    img.at(0, 24) = c.back;
    img.at(1, 25) = c.backDark;
    // The loop gave this pixel and the next one the lighter back colour. Darkening them marks the
    // bend where the right and the bottom edge of the back meet.
    img.at(18, 23) = c.backDark;
    img.at(17, 24) = c.backDark;
    // Must come after all painting, or the rim would fill the corners again. Colour 0 marks what
    // is not part of the tile, and wallFace tests for it to keep the same outline.
    for (const TilePixel& corner : TILE_CORNER_PIXELS) img.at(corner.x, corner.y) = 0;
    return img;
}

// ---- Coins ---------------------------------------------------------------------------

struct Dot {
    // The centre in symbol coordinates, fractions allowed; all coins of one tile share a radius,
    // which is passed separately.
    double x, y;
    int family;
};

// Layers a bevelled disc, its outline, an inner disc and one bright glint. Coins are drawn
// straight onto the symbol, so a later coin covers an earlier one where they touch.
void drawCoin(ArtImage& sym, double cx, double cy, double r, int family) {
    Mask disc(SYM_W, SYM_H);
    maskCircle(disc, cx, cy, r);
    paintBevel(sym, disc, palFamily(family, 3), palFamily(family, 2), palFamily(family, 1));
    paintOutline(sym, disc, palFamily(family, 0));
    // Only coins with room for it get an inner disc. The usual radius of 2.7 leaves one of 1.1,
    // while the small coins of the seven, eight and nine stay plain. Its steps run from dark to
    // light, the reverse of the rim, so it looks hollowed out.
    if (r >= 2.4) {
        Mask hole(SYM_W, SYM_H);
        maskCircle(hole, cx, cy, r - 1.6);
        paintBevel(sym, hole, palFamily(family, 2), palFamily(family, 4), palFamily(family, 5));
    }
    // The glint sits up and to the left of the centre: a coin at (8, 5.5) with radius 2.7 gets it
    // at (6, 4). Rounding down matters near the border, where a plain cast would turn -0.3 into 0
    // and pass the test that follows.
    int hx = int(std::floor(cx - r * 0.45)), hy = int(std::floor(cy - r * 0.45));
    if (sym.inside(hx, hy)) sym.at(hx, hy) = palFamily(family, 5);
}

void drawBigCoin(ArtImage& sym) {
    drawCoin(sym, 8, 11, 7.3, FAM_BLUE);
    Mask ring(SYM_W, SYM_H);
    maskCircle(ring, 8, 11, 4.6);
    paintBevel(sym, ring, palFamily(FAM_RED, 3), palFamily(FAM_RED, 2), palFamily(FAM_RED, 1));
    // The last argument is given as true here and wherever else a shape in these drawings is
    // outlined on top of something already painted.
    paintOutline(sym, ring, palFamily(FAM_RED, 0), true);
    Mask core(SYM_W, SYM_H);
    maskCircle(core, 8, 11, 2.2);
    paintBevel(sym, core, palFamily(FAM_GOLD, 5), palFamily(FAM_GOLD, 4), palFamily(FAM_GOLD, 2));
    // Eight studs round the rim.
    for (int k = 0; k < 8; ++k) {
        // A radius of 6 puts the studs between the red ring (4.6) and the rim (7.3). They span
        // columns 2..14 and rows 5..17, so the direct writes stay inside the symbol.
        double a = k * PI / 4;
        int x = int(std::floor(8 + 6.0 * std::cos(a))), y = int(std::floor(11 + 6.0 * std::sin(a)));
        sym.at(x, y) = palFamily(FAM_SKY, 5);
    }
}

// Handles 2 to 9; the single coin has its own drawing. The default branch is the nine, so any
// count without a case would also come out as nine.
void drawCoins(ArtImage& sym, int count) {
    const int B = FAM_BLUE, G = FAM_GREEN, R = FAM_RED;
    std::vector<Dot> dots;
    // Suits up to six coins. The fuller layouts lower it to keep the coins apart: in the nine, the
    // columns are 5 apart and a radius of 2.1 leaves 0.8 between discs.
    double r = 2.7;
    switch (count) {
        case 2: dots = {{8, 5.5, B}, {8, 16.5, G}}; break;
        case 3: dots = {{4, 4.5, B}, {8, 11, R}, {12, 17.5, G}}; break;
        case 4: dots = {{4.5, 5.5, B}, {11.5, 5.5, G}, {4.5, 16.5, G}, {11.5, 16.5, B}}; break;
        case 5: dots = {{4, 4.5, B}, {12, 4.5, G}, {8, 11, R}, {4, 17.5, G}, {12, 17.5, B}}; break;
        case 6:
            // Two columns of three: a tall block.
            dots = {{4.5, 4, G}, {11.5, 4, G}, {4.5, 11, R}, {11.5, 11, R}, {4.5, 18, R}, {11.5, 18, R}};
            break;
        case 7:
            // A round flower: six coins round a red heart.
            r = 2.2;
            dots.push_back({8, 11, R});
            for (int k = 0; k < 6; ++k) {
                // Rows count downward, so -PI / 2 is the top: the first coin sits at (8, 4.4) and
                // the next at about (12.9, 7.7). The ring is stretched to 6.6 vertically because
                // the symbol area is taller than it is wide.
                double a = -PI / 2 + k * PI / 3;
                dots.push_back({8 + 5.6 * std::cos(a), 11 + 6.6 * std::sin(a), G});
            }
            break;
        case 8:
            // A diamond outline of eight coins, open in the middle.
            r = 1.9;
            dots = {{8, 2.2, B},   {4.6, 6.6, B},   {11.4, 6.6, B}, {2, 11, B},
                    {14, 11, B}, {4.6, 15.4, B}, {11.4, 15.4, B}, {8, 19.8, B}};
            break;
        default:
            // A square of three rows of three.
            r = 2.1;
            dots = {{3, 5, B}, {8, 5, B}, {13, 5, B}, {3, 11, R}, {8, 11, R},
                    {13, 11, R}, {3, 17, G}, {8, 17, G}, {13, 17, G}};
            break;
    }
    for (const Dot& d : dots) drawCoin(sym, d.x, d.y, r, d.family);
}

// ---- Sticks --------------------------------------------------------------------------

// A cane `w` (3 or 4) pixels wide from (x, y), h rows tall, lit from the
// left, with joints at both ends and one in the middle.
void drawStick(ArtImage& sym, int x, int y, int h, int family, int w = 3) {
    // Works row by row, choosing four colour steps from left to right for a plain row, an end or
    // the middle joint. With h = 10 the joint is row 5, with h = 7 it is row 3.
    for (int i = 0; i < h; ++i) {
        bool end = i == 0 || i == h - 1;
        bool middle = i == h / 2;
        int steps[4] = {3, 5, 4, 1};
        if (end) steps[0] = 1, steps[1] = 2, steps[2] = 2, steps[3] = 0;
        if (middle) steps[0] = 0, steps[1] = 5, steps[2] = 5, steps[3] = 0;
        // A three-pixel cane gives up its inner shade and keeps the dark right edge, so a plain
        // row uses steps 3, 5, 1. Widths above 4 would read past the array.
        if (w == 3) steps[2] = steps[3];
        // Only the rightmost pixel of the row is tested, so x itself must not be negative.
        if (!sym.inside(x + w - 1, y + i)) continue;
        for (int k = 0; k < w; ++k) sym.at(x + k, y + i) = palFamily(family, steps[k]);
    }
}

struct Stick {
    int x, y, h, family;
    // Entries that list only four values get the wide cane; drawStick called directly defaults to
    // the narrow one.
    int w = 4;
};

void drawBigCane(ArtImage& sym) {
    // One tall cane with leaves: the ace of the family.
    for (int seg = 0; seg < 3; ++seg) drawStick(sym, 6, 1 + seg * 7, 7, FAM_GREEN);
    // The segments cover columns 6..8, and this dark column widens the cane to four. The leaves
    // come afterwards and may overlap it.
    for (int y = 1; y < 22; ++y) sym.at(9, y) = palFamily(FAM_GREEN, 0);
    Mask leaf1(SYM_W, SYM_H);
    maskPolygon(leaf1, {{9.5, 8}, {13, 4.5}, {15.8, 3.2}, {14.5, 6.5}, {10.5, 9.2}});
    Mask leaf2(SYM_W, SYM_H);
    maskPolygon(leaf2, {{6, 13}, {3, 10.5}, {0.2, 10}, {1.8, 12.6}, {5.8, 14.4}});
    Mask leaf3(SYM_W, SYM_H);
    maskPolygon(leaf3, {{9.5, 16}, {12.5, 14.2}, {15.8, 14.5}, {13.6, 16.8}, {9.8, 17.4}});
    for (Mask* m : {&leaf1, &leaf2, &leaf3}) {
        paintBevel(sym, *m, palFamily(FAM_LIME, 4), palFamily(FAM_LIME, 3), palFamily(FAM_LIME, 1));
        paintOutline(sym, *m, palFamily(FAM_GREEN, 0));
    }
}

// A cane lying on its side: four rows tall, w columns long, from (x, y),
// lit on top, with a joint at each end and a ring in the middle.
void drawLyingStick(ArtImage& sym, int x, int y, int w, int family) {
    // The turned counterpart of drawStick: each column takes four steps from top to bottom. Seven
    // columns put the ring at column 3, dark except for its lit top pixel.
    for (int i = 0; i < w; ++i) {
        bool end = i == 0 || i == w - 1;
        bool ring = i == w / 2;
        const int steps[4] = {end ? 2 : 4, end ? 3 : 5, end ? 1 : 3, end ? 0 : 1};
        // Tests only the lowest pixel of the column, so y must not be negative.
        if (!sym.inside(x + i, y + 3)) continue;
        for (int r = 0; r < 4; ++r) sym.at(x + i, y + r) = palFamily(family, ring ? (r == 0 ? 5 : 0) : steps[r]);
    }
}

// A slanted cane from (x0, y0) to (x1, y1), with a dark joint in its middle.
void drawSlantedStick(ArtImage& sym, double x0, double y0, double x1, double y1, int family) {
    Mask cane(SYM_W, SYM_H);
    maskLine(cane, x0, y0, x1, y1, 3.1);
    paintBevel(sym, cane, palFamily(family, 4), palFamily(family, 2), palFamily(family, 0));
    Mask joint(SYM_W, SYM_H);
    double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    maskLine(joint, mx - 0.4, my - 0.4, mx + 0.4, my + 0.4, 1.6);
    // The joint is wider than it is long and could spill past the cane, so only pixels that belong
    // to both masks are darkened.
    for (int y = 0; y < SYM_H; ++y)
        for (int x = 0; x < SYM_W; ++x)
            if (joint.get(x, y) && cane.get(x, y)) sym.at(x, y) = palFamily(family, 0);
}

// Handles 2 to 9. Most counts fill a list that is drawn at the end; the six and the eight need
// other kinds of cane, so they draw at once and return.
void drawSticks(ArtImage& sym, int count) {
    const int G = FAM_GREEN, R = FAM_RED, J = FAM_JADE;
    std::vector<Stick> sticks;
    switch (count) {
        // Canes of ten rows start at 1 and 12, covering rows 1..10 and 12..21 with row 11 left
        // clear between them. The three and the four use the same two bands.
        case 2: sticks = {{6, 1, 10, G}, {6, 12, 10, G}}; break;
        case 3: sticks = {{6, 1, 10, G}, {2, 12, 10, G}, {10, 12, 10, G}}; break;
        case 4: sticks = {{2, 1, 10, G}, {10, 1, 10, J}, {2, 12, 10, J}, {10, 12, 10, G}}; break;
        case 5:
            // The red cane stands across both bands in rows 6..15. The outer canes move to columns
            // 0..3 and 12..15 to leave clear space on either side of it.
            sticks = {{0, 1, 10, G}, {12, 1, 10, J}, {6, 6, 10, R}, {0, 12, 10, J}, {12, 12, 10, G}};
            break;
        case 6:
            // Two stacks of three canes lying on their sides.
            for (int row = 0; row < 3; ++row) {
                // The middle row is red on both sides; above and below it the left stack is green
                // and the right one jade. The stacks cover columns 0..6 and 9..15.
                int family = row == 1 ? R : G;
                drawLyingStick(sym, 0, 1 + row * 7, 7, family);
                drawLyingStick(sym, 9, 1 + row * 7, 7, row == 1 ? R : J);
            }
            return;
        // The bottom row uses narrow canes because four wide ones would fill all sixteen columns
        // and run together.
        case 7:
            // A pyramid: one red cane on two, on four.
            sticks = {{6, 1, 6, R, 4}, {3, 8, 6, G, 4}, {9, 8, 6, G, 4},
                      {0, 15, 6, J, 3}, {4, 15, 6, G, 3}, {9, 15, 6, G, 3}, {13, 15, 6, J, 3}};
            break;
        case 8:
            // Slanted canes: an M over a W.
            for (int k = 0; k < 4; ++k) {
                // Each cane starts at the column where the previous one ended and slopes the other
                // way, which makes the zigzag. The first upper cane rises from (1.6, 9.6) to (5.5,
                // 1.4), where the second starts down; the lower set is its mirror image.
                double xa = 1.6 + k * 3.9, xb = xa + 3.9;
                bool up = k % 2 == 0;
                drawSlantedStick(sym, xa, up ? 9.6 : 1.4, xb, up ? 1.4 : 9.6, k % 2 ? J : G);
                drawSlantedStick(sym, xa, up ? 12.4 : 20.6, xb, up ? 20.6 : 12.4, k % 2 ? G : J);
            }
            return;
        // The nine: rows of canes start at 0, 8 and 15, since one extra row is added after the
        // first. Each cane is seven high, so the last ends at row 21, the bottom of the symbol.
        default:
            // Three rows of three, green and jade in a checker: no red, so
            // it stands apart from the five's red heart.
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    sticks.push_back({col * 6, row * 7 + (row > 0), 7, (row + col) % 2 ? J : G});
            break;
    }
    for (const Stick& s : sticks) drawStick(sym, s.x, s.y, s.h, s.family, s.w);
}

// ---- Numerals ----------------------------------------------------------------------------

const char* const DIGITS[9][11] = {
    {"...##...", "..###...", ".####...", "...##...", "...##...", "...##...", "...##...", "...##...",
     "...##...", ".######.", ".######."},
    {".######.", "########", "##....##", "......##", ".....##.", "...###..", "..##....", ".##.....",
     "##......", "########", "########"},
    {".######.", "########", "##....##", "......##", "...####.", "...####.", "......##", "......##",
     "##....##", "########", ".######."},
    {".....##.", "....###.", "...####.", "..##.##.", ".##..##.", "##...##.", "########", "########",
     ".....##.", ".....##.", ".....##."},
    {"########", "########", "##......", "##......", "#######.", "########", "......##", "......##",
     "##....##", "########", ".######."},
    {"..#####.", ".######.", "##......", "##......", "#######.", "########", "##....##", "##....##",
     "##....##", "########", ".######."},
    {"########", "########", "##....##", ".....##.", ".....##.", "....##..", "....##..", "...##...",
     "...##...", "...##...", "...##..."},
    {".######.", "########", "##....##", "##....##", ".######.", ".######.", "##....##", "##....##",
     "##....##", "########", ".######."},
    {".######.", "########", "##....##", "##....##", "##....##", "########", ".#######", "......##",
     "......##", ".######.", ".#####.."},
};

// The digit drawn large and bold: the 8 x 11 design stretched to 14 rows
// (rows 3, 8 and 10 doubled) and thickened by a column to the right.
constexpr int DIGIT_ROW_FOR[14] = {0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 8, 9, 10, 10};

// The value must be 1..9, because it indexes the digit table directly.
void drawNumeral(ArtImage& sym, int value) {
    Mask digit(SYM_W, SYM_H);
    for (int row = 0; row < 14; ++row)
        for (int col = 0; col < 8; ++col)
            if (DIGITS[value - 1][DIGIT_ROW_FOR[row]][col] == '#') {
                // Each design pixel also sets its right neighbour, which thickens the strokes. The
                // digit covers columns 3..11 and rows 1..14, clear of the seal that starts at row
                // 17.
                digit.set(3 + col, 1 + row);
                digit.set(4 + col, 1 + row);
            }
    paintBevel(sym, digit, palFamily(FAM_BLUE, 4), palFamily(FAM_BLUE, 2), palFamily(FAM_BLUE, 1));
    paintOutline(sym, digit, palFamily(FAM_INK, 0));
    // The seal below carries two cues a glance catches: its colour names the
    // group of three (1..3 red, 4..6 green, 7..9 orange) and its width, with
    // one, two or three big ivory studs, the place in the group.
    static const int SEAL_FAMILY[3] = {FAM_RED, FAM_GREEN, FAM_ORANGE};
    // For 5, (5 - 1) / 3 = 1 selects green and (5 - 1) % 3 + 1 gives two studs. The half width is
    // then 5 and the seal spans columns 3..12.
    int family = SEAL_FAMILY[(value - 1) / 3];
    int studs = (value - 1) % 3 + 1;
    int half = 1 + 2 * studs;  // the seal spans 8 - half .. 7 + half
    Mask seal(SYM_W, SYM_H);
    maskRect(seal, 8 - half, 17, 7 + half, 21);
    paintFlat(sym, seal, palFamily(family, 2));
    paintOutline(sym, seal, palFamily(family, 0));
    // Lightens the top row and darkens the bottom row of the flat seal to give it a raised look.
    // This has to follow the flat fill, which would cover it.
    for (int x = 8 - half; x <= 7 + half; ++x) {
        sym.at(x, 17) = palFamily(family, 4);
        sym.at(x, 21) = palFamily(family, 1);
    }
    for (int i = 0; i < studs; ++i) {
        // Keeps the row of studs centred: one starts at column 7, two at 5 and 9, three at 3, 7
        // and 11. Each is two pixels wide with two clear columns before the next.
        int x = 7 - 2 * (studs - 1) + 4 * i;
        sym.at(x, 18) = 15;
        sym.at(x + 1, 18) = sym.at(x, 19) = bone(13);
        sym.at(x + 1, 19) = bone(10);
    }
}

// ---- Pictograms ----------------------------------------------------------------------------

void shadeOutline(ArtImage& sym, const Mask& m, int family, bool over = false) {
    // The common finish for a pictogram part: filled from one colour family and edged with that
    // family's step 0.
    paintFamily(sym, m, family);
    paintOutline(sym, m, palFamily(family, 0), over);
}

void drawBlossom(ArtImage& sym) {
    // All five petals share one mask, so the outline runs round the whole flower and not round
    // each petal. The divisions between them have to be drawn as seams.
    Mask petals(SYM_W, SYM_H);
    for (int k = 0; k < 5; ++k) {
        double a = -PI / 2 + k * 2 * PI / 5;
        maskCircle(petals, 8 + 4.2 * std::cos(a), 11.5 + 4.2 * std::sin(a), 3.4);
    }
    shadeOutline(sym, petals, FAM_PINK);
    // Petal seams from the centre outward.
    for (int k = 0; k < 5; ++k) {
        // Half a petal's turn is added to the angle, so the seams fall between the petals and not
        // down their middles.
        double a = -PI / 2 + PI / 5 + k * 2 * PI / 5;
        // Steps of half a pixel leave no holes in a slanting seam after rounding down. The seams
        // start near the centre, where the heart painted next covers their inner ends.
        for (double d = 2.5; d <= 5.0; d += 0.5) {
            int x = int(std::floor(8 + d * std::cos(a))), y = int(std::floor(11.5 + d * std::sin(a)));
            sym.at(x, y) = palFamily(FAM_PINK, 1);
        }
    }
    Mask heart(SYM_W, SYM_H);
    maskCircle(heart, 8, 11.5, 2.3);
    paintBevel(sym, heart, palFamily(FAM_GOLD, 5), palFamily(FAM_GOLD, 3), palFamily(FAM_ORANGE, 2));
    paintOutline(sym, heart, palFamily(FAM_ORANGE, 1), true);
}

void drawSun(ArtImage& sym) {
    Mask rays(SYM_W, SYM_H);
    for (int k = 0; k < 8; ++k) {
        // Each ray is 0.84 radians wide at its base and the next one starts 0.785 further on, so
        // the bases overlap into a closed ring. They begin at radius 4.2, just under the disc of
        // 4.6 that hides them.
        double a = k * PI / 4 + PI / 8;
        double ca = std::cos(a), sa = std::sin(a);
        maskPolygon(rays, {{8 + 4.2 * std::cos(a - 0.42), 11 + 4.2 * std::sin(a - 0.42)},
                           {8 + 7.6 * ca, 11 + 7.6 * sa},
                           {8 + 4.2 * std::cos(a + 0.42), 11 + 4.2 * std::sin(a + 0.42)}});
    }
    shadeOutline(sym, rays, FAM_ORANGE);
    Mask disc(SYM_W, SYM_H);
    maskCircle(disc, 8, 11, 4.6);
    paintBevel(sym, disc, palFamily(FAM_GOLD, 5), palFamily(FAM_GOLD, 4), palFamily(FAM_GOLD, 2));
    paintOutline(sym, disc, palFamily(FAM_ORANGE, 1), true);
    sym.at(6, 9) = palFamily(FAM_GOLD, 5);
    sym.at(6, 10) = 15;
    sym.at(7, 9) = 15;
}

void drawMapleLeaf(ArtImage& sym) {
    Mask leaf(SYM_W, SYM_H);
    // The outline is symmetrical about column 8: (9.8, 5.2) pairs with (6.2, 5.2), for example.
    // Move points in pairs to keep the leaf even.
    maskPolygon(leaf, {{8, 1.2},   {9.8, 5.2},  {12.6, 3.8}, {12.2, 8.2}, {15.6, 8.0}, {13.8, 11.0},
                       {15.2, 12.0}, {10.8, 14.6}, {11.4, 16.4}, {8.4, 15.6}, {7.6, 15.6}, {4.6, 16.4},
                       {5.2, 14.6}, {0.8, 12.0}, {2.2, 11.0}, {0.4, 8.0},  {3.8, 8.2},  {3.4, 3.8},
                       {6.2, 5.2}});
    shadeOutline(sym, leaf, FAM_ORANGE);
    Mask veins(SYM_W, SYM_H);
    maskLine(veins, 8, 4, 8, 15.5, 1.0);
    maskLine(veins, 8, 12.5, 12.5, 9, 0.9);
    maskLine(veins, 8, 12.5, 3.5, 9, 0.9);
    paintFlat(sym, veins, palFamily(FAM_RED, 2));
    Mask stem(SYM_W, SYM_H);
    // The stem starts at (8, 15.5), exactly where the middle vein ends, so the two read as one
    // line.
    maskLine(stem, 8, 15.5, 8.5, 21, 1.2);
    paintFlat(sym, stem, palFamily(FAM_BROWN, 1));
}

void drawSnowflake(ArtImage& sym) {
    Mask flake(SYM_W, SYM_H);
    for (int k = 0; k < 6; ++k) {
        // Six arms stand 60 degrees apart, with two of them vertical to use the taller side of the
        // symbol area.
        double a = k * PI / 3 + PI / 2;
        double ca = std::cos(a), sa = std::sin(a);
        maskLine(flake, 8, 11, 8 + 7.2 * ca, 11 + 7.2 * sa, 1.4);
        for (double d : {3.6, 5.6}) {
            double bx = 8 + d * ca, by = 11 + d * sa;
            // The inner pair of twigs is longer than the outer pair, so each arm tapers. Both
            // branch off at 0.9 radians to either side of the arm and point outward.
            double len = d < 4 ? 2.2 : 1.7;
            maskLine(flake, bx, by, bx + len * std::cos(a + 0.9), by + len * std::sin(a + 0.9), 1.1);
            maskLine(flake, bx, by, bx + len * std::cos(a - 0.9), by + len * std::sin(a - 0.9), 1.1);
        }
    }
    paintBevel(sym, flake, 15, palFamily(FAM_SKY, 4), palFamily(FAM_SKY, 3));
    paintOutline(sym, flake, palFamily(FAM_SKY, 1));
    sym.at(8, 11) = palFamily(FAM_BLUE, 2);
}

void drawMoon(ArtImage& sym) {
    Mask moon(SYM_W, SYM_H);
    maskCircle(moon, 7.5, 11.5, 7.2);
    // The false clears this circle out of the mask, which leaves the crescent. It has to follow
    // the full disc, or the disc would fill the bite again.
    maskCircle(moon, 11.2, 9.2, 6.0, false);
    paintBevel(sym, moon, palFamily(FAM_GOLD, 5), palFamily(FAM_GOLD, 4), palFamily(FAM_GOLD, 3));
    paintOutline(sym, moon, palFamily(FAM_BLUE, 1));
    // Two small stars beside it.
    for (auto [x, y] : {std::pair<int, int>{12, 14}, {14, 5}}) {
        // Each small star is a cross that writes one pixel beyond its centre on all four sides.
        // The one at column 14 already reaches 15, the last column of the symbol.
        sym.at(x, y) = palFamily(FAM_GOLD, 5);
        sym.at(x - 1, y) = sym.at(x + 1, y) = sym.at(x, y - 1) = sym.at(x, y + 1) = palFamily(FAM_BLUE, 2);
    }
}

void drawStar(ArtImage& sym) {
    std::vector<Point> pts;
    for (int k = 0; k < 10; ++k) {
        double a = -PI / 2 + k * PI / 5;
        // Outer and inner corners alternate, beginning with a point at the top. The centre is at
        // 11.8 and not 11 because the lower points reach less far down: the star then runs from
        // 3.9 to about 18.2, even about the middle.
        double r = k % 2 == 0 ? 7.9 : 3.3;
        pts.push_back({8 + r * std::cos(a), 11.8 + r * std::sin(a)});
    }
    Mask star(SYM_W, SYM_H);
    maskPolygon(star, pts);
    shadeOutline(sym, star, FAM_PURPLE);
    Mask core(SYM_W, SYM_H);
    maskCircle(core, 8, 12, 1.6);
    paintFlat(sym, core, palFamily(FAM_PURPLE, 5));
}

void drawStormCloud(ArtImage& sym) {
    Mask bolt(SYM_W, SYM_H);
    maskPolygon(bolt, {{9.5, 10}, {5.4, 16.4}, {8.2, 16.4}, {6.0, 21.6}, {12.2, 14.2}, {9.4, 14.2}, {11.6, 10}});
    shadeOutline(sym, bolt, FAM_GOLD);
    // The cloud is painted after the bolt and hides its upper end, so the bolt seems to come out
    // from beneath. Its circles, rectangle and ellipse share one mask and so get a single outline.
    Mask cloud(SYM_W, SYM_H);
    maskCircle(cloud, 4.6, 9.0, 3.3);
    maskCircle(cloud, 9.0, 6.8, 4.3);
    maskCircle(cloud, 12.6, 9.4, 3.0);
    maskRect(cloud, 2, 9, 14, 12);
    maskEllipse(cloud, 8.5, 11.5, 6.6, 1.6);
    paintBevel(sym, cloud, palFamily(FAM_INK, 5), palFamily(FAM_INK, 4), palFamily(FAM_INK, 2));
    paintOutline(sym, cloud, palFamily(FAM_INK, 1), true);
}

void drawFish(ArtImage& sym) {
    Mask tail(SYM_W, SYM_H);
    maskPolygon(tail, {{10.5, 12}, {15.8, 6.8}, {14.4, 12}, {15.8, 17.2}});
    shadeOutline(sym, tail, FAM_BLUE);
    Mask fin(SYM_W, SYM_H);
    maskPolygon(fin, {{4.5, 8.5}, {8.5, 5.2}, {10, 9}});
    maskPolygon(fin, {{6, 15}, {9, 17.8}, {9.5, 15}});
    shadeOutline(sym, fin, FAM_SKY);
    // The body comes after tail and fins and covers their roots, which makes them look attached
    // behind it.
    Mask body(SYM_W, SYM_H);
    maskEllipse(body, 7.0, 12, 6.3, 4.2);
    shadeOutline(sym, body, FAM_BLUE, true);
    // Two rows of scales at y 11 and 14. The comparison adds one column in the lower row, so its
    // marks sit at 7, 9 and 11, between those at 6, 8 and 10.
    for (int x = 6; x <= 10; x += 2)
        for (int y = 11; y <= 14; y += 3) sym.at(x + (y == 14), y) = palFamily(FAM_BLUE, 2);
    sym.at(3, 11) = 15;
    sym.at(3, 10) = palFamily(FAM_INK, 0);
    Mask gill(SYM_W, SYM_H);
    maskLine(gill, 5.2, 9.5, 5.2, 14.5, 0.8);
    paintFlat(sym, gill, palFamily(FAM_BLUE, 2));
}

void drawBird(ArtImage& sym) {
    Mask tail(SYM_W, SYM_H);
    maskPolygon(tail, {{10, 13}, {15.8, 8.6}, {15.2, 11.4}, {15.8, 13.6}, {11, 16}});
    shadeOutline(sym, tail, FAM_GREEN);
    Mask body(SYM_W, SYM_H);
    maskEllipse(body, 8.5, 13.5, 5.2, 3.8);
    // Head and trunk go into one mask, so no outline separates them at the neck.
    maskCircle(body, 4.8, 8.6, 3.0);
    shadeOutline(sym, body, FAM_GREEN, true);
    Mask breast(SYM_W, SYM_H);
    maskEllipse(breast, 6.8, 14.6, 3.2, 2.3);
    paintFlat(sym, breast, palFamily(FAM_GOLD, 4));
    Mask wing(SYM_W, SYM_H);
    maskPolygon(wing, {{7, 11.5}, {13.2, 10.2}, {11.5, 15.2}, {8.4, 14.6}});
    paintBevel(sym, wing, palFamily(FAM_GREEN, 3), palFamily(FAM_GREEN, 2), palFamily(FAM_GREEN, 1));
    Mask beak(SYM_W, SYM_H);
    // The tip lies left of column 0, where the mask has no pixels, so the beak runs right up to
    // the border of the symbol.
    maskPolygon(beak, {{2.2, 7.6}, {-0.4, 9.2}, {2.2, 10.0}});
    paintFlat(sym, beak, palFamily(FAM_ORANGE, 3));
    sym.at(4, 8) = palFamily(FAM_INK, 0);
    // Two legs of two pixels each; the next line adds a toe to the left of each, the way the beak
    // points.
    sym.at(7, 18) = sym.at(7, 19) = sym.at(10, 18) = sym.at(10, 19) = palFamily(FAM_ORANGE, 1);
    sym.at(6, 19) = sym.at(9, 19) = palFamily(FAM_ORANGE, 1);
}

void drawButterfly(ArtImage& sym) {
    Mask upper(SYM_W, SYM_H);
    // Left and right wings are mirrored about column 8, so 7.4 pairs with 8.6 and 0.4 with 15.6.
    // The lower wings and the spots follow the same rule.
    maskPolygon(upper, {{7.4, 10.8}, {5.2, 5.6}, {2.6, 2.8}, {0.4, 3.4}, {0.3, 7.6}, {1.6, 11.2}, {4.6, 12.0}});
    maskPolygon(upper, {{8.6, 10.8}, {10.8, 5.6}, {13.4, 2.8}, {15.6, 3.4}, {15.7, 7.6}, {14.4, 11.2}, {11.4, 12.0}});
    shadeOutline(sym, upper, FAM_PURPLE);
    Mask lower(SYM_W, SYM_H);
    maskPolygon(lower, {{7.4, 12.2}, {3.4, 12.6}, {1.6, 15.2}, {2.6, 18.8}, {5.2, 18.6}, {7.4, 15.6}});
    maskPolygon(lower, {{8.6, 12.2}, {12.6, 12.6}, {14.4, 15.2}, {13.4, 18.8}, {10.8, 18.6}, {8.6, 15.6}});
    shadeOutline(sym, lower, FAM_PINK);
    Mask spots(SYM_W, SYM_H);
    maskCircle(spots, 3.0, 6.4, 1.3);
    maskCircle(spots, 13.0, 6.4, 1.3);
    maskCircle(spots, 4.2, 15.6, 1.0);
    maskCircle(spots, 11.8, 15.6, 1.0);
    paintFlat(sym, spots, palFamily(FAM_GOLD, 4));
    Mask body(SYM_W, SYM_H);
    // Painted over the wings, the narrow body closes the gap left between their inner edges at 7.4
    // and 8.6. The antennae start at 6.6, just below its upper end, so they join it.
    maskEllipse(body, 8, 12.2, 1.05, 6.0);
    paintFlat(sym, body, palFamily(FAM_INK, 0));
    Mask antennae(SYM_W, SYM_H);
    maskLine(antennae, 7.6, 6.6, 5.6, 1.6, 0.9);
    maskLine(antennae, 8.4, 6.6, 10.4, 1.6, 0.9);
    paintFlat(sym, antennae, palFamily(FAM_INK, 0));
}

void drawCrown(ArtImage& sym) {
    Mask crown(SYM_W, SYM_H);
    maskPolygon(crown, {{1.6, 17}, {0.8, 7.4}, {4.8, 11.6}, {8, 5.2}, {11.2, 11.6}, {15.2, 7.4}, {14.4, 17}});
    maskRect(crown, 2, 16, 13, 19);
    shadeOutline(sym, crown, FAM_GOLD);
    // A dark line along the top row of the band separates it from the points, which share its mask
    // and colour.
    for (int x = 2; x <= 13; ++x) sym.at(x, 16) = palFamily(FAM_GOLD, 1);
    for (auto [x, y, f] : {std::tuple<double, double, int>{1.2, 6.6, FAM_RED}, {8, 4.4, FAM_BLUE},
                           {14.8, 6.6, FAM_RED}}) {
        // Each jewel has a mask of its own because each needs its own colour family. They sit
        // close to the crown's three tips and are painted over them.
        Mask jewel(SYM_W, SYM_H);
        maskCircle(jewel, x, y, 1.5);
        paintBevel(sym, jewel, palFamily(f, 5), palFamily(f, 3), palFamily(f, 2));
    }
    for (int x : {4, 8, 12}) {
        Mask gem(SYM_W, SYM_H);
        maskCircle(gem, x + 0.5, 18.0, 1.1);
        paintFlat(sym, gem, x == 8 ? palFamily(FAM_RED, 3) : palFamily(FAM_JADE, 3));
    }
}

void drawKey(ArtImage& sym) {
    Mask key(SYM_W, SYM_H);
    maskCircle(key, 8, 5.6, 4.6);
    maskRect(key, 7, 9, 9, 20);
    maskRect(key, 9, 14, 12, 15);
    maskRect(key, 9, 18, 13, 20);
    // Cuts the hole out of the bow. It must come after the bow's circle; the shaft starts at row
    // 9, below the hole, and is not touched.
    maskCircle(key, 8, 5.6, 2.0, false);
    shadeOutline(sym, key, FAM_BROWN);
    sym.at(6, 3) = palFamily(FAM_BROWN, 5);
    Mask collar(SYM_W, SYM_H);
    maskRect(collar, 6, 11, 10, 11);
    paintFlat(sym, collar, palFamily(FAM_BROWN, 1));
}

void drawClover(ArtImage& sym) {
    // The stem is drawn first so that the leaflets cover its upper end.
    Mask stem(SYM_W, SYM_H);
    maskLine(stem, 8.2, 12, 11.8, 21, 1.4);
    paintFlat(sym, stem, palFamily(FAM_GREEN, 1));
    // Four heart-shaped leaflets, each two lobes pointing at the centre.
    const double dirs[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (const auto& d : dirs) {
        Mask leaf(SYM_W, SYM_H);
        double cx = 8 + d[0] * 3.9, cy = 11 + d[1] * 3.9;
        // The leaflet's direction turned by a right angle, used to place its two lobes on either
        // side. The upper leaflet has its centre at (8, 7.1) and its lobes at (9.7, 6.5) and (6.3,
        // 6.5).
        double px = -d[1], py = d[0];
        maskCircle(leaf, cx + px * 1.7 + d[0] * 0.6, cy + py * 1.7 + d[1] * 0.6, 2.3);
        maskCircle(leaf, cx - px * 1.7 + d[0] * 0.6, cy - py * 1.7 + d[1] * 0.6, 2.3);
        // The triangle fills the space below the lobes and narrows to a tip near the middle of the
        // clover.
        maskPolygon(leaf, {{cx + px * 3.6, cy + py * 3.6}, {cx - px * 3.6, cy - py * 3.6}, {8 + d[0] * 0.8, 11 + d[1] * 0.8}});
        shadeOutline(sym, leaf, FAM_LIME);
        // The fold down the middle of the leaflet.
        for (double t = 1.4; t <= 5.2; t += 0.5) {
            int x = int(std::floor(8 + d[0] * t)), y = int(std::floor(11 + d[1] * t));
            if (sym.inside(x, y)) sym.at(x, y) = palFamily(FAM_GREEN, 2);
        }
    }
    // Four pixels painted last cover the place where the leaflet tips and their folds meet.
    sym.at(7, 10) = sym.at(8, 10) = sym.at(7, 11) = sym.at(8, 11) = palFamily(FAM_GREEN, 1);
}

void drawHeart(ArtImage& sym) {
    Mask heart(SYM_W, SYM_H);
    maskCircle(heart, 4.7, 8.6, 3.9);
    maskCircle(heart, 11.3, 8.6, 3.9);
    // The triangle's upper edge at 9.8 lies below the circles' centres but inside both discs, so
    // the parts join without a gap.
    maskPolygon(heart, {{1.0, 9.8}, {15.0, 9.8}, {8, 18.8}});
    shadeOutline(sym, heart, FAM_RED);
    sym.at(3, 7) = sym.at(4, 6) = palFamily(FAM_RED, 5);
    sym.at(3, 8) = palFamily(FAM_RED, 5);
}

void drawGem(ArtImage& sym) {
    Mask gem(SYM_W, SYM_H);
    maskPolygon(gem, {{4, 5.4}, {12, 5.4}, {15.6, 10}, {8, 19.6}, {0.4, 10}});
    // The stone is built from flat facets and not from a bevel: step 5 on the upper facet, 4 on
    // the left, 3 on the ground and 2 on the right, as if lit from the top left.
    paintFlat(sym, gem, palFamily(FAM_PINK, 3));
    paintOutline(sym, gem, palFamily(FAM_PINK, 0));
    Mask table(SYM_W, SYM_H);
    maskPolygon(table, {{5.2, 6.4}, {10.8, 6.4}, {12.2, 9.4}, {3.8, 9.4}});
    paintFlat(sym, table, palFamily(FAM_PINK, 5));
    Mask facetL(SYM_W, SYM_H);
    maskPolygon(facetL, {{1.8, 10.4}, {6.0, 10.4}, {8, 18}});
    paintFlat(sym, facetL, palFamily(FAM_PINK, 4));
    Mask facetR(SYM_W, SYM_H);
    maskPolygon(facetR, {{10, 10.4}, {14.2, 10.4}, {8, 18}});
    paintFlat(sym, facetR, palFamily(FAM_PINK, 2));
    // The line across the widest part is tested against the gem mask, so it cannot run onto the
    // ivory. It follows the facets so that they do not cover it.
    for (int x = 1; x <= 14; ++x)
        if (gem.get(x, 10)) sym.at(x, 10) = palFamily(FAM_PINK, 1);
    sym.at(6, 7) = 15;
    sym.at(5, 8) = 15;
}

// The position in this list fixes the tile code, which is 27 plus the index, so reordering cases
// changes which picture a code shows. The last picture also catches any higher index.
void drawPictogram(ArtImage& sym, int index) {
    switch (index) {
        case 0: drawBlossom(sym); break;
        case 1: drawSun(sym); break;
        case 2: drawMapleLeaf(sym); break;
        case 3: drawSnowflake(sym); break;
        case 4: drawMoon(sym); break;
        case 5: drawStar(sym); break;
        case 6: drawStormCloud(sym); break;
        case 7: drawFish(sym); break;
        case 8: drawBird(sym); break;
        case 9: drawButterfly(sym); break;
        case 10: drawCrown(sym); break;
        case 11: drawKey(sym); break;
        case 12: drawClover(sym); break;
        case 13: drawHeart(sym); break;
        default: drawGem(sym); break;
    }
}

// Turns a code into a family and a place within it: code 13 draws sticks with 13 - 8 = 5, code 20
// the numeral 3. The first coin and the first stick have special drawings, since the general
// functions begin at 2.
ArtImage ordinaryFace(int code) {
    ArtImage face = drawBody(IVORY);
    ArtImage sym(SYM_W, SYM_H, 0);
    if (code < 9) {
        if (code == 0) drawBigCoin(sym);
        else drawCoins(sym, code + 1);
    } else if (code < 18) {
        if (code == 9) drawBigCane(sym);
        else drawSticks(sym, code - 8);
    } else if (code < 27) {
        drawNumeral(sym, code - 17);
    } else {
        drawPictogram(sym, code - 27);
    }
    overlay(face, sym, 1, 1);
    return face;
}

// ---- Gates and walls -------------------------------------------------------------------------

// A stone body with a dark arched opening at x 3..14, from `top` to y 21.
ArtImage gateFrame(int top) {
    // `top` sets how high the arch reaches. The opening's colours also act as markers:
    // portcullisFace recognises the opening by PAL_DEEP_SHADOW and its outline by stone(1), so
    // changing either colour here affects the grid there.
    ArtImage img = drawBody(STONE_BODY);
    Mask opening(W, H);
    maskRect(opening, 3, top + 3, 14, 21);
    maskEllipse(opening, 9, top + 3.5, 6.0, 3.6);
    // Clears everything above `top`, where the ellipse reaches slightly too high. This must follow
    // the two shapes it trims.
    maskRect(opening, 0, 0, 19, top - 1, false);
    paintFlat(img, opening, PAL_DEEP_SHADOW);
    paintOutline(img, opening, stone(1), true);
    // Stones of the frame: mortar lines on the face.
    for (int y = 5; y <= 21; y += 5)
        for (int x : {1, 15, 16})
            if (img.at(x, y) != PAL_DEEP_SHADOW && img.at(x, y) != stone(1)) img.at(x, y) = stone(3);
    // Lights column 1 only where it still has the plain face colour. Running after the mortar, it
    // leaves those lines and the arch outline as they are.
    for (int y = 1; y <= 21; ++y) {
        if (img.at(1, y) == stone(5)) img.at(1, y) = stone(6);
    }
    // Threshold.
    for (int x = 2; x <= 15; ++x) img.at(x, 22) = stone(2);
    return img;
}

ArtImage portcullisFace() {
    ArtImage img = gateFrame(2);
    // Iron grid: vertical bars with spiked feet, three cross bars.
    for (int x : {4, 7, 10, 13}) {
        for (int y = 2; y <= 20; ++y) {
            // Draws only where the opening or its outline shows, so the bars end at the curve of
            // the arch. The test covers the left pixel of the bar, and the right one follows it.
            if (img.at(x, y) != PAL_DEEP_SHADOW && img.at(x, y) != stone(1)) continue;
            img.at(x, y) = iron(4);
            img.at(x + 1, y) = iron(2);
        }
        // The feet on row 21 are set without a test, in darker steps than the bar above.
        img.at(x, 21) = iron(3);
        img.at(x + 1, 21) = iron(1);
    }
    for (int y : {6, 11, 16}) {
        for (int x = 3; x <= 14; ++x) {
            // Columns 4, 5, 7, 8, 10, 11, 13 and 14 belong to bars. At column 3 the remainder is
            // -1, which matches neither value, so it rightly counts as a gap.
            bool bar = (x - 4) % 3 == 0 || (x - 4) % 3 == 1;
            // The bars have already replaced the opening's colours with iron, so the colour test
            // alone would skip every crossing; `bar` lets the cross bar pass over them.
            if (img.at(x, y) == PAL_DEEP_SHADOW || img.at(x, y) == stone(1) || bar) {
                img.at(x, y) = iron(bar ? 5 : 3);
                img.at(x, y + 1) = iron(bar ? 2 : 1);
            }
        }
    }
    // Rivets where the bars cross.
    for (int x : {4, 7, 10, 13})
        for (int y : {6, 11, 16}) img.at(x, y) = palFamily(FAM_GOLD, 3);
    return img;
}

ArtImage woodenDoorFace() {
    ArtImage img = gateFrame(3);
    Mask door(W, H);
    // One column narrower than the opening on each side, so a line of deep shadow stays visible
    // round the door.
    maskRect(door, 4, 7, 13, 21);
    maskEllipse(door, 9, 7.2, 5.0, 3.4);
    maskRect(door, 0, 0, 19, 3, false);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (!door.get(x, y)) continue;
            // Planks repeat every three columns as a dark seam, a light and a middle tone. Door
            // pixels start at column 4, so the remainder is not negative.
            int plank = (x - 4) % 3;
            img.at(x, y) = plank == 0 ? wood(2) : (plank == 1 ? wood(5) : wood(4));
        }
    // Iron bands with studs, a ring handle.
    for (int y : {9, 17})
        for (int x = 4; x <= 13; ++x) {
            img.at(x, y) = iron(3);
            img.at(x, y + 1) = iron(1);
            // Picks columns 4, 7, 10 and 13, the same ones as the dark seams, so every stud sits
            // on a joint between planks.
            if (x % 3 == 1) img.at(x, y) = iron(5);
        }
    // Six gold pixels round the handle's middle, painted after the bands and the planks so that
    // nothing covers them.
    img.at(11, 13) = palFamily(FAM_GOLD, 4);
    img.at(12, 13) = palFamily(FAM_GOLD, 2);
    img.at(11, 14) = palFamily(FAM_GOLD, 2);
    img.at(10, 14) = palFamily(FAM_GOLD, 3);
    img.at(12, 14) = palFamily(FAM_GOLD, 3);
    img.at(11, 15) = palFamily(FAM_GOLD, 2);
    return img;
}

ArtImage picketGateFace() {
    ArtImage img = gateFrame(5);
    // A low gate of white-painted pickets with pointed tops in the lower part
    // of the opening, two rails and a brace.
    for (int x : {3, 6, 9, 12}) {
        // Each picket is two pixels wide with one open column after it, where the shadow of the
        // opening shows. No colour test is needed, since the straight part of the opening begins
        // at row 8, above the pickets.
        for (int y = 11; y <= 21; ++y) {
            img.at(x, y) = bone(15);
            img.at(x + 1, y) = bone(10);
        }
        // The top narrows from two pixels on row 10 to one on row 9, which forms the point.
        img.at(x, 10) = bone(14);
        img.at(x + 1, 10) = bone(8);
        img.at(x, 9) = bone(12);
    }
    for (int y : {13, 19})
        for (int x = 3; x <= 14; ++x) {
            // Painted after the pickets, so the rails run across in front of them and close the
            // gaps on their rows.
            img.at(x, y) = bone(13);
            img.at(x + 1 > 14 ? 14 : x, y + 1) = bone(5);
        }
    for (int i = 0; i <= 4; ++i) {
        // Two columns over and one row up at each step, with two pixels a step, give an unbroken
        // slant from (4, 18) to (13, 14), between the two rails.
        int x = 4 + i * 2, y = 18 - i;
        img.at(x, y) = bone(11);
        img.at(x + 1, y) = bone(9);
    }
    // Brass hinges and latch.
    img.at(3, 14) = img.at(3, 18) = palFamily(FAM_GOLD, 2);
    img.at(14, 16) = palFamily(FAM_GOLD, 4);
    img.at(13, 16) = palFamily(FAM_GOLD, 2);
    return img;
}

ArtImage wallFace() {
    ArtImage img = drawBody(STONE_BODY);
    // Courses of blocks, each block lit on top/left, shaded on bottom/right.
    const int courseH = 5;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Keeps the cut corners clear. This and the rim loops below take 0 to mean outside the
            // tile, so no stone shade may have index 0.
            if (img.at(x, y) == 0) continue;
            if (x > 17 || y > 23) continue;
            // Blocks are nine columns wide and five rows high, joints included, and every second
            // course is shifted by four so that upright joints do not line up. At (4, 7) the
            // course is 1, and (4 + 4) % 9 = 8 makes it a joint.
            int course = y / courseH;
            int offset = course % 2 == 0 ? 0 : 4;
            int bx = (x + offset) % 9;
            int by = y % courseH;
            uint8_t v;
            // The order of the tests sets the priority: joints first, then the lit edges, then the
            // shaded ones. What is left gets a speckle computed from the position, so the stone
            // looks uneven but comes out the same every time.
            if (by == courseH - 1 || bx == 8) v = stone(1);
            else if (by == 0 || bx == 0) v = stone(6);
            else if (by == courseH - 2 || bx == 7) v = stone(3);
            else v = ((x * 7 + y * 13 + course * 5) % 11 == 0) ? stone(3) : stone(4 + ((x + y * 3) % 5 == 0));
            img.at(x, y) = v;
        }
    // The courses have painted over the body's highlight, so the top row gets it back here and the
    // left column in the next loop.
    for (int x = 0; x <= 17; ++x)
        if (img.at(x, 0)) img.at(x, 0) = stone(7);
    for (int y = 0; y <= 23; ++y)
        if (img.at(0, y)) img.at(0, y) = stone(7);
    return img;
}

// A periodic slate lattice in the dark backdrop shades: diamonds through
// the middles of the edges, a small four-petal rosette in each diamond.
ArtImage patternFace() {
    // Unlike the other faces this one does not start from drawBody: it fills the whole cell with
    // no cut corners, so that copies placed side by side join up.
    ArtImage img(W, H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Distances are measured from the cell's middle to pixel centres and scaled to 0..1.
            // Opposite borders therefore get equal values, which is what makes the pattern
            // continue across cells.
            double u = std::fabs((x + 0.5) - 10.0) / 10.0;
            double v = std::fabs((y + 0.5) - 13.0) / 13.0;
            double d = u + v;  // 1 on the diamond's edge
            // Shades fall off from the middle outward. The cast cuts toward zero, so a corner
            // pixel with d about 1.91 gets 14 - 5 = 9.
            int level = 14 + int(6 * (1 - d));
            double edge = std::fabs(d - 1.0);
            // The narrow band on the diamond's edge becomes a line of level 26, flanked by 8 on
            // the inside and 20 on the outside, which gives it relief.
            if (edge < 0.06) level = 26;
            else if (edge < 0.13) level = d < 1 ? 8 : 20;
            double r = std::hypot((x + 0.5 - 10) / 1.0, (y + 0.5 - 13) / 1.0);
            double a = std::atan2(y + 0.5 - 13, x + 0.5 - 10);
            // The radius swings between 1.6 and 4.8 four times round the circle, which makes four
            // petals along the axes. They are decided last and so replace the lattice shade
            // beneath them.
            double petal = 3.2 + 1.6 * std::cos(4 * a);
            if (r < petal) level = r < 1.5 ? 40 : 30 - int(r * 2);
            img.at(x, y) = palShade(level < 0 ? 0 : level);
        }
    // The rosettes' small twins at the corners (they meet across edges).
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Measures to the nearest corner, so all four are treated alike. A corner pixel has dx
            // = dy = 0.5, which gives a sum of squares of 0.5 and level 34; where four cells meet,
            // these pixels form one dot.
            double dx = std::min(x + 0.5, W - x - 0.5), dy = std::min(y + 0.5, H - y - 0.5);
            if (dx * dx + dy * dy < 2.3) img.at(x, y) = palShade(dx + dy < 1.5 ? 34 : 26);
        }
    return img;
}

ArtImage tileBackFace() {
    ArtImage img = drawBody(IVORY);
    // A jade field with a gold lattice inside the ivory rim.
    for (int y = 2; y <= 21; ++y)
        for (int x = 2; x <= 15; ++x) {
            // Two sets of diagonals, six pixels apart. x - y can go down to -19; adding 60, a
            // multiple of 6, keeps the remainder from going negative without shifting the lines.
            int a = (x + y) % 6, b = (x - y + 60) % 6;
            uint8_t v = palFamily(FAM_JADE, (x + y) > 26 ? 1 : 2);
            if (a == 0 || b == 0) v = palFamily(FAM_GOLD, 3);
            // Marks the middle of each lattice diamond, for example pixel (3, 6), where both
            // remainders are 3.
            if ((a == 3) && (b == 3)) v = palFamily(FAM_JADE, 4);
            img.at(x, y) = v;
        }
    // Dark along the top and left, light along the bottom and right, so the field looks sunk into
    // the ivory. The column loop runs second and decides the corners.
    for (int x = 2; x <= 15; ++x) {
        img.at(x, 2) = palFamily(FAM_JADE, 0);
        img.at(x, 21) = palFamily(FAM_JADE, 4);
    }
    for (int y = 2; y <= 21; ++y) {
        img.at(2, y) = palFamily(FAM_JADE, 0);
        img.at(15, y) = palFamily(FAM_JADE, 4);
    }
    // Painted after the lattice and its border, so the medal covers the lines that cross the
    // middle of the face.
    Mask medal(W, H);
    maskCircle(medal, 9, 12, 3.4);
    paintBevel(img, medal, palFamily(FAM_GOLD, 5), palFamily(FAM_GOLD, 3), palFamily(FAM_GOLD, 1));
    paintOutline(img, medal, palFamily(FAM_JADE, 0), true);
    img.at(9, 12) = palFamily(FAM_RED, 2);
    return img;
}

}  // namespace

// Codes 42 to 47 build complete faces of their own, and the rest go to ordinaryFace. A negative
// code is treated as 0, and a code above 47 ends in the default pictogram, so every input yields a
// face.
ArtImage makeTileFace(int code) {
    switch (code) {
        case 42: return portcullisFace();
        case 43: return woodenDoorFace();
        case 44: return picketGateFace();
        case 45: return wallFace();
        case 46: return patternFace();
        case 47: return tileBackFace();
        default: return ordinaryFace(code < 0 ? 0 : code);
    }
}
