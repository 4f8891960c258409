// The layout editor: its panel, its drawing, a tool's pending first click,
// what the buttons and the cells do, and its loop.
#include "levels/layout_editor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "game/board.h"
#include "game/board_drawing.h"
#include "game/level_file.h"
#include "game/match_effects.h"
#include "game/power_up_counters.h"
#include "game/screen_layout.h"
#include "input/hot_keys.h"
#include "input/input.h"
#include "input/pointer.h"
#include "levels/panel_items.h"
#include "platform/keyboard.h"
#include "resources/backdrop.h"
#include "resources/z_archive.h"
#include "sound/speaker_effects.h"
#include "ui/bitmap.h"
#include "ui/dialog.h"
#include "ui/font.h"
#include "ui/screen_driver.h"
#include "ui/screens.h"

// The one state all functions below share, through `ed`. The loop turns a key or click into a
// selection, a cell or a panel item, and the tools use pending, pendingCell and pendingKind to
// remember a first click until the second completes it. runLayoutEditor resets it on entry, so
// nothing is carried over from an earlier visit.
EditorState editorState;

namespace {

// Equal to no cell or item, so with lastPlaced set to it the next arrow key moves the pointer even
// if the selection stays the same.
constexpr int NO_SELECTION = -1;
// The first row of EDITOR_ITEMS describes the inactive item, so its number has to be the first
// panel number.
static_assert(EDITOR_INACTIVE == PANEL_FIRST_ITEM);
// Selections share one number range: up to this value they are board cells, and the panel items
// lie above.
constexpr int LAST_CELL = BOARD_CELLS - 1;
constexpr int RIGHT_FROM_ITEMS = 3;  // column 0, row 3
// The scan code 83 of Del, negated in the way readKey returns extended keys.
constexpr int16_t KEY_DELETE = -83;

constexpr int EDITOR_PANEL_ENTRY = 53;
constexpr int LEVEL_FIELD_X = 11, LEVEL_FIELD_Y = 17;
constexpr int TIME_FIELD_X = 11, TIME_FIELD_Y = 39;
constexpr int PASSWORD_FIELD_X = 4, PASSWORD_FIELD_Y = 52;
constexpr int FIELD_DIGITS = 4;
constexpr uint8_t FIELD_COLOUR = 223, FIELD_BACKGROUND = 0;
constexpr int PIPS_TOP = 65;

constexpr int16_t CLEARED_TIME = 100;
constexpr int16_t CLEARED_POWER_UPS = 3;
constexpr int POWER_UP_STEPS = 4;  // a count goes 0, 1, 2, 3, 0
constexpr const char* UNSET_PASSWORD = "????";

// The tool area and what it shows.
constexpr int TOOL_AREA_X1 = 4, TOOL_AREA_Y1 = 149, TOOL_AREA_X2 = 27, TOOL_AREA_Y2 = 178;
constexpr int PREVIEW_X = 6, PREVIEW_Y = 151;
constexpr int DELETE_LABEL_X = 8, DELETE_LABEL_Y = 155;
constexpr int PAIR_LABEL_X = 8, PAIR_LABEL_Y = 165;
constexpr int MOVE_LABEL_X = 7, MOVE_LABEL_Y = 160;
constexpr int LABEL_LENGTH = 3;
constexpr uint8_t FLIP_FRONT = 223, FLIP_BACK = 224, FLIP_BACKGROUND = 0;

// The slot marks: two nested outlines inside each cell's piece.
constexpr uint8_t SLOT_OUTER_COLOUR = 14, SLOT_INNER_COLOUR = 0;

// "READ LEVEL :": its label and its 4-character field.
constexpr const char* READ_LABEL = "READ LEVEL :         ";
constexpr int READ_FIELD_COLUMN = 17, READ_FIELD_ROW = 1, READ_FIELD_LENGTH = 4;
constexpr int READ_TEXT_SIZE = 6;

// The password hint's banner and where its pointer starts gliding.
constexpr int HINT_POINTER_X = 225, HINT_POINTER_Y = 97;

// Item n stands in row n - 91, so the order of the rows matters: 98 is row 7. A row left out would
// not be refused by the compiler but would leave zeros at the end.
constexpr PanelItem EDITOR_ITEMS[EDITOR_LAST_ITEM - PANEL_FIRST_ITEM + 1] = {
    {5, 42, 1, 8, 37, 46, 0, 0, 0, 0},            // 91 inactive
    {39, 42, 35, 42, 37, 46, 36, 37, 41, 46},     // 92 time
    {36, 55, 29, 41, 50, 59, 29, 50, 41, 59},     // 93 password
    {36, 68, 29, 41, 63, 72, 29, 63, 41, 72},     // 94 count 1
    {36, 80, 29, 41, 75, 84, 29, 75, 41, 84},     // 95 count 2
    {36, 92, 29, 41, 87, 96, 29, 87, 41, 96},     // 96 count 3
    {36, 104, 29, 41, 99, 108, 29, 99, 41, 108},  // 97 count 4
    {36, 116, 32, 40, 111, 120, 32, 111, 40, 120},  // 98 tile 0
    {36, 128, 32, 40, 123, 132, 32, 123, 40, 132},  // 99 tile 42
    {36, 140, 32, 40, 135, 144, 32, 135, 40, 144},  // 100 tile - 9
    {36, 152, 32, 40, 147, 156, 32, 147, 40, 156},  // 101 tile + 9
    {36, 164, 32, 40, 159, 168, 32, 159, 40, 168},  // 102 tile - 1
    {36, 176, 32, 40, 171, 180, 32, 171, 40, 180},  // 103 tile + 1
    {36, 188, 2, 41, 183, 194, 2, 183, 41, 194},    // 104 done
    {26, 116, 3, 29, 111, 120, 3, 111, 29, 120},    // 105 read level
    {26, 128, 3, 29, 123, 132, 3, 123, 29, 132},    // 106 clear
    {26, 140, 3, 29, 135, 144, 3, 135, 29, 144},    // 107 next tool
};

EditorState& ed = editorState;

// The tool buttons 105..107 stand left of the tile buttons 98..100.
constexpr int TOOL_COLUMN_OFFSET = EDITOR_READ_LEVEL - EDITOR_TILE_FIRST_FACE;

// The offset between the columns is 105 - 98 = 7: Right from 106 gives 99, and Left from 99 gives
// 106. Right from the main column enters the board. Up stops at the time item and at the top of
// the tool column; Down from 107 goes to Done, as it does from 103, but Up from Done leads to 103.
int itemAfterKey(int item, int key) {
    bool toolColumn = item >= EDITOR_READ_LEVEL;
    bool besideTools = item >= EDITOR_TILE_FIRST_FACE && item <= EDITOR_TILE_BACK_ROW;
    if (key == KEY_RIGHT) return toolColumn ? item - TOOL_COLUMN_OFFSET : RIGHT_FROM_ITEMS;
    if (key == KEY_LEFT) return besideTools ? item + TOOL_COLUMN_OFFSET : item;
    if (key == KEY_UP) return (item > EDITOR_TIME && item != EDITOR_READ_LEVEL) ? item - 1 : item;
    if (item == EDITOR_DONE) return item;
    if (item == EDITOR_NEXT_TOOL) return EDITOR_DONE;
    return item + 1;
}

constexpr Panel EDITOR_PANEL = {EDITOR_ITEMS, EDITOR_LAST_ITEM, EDITOR_TILE_FIRST_FACE, itemAfterKey};

bool isEmptyCell(int cell) { return board.cells[cell] == EMPTY; }

void placePointerAtSelection() {
    movePointerToCursor(editorSelectionPoint, ed.selection);
    // Remembered so that an arrow key which leaves the selection where it is does not move the
    // pointer again.
    ed.lastPlaced = ed.selection;
}

void pressButton(int item) { pressPanelButton(EDITOR_PANEL, item); }

// ---- Drawing ----

void drawTimeField() {
    // The pointer is off while the digits are drawn, so that showing it saves the new digits as
    // its background. The other small drawing helpers here do the same.
    setPointerVisible(0);
    drawNumber(TIME_FIELD_X, TIME_FIELD_Y, gameState.timeLeft, FIELD_DIGITS, FIELD_COLOUR, FIELD_BACKGROUND);
    setPointerVisible(1);
}

void drawPasswordField() {
    setPointerVisible(0);
    drawText(PASSWORD_FIELD_X, PASSWORD_FIELD_Y, currentPassword, FIELD_COLOUR, FIELD_BACKGROUND);
    setPointerVisible(1);
}

void drawTilePreview() {
    uint8_t face[TILE_SLOT_SIZE];
    // Works on a copy, because the corners are blanked below and the resident tile must keep its
    // own.
    std::memcpy(face, residentTiles[ed.currentTile], sizeof face);
    // The corner offsets below count in rows of CELL_WIDTH, so a bitmap of another size is not
    // shown and the old preview stays.
    if (bitmapWidth(face) != CELL_WIDTH || bitmapHeight(face) != CELL_HEIGHT) return;
    for (const TilePixel& corner : TILE_CORNER_PIXELS) bitmapPixels(face)[corner.y * CELL_WIDTH + corner.x] = 0;
    setPointerVisible(0);
    putBitmap(PREVIEW_X, PREVIEW_Y, face);
    setPointerVisible(1);
}

void flipLabel(int x, int y, const char* from, const char* to) {
    setPointerVisible(0);
    // The length is fixed at three, so both strings must have at least three characters.
    flipText(x, y, from, to, LABEL_LENGTH, FLIP_FRONT, FLIP_BACK, FLIP_BACKGROUND);
    setPointerVisible(1);
}

void drawToolArea() {
    if (ed.tool == TOOL_PLACE) {
        drawTilePreview();
        return;
    }
    fillBoxPointerOff(TOOL_AREA_X1, TOOL_AREA_Y1, TOOL_AREA_X2, TOOL_AREA_Y2, 0);
    if (ed.tool == TOOL_DELETE) {
        flipLabel(DELETE_LABEL_X, DELETE_LABEL_Y, "DEL", "DEL");
        // The second label names the click that is due. It can start at 1ST because the tool
        // cannot be changed while a pair is pending.
        flipLabel(PAIR_LABEL_X, PAIR_LABEL_Y, "1ST", "1ST");
    } else {
        flipLabel(MOVE_LABEL_X, MOVE_LABEL_Y, "MOV", "MOV");
    }
}

void drawCellPointerHidden(int cell) {
    setPointerVisible(0);
    drawCell(cellColumn(cell), cellRow(cell));
    setPointerVisible(1);
}

// Empties the cell (whatever it holds) and shows its piece of the picture.
void emptyCell(int cell) {
    board.cells[cell] = EMPTY;
    eraseCellPointerHidden(cellColumn(cell), cellRow(cell));
}

void drawEditorFrame() {
    setPointerVisible(0);
    prepareBackdrop(gameState.level);
    // The marks go into backdropBuffer before it is put on the screen, which makes them part of
    // the picture behind the tiles.
    markCellSlots();
    putBitmap(BACKDROP_X, BACKDROP_Y, backdropBuffer);
    showEntry(0, 0, RESOURCE_ARCHIVE, EDITOR_PANEL_ENTRY);
    setPointerVisible(0);
    drawPowerUpCounters(PIPS_TOP);
    drawBoard();
    drawTilePreview();
    // drawTilePreview shows the pointer when it has drawn, so it is hidden again before the
    // fields. On return it is still hidden; runLayoutEditor shows it.
    setPointerVisible(0);
    drawNumber(LEVEL_FIELD_X, LEVEL_FIELD_Y, gameState.level, FIELD_DIGITS, FIELD_COLOUR, FIELD_BACKGROUND);
    drawNumber(TIME_FIELD_X, TIME_FIELD_Y, gameState.timeLeft, FIELD_DIGITS, FIELD_COLOUR, FIELD_BACKGROUND);
    drawText(PASSWORD_FIELD_X, PASSWORD_FIELD_Y, currentPassword, FIELD_COLOUR, FIELD_BACKGROUND);
}

// ---- Pending state ----

// Esc, Del and the right button take back the first half of a pair: the
// placed tile goes again, the removed tile comes back.
void takeBackPending() {
    // The move tool has no branch below: a lifted tile stays pending, and a click on its own cell
    // puts it down.
    if (!ed.pending) return;
    if (ed.tool == TOOL_PLACE) {
        emptyCell(ed.pendingCell);
        ed.pending = false;
    } else if (ed.tool == TOOL_DELETE) {
        // The cell was emptied by the first click, so the tile can only come back from
        // pendingKind.
        board.cells[ed.pendingCell] = static_cast<int8_t>(ed.pendingKind);
        drawCellPointerHidden(ed.pendingCell);
        ed.pending = false;
        ed.pendingKind = -1;
        flipLabel(PAIR_LABEL_X, PAIR_LABEL_Y, "2ND", "1ST");
    }
}

// ---- Item actions ----

void editTime() {
    int32_t n = enterNumber(TIME_FIELD_X, TIME_FIELD_Y, FIELD_DIGITS);
    discardWaitingKeys();
    // Zero or less keeps the old time. Four digits reach at most 9999, which fits 16 bits. The
    // field is redrawn in either case, to show the value in force.
    if (n > 0) gameState.timeLeft = static_cast<int16_t>(n);
    drawTimeField();
}

void editPassword() {
    char code[LEVEL_PASSWORD_LENGTH + 1];
    int result = enterCode(PASSWORD_FIELD_X, PASSWORD_FIELD_Y, LEVEL_PASSWORD_LENGTH, code);
    discardWaitingKeys();
    // The code is entered into a local buffer and taken over only on result 0, so any other ending
    // leaves the old password in place.
    if (result == 0) std::memcpy(currentPassword, code, sizeof currentPassword);
    drawPasswordField();
}

void stepPowerUpCount(int item) {
    int k = item - EDITOR_FIRST_COUNT;
    int16_t& count = gameState.powerUps[k];
    // Counts 0, 1 and 2 go up by one and 3 goes back to 0; a value outside that range, such as -1
    // or 7, also becomes 0.
    count = static_cast<int16_t>(count >= 0 && count < POWER_UP_STEPS - 1 ? count + 1 : 0);
    drawPowerUpCounter(PIPS_TOP, k);
}

// Items 98 and 99 jump to fixed tiles and the others step from the current one. The default stands
// for item 103, because actOnItem passes only tile items.
void chooseTile(int item) {
    switch (item) {
        case EDITOR_TILE_FIRST_FACE: ed.currentTile = 0; break;
        case EDITOR_TILE_FIRST_SPECIAL: ed.currentTile = GATE_LONG; break;
        case EDITOR_TILE_BACK_ROW: ed.currentTile = steppedTile(ed.currentTile, -9); break;
        case EDITOR_TILE_NEXT_ROW: ed.currentTile = steppedTile(ed.currentTile, 9); break;
        case EDITOR_TILE_PREVIOUS: ed.currentTile = steppedTile(ed.currentTile, -1); break;
        default: ed.currentTile = steppedTile(ed.currentTile, 1); break;
    }
    drawTilePreview();
}

// The placeholder clearLevel stores counts as no password, and Done refuses to leave while it is
// there.
bool passwordUnset() { return std::memcmp(currentPassword, UNSET_PASSWORD, LEVEL_PASSWORD_LENGTH) == 0; }

// The decimal number at the start of the text after its leading spaces; 0
// when there is none.
int leadingNumber(const char* text) {
    int i = 0;
    while (text[i] == ' ') i++;
    int value = 0;
    // Stops at the first character that is no digit: "  12a4" gives 12. The READ LEVEL field holds
    // four characters, so the value stays at 9999 or below and cannot overflow.
    for (; text[i] >= '0' && text[i] <= '9'; i++) value = value * 10 + (text[i] - '0');
    return value;
}

void readOtherLayout() {
    // Two bytes longer than the field and filled with zeros, so leadingNumber finds an end even
    // when all four characters are used.
    char text[READ_TEXT_SIZE] = {};
    editTopStripField(READ_LABEL, READ_FIELD_COLUMN, READ_FIELD_ROW, text, READ_FIELD_LENGTH, READ_FIELD_LENGTH);
    // A number that is no level is refused by loadLayout and changes nothing.
    loadLayout(leadingNumber(text));
    drawBoard();
}

void clearLevel() {
    int yes = showMessage(PLACE_CLEAR, TEXT_CLEAR);
    // Shape and place are restored before the answer is looked at, so yes and no both go on with
    // the hand at the selection.
    setPointerShape(POINTER_HAND);
    placePointerAtSelection();
    if (!yes) return;
    // Only the values in memory are cleared here, and the level number is kept; the level is
    // written when the editor is left.
    gameState.timeLeft = CLEARED_TIME;
    std::fill(board.cells, board.cells + BOARD_CELLS, static_cast<int8_t>(EMPTY));
    std::fill(cellTimers, cellTimers + BOARD_CELLS, 0);
    std::fill(std::begin(gameState.powerUps), std::end(gameState.powerUps), CLEARED_POWER_UPS);
    std::memcpy(currentPassword, UNSET_PASSWORD, sizeof currentPassword);
    drawPowerUpCounters(PIPS_TOP);
    drawBoard();
    // The fields show what will be stored.
    drawTimeField();
    drawPasswordField();
}

void nextTool() {
    // Wraps from the last tool to tool 0. It is reached only with nothing pending, so no tool
    // inherits the first click of another.
    ed.tool = (ed.tool + 1) % TOOL_COUNT;
    drawToolArea();
}

bool isTileItem(int item) { return item >= EDITOR_TILE_FIRST_FACE && item <= EDITOR_TILE_NEXT; }

// Acts on an item 91..107; false when the editor is to be left.
bool actOnItem(int item) {
    if (item == EDITOR_INACTIVE) return true;
    // With the other tools the area shows their labels, which a tile preview would paint over, so
    // the tile buttons do nothing and are not even pressed.
    if (isTileItem(item) && ed.tool != TOOL_PLACE) return true;
    pressButton(item);
    if (item == EDITOR_TIME) editTime();
    else if (item == EDITOR_PASSWORD) editPassword();
    else if (item >= EDITOR_FIRST_COUNT && item <= EDITOR_LAST_COUNT) stepPowerUpCount(item);
    else if (isTileItem(item)) chooseTile(item);
    else if (item == EDITOR_READ_LEVEL) readOtherLayout();
    else if (item == EDITOR_CLEAR) clearLevel();
    else if (item == EDITOR_NEXT_TOOL) nextTool();
    else if (item == EDITOR_DONE) {
        // The only way to false, and so out of the editor. With the password unset, the hint is
        // shown and the selection moves to the password item, ready for Enter.
        if (!passwordUnset()) return false;
        showPasswordHint();
        ed.selection = EDITOR_PASSWORD;
        placePointerAtSelection();
    }
    return true;
}

// ---- Cell actions ----

void placeTile(int cell) {
    if (!isEmptyCell(cell)) {
        chirp();
        return;
    }
    board.cells[cell] = static_cast<int8_t>(ed.currentTile);
    drawCellPointerHidden(cell);
    // The first tile of a pair sets pending and the second clears it. The tile buttons are dead in
    // between, so both halves get the same currentTile.
    ed.pending = !ed.pending;
    if (ed.pending) ed.pendingCell = cell;
}

void deleteTile(int cell) {
    int code = board.cells[cell];
    // The second tile must have the code of the first: after a 5 was removed, a click on a 7 only
    // chirps and another 5 completes the pair.
    if (isEmptyCell(cell) || (ed.pending && code != ed.pendingKind)) {
        chirp();
        return;
    }
    ed.pendingKind = code;
    // Only the first cell is noted, as the place where takeBackPending restores the tile; a
    // completed pair cannot be taken back.
    if (!ed.pending) ed.pendingCell = cell;
    emptyCell(cell);
    ed.pending = !ed.pending;
    if (ed.pending) flipLabel(PAIR_LABEL_X, PAIR_LABEL_Y, "1ST", "2ND");
    else flipLabel(PAIR_LABEL_X, PAIR_LABEL_Y, "2ND", "1ST");
}

void moveTile(int cell) {
    if (!ed.pending) {
        if (isEmptyCell(cell)) {
            chirp();
            return;
        }
        liftTile(cell, 0);
        ed.pendingCell = cell;
        ed.pending = true;
        return;
    }
    // A click on the lifted tile's own cell calls the move off: the tile is set down and the tool
    // is ready for a new first click.
    if (cell == ed.pendingCell) {
        dropTile(cell, 0);
        ed.pending = false;
        return;
    }
    if (!isEmptyCell(cell)) {
        chirp();
        return;
    }
    dropTile(ed.pendingCell, 0);
    // The code has to be copied before emptyCell overwrites the old cell, or the tile would be
    // lost.
    board.cells[cell] = board.cells[ed.pendingCell];
    emptyCell(ed.pendingCell);
    drawCellPointerHidden(cell);
    ed.pending = false;
}

void actOnCell(int cell) {
    if (ed.tool == TOOL_PLACE) placeTile(cell);
    else if (ed.tool == TOOL_DELETE) deleteTile(cell);
    else moveTile(cell);
}

void resetEditorState() {
    ed.selection = EDITOR_TIME;
    ed.lastPlaced = NO_SELECTION;
    ed.currentTile = 0;
    ed.tool = TOOL_PLACE;
    ed.pending = false;
    ed.pendingCell = 0;
    ed.pendingKind = -1;
}

void runEditorLoop() {
    for (;;) {
        InputEvent event{};
        int16_t key = waitClickTracking(event);
        if (isArrowKey(key)) {
            ed.selection = editorSelectionAfterKey(ed.selection, key);
            // After a left click lastPlaced is NO_SELECTION, so the first arrow key brings the
            // pointer back from wherever the mouse left it.
            if (ed.selection != ed.lastPlaced) placePointerAtSelection();
        }
        bool rightClick = key == KEY_NONE && event.right;
        // Taking back comes before the left click is handled: with both buttons pressed, the
        // pending half is undone first and the click then starts a new one.
        if (rightClick || key == KEY_DELETE || key == KEY_ESCAPE) takeBackPending();
        // F1 does nothing here, as no song is offered; F2 and F10 work.
        runHotKey(key, HOT_KEY_NO_MUSIC);
        bool keyPress = key == KEY_ENTER || key == KEY_SPACE;
        bool leftClick = key == KEY_NONE && event.left;
        if (!keyPress && !leftClick) continue;
        int x = event.x, y = event.y;
        // Enter and Space become a click at the selection's own point, so keyboard and mouse share
        // the path below.
        if (keyPress) editorSelectionPoint(ed.selection, &x, &y);
        // The mouse has taken the pointer away from any keyboard place.
        if (leftClick) ed.lastPlaced = NO_SELECTION;
        int item = editorItemAt(x, y);
        // A click beside all cells and items changes neither the selection nor a pending pair.
        if (item < 0) continue;
        ed.selection = item;
        // Cells act at any time, but panel items are ignored while a first click is pending. Done
        // can therefore not leave half a pair on the board, and clearing or reading a layout
        // cannot pull the board away from under pendingCell.
        if (item <= LAST_CELL) actOnCell(item);
        else if (!ed.pending && !actOnItem(item)) return;
    }
}

}  // namespace

