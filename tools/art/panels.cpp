// The left-hand panels of the play screen (entries 49, 50), the level
// manager (51, 52) and the layout editor (53). Each panel is drawn whole,
// 45 x 200 like the screen strip it covers, and the play and manager
// panels are then cut at the separator line the game draws between the
// pieces. Number fields, the password field and the pip places are left
// colour 0, which is what the game paints under its numbers and in place of
// a hidden pip; every button has its face in the button face colour so that
// the press effect shows it going in. The play panel fits the play screen's
// layout, the manager's and the editor's panels the levels' panel layout.
#include <cstddef>  // size_t, used by art.h

#include "art.h"
#include "game/level_file.h"
#include "game/screen_layout.h"
#include "levels/layout_editor.h"
#include "levels/level_manager.h"
#include "levels/panel_layout.h"
#include "palette.h"
#include "text_paint.h"

namespace {

constexpr int PANEL_WIDTH = 45;
constexpr int SCREEN_HEIGHT = 200;
constexpr uint8_t LABEL_COLOUR = PAL_GOLD_FIRST + 6;
constexpr uint8_t LABEL_SHADOW = PAL_DEEP_SHADOW;

// ---- symbols --------------------------------------------------------------

const char* const KEY_ROWS[] = {
    ".gg.......",
    "g..gGGGGGG",
    "g..g..G.G.",
    ".gg.......",
};
const SpriteKey KEY_KEY[] = {{'g', PAL_GOLD_FIRST + 1}, {'G', PAL_GOLD_FIRST + 2}, {0, 0}};

const char* const BOLT_ROWS[] = {
    "...oo",
    "..oo.",
    ".oo..",
    "ooooo",
    "..oO.",
    ".oO..",
    "oO...",
};
const SpriteKey BOLT_KEY[] = {{'o', palFamily(FAM_ORANGE, 2)}, {'O', palFamily(FAM_RED, 1)}, {0, 0}};

const char* const PAIR_ROWS[] = {
    "bbbb.bbbb",
    "bwwb.bwwb",
    "bggb.bggb",
    "bggb.bggb",
    "bwwb.bwwb",
    "bbbb.bbbb",
};
const SpriteKey PAIR_KEY[] = {{'b', PAL_BONE_FIRST + 3}, {'w', PAL_BONE_FIRST + 14}, {'g', palFamily(FAM_GREEN, 2)}, {0, 0}};

const char* const GLASS_ROWS[] = {
    "iiiiiii",
    ".i...i.",
    "..iyi..",
    "...i...",
    "..i.i..",
    ".iyyyi.",
    "iiiiiii",
};
const SpriteKey GLASS_KEY[] = {{'i', palFamily(FAM_BLUE, 1)}, {'y', palFamily(FAM_GOLD, 2)}, {0, 0}};

// The wall tile's own stone blocks, two courses of them, with two red
// arrows rising under them: the walls and gates leave the board for a
// while (the time shows in red meanwhile).
const char* const LIFT_ROWS[] = {
    ".hhhmhhh.",
    ".bbbmbbs.",
    ".mmmmmmm.",
    ".hmhhhmh.",
    ".bmbbbms.",
    "..A...A..",
    ".aAa.aAa.",
    "..a...a..",
};
const SpriteKey LIFT_KEY[] = {{'h', PAL_STONE_FIRST + 6}, {'b', PAL_STONE_FIRST + 4}, {'s', PAL_STONE_FIRST + 3},
                              {'m', PAL_STONE_FIRST + 1}, {'a', palFamily(FAM_RED, 1)}, {'A', palFamily(FAM_RED, 3)},
                              {0, 0}};

struct Symbol {
    const char* const* rows;
    int rowCount;
    int width;
    const SpriteKey* key;
};

const Symbol KEY_SYMBOL = {KEY_ROWS, 4, 10, KEY_KEY};
const Symbol POWER_SYMBOLS[4] = {
    {BOLT_ROWS, 7, 5, BOLT_KEY},
    {PAIR_ROWS, 6, 9, PAIR_KEY},
    {GLASS_ROWS, 7, 7, GLASS_KEY},
    {LIFT_ROWS, 8, 9, LIFT_KEY},
};

// Small symbols of the editor's tile buttons.
const char* const TILE_ROWS[] = {"bbbb", "bwwb", "bggb", "bggb", "bwwb", "bbbb"};
const char* const GATE_ROWS[] = {"iiiii", "i.i.i", "i.i.i", "i.i.i", "i.i.i", "iiiii"};
const SpriteKey GATE_KEY[] = {{'i', PAL_IRON_FIRST + 1}, {0, 0}};
// The tile steps say what they do: an arrow back or on, and the step, 9 or 1.
const char* const BACK9_ROWS[] = {"..a.nnn", ".aa.n.n", "aaa.nnn", ".aa...n", "..a.nn."};
const char* const FORWARD9_ROWS[] = {"nnn.a..", "n.n.aa.", "nnn.aaa", "..n.aa.", "nn..a.."};
const char* const BACK1_ROWS[] = {"..a..n", ".aa.nn", "aaa..n", ".aa..n", "..a..n"};
const char* const FORWARD1_ROWS[] = {".n.a..", "nn.aa.", ".n.aaa", ".n.aa.", ".n.a.."};
const SpriteKey ARROW_KEY[] = {{'a', PAL_SHADE_FIRST + 6}, {'n', PAL_DEEP_SHADOW}, {0, 0}};

// Icons of the manager's labelled buttons, 5 x 5.
const char* const PLUS_ROWS[] = {"..g..", "..g..", "ggggg", "..g..", "..g.."};
const char* const PEN_ROWS[] = {"...pp", "..pp.", ".pp..", "yp...", "y...."};
// Insert: a new level (the green plus) pushed in between two others.
const char* const INSERT_ROWS[] = {"bbbbb", "..g..", ".ggg.", "..g..", "bbbbb"};
const char* const CROSS_ROWS[] = {"r...r", ".r.r.", "..r..", ".r.r.", "r...r"};
const char* const RETURN_ROWS[] = {"..a..", ".aa..", "aaaaa", ".aa.a", "..a.a"};
const char* const CHECK_ROWS[] = {"....g", "...gg", "g.gg.", "ggg..", ".g..."};
const SpriteKey ICON_KEY[] = {{'g', palFamily(FAM_GREEN, 1)}, {'p', palFamily(FAM_BLUE, 1)},
                              {'y', palFamily(FAM_GOLD, 1)},  {'b', PAL_SHADE_FIRST + 20},
                              {'a', palFamily(FAM_BLUE, 1)},  {'r', palFamily(FAM_RED, 1)},
                              {0, 0}};

void drawSymbolCentred(ArtImage& image, const Symbol& symbol, int x1, int y1, int x2, int y2) {
    // Centre inside the face, which ends one pixel before the inner shade.
    int faceW = (x2 - 1) - (x1 + 1);
    int faceH = (y2 - 1) - (y1 + 1);
    int x = x1 + 1 + (faceW - symbol.width + 1) / 2;
    int y = y1 + 1 + (faceH - symbol.rowCount + 1) / 2;
    drawSprite(image, x, y, symbol.rows, symbol.rowCount, symbol.key);
}

void drawSymbolButton(ArtImage& image, int x1, int y1, int x2, int y2, const Symbol& symbol) {
    drawRaisedButton(image, x1, y1, x2, y2);
    drawSymbolCentred(image, symbol, x1, y1, x2, y2);
}

void drawSymbolButton(ArtImage& image, const ButtonRectangle& r, const Symbol& symbol) {
    drawSymbolButton(image, r.x1, r.y1, r.x2, r.y2, symbol);
}

// A labelled button: an optional 5 x 5 icon, then the label.
void drawLabelledButton(ArtImage& image, int x1, int y1, int x2, int y2, const char* label,
                        const char* const* icon) {
    drawRaisedButton(image, x1, y1, x2, y2);
    int textW = labelTextWidth(label);
    int totalW = icon ? textW + 7 : textW;
    int x = x1 + 1 + ((x2 - 1) - (x1 + 1) - totalW + 1) / 2;
    int y = y1 + 1 + ((y2 - 1) - (y1 + 1) - 5 + 1) / 2;
    if (icon) {
        drawSprite(image, x, y, icon, 5, ICON_KEY);
        x += 7;
    }
    drawLabelText(image, x, y, label, PAL_SHADE_FIRST + 4);
}

void drawLabelledButton(ArtImage& image, const ButtonRectangle& r, const char* label, const char* const* icon) {
    drawLabelledButton(image, r.x1, r.y1, r.x2, r.y2, label, icon);
}

// ---- panel body ------------------------------------------------------------

// Brushed slate: horizontal streaks of three neighbouring shades.
void drawPanelBody(ArtImage& image, uint32_t seed) {
    ArtRandom random(seed);
    for (int y = 0; y < image.height; ++y) {
        int streak = random.below(3);
        for (int x = 0; x < image.width; ++x) {
            int level = 27 + streak + (random.below(9) == 0 ? 1 : 0) - (x > 38 ? 2 : 0);
            image.at(x, y) = palShade(level);
        }
    }
    bevelRect(image, 0, 0, PANEL_WIDTH - 1, image.height - 1, palShade(44), palShade(4));
    bevelRect(image, 1, 1, PANEL_WIDTH - 2, image.height - 2, palShade(36), palShade(14));
}

// A raised plate lit from the top left, for grouping parts of a panel.
void drawPlate(ArtImage& image, int x1, int y1, int x2, int y2) {
    fillRect(image, x1, y1, x2, y2, palShade(33));
    bevelRect(image, x1, y1, x2, y2, palShade(46), palShade(12));
}

// A groove across the panel, as if two plates met.
void drawGroove(ArtImage& image, int y) {
    for (int x = 3; x <= PANEL_WIDTH - 4; ++x) {
        image.at(x, y) = palShade(12);
        image.at(x, y + 1) = palShade(42);
    }
}

void drawLabel(ArtImage& image, int centreX, int y, const char* text) {
    drawLabelCentred(image, centreX + 1, y + 1, text, LABEL_SHADOW);
    drawLabelCentred(image, centreX, y, text, LABEL_COLOUR);
}

// Gold rivets at the corners of a plate.
void drawRivet(ArtImage& image, int x, int y) {
    setPixel(image, x, y, PAL_GOLD_FIRST + 6);
    setPixel(image, x + 1, y, PAL_GOLD_FIRST + 4);
    setPixel(image, x, y + 1, PAL_GOLD_FIRST + 4);
    setPixel(image, x + 1, y + 1, PAL_GOLD_FIRST + 1);
}

// The three 8 x 8 pip places of power-up k in the row starting at y, in one
// sunken strip, followed by the power-up's symbol at its right (a button in
// the layout editor, a plain sign in the level manager).
void drawPipStrip(ArtImage& image, int y) {
    int left = PIP_X[0], right = PIP_X[2] + PIP_SIZE - 1;
    drawSunkenWell(image, left - 1, y - 1, right + 1, y + PIP_SIZE);
    fillRect(image, left, y, right, y + PIP_SIZE - 1, PAL_BLACK);
}

// ---- the play screen panel ---------------------------------------------------

const char* const EMBLEM_TILE_ROWS[] = {
    ".bbbbbbbbbbb.",
    "bwwwwwwwwwwWd",
    "bwwwwwwwwwwWd",
    "bwwwwwwwwwwWd",
    "bwwwwwwwwwwWd",
    "bwwwwwwwwwwWd",
    "bwwwwwwwwwwWd",
    "bwwwwwwwwwwWd",
    "bwwwwwwwwwwWd",
    "bwwwwwwwwwwWd",
    "bwwwwwwwwwwWd",
    "bwwwwwwwwwwWd",
    "bwwwwwwwwwwWd",
    "bWWWWWWWWWWWd",
    "dddddddddddd.",
    ".ssssssssssss",
};
const SpriteKey EMBLEM_TILE_KEY[] = {{'b', PAL_BONE_FIRST + 15}, {'w', PAL_BONE_FIRST + 12},
                                     {'W', PAL_BONE_FIRST + 8},  {'d', PAL_BONE_FIRST + 4},
                                     {'s', PAL_DEEP_SHADOW},     {0, 0}};
const char* const EMBLEM_GEM_ROWS[] = {
    "...r...", "..rRr..", ".rRRRr.", "rRRRRRr", ".rRRRr.", "..rRr..", "...r...",
};
const SpriteKey RED_GEM_KEY[] = {{'r', palFamily(FAM_RED, 1)}, {'R', palFamily(FAM_RED, 3)}, {0, 0}};

void drawEmblem(ArtImage& image) {
    drawPlate(image, 3, 3, 41, 58);
    drawRivet(image, 5, 5);
    drawRivet(image, 38, 5);
    drawRivet(image, 5, 55);
    drawRivet(image, 38, 55);
    // Two matching tiles, the second raised a little: the pair.
    drawSprite(image, 8, 6, EMBLEM_TILE_ROWS, 16, EMBLEM_TILE_KEY);
    drawSprite(image, 11, 10, EMBLEM_GEM_ROWS, 7, RED_GEM_KEY);
    drawSprite(image, 23, 8, EMBLEM_TILE_ROWS, 16, EMBLEM_TILE_KEY);
    drawSprite(image, 26, 12, EMBLEM_GEM_ROWS, 7, RED_GEM_KEY);
    LetterStyle gold{PAL_DEEP_SHADOW, palShade(10), 1, PAL_GOLD_FIRST + 2, 5, true,
                     PAL_GOLD_FIRST + 7, PAL_GOLD_FIRST + 1};
    ArtImage pair = displayTextMask("PAIR", 2, 2, 1);
    drawLettering(image, pair, (PANEL_WIDTH - pair.width) / 2, 26, gold);
    ArtImage pix = displayTextMask("PIX", 2, 2, 1);
    drawLettering(image, pix, (PANEL_WIDTH - pix.width) / 2, 42, gold);
}

ArtImage makePlayPanel() {
    ArtImage image(PANEL_WIDTH, SCREEN_HEIGHT);
    drawPanelBody(image, 4901);
    drawEmblem(image);
    drawPlate(image, 3, 65, 41, 196);
    drawLabel(image, 22, 70, "SCORE");
    drawSunkenWell(image, 3, 77, 41, 87);
    drawLabel(image, 22, 92, "LEVEL");
    drawSunkenWell(image, 8, 99, 37, 109);
    drawLabel(image, 22, 114, "TIME");
    drawSunkenWell(image, 8, 121, 37, 131);
    drawSunkenWell(image, 2, 134, 28, 144);
    for (int k = 0; k < 4; ++k) drawPipStrip(image, PIPS_TOP + PIPS_ROW_STEP * k);
    drawSymbolButton(image, SIDE_BUTTON_RECTANGLES[0], KEY_SYMBOL);
    for (int k = 0; k < 4; ++k) drawSymbolButton(image, SIDE_BUTTON_RECTANGLES[1 + k], POWER_SYMBOLS[k]);
    return image;
}

ArtImage cropRows(const ArtImage& image, int firstRow, int lastRow) {
    ArtImage piece(image.width, lastRow - firstRow + 1);
    for (int y = firstRow; y <= lastRow; ++y)
        for (int x = 0; x < image.width; ++x) piece.at(x, y - firstRow) = image.at(x, y);
    return piece;
}

// ---- level manager and layout editor ---------------------------------------

const char* const NUMBER_SIGN_ROWS[] = {".g.g.", "ggggg", ".g.g.", "ggggg", ".g.g."};
const char* const CLOCK_ROWS[] = {".ggg.", "g.g.g", "g.ggg", "g...g", ".ggg."};
const SpriteKey GOLD_SIGN_KEY[] = {{'g', PAL_GOLD_FIRST + 5}, {0, 0}};
const char* const LEFT_POINTER_ROWS[] = {"..a", ".aa", "aaa", ".aa", "..a"};
const Symbol LEFT_POINTER_SYMBOL = {LEFT_POINTER_ROWS, 5, 3, ARROW_KEY};

// A sunken well two pixels around a field of `chars` characters of the
// 5 x 7 font at (x, y).
void drawFieldWell(ArtImage& image, int x, int y, int chars) {
    drawSunkenWell(image, x - 2, y - 2, x + 6 * chars, y + 8);
}

// The fields shared by the manager and the editor: the level number, the
// time allowance and the password in their wells, and the pip strips.
void drawLevelFields(ArtImage& image) {
    drawPlate(image, 3, 3, 41, 110);
    drawLabel(image, 22, 7, "LEVEL");
    drawSprite(image, 3, 18, NUMBER_SIGN_ROWS, 5, GOLD_SIGN_KEY);
    drawFieldWell(image, PANEL_LEVEL_FIELD_X, PANEL_LEVEL_FIELD_Y, PANEL_FIELD_DIGITS);
    drawLabel(image, 22, 29, "TIME");
    drawSprite(image, 3, 40, CLOCK_ROWS, 5, GOLD_SIGN_KEY);
    drawFieldWell(image, PANEL_TIME_FIELD_X, PANEL_TIME_FIELD_Y, PANEL_FIELD_DIGITS);
    drawFieldWell(image, PANEL_PASSWORD_FIELD_X, PANEL_PASSWORD_FIELD_Y, LEVEL_PASSWORD_LENGTH);
    for (int k = 0; k < 4; ++k) drawPipStrip(image, PANEL_PIPS_TOP + PIPS_ROW_STEP * k);
}

// A sign in a small sunken frame, for the manager where the counts and the
// password cannot be changed: it stands where the editor has the button.
void drawSign(ArtImage& image, const ButtonRectangle& r, const Symbol& symbol) {
    fillRect(image, r.x1, r.y1, r.x2, r.y2, palShade(30));
    bevelRect(image, r.x1, r.y1, r.x2, r.y2, palShade(16), palShade(42));
    drawSymbolCentred(image, symbol, r.x1, r.y1, r.x2, r.y2);
}

ArtImage makeManagerPanel() {
    ArtImage image(PANEL_WIDTH, SCREEN_HEIGHT);
    drawPanelBody(image, 5101);
    drawLevelFields(image);
    drawSymbolButton(image, managerItem(MANAGER_LEVEL_FIELD).button, LEFT_POINTER_SYMBOL);
    drawSign(image, editorItem(EDITOR_PASSWORD).button, KEY_SYMBOL);
    for (int k = 0; k < 4; ++k) drawSign(image, editorItem(EDITOR_FIRST_COUNT + k).button, POWER_SYMBOLS[k]);
    drawPlate(image, 3, 119, 41, 196);
    drawLabelledButton(image, managerItem(MANAGER_CREATE).button, "CREATE", PLUS_ROWS);
    drawLabelledButton(image, managerItem(MANAGER_EDIT).button, "EDIT", PEN_ROWS);
    drawLabelledButton(image, managerItem(MANAGER_INSERT).button, "INSERT", INSERT_ROWS);
    drawLabelledButton(image, managerItem(MANAGER_DELETE).button, "DELETE", CROSS_ROWS);
    drawGroove(image, 178);
    drawLabelledButton(image, managerItem(MANAGER_BACK).button, "BACK", RETURN_ROWS);
    return image;
}

}  // namespace

