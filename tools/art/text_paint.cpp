// The two pixel fonts and their glyphs, masks made from text, and the
// raised and sunken boxes.
#include "text_paint.h"

#include "palette.h"

#include <algorithm>
#include <cstring>

namespace {

// A glyph: rows of '#' (set) and '.' (clear), all rows of one glyph equally
// long; the row length is the glyph's width.
struct Glyph {
    char ch;
    // Seven entries serve both fonts. A label glyph fills only the first five, so its last two
    // pointers are null and must not be read; a display glyph fills all seven.
    const char* rows[7];
};

// Only capitals, digits and a few signs have entries, and lower case has none. The two-column
// space moves the pen three columns, because the one-pixel gap is added to it as to any other
// glyph.
const Glyph LABEL_GLYPHS[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}},
    {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}},
    {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}},
    {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}},
    {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
    {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
    {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#...#", "#...#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {'0', {"###", "#.#", "#.#", "#.#", "###"}},
    {'1', {".#", "##", ".#", ".#", ".#"}},
    {'2', {"##.", "..#", ".#.", "#..", "###"}},
    {'3', {"##.", "..#", ".#.", "..#", "##."}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}},
    {'5', {"###", "#..", "##.", "..#", "##."}},
    {'6', {".##", "#..", "###", "#.#", "###"}},
    {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}},
    {'9', {"###", "#.#", "###", "..#", "##."}},
    {'+', {"...", ".#.", "###", ".#.", "..."}},
    {'-', {"...", "...", "###", "...", "..."}},
    {'?', {"##.", "..#", ".#.", "...", ".#."}},
    {'.', {".", ".", ".", ".", "#"}},
    {'!', {"#", "#", "#", ".", "#"}},
    {':', {".", "#", ".", "#", "."}},
    {'/', {"..#", "..#", ".#.", "#..", "#.."}},
    {' ', {"..", "..", "..", "..", ".."}},
};

// This set is smaller than the label set: '+', '?', ':' and '/' are absent. A text that is
// complete in the label font can therefore lose characters here without any sign of it.
const Glyph DISPLAY_GLYPHS[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".###.", "#...#", "#....", ".###.", "....#", "#...#", ".###."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {'!', {"#", "#", "#", "#", "#", ".", "#"}},
    {'-', {"...", "...", "...", "###", "...", "...", "..."}},
    {'.', {".", ".", ".", ".", ".", ".", "#"}},
    {' ', {"...", "...", "...", "...", "...", "...", "..."}},
};

// The array is taken by reference so that N is deduced and both tables, though of different
// lengths, share one search. The result points into the static table and stays valid; null means
// the font has no such character.
template <size_t N>
const Glyph* findGlyph(const Glyph (&table)[N], char ch) {
    for (const Glyph& g : table)
        if (g.ch == ch) return &g;
    return nullptr;
}

// The first row is measured for the whole glyph, which holds only while all its rows are equally
// long. A shorter later row would be read past its end by the drawing loops.
int glyphWidth(const Glyph* g) { return g ? int(std::strlen(g->rows[0])) : 0; }

}  // namespace

// The shapes here are clipped by this test alone, pixel by pixel, which is why callers may let
// text, shadows and rectangles hang over the image border.
void setPixel(ArtImage& image, int x, int y, uint8_t colour) {
    if (image.inside(x, y)) image.at(x, y) = colour;
}

// Measures with the same rules by which drawLabelText moves its pen, so the two must change
// together. "AB" gives 3 + 1 + 3 + 1 = 8, less the last gap, 7.
int labelTextWidth(const char* text) {
    int width = 0;
    for (const char* p = text; *p; ++p) {
        const Glyph* g = findGlyph(LABEL_GLYPHS, *p);
        if (!g) continue;
        width += glyphWidth(g) + 1;
    }
    // The gap after the last glyph is not part of the text. Empty text, or text with no known
    // character, gives 0 and not -1.
    return width > 0 ? width - 1 : 0;
}

void drawLabelText(ArtImage& image, int x, int y, const char* text, uint8_t colour) {
    for (const char* p = text; *p; ++p) {
        const Glyph* g = findGlyph(LABEL_GLYPHS, *p);
        // An unknown character takes no room at all, neither a width nor a gap, just as in
        // labelTextWidth.
        if (!g) continue;
        int w = glyphWidth(g);
        // The row count is fixed at five because rows 5 and 6 of a label glyph are null pointers.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < w; ++c)
                if (g->rows[r][c] == '#') setPixel(image, x + c, y + r, colour);
        x += w + 1;
    }
}

