// The game palette: the palette of entry 70, loaded into the DAC at start-up
// and used by every screen but the title. Components are 8-bit (the loader
// keeps the top six bits).
//
// Plan of the fixed roles (index constants in palette.h):
//
//   index     role                                   colours
//   -------   ------------------------------------   ------------------------------
//   0         separators, number-field background    black
//   1..15     the classic text colours but for the   2 gold (scores, the name being
//             four the score table writes in (2, 7,  typed), 7 muted ice blue (places),
//             10, 14); 12 is the title lettering,    10 bright gold (title), 12 light
//             14 also the editor's slot marks, 15    red (title lettering), 14 pale
//             banner text                            ice (names, slot marks), 15 white
//   16..31    tile body                              bone/ivory, deep shadow .. white
//   32..103   twelve colour families x 6 steps       red, orange, gold, green, jade,
//             for the symbols on the faces and any   blue, sky, purple, pink, brown,
//             other drawing                          ink, lime; dark .. light
//   104       deep shadow                            blue-black
//   105..168  the 64 backdrop shades (105 + level),  one slate-blue hue, dark .. light,
//             also the panels and their buttons;     every component rising, so the
//             pressed-button colours 123, 125, 126,  brightness rises monotonically;
//             127, 137, 156..159 and the button      123/125/126/127 are dark,
//             face 166 lie in this ramp              156..159/166 light
//   169..171  accents                                bright cyan, deep red, hot pink
//   172       dot at a path's corner                 vivid red (on the marker's core)
//   173..179  path marker                            dark brown .. yellow .. white-hot
//   180       dialog box inner outline               medium blue
//   182       dialog box fill                        deep blue
//   183..190  stone                                  greys
//   191..198  wood                                   browns
//   199..204  iron                                   blue-tinged steel greys
//   205..216  fire of the removal burst              white-hot .. yellow .. red
//   217..222  smoke of the removal burst             light .. dark grey
//   223       numbers, password, dialog text         amber: legible on 0 and on 182
//   224       back side of a flipping character      dark amber
//   226       dialog box outer outline               pale blue
//   227..234  gold                                   dark .. light
//   181, 225, 235..249                               unused, black
//   250..255  mouse pointer, loaded at run time      greys as placeholders
#include <cstddef>  // size_t, used by art.h

#include "art.h"
#include "palette.h"

#include <cmath>

