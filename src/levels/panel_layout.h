// Where things stand on the level manager's and the layout editor's panels,
// in screen pixels: the level fields and pip rows both panels show, the
// manager panel's separator line, each panel's buttons and the editor's tool
// area. The manager and the editor draw and hit-test by these; the art
// generator draws the panels to fit them. Plain constants; stands on the
// play screen's layout (the pip places, the button rectangle) and on the
// panel items' record. The items are numbered in the manager's and the
// editor's headers.
#pragma once

#include "game/screen_layout.h"
#include "levels/panel_items.h"

// ---- The level fields (both panels) ------------------------------------------------

// Where the level number, the time allowance and the password are written,
// each four characters of the 5 x 7 font, and the top of the four pip rows
// (PIPS_ROW_STEP apart, the places at PIP_X as on the play screen).
constexpr int PANEL_LEVEL_FIELD_X = 11, PANEL_LEVEL_FIELD_Y = 17;
constexpr int PANEL_TIME_FIELD_X = 11, PANEL_TIME_FIELD_Y = 39;
constexpr int PANEL_PASSWORD_FIELD_X = 4, PANEL_PASSWORD_FIELD_Y = 52;
constexpr int PANEL_FIELD_DIGITS = 4;
constexpr int PANEL_PIPS_TOP = 65;

// ---- The level manager's panel -----------------------------------------------------

// Drawn in two pieces with a separator line between them: the top piece
// ends on the row above the line, the bottom piece starts on the row below.
constexpr int MANAGER_PANEL_SEPARATOR_Y = 116;

// The manager's items 91..97: a spot on the level number's sign that does
// nothing, the level number button, then the create, edit, insert, delete
// and back buttons on the bottom piece.
inline constexpr PanelItem MANAGER_ITEMS[] = {
    {5, 20, 1, 8, 14, 25, {0, 0, 0, 0}},            // 91 inactive
    {39, 20, 35, 42, 14, 25, {36, 15, 41, 24}},     // 92 level number
    {30, 127, 2, 41, 122, 133, {2, 122, 41, 133}},  // 93 create
    {30, 142, 2, 41, 136, 147, {2, 136, 41, 147}},  // 94 edit
    {30, 156, 2, 41, 150, 161, {2, 150, 41, 161}},  // 95 insert
    {30, 170, 2, 41, 164, 175, {2, 164, 41, 175}},  // 96 delete
    {30, 188, 2, 41, 182, 193, {2, 182, 41, 193}},  // 97 back
};

constexpr const PanelItem& managerItem(int item) { return MANAGER_ITEMS[item - PANEL_FIRST_ITEM]; }

// ---- The layout editor's panel -----------------------------------------------------

// The editor's items 91..107: a spot on the time's sign that does nothing,
// the time button, the password and count buttons at the right of the pip
// rows, the tile buttons down the right edge, the done button, and the tool
// buttons left of the first three tile buttons.
inline constexpr PanelItem EDITOR_ITEMS[] = {
    {5, 42, 1, 8, 37, 46, {0, 0, 0, 0}},              // 91 inactive
    {39, 42, 35, 42, 37, 46, {36, 37, 41, 46}},       // 92 time
    {36, 55, 29, 41, 50, 59, {29, 50, 41, 59}},       // 93 password
    {36, 68, 29, 41, 63, 72, {29, 63, 41, 72}},       // 94 count 1
    {36, 80, 29, 41, 75, 84, {29, 75, 41, 84}},       // 95 count 2
    {36, 92, 29, 41, 87, 96, {29, 87, 41, 96}},       // 96 count 3
    {36, 104, 29, 41, 99, 108, {29, 99, 41, 108}},    // 97 count 4
    {36, 116, 32, 40, 111, 120, {32, 111, 40, 120}},  // 98 tile 0
    {36, 128, 32, 40, 123, 132, {32, 123, 40, 132}},  // 99 tile 42
    {36, 140, 32, 40, 135, 144, {32, 135, 40, 144}},  // 100 tile - 9
    {36, 152, 32, 40, 147, 156, {32, 147, 40, 156}},  // 101 tile + 9
    {36, 164, 32, 40, 159, 168, {32, 159, 40, 168}},  // 102 tile - 1
    {36, 176, 32, 40, 171, 180, {32, 171, 40, 180}},  // 103 tile + 1
    {36, 188, 2, 41, 183, 194, {2, 183, 41, 194}},    // 104 done
    {26, 116, 3, 29, 111, 120, {3, 111, 29, 120}},    // 105 read level
    {26, 128, 3, 29, 123, 132, {3, 123, 29, 132}},    // 106 clear
    {26, 140, 3, 29, 135, 144, {3, 135, 29, 144}},    // 107 next tool
};

constexpr const PanelItem& editorItem(int item) { return EDITOR_ITEMS[item - PANEL_FIRST_ITEM]; }

// The tool area (both corners inclusive): the current tile's face, or the
// delete or move tool's labels, on colour 0.
constexpr int TOOL_AREA_X1 = 4, TOOL_AREA_Y1 = 149, TOOL_AREA_X2 = 27, TOOL_AREA_Y2 = 178;
