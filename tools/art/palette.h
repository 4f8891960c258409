// The game palette's index plan, shared by every drawing unit of the artwork
// generator (tiles.cpp, effects.cpp, panels.cpp, screens.cpp). The colours
// themselves are made in palette.cpp (gamePalette8); the full plan with the
// reasons for each range is written down there.
//
// Ranges:
//   0..15     the sixteen classic text colours, but for the score table's
//             four: 2 gold (scores, the name being typed), 7 muted ice
//             blue (place numbers), 10 bright gold (its title), 14 pale ice (names,
//             editor slot marks); 0 black, 12 light red = title lettering,
//             15 white = banners
//   16..31    tile body: bone/ivory, 16 steps from deep shadow to highlight
//   32..103   twelve colour families of six steps each (dark .. light), for
//             the tiles' symbols and any other art: use palFamily(F, step)
//   104       a very dark blue-black (deep shadow)
//   105..168  the 64 backdrop shades, one hue, dark (105) .. light (168);
//             the panels and their buttons are drawn in these
//   169..171  free accents: 169 bright cyan, 170 deep red, 171 hot pink
//   172       the dot at the corners of a connecting path (vivid red)
//   173..179  path marker: dark brown .. yellow .. white-hot
//   180       dialog box inner outline
//   181       (free)
//   182       dialog box fill
//   183..190  stone greys, dark .. light (8)
//   191..198  wood browns, dark .. light (8)
//   199..204  iron/steel, dark .. light (6)
//   205..222  fire and smoke of the removal burst: 205..216 white-hot ..
//             yellow .. orange .. red .. dark red (12), 217..222 smoke greys
//   223       numbers, password, dialog text (amber, legible on 0 and 182)
//   224       back side of a flipping character (a darker amber)
//   225       (free)
//   226       dialog box outer outline
//   227..234  gold, dark .. light (8): emblems, lettering, frames
//   235..249  (free, black)
//   250..255  the mouse pointer's colours, loaded at run time
#pragma once

#include <cstdint>

// Classic text colours.
constexpr uint8_t PAL_BLACK = 0;
constexpr uint8_t PAL_TEXT_BLUE = 1;
constexpr uint8_t PAL_SCORE_DIGITS = 2;      // gold
constexpr uint8_t PAL_TEXT_CYAN = 3;
constexpr uint8_t PAL_TEXT_RED = 4;
constexpr uint8_t PAL_TEXT_MAGENTA = 5;
constexpr uint8_t PAL_TEXT_BROWN = 6;
constexpr uint8_t PAL_SCORE_PLACES = 7;      // muted ice blue
constexpr uint8_t PAL_TEXT_DARK_GREY = 8;
constexpr uint8_t PAL_TEXT_LIGHT_BLUE = 9;
constexpr uint8_t PAL_SCORE_TITLE = 10;      // bright gold
constexpr uint8_t PAL_TEXT_LIGHT_CYAN = 11;
constexpr uint8_t PAL_TITLE_LETTERING = 12;  // light red; flashes at run time
constexpr uint8_t PAL_TEXT_LIGHT_MAGENTA = 13;
constexpr uint8_t PAL_SLOT_MARK = 14;         // pale ice, also the score table's names
constexpr uint8_t PAL_BANNER_TEXT = 15;       // white
constexpr uint8_t PAL_WHITE = 15;

// Tile body (bone/ivory): PAL_BONE_FIRST + 0 .. 15, dark .. light.
constexpr uint8_t PAL_BONE_FIRST = 16;
constexpr int PAL_BONE_COUNT = 16;

// Colour families: palFamily(family, step) with step 0 (dark) .. 5 (light).
constexpr uint8_t PAL_FAMILY_FIRST = 32;
constexpr int PAL_FAMILY_STEPS = 6;
constexpr int FAM_RED = 0;
constexpr int FAM_ORANGE = 1;
constexpr int FAM_GOLD = 2;      // yellow-gold
constexpr int FAM_GREEN = 3;     // leaf green
constexpr int FAM_JADE = 4;      // blue-green
constexpr int FAM_BLUE = 5;      // royal blue
constexpr int FAM_SKY = 6;       // light sky blue
constexpr int FAM_PURPLE = 7;
constexpr int FAM_PINK = 8;      // rose / magenta
constexpr int FAM_BROWN = 9;     // earth brown
constexpr int FAM_INK = 10;      // blue-black ink .. grey
constexpr int FAM_LIME = 11;     // yellow-green
constexpr int PAL_FAMILY_COUNT = 12;
constexpr uint8_t palFamily(int family, int step) {
    return uint8_t(PAL_FAMILY_FIRST + family * PAL_FAMILY_STEPS + step);
}

