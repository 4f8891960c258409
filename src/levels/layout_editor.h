// The layout editor: edits the current level (its tiles, time allowance,
// four power-up counts and password) on the 13 x 7 board and stores it as
// record gameState.level of "RESOURCE.LVL" when it is left with the done
// button. Tiles are placed and deleted in pairs of one kind, or moved one at
// a time, so that every kind stays on the board an even number of times.
// The editor cannot be left while the password is "????". Stands on the
// level file, the board and its drawing, the tile lift of the match
// effects, the pips, the panel items, the backdrop, the dialogs, the input
// and the hot keys.
#pragma once

// Selections of the editor screen: the board cells 0..90, then these items.
constexpr int EDITOR_INACTIVE = 91;
constexpr int EDITOR_TIME = 92;
constexpr int EDITOR_PASSWORD = 93;
constexpr int EDITOR_FIRST_COUNT = 94;   // 94..97: power-up counts 1..4
constexpr int EDITOR_LAST_COUNT = 97;
constexpr int EDITOR_TILE_FIRST_FACE = 98;
constexpr int EDITOR_TILE_FIRST_SPECIAL = 99;
constexpr int EDITOR_TILE_BACK_ROW = 100;     // -9
constexpr int EDITOR_TILE_NEXT_ROW = 101;     // +9
constexpr int EDITOR_TILE_PREVIOUS = 102;     // -1
constexpr int EDITOR_TILE_NEXT = 103;         // +1
constexpr int EDITOR_DONE = 104;
constexpr int EDITOR_READ_LEVEL = 105;
constexpr int EDITOR_CLEAR = 106;
constexpr int EDITOR_NEXT_TOOL = 107;
constexpr int EDITOR_LAST_ITEM = EDITOR_NEXT_TOOL;

// Tools.
constexpr int TOOL_PLACE = 0;
constexpr int TOOL_DELETE = 1;
constexpr int TOOL_MOVE = 2;
constexpr int TOOL_COUNT = 3;

// Tile codes the editor places: 0..45.
constexpr int EDITOR_TILE_CODES = 46;

// What the editor holds for one run (reset on entry).
struct EditorState {
    int selection;
    int lastPlaced;    // the selection the pointer was last put at by the keyboard
    int currentTile;   // 0..45
    int tool;
    bool pending;      // a tool is between its first and second click
    int pendingCell;   // place: the pair's first tile; delete: the first tile removed; move: the pick
    int pendingKind;   // delete: the code of the first tile removed (-1 none)
};
extern EditorState editorState;

// Runs the editor until the done button lets it go, then writes the level;
// a failed write shows "ERROR WRITING LEVEL". The level stays in memory.
void runLayoutEditor();

// Draws a slot mark (an outline in colour 14 around one in colour 0) into
// every cell's piece of the backdrop in memory.
void markCellSlots();

// The banner "KEY IN PASSWORD"; the pointer glides to the password button;
// a key or a click removes the banner.
void showPasswordHint();

// The selection after an arrow key; other keys leave it as it is.
int editorSelectionAfterKey(int selection, int key);

// The item or cell a click at (x, y) hits, or -1.
int editorItemAt(int x, int y);

// Where the keyboard puts the pointer for a selection.
void editorSelectionPoint(int selection, int* x, int* y);

// The current tile stepped by `delta`, wrapping within 0..45.
int steppedTile(int tile, int delta);