int editorSelectionAfterKey(int selection, int key) { return panelSelectionAfterKey(EDITOR_PANEL, selection, key); }

int editorItemAt(int x, int y) { return panelItemAt(EDITOR_PANEL, x, y); }

void editorSelectionPoint(int selection, int* x, int* y) { panelSelectionPoint(EDITOR_PANEL, selection, x, y); }

int steppedTile(int tile, int delta) {
    // One correction in either direction is enough because delta is at most 9, well below the
    // number of codes. From tile 4, a step of -9 gives -5, which becomes EDITOR_TILE_CODES - 5.
    int next = tile + delta;
    if (next < 0) next += EDITOR_TILE_CODES;
    if (next >= EDITOR_TILE_CODES) next -= EDITOR_TILE_CODES;
    return next;
}

void markCellSlots() {
    uint8_t piece[bitmapBytes(CELL_WIDTH, CELL_HEIGHT)];
    for (int cell = 0; cell < BOARD_CELLS; cell++) {
        int x = cellPictureX(cell), y = cellPictureY(cell);
        // Each cell's piece is cut out, marked and pasted back, so the outlines can use
        // coordinates within the cell.
        cutBitmap(piece, backdropBuffer, x, y, CELL_WIDTH, CELL_HEIGHT);
        uint8_t* pixels = bitmapPixels(piece);
        auto outline = [pixels](int x1, int y1, int x2, int y2, uint8_t colour) {
            // Each pass sets two opposite edges at once. The corners are given in cell pixels and
            // are not checked, so they must lie inside the cell.
            for (int i = x1; i <= x2; i++) pixels[y1 * CELL_WIDTH + i] = pixels[y2 * CELL_WIDTH + i] = colour;
            for (int j = y1; j <= y2; j++) pixels[j * CELL_WIDTH + x1] = pixels[j * CELL_WIDTH + x2] = colour;
        };
        // The outer outline measures 14 x 20 pixels and the inner one, a pixel further in on each
        // side, 12 x 18.
        outline(3, 3, 16, 22, SLOT_OUTER_COLOUR);
        outline(4, 4, 15, 21, SLOT_INNER_COLOUR);
        pasteBitmap(backdropBuffer, piece, x, y);
    }
}

void showPasswordHint() {
    showPanelHint(PLACE_KEY_IN_PASSWORD, TEXT_KEY_IN_PASSWORD, HINT_POINTER_X, HINT_POINTER_Y,
                  panelItem(EDITOR_PANEL, EDITOR_PASSWORD));
}

void runLayoutEditor() {
    resetEditorState();
    setPointerRange(0, SCREEN_WIDTH - 2, 0, SCREEN_HEIGHT - 2);
    drawEditorFrame();
    setPointerVisible(1);
    setPointerShape(POINTER_HAND);
    placePointerAtSelection();
    // Forgets the placing just done, so that even an Up key, which leaves the selection on the
    // time item, puts the pointer back there if the mouse has moved it.
    ed.lastPlaced = NO_SELECTION;
    runEditorLoop();
    // The loop ends only through Done with a password set, so each regular exit writes the level;
    // Esc never leaves. A failed write is reported, and the edited values stay in memory.
    if (writeLevel(gameState.level) != LEVEL_OK) showMessage(PLACE_ERROR_WRITING_LEVEL, TEXT_ERROR_WRITING_LEVEL);
}