constexpr uint8_t PAL_DEEP_SHADOW = 104;

// Backdrop shades; the panels are drawn in these.
constexpr uint8_t PAL_SHADE_FIRST = 105;
constexpr uint8_t PAL_SHADE_LAST = 168;
constexpr int PAL_SHADE_COUNT = 64;
constexpr uint8_t palShade(int level) { return uint8_t(PAL_SHADE_FIRST + level); }  // 0..63

// Button colours. A raised button: light top/left edges, dark bottom/right
// edges, face PAL_BUTTON_FACE, its symbol in PAL_BUTTON_MARK. The press
// effect then draws edges and corners in the PAL_PRESSED_* colours and swaps
// face and mark colours, so the symbol and the face's top row change places.
constexpr uint8_t PAL_BUTTON_FACE = 166;
constexpr uint8_t PAL_BUTTON_MARK = 126;
constexpr uint8_t PAL_BUTTON_LIGHT_EDGE = 168;   // suggested raised top/left edge
constexpr uint8_t PAL_BUTTON_DARK_EDGE = 114;    // suggested raised bottom/right edge
constexpr uint8_t PAL_PRESSED_TOP = 123;
// The "TOP 20" table writes its characters on colour 123: the table's cells
// are drawn in it so that the text's cells blend with them.
constexpr uint8_t PAL_SCORE_TABLE_CELLS = 123;
constexpr uint8_t PAL_PRESSED_BOTTOM = 159;
constexpr uint8_t PAL_PRESSED_LEFT = 127;
constexpr uint8_t PAL_PRESSED_RIGHT = 156;
constexpr uint8_t PAL_PRESSED_TOP_LEFT = 125;
constexpr uint8_t PAL_PRESSED_TOP_RIGHT = 137;
constexpr uint8_t PAL_PRESSED_BOTTOM_LEFT = 158;
constexpr uint8_t PAL_PRESSED_BOTTOM_RIGHT = 157;

// Accents.
constexpr uint8_t PAL_ACCENT_CYAN = 169;
constexpr uint8_t PAL_ACCENT_DEEP_RED = 170;
constexpr uint8_t PAL_ACCENT_PINK = 171;
constexpr uint8_t PAL_PATH_DOT = 172;
constexpr uint8_t PAL_MARKER_FIRST = 173;  // 173..179 dark brown .. white-hot
constexpr int PAL_MARKER_COUNT = 7;

// Dialog boxes and text.
constexpr uint8_t PAL_DIALOG_INNER = 180;
constexpr uint8_t PAL_DIALOG_FILL = 182;
constexpr uint8_t PAL_DIALOG_OUTER = 226;
constexpr uint8_t PAL_NUMBER_TEXT = 223;
constexpr uint8_t PAL_FLIP_BACK = 224;

// Materials, dark .. light.
constexpr uint8_t PAL_STONE_FIRST = 183;  // 8 greys
constexpr int PAL_STONE_COUNT = 8;
constexpr uint8_t PAL_WOOD_FIRST = 191;   // 8 browns
constexpr int PAL_WOOD_COUNT = 8;
constexpr uint8_t PAL_IRON_FIRST = 199;   // 6 steel greys with a blue cast
constexpr int PAL_IRON_COUNT = 6;

// Removal burst: fire from white-hot (205) to dark red (216), then smoke
// from light (217) to dark (222).
constexpr uint8_t PAL_FIRE_FIRST = 205;
constexpr int PAL_FIRE_COUNT = 12;
constexpr uint8_t PAL_SMOKE_FIRST = 217;
constexpr int PAL_SMOKE_COUNT = 6;

constexpr uint8_t PAL_GOLD_FIRST = 227;   // 8 golds
constexpr int PAL_GOLD_COUNT = 8;

constexpr uint8_t PAL_POINTER_FIRST = 250;