void drawLabelCentred(ArtImage& image, int centreX, int y, const char* text, uint8_t colour) {
    // A width of 7 starts 3 columns left of centreX and leaves 3 to its right. An even width
    // cannot be split evenly: 8 also starts 3 to the left and has its extra column on the right.
    drawLabelText(image, centreX - (labelTextWidth(text) - 1) / 2, y, text, colour);
}

// Runs over the text twice, first to size the mask and then to fill it, with the same steps both
// times. "HI" with 2 x 3 blocks and a gap of 2 measures 12 + 8 - 2 = 18 columns by 21 rows; the H
// covers columns 0..9 and the I 12..17.
ArtImage displayTextMask(const char* text, int blockWidth, int blockHeight, int gap) {
    int width = 0;
    for (const char* p = text; *p; ++p) {
        const Glyph* g = findGlyph(DISPLAY_GLYPHS, *p);
        if (g) width += glyphWidth(g) * blockWidth + gap;
    }
    // Takes off the gap after the last glyph. Text without a known glyph would end at zero or
    // below, so it yields a clear mask one column wide instead.
    width = std::max(1, width - gap);
    ArtImage mask(width, 7 * blockHeight, 0);
    int x = 0;
    for (const char* p = text; *p; ++p) {
        const Glyph* g = findGlyph(DISPLAY_GLYPHS, *p);
        if (!g) continue;
        int w = glyphWidth(g);
        // Each set cell becomes a block. fillRect includes both corners, so the far edge is one
        // less than the start of the next block and neighbouring blocks touch without overlapping.
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < w; ++c)
                if (g->rows[r][c] == '#')
                    fillRect(mask, x + c * blockWidth, r * blockHeight, x + (c + 1) * blockWidth - 1,
                             (r + 1) * blockHeight - 1, 1);
        x += w * blockWidth + gap;
    }
    return mask;
}

// Any value other than 0 counts as set, and clear mask pixels leave the image as it was, so
// several stamps can be layered.
void stampMask(ArtImage& image, const ArtImage& mask, int x, int y, uint8_t colour) {
    for (int my = 0; my < mask.height; ++my)
        for (int mx = 0; mx < mask.width; ++mx)
            if (mask.at(mx, my)) setPixel(image, x + mx, y + my, colour);
}

// The result goes to a second image; growing in place would let freshly set pixels grow again
// later in the scan. The size stays the same and growth past the border is lost, so a mask that
// reaches its border has to go through padMask first.
ArtImage growMask(const ArtImage& mask, int radius) {
    ArtImage grown(mask.width, mask.height, 0);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            if (!mask.at(x, y)) continue;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) setPixel(grown, x + dx, y + dy, 1);
        }
    return grown;
}

// Pixels are written straight to their shifted place without setPixel's test, so margin must not
// be negative.
ArtImage padMask(const ArtImage& mask, int margin) {
    ArtImage padded(mask.width + 2 * margin, mask.height + 2 * margin, 0);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) padded.at(x + margin, y + margin) = mask.at(x, y);
    return padded;
}

// Paints from back to front: shadow, outline, then face, each covering part of the one before. (x,
// y) is where the unpadded mask's top left lands; the outline reaches one pixel further out on
// every side.
void drawLettering(ArtImage& image, const ArtImage& mask, int x, int y, const LetterStyle& style) {
    // Even a depth of 0 leaves one clear pixel round the mask, the room that growing by 1 needs.
    int margin = style.depth + 1;
    ArtImage padded = padMask(mask, margin);
    ArtImage outline = growMask(padded, 1);
    int ox = x - margin;
    int oy = y - margin;
    // The outline is stamped once for every step of the diagonal, so the shadow is a solid slab
    // and not a detached copy. Depth 3 stamps at offsets 3, 2 and 1; depth 0 stamps none.
    for (int d = style.depth; d >= 1; --d) stampMask(image, outline, ox + d, oy + d, style.shadow);
    stampMask(image, outline, ox, oy, style.outline);
    // Anything outside the padded mask counts as clear, so the neighbour tests below need no
    // border case.
    auto set = [&](int px, int py) { return padded.inside(px, py) && padded.at(px, py); };
    for (int py = 0; py < padded.height; ++py) {
        // Spreads the ramp over the height of the unpadded mask. With 21 rows and 8 colours, row 0
        // gives step 0, row 10 gives 10 * 7 / 20 = 3 and row 20 gives 7. A mask one row high would
        // divide by zero and uses step 0.
        int step = (mask.height > 1) ? (py - margin) * (style.rampCount - 1) / (mask.height - 1) : 0;
        // Rows in the padding can fall outside the ramp. The clamp needs rampCount to be at least
        // 1, or its upper bound would lie below its lower one.
        step = std::clamp(step, 0, style.rampCount - 1);
        // A rising ramp is read backwards, so the top of the letters gets the light end of it.
        uint8_t face = style.rampRising ? uint8_t(style.rampFirst + style.rampCount - 1 - step)
                                        : uint8_t(style.rampFirst + step);
        for (int px = 0; px < padded.width; ++px) {
            if (!set(px, py)) continue;
            uint8_t c = face;
            // The pixel above is tested first, so a stroke only one pixel high takes the highlight
            // and not the shade.
            if (!set(px, py - 1)) c = style.highlight;
            else if (!set(px, py + 1)) c = style.edgeShade;
            setPixel(image, ox + px, oy + py, c);
        }
    }
}

