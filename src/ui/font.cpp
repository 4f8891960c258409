// The 5 x 7 font and its drawing.
#include "ui/font.h"

#include "sound/delay.h"
#include "ui/bitmap.h"

namespace {

using GlyphRows = const char* [GLYPH_HEIGHT];

// The glyphs as pictures: "#" a set pixel, "." a clear one.
constexpr GlyphRows GLYPH_PICTURES[GLYPH_COUNT] = {
    {".###.", "##..#", "##..#", "##..#", "##..#", "##..#", ".###."},  // 0
    {"...#.", "..##.", ".###.", "..##.", "..##.", "..##.", ".####"},  // 1
    {".###.", "#...#", "...##", "..##.", ".##..", "##...", "#####"},  // 2
    {".###.", "#..##", "...##", "..##.", "...##", "#..##", ".###."},  // 3
    {"..##.", ".###.", "#.##.", "#.##.", "#####", "..##.", "..##."},  // 4
    {"#####", "#....", "####.", "#..##", "...##", "#..##", ".###."},  // 5
    {".###.", "##..#", "##...", "####.", "##..#", "##..#", ".###."},  // 6
    {"#####", "....#", "...##", "..##.", ".##..", ".##..", ".##.."},  // 7
    {".###.", "##..#", "###.#", ".###.", "#.###", "#..##", ".###."},  // 8
    {".###.", "#..##", "#..##", ".####", "...##", "#..##", ".###."},  // 9
    {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."},  // :
    {".....", ".##..", ".##..", ".....", ".##..", ".##..", "..#.."},  // ;
    {"...##", "..##.", ".##..", "##...", ".##..", "..##.", "...##"},  // <
    {".....", ".....", "#####", ".....", "#####", ".....", "....."},  // =
    {"##...", ".##..", "..##.", "...##", "..##.", ".##..", "##..."},  // >
    {".###.", "#..##", "...##", "..##.", "..##.", ".....", "..##."},  // ?
    {".###.", "##..#", "##.##", "##.##", "##.##", "##...", ".####"},  // @
    {"..#..", ".#.#.", "##..#", "##..#", "#####", "##..#", "##..#"},  // A
    {"####.", "##..#", "##..#", "####.", "##..#", "##..#", "####."},  // B
    {".###.", "##..#", "##...", "##...", "##...", "##..#", ".###."},  // C
    {"####.", "##..#", "##..#", "##..#", "##..#", "##..#", "####."},  // D
    {"#####", "##...", "##...", "#####", "##...", "##...", "#####"},  // E
    {"#####", "##...", "##...", "#####", "##...", "##...", "##..."},  // F
    {".###.", "##..#", "##...", "##.##", "##..#", "##..#", ".###."},  // G
    {"##..#", "##..#", "##..#", "#####", "##..#", "##..#", "##..#"},  // H
    {".##..", ".##..", ".##..", ".##..", ".##..", ".##..", ".##.."},  // I
    {"#####", "..##.", "..##.", "..##.", "..##.", "#.##.", ".##.."},  // J
    {"##..#", "##.#.", "###..", "##...", "###..", "##.#.", "##..#"},  // K
    {"##...", "##...", "##...", "##...", "##...", "##...", "#####"},  // L
    {"#...#", "##.##", "###.#", "##..#", "##..#", "##..#", "##..#"},  // M
    {"#...#", "##..#", "###.#", "#####", "##.##", "##..#", "##..#"},  // N
    {".###.", "##..#", "##..#", "##..#", "##..#", "##..#", ".###."},  // O
    {"####.", "##..#", "##..#", "####.", "##...", "##...", "##..."},  // P
    {".###.", "##..#", "##..#", "##..#", "###.#", "##.#.", ".##.#"},  // Q
    {"####.", "##..#", "##..#", "##..#", "####.", "##.#.", "##..#"},  // R
    {".###.", "##..#", "###..", ".###.", "..###", "#..##", ".###."},  // S
    {"####.", ".##..", ".##..", ".##..", ".##..", ".##..", ".##.."},  // T
    {"##..#", "##..#", "##..#", "##..#", "##..#", "##..#", ".###."},  // U
    {"##..#", "##..#", "##..#", "##..#", "##..#", ".#.#.", "..#.."},  // V
    {"##..#", "##..#", "##..#", "##..#", "###.#", "###.#", ".#.#."},  // W
    {"##..#", "##..#", ".#.#.", "..#..", ".#.#.", "##..#", "##..#"},  // X
    {"##..#", "##..#", "##..#", ".###.", "..#..", "..#..", "..#.."},  // Y
    {"#####", "....#", "...##", "..##.", ".##..", "##...", "#####"},  // Z
    {".....", ".....", ".....", ".....", ".....", ".....", "....."},  // space
};

// Turns the pictures into bytes of 0 and 1. It works from constants alone, so Font5x7 is ready
// before any start-up code runs. The pictures must follow the character codes from "0", with the
// space last, since glyphOf finds a glyph by that offset.
constexpr std::array<Glyph, GLYPH_COUNT> buildFont5x7() {
    std::array<Glyph, GLYPH_COUNT> table = {};
    for (int g = 0; g < GLYPH_COUNT; g++) {
        for (int r = 0; r < GLYPH_HEIGHT; r++) {
            for (int c = 0; c < GLYPH_WIDTH; c++) {
                table[g][r * GLYPH_WIDTH + c] = GLYPH_PICTURES[g][r][c] == '#' ? 1 : 0;
            }
        }
    }
    return table;
}

constexpr int SPACE_GLYPH = 43;
constexpr int NUMBER_FIELD_SIZE = 32;

// Which source row each image row of a flip frame shows: a row number, or
// BLANK_ROW (background only) or FULL_ROW (all five pixels set).
constexpr int BLANK_ROW = -1;
constexpr int FULL_ROW = -2;
constexpr int B = BLANK_ROW;
constexpr int F = FULL_ROW;
// Each line lists, for the image rows from top to bottom, the glyph row to show. Frame 3 keeps
// only rows 0, 3 and 6 around the middle, so the character looks squashed; frame 7 lists the rows
// backwards and so stands it on its head.
constexpr int FLIP_ROWS[FLIP_FRAMES][GLYPH_HEIGHT] = {
    {0, 1, 2, 3, 4, 5, 6},  // 1: standing
    {B, B, 2, 3, 4, 6, B},  // 2
    {B, B, 0, 3, 6, B, B},  // 3
    {B, B, B, F, B, B, B},  // 4: edge on
    {B, B, 6, 3, 0, B, B},  // 5: the back comes up
    {B, 6, 4, 3, 2, 0, B},  // 6
    {6, 5, 4, 3, 2, 1, 0},  // 7: upside down
    {B, 6, 4, 3, 2, 0, B},  // 8
    {B, B, 6, 3, 0, B, B},  // 9
    {B, B, B, F, B, B, B},  // 10: edge on
    {B, B, 0, 3, 6, B, B},  // 11
    {B, 0, 2, 3, 4, 6, B},  // 12: the new character
    {0, 1, 2, 3, 4, 5, 6},  // 13: standing
};
// The characters change over right after this frame, while the old one is squashed to three rows.
constexpr int LAST_FROM_FRAME = 11;

// Frame 10 counts as back and frame 4 does not, so the edge-on bar has the front colour the first
// time and the back colour the second.
bool isBackFrame(int frame) { return frame >= 5 && frame <= 10; }

// The one image behind every character drawn here, 4 + 35 = 39 bytes. Each draw fills the pixels
// and puts them on the screen at once, so nothing may rely on its contents between calls.
uint8_t glyphImage[BITMAP_HEADER_SIZE + GLYPH_SIZE];

void putGlyphImage(int x, int y) {
    setBitmapSize(glyphImage, GLYPH_WIDTH, GLYPH_HEIGHT);
    putBitmap(x, y, glyphImage);
}

// The value as a field of `width` characters (at most NUMBER_FIELD_SIZE - 1).
void formatNumberField(int32_t value, int width, char* field) {
    char digits[NUMBER_FIELD_SIZE];
    int length = 0;
    // Widened before negating, since the lowest 32-bit value has no positive counterpart in 32
    // bits.
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    do {
        digits[length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) digits[length++] = '-';
    for (int i = 0; i < width; i++) field[i] = '0';
    // Places the digits from the right and drops what does not fit: 12345 in width 3 becomes 345,
    // and 7 becomes 007.
    for (int i = 0; i < length && i < width; i++) field[width - 1 - i] = digits[i];
    // Takes the first place whatever stood there: -42 in width 6 goes from 000-42 to -00-42.
    if (value < 0) field[0] = '-';
    field[width] = '\0';
}

}  // namespace

const std::array<Glyph, GLYPH_COUNT> Font5x7 = buildFont5x7();

const uint8_t* glyphOf(char ch) {
    // The space has to be tested first, as its code 32 lies below "0" and the range check would
    // refuse it. For the rest the offset from "0" is the index, so "A" (65) gives glyph 17;
    // lower-case letters get none.
    if (ch == ' ') return Font5x7[SPACE_GLYPH].data();
    if (ch < '0' || ch > 'Z') return nullptr;
    return Font5x7[ch - '0'].data();
}

void drawChar(int x, int y, char ch, uint8_t foreground, uint8_t background) {
    const uint8_t* glyph = glyphOf(ch);
    // A character without a glyph leaves the old pixels on the screen rather than a blank cell.
    // The minus signs of drawNumber end here.
    if (!glyph) return;
    uint8_t* pixels = bitmapPixels(glyphImage);
    for (int i = 0; i < GLYPH_SIZE; i++) pixels[i] = glyph[i] ? foreground : background;
    putGlyphImage(x, y);
}

void drawText(int x, int y, const char* text, uint8_t foreground, uint8_t background) {
    // With glyphs 5 wide and 6 apart, the column between two characters is not painted; its colour
    // is whatever the caller drew before.
    for (int i = 0; text[i] != '\0'; i++) drawChar(x + GLYPH_ADVANCE * i, y, text[i], foreground, background);
}

void drawNumber(int x, int y, int32_t value, int width, uint8_t foreground, uint8_t background) {
    if (width <= 0) return;
    if (width > NUMBER_FIELD_SIZE - 1) width = NUMBER_FIELD_SIZE - 1;
    char field[NUMBER_FIELD_SIZE];
    formatNumberField(value, width, field);
    drawText(x, y, field, foreground, background);
}

void drawFlipFrame(int x, int y, char from, char to, uint8_t frontColour, uint8_t backColour, uint8_t background,
                   int frame) {
    if (frame < 1 || frame > FLIP_FRAMES) return;
    const uint8_t* glyph = glyphOf(frame <= LAST_FROM_FRAME ? from : to);
    if (!glyph) return;
    uint8_t ink = isBackFrame(frame) ? backColour : frontColour;
    uint8_t* pixels = bitmapPixels(glyphImage);
    for (int r = 0; r < GLYPH_HEIGHT; r++) {
        int source = FLIP_ROWS[frame - 1][r];
        for (int c = 0; c < GLYPH_WIDTH; c++) {
            // The order of the tests matters: both row markers are negative, and the glyph may be
            // read only for a real row.
            bool set = source == FULL_ROW || (source >= 0 && glyph[source * GLYPH_WIDTH + c]);
            pixels[r * GLYPH_WIDTH + c] = set ? ink : background;
        }
    }
    putGlyphImage(x, y);
}

// Blocks for about 13 * 0.02 = 0.26 s and leaves the new character standing in the front colour,
// so no drawChar is needed afterwards. If the new character has no glyph, the squashed old one of
// frame 11 stays on the screen.
void flipChar(int x, int y, char from, char to, uint8_t frontColour, uint8_t backColour, uint8_t background) {
    for (int frame = 1; frame <= FLIP_FRAMES; frame++) {
        drawFlipFrame(x, y, from, to, frontColour, backColour, background, frame);
        delaySeconds(FLIP_FRAME_PAUSE);
    }
}

void flipText(int x, int y, const char* from, const char* to, int length, uint8_t frontColour, uint8_t backColour,
              uint8_t background) {
    // With the frames on the outside all characters turn together, in about 0.26 s of pauses
    // whatever the length; ten flipped one by one would take 2.6 s. Both texts must hold at least
    // length characters, as no terminator is looked for.
    for (int frame = 1; frame <= FLIP_FRAMES; frame++) {
        for (int j = 0; j < length; j++) {
            drawFlipFrame(x + GLYPH_ADVANCE * j, y, from[j], to[j], frontColour, backColour, background, frame);
        }
        delaySeconds(FLIP_FRAME_PAUSE);
    }
}