namespace {

struct Rgb {
    int r, g, b;
};

void put(Palette8& pal, int index, Rgb c) {
    pal[size_t(index) * 3 + 0] = uint8_t(c.r);
    pal[size_t(index) * 3 + 1] = uint8_t(c.g);
    pal[size_t(index) * 3 + 2] = uint8_t(c.b);
}

// Piecewise-linear interpolation through evenly spaced key colours.
Rgb rampColour(const Rgb* keys, int keyCount, double t) {
    double pos = t * (keyCount - 1);
    int i = int(std::floor(pos));
    if (i >= keyCount - 1) return keys[keyCount - 1];
    double f = pos - i;
    const Rgb& a = keys[i];
    const Rgb& b = keys[i + 1];
    return {int(std::lround(a.r + (b.r - a.r) * f)), int(std::lround(a.g + (b.g - a.g) * f)),
            int(std::lround(a.b + (b.b - a.b) * f))};
}

void putRamp(Palette8& pal, int first, int count, const Rgb* keys, int keyCount) {
    for (int i = 0; i < count; ++i) put(pal, first + i, rampColour(keys, keyCount, double(i) / (count - 1)));
}

void putList(Palette8& pal, int first, const Rgb* colours, int count) {
    for (int i = 0; i < count; ++i) put(pal, first + i, colours[i]);
}

// The classic sixteen, but for the four the score table writes in: 10 its
// title in bright gold, 7 the place numbers in a muted ice blue, 14 the
// names in pale ice and 2 the scores in gold, all on the table's slate
// cells, each at least 4.5 : 1 against them; a name is typed in the gold on
// black.
const Rgb TEXT_COLOURS[16] = {
    {0, 0, 0},       {0, 0, 170},     {244, 194, 76}, {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},   {128, 168, 220},
    {85, 85, 85},    {85, 85, 255},   {255, 228, 132}, {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {214, 230, 252}, {255, 255, 255},
};

const Rgb BONE_KEYS[] = {{52, 34, 22}, {120, 88, 56}, {178, 148, 104}, {218, 198, 156},
                         {240, 228, 196}, {252, 246, 226}, {255, 255, 248}};

const Rgb FAMILIES[PAL_FAMILY_COUNT][PAL_FAMILY_STEPS] = {
    {{84, 0, 10}, {145, 10, 18}, {204, 26, 26}, {236, 64, 50}, {250, 124, 104}, {255, 188, 172}},
    {{104, 38, 0}, {172, 72, 0}, {226, 112, 10}, {250, 148, 40}, {255, 188, 92}, {255, 222, 162}},
    {{104, 72, 0}, {162, 120, 0}, {216, 170, 12}, {246, 206, 42}, {255, 232, 104}, {255, 246, 178}},
    {{0, 52, 12}, {8, 96, 26}, {28, 142, 40}, {70, 186, 60}, {132, 222, 102}, {198, 246, 172}},
    {{0, 56, 52}, {0, 102, 92}, {10, 146, 126}, {40, 186, 160}, {112, 222, 202}, {186, 246, 232}},
    {{6, 16, 84}, {16, 42, 152}, {32, 78, 208}, {72, 122, 242}, {132, 172, 252}, {196, 216, 255}},
    {{10, 62, 112}, {30, 102, 172}, {60, 146, 216}, {100, 186, 242}, {152, 216, 252}, {206, 238, 255}},
    {{46, 6, 72}, {86, 22, 132}, {126, 46, 182}, {162, 88, 218}, {196, 142, 242}, {226, 196, 255}},
    {{92, 0, 46}, {152, 16, 86}, {206, 42, 126}, {236, 92, 162}, {250, 152, 196}, {255, 202, 226}},
    {{52, 26, 10}, {92, 52, 20}, {132, 82, 40}, {172, 116, 66}, {206, 156, 106}, {236, 202, 162}},
    {{12, 14, 28}, {36, 40, 58}, {72, 74, 94}, {112, 114, 132}, {156, 160, 174}, {202, 204, 214}},
    {{52, 72, 0}, {92, 122, 0}, {136, 172, 12}, {176, 206, 42}, {212, 236, 92}, {236, 250, 162}},
};

// Slate blue, every component rising from near black to a pale ice blue.
const Rgb SHADE_KEYS[] = {{3, 6, 16}, {14, 26, 56}, {30, 56, 100}, {54, 92, 144},
                          {92, 134, 184}, {146, 182, 220}, {208, 226, 244}, {236, 244, 252}};

const Rgb STONE[PAL_STONE_COUNT] = {{38, 37, 40},   {60, 58, 60},    {84, 82, 82},    {110, 107, 104},
                                    {136, 133, 128}, {162, 158, 150}, {188, 184, 174}, {214, 210, 200}};
const Rgb WOOD[PAL_WOOD_COUNT] = {{46, 22, 8},   {76, 40, 14},   {106, 60, 24},  {136, 82, 36},
                                  {162, 106, 50}, {188, 132, 68}, {212, 162, 94}, {232, 192, 130}};
const Rgb IRON[PAL_IRON_COUNT] = {{28, 32, 40},    {52, 58, 70},    {84, 92, 106},
                                  {120, 128, 144}, {162, 170, 184}, {208, 214, 226}};
const Rgb FIRE[PAL_FIRE_COUNT] = {{255, 255, 236}, {255, 250, 182}, {255, 240, 120}, {255, 216, 62},
                                  {255, 186, 30},  {250, 150, 16},  {240, 114, 10},  {224, 80, 6},
                                  {198, 50, 6},    {164, 30, 6},    {124, 18, 6},    {84, 10, 6}};
const Rgb SMOKE[PAL_SMOKE_COUNT] = {{172, 166, 160}, {142, 136, 132}, {112, 108, 106},
                                    {84, 82, 82},    {60, 58, 60},    {38, 37, 40}};
const Rgb MARKER[PAL_MARKER_COUNT] = {{64, 22, 0},    {132, 52, 0},    {202, 102, 0},  {242, 162, 22},
                                      {255, 212, 62}, {255, 242, 152}, {255, 255, 232}};
const Rgb GOLD[PAL_GOLD_COUNT] = {{70, 44, 4},    {112, 74, 10},  {152, 106, 20}, {192, 142, 30},
                                  {222, 176, 50}, {242, 206, 86}, {252, 230, 142}, {255, 248, 212}};

Palette8 buildGamePalette() {
    Palette8 pal{};
    putList(pal, 0, TEXT_COLOURS, 16);
    putRamp(pal, PAL_BONE_FIRST, PAL_BONE_COUNT, BONE_KEYS, 7);
    for (int f = 0; f < PAL_FAMILY_COUNT; ++f) putList(pal, palFamily(f, 0), FAMILIES[f], PAL_FAMILY_STEPS);
    put(pal, PAL_DEEP_SHADOW, {6, 8, 18});
    putRamp(pal, PAL_SHADE_FIRST, PAL_SHADE_COUNT, SHADE_KEYS, 8);
    put(pal, PAL_ACCENT_CYAN, {80, 232, 255});
    put(pal, PAL_ACCENT_DEEP_RED, {122, 0, 12});
    put(pal, PAL_ACCENT_PINK, {255, 82, 162});
    put(pal, PAL_PATH_DOT, {226, 0, 30});
    putList(pal, PAL_MARKER_FIRST, MARKER, PAL_MARKER_COUNT);
    put(pal, PAL_DIALOG_INNER, {62, 98, 164});
    put(pal, PAL_DIALOG_FILL, {16, 38, 86});
    putList(pal, PAL_STONE_FIRST, STONE, PAL_STONE_COUNT);
    putList(pal, PAL_WOOD_FIRST, WOOD, PAL_WOOD_COUNT);
    putList(pal, PAL_IRON_FIRST, IRON, PAL_IRON_COUNT);
    putList(pal, PAL_FIRE_FIRST, FIRE, PAL_FIRE_COUNT);
    putList(pal, PAL_SMOKE_FIRST, SMOKE, PAL_SMOKE_COUNT);
    put(pal, PAL_NUMBER_TEXT, {255, 222, 110});
    put(pal, PAL_FLIP_BACK, {150, 90, 20});
    put(pal, PAL_DIALOG_OUTER, {172, 202, 242});
    putList(pal, PAL_GOLD_FIRST, GOLD, PAL_GOLD_COUNT);
    const Rgb pointer[6] = {{0, 0, 0}, {64, 64, 64}, {128, 128, 128}, {192, 192, 192}, {232, 232, 232}, {255, 255, 255}};
    putList(pal, PAL_POINTER_FIRST, pointer, 6);
    return pal;
}

}  // namespace

const Palette8& gamePalette8() {
    static const Palette8 palette = buildGamePalette();
    return palette;
}