// Corners given in the wrong order make the loops empty, and nothing is drawn.
void fillRect(ArtImage& image, int x1, int y1, int x2, int y2, uint8_t colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) setPixel(image, x, y, colour);
}

// Passing the same colour twice also makes bevelRect keep that colour at the two corners it would
// otherwise blend.
void frameRect(ArtImage& image, int x1, int y1, int x2, int y2, uint8_t colour) {
    bevelRect(image, x1, y1, x2, y2, colour, colour);
}

void bevelRect(ArtImage& image, int x1, int y1, int x2, int y2, uint8_t light, uint8_t dark) {
    for (int x = x1; x <= x2; ++x) {
        setPixel(image, x, y1, light);
        setPixel(image, x, y2, dark);
    }
    // The columns run after the rows and overwrite the ends of them, which would leave the top
    // right corner dark and the bottom left one light.
    for (int y = y1; y <= y2; ++y) {
        setPixel(image, x1, y, light);
        setPixel(image, x2, y, dark);
    }
    // Where a light edge meets a dark one, the corner gets a shade between the two; with equal
    // colours it keeps that colour, so a plain frame stays unbroken.
    setPixel(image, x2, y1, light == dark ? light : palShade(40));
    setPixel(image, x1, y2, light == dark ? light : palShade(40));
}

void drawRaisedButton(ArtImage& image, int x1, int y1, int x2, int y2) {
    // The frame lies one pixel outside the rectangle, so a button covers two more columns and rows
    // than its corners say. The face is filled before the bevel, which is drawn over its border
    // pixels.
    frameRect(image, x1 - 1, y1 - 1, x2 + 1, y2 + 1, PAL_DEEP_SHADOW);
    fillRect(image, x1, y1, x2, y2, PAL_BUTTON_FACE);
    bevelRect(image, x1, y1, x2, y2, PAL_BUTTON_LIGHT_EDGE, PAL_BUTTON_DARK_EDGE);
    // An inner shade just inside the dark edges gives the face its roundness.
    for (int x = x1 + 1; x <= x2 - 1; ++x) setPixel(image, x, y2 - 1, palShade(52));
    for (int y = y1 + 1; y <= y2 - 1; ++y) setPixel(image, x2 - 1, y, palShade(52));
}

// The same bevel with the shades exchanged: the darker goes in as `light` and the lighter as
// `dark`, so the rectangle looks pressed in.
void drawSunkenWell(ArtImage& image, int x1, int y1, int x2, int y2) {
    fillRect(image, x1, y1, x2, y2, PAL_BLACK);
    bevelRect(image, x1, y1, x2, y2, palShade(8), palShade(44));
}

// Rows end at their zero character and may differ in length. The first matching key entry wins,
// and a character is left clear only because no entry matches it, so '.' must stay out of the key.
void drawSprite(ArtImage& image, int x, int y, const char* const* rows, int rowCount, const SpriteKey* key) {
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; rows[r][c]; ++c) {
            char ch = rows[r][c];
            for (const SpriteKey* k = key; k->symbol; ++k)
                if (k->symbol == ch) {
                    setPixel(image, x + c, y + r, k->colour);
                    break;
                }
        }
}

// The state wraps modulo 2^32. The low bits of such a generator repeat after short periods, so the
// lowest eight are dropped, leaving 0..16777215. State 1 becomes 1103527590 and returns 4310654.
uint32_t ArtRandom::next() {
    state = state * 1103515245u + 12345u;
    return (state >> 8) & 0xFFFFFF;
}

// A limit of 0 or less returns 0 without drawing a number, so the sequence does not advance. A
// texture is repeatable only if its calls come in the same order.
int ArtRandom::below(int limit) { return limit > 0 ? int(next() % uint32_t(limit)) : 0; }