ArtImage makePlayPanelTop() { return cropRows(makePlayPanel(), 0, PLAY_PANEL_SEPARATOR_Y - 1); }

ArtImage makePlayPanelBottom() { return cropRows(makePlayPanel(), PLAY_PANEL_SEPARATOR_Y + 1, SCREEN_HEIGHT - 1); }

ArtImage makeManagerPanelTop() { return cropRows(makeManagerPanel(), 0, MANAGER_PANEL_SEPARATOR_Y - 1); }

ArtImage makeManagerPanelBottom() {
    return cropRows(makeManagerPanel(), MANAGER_PANEL_SEPARATOR_Y + 1, SCREEN_HEIGHT - 1);
}

ArtImage makeEditorPanel() {
    ArtImage image(PANEL_WIDTH, SCREEN_HEIGHT);
    drawPanelBody(image, 5301);
    drawLevelFields(image);
    drawSymbolButton(image, editorItem(EDITOR_TIME).button, LEFT_POINTER_SYMBOL);
    drawSymbolButton(image, editorItem(EDITOR_PASSWORD).button, KEY_SYMBOL);
    for (int k = 0; k < 4; ++k) drawSymbolButton(image, editorItem(EDITOR_FIRST_COUNT + k).button, POWER_SYMBOLS[k]);

    drawPlate(image, 2, 112, 42, 196);
    drawLabelledButton(image, editorItem(EDITOR_READ_LEVEL).button, "READ", nullptr);
    drawLabelledButton(image, editorItem(EDITOR_CLEAR).button, "CLEAR", nullptr);
    drawLabelledButton(image, editorItem(EDITOR_NEXT_TOOL).button, "TOOL", nullptr);
    const SpriteKey tileKey[] = {{'b', PAL_BONE_FIRST + 3}, {'w', PAL_BONE_FIRST + 14},
                                 {'g', palFamily(FAM_GREEN, 2)}, {0, 0}};
    const Symbol tileSymbols[6] = {
        {TILE_ROWS, 6, 4, tileKey},        {GATE_ROWS, 6, 5, GATE_KEY},
        {BACK9_ROWS, 5, 7, ARROW_KEY},     {FORWARD9_ROWS, 5, 7, ARROW_KEY},
        {BACK1_ROWS, 5, 6, ARROW_KEY},     {FORWARD1_ROWS, 5, 6, ARROW_KEY},
    };
    for (int k = 0; k < 6; ++k) drawSymbolButton(image, editorItem(EDITOR_TILE_FIRST_FACE + k).button, tileSymbols[k]);
    // The tool area, colour 0, in a well one pixel around it.
    drawSunkenWell(image, TOOL_AREA_X1 - 1, TOOL_AREA_Y1 - 1, TOOL_AREA_X2 + 1, TOOL_AREA_Y2 + 1);
    drawLabelledButton(image, editorItem(EDITOR_DONE).button, "DONE", CHECK_ROWS);
    return image;
}
