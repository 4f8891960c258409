// The level manager: its panel, the level field, making, editing,
// inserting and deleting levels, and its loop.
#include "levels/level_manager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "game/board.h"
#include "game/board_drawing.h"
#include "game/level_file.h"
#include "game/play_mode.h"
#include "import/import_dialog.h"
#include "input/hot_keys.h"
#include "input/input.h"
#include "input/pointer.h"
#include "levels/editor_screen.h"
#include "levels/layout_editor.h"
#include "levels/panel_items.h"
#include "levels/panel_layout.h"
#include "platform/keyboard.h"
#include "resources/backdrop.h"
#include "ui/bitmap.h"
#include "ui/dialog.h"
#include "ui/font.h"
#include "ui/screen_driver.h"

int16_t lastLockedLevel = 27;

namespace {

constexpr int NO_SELECTION = -1;
static_assert(MANAGER_INACTIVE == PANEL_FIRST_ITEM);
static_assert(std::size(MANAGER_ITEMS) == MANAGER_LAST_ITEM - PANEL_FIRST_ITEM + 1);
constexpr int RIGHT_FROM_ITEMS = 3;  // column 0, row 3

constexpr uint8_t FIELD_COLOUR = 223, FIELD_BACKGROUND = 0;

constexpr int16_t NEW_LEVEL_TIME = 100;
constexpr int16_t NEW_LEVEL_POWER_UPS = 3;
constexpr const char* UNSET_PASSWORD = "????";

// The hint's banner, and where its pointer starts gliding.
constexpr int HINT_POINTER_X = 255, HINT_POINTER_Y = 97;

struct ManagerState {
    int selection;
    // NO_SELECTION here makes the next arrow key place the pointer even when the selection stays
    // the same.
    int lastPlaced;  // the selection the pointer was last put at by the keyboard
};

ManagerState manager;

// Right leaves the buttons for the board; Left has no case and keeps the item. Up stops at the
// level field, so walking up from there never reaches the inactive item 91. If a click has
// selected 91, Down leads on to 92.
int itemAfterKey(int item, int key) {
    if (key == KEY_RIGHT) return RIGHT_FROM_ITEMS;
    if (key == KEY_UP && item > MANAGER_LEVEL_FIELD) return item - 1;
    if (key == KEY_DOWN && item < MANAGER_BACK) return item + 1;
    return item;
}

constexpr Panel MANAGER_PANEL = {MANAGER_ITEMS, MANAGER_LAST_ITEM, MANAGER_CREATE, itemAfterKey};

void placePointerAtSelection() {
    movePointerToCursor(managerSelectionPoint, manager.selection);
    manager.lastPlaced = manager.selection;
}

void selectLevelField() {
    manager.selection = MANAGER_LEVEL_FIELD;
    placePointerAtSelection();
}

void drawLevelField() {
    setPointerVisible(0);
    drawNumber(PANEL_LEVEL_FIELD_X, PANEL_LEVEL_FIELD_Y, gameState.level, PANEL_FIELD_DIGITS, FIELD_COLOUR,
               FIELD_BACKGROUND);
    setPointerVisible(1);
}

void pressButton(int item) { pressPanelButton(MANAGER_PANEL, item); }

// The state of a level that has nothing yet: empty board, time 100, three
// of each power-up, no password.
void resetLevelState(int16_t level, int16_t time) {
    gameState.level = level;
    gameState.timeLeft = time;
    std::fill(board.cells, board.cells + BOARD_CELLS, static_cast<int8_t>(EMPTY));
    std::fill(cellTimers, cellTimers + BOARD_CELLS, 0);
    std::fill(std::begin(gameState.powerUps), std::end(gameState.powerUps), NEW_LEVEL_POWER_UPS);
    std::memcpy(currentPassword, UNSET_PASSWORD, sizeof currentPassword);
}

// Loads a level as it is stored: the play mode's longer times and extra
// power-ups must not end up in the file when the level is written back.
int loadStoredLevel(int n) {
    PlayMode mode = playMode;
    playMode = PLAY_NORMAL;
    int result = loadLevel(n);
    playMode = mode;
    return result;
}

bool isLocked(int level) { return level <= lastLockedLevel; }
bool isStored(int level) { return level >= 1 && level <= levelFile.levelCount; }

void drawManagerScreen() {
    drawEditorScreen();
    drawBoard();
}

// The picture dialog and the layout editor for the current level, then the
// manager's screen again.
void editCurrentLevel() {
    if (importPicture() == IMPORT_CONVERSION_FAILED) {
        showMessage(PLACE_CONVERSION_ERROR, TEXT_CONVERSION_ERROR);
        prepareBackdrop(gameState.level);
        setPointerVisible(0);
        putBitmap(BACKDROP_X, BACKDROP_Y, backdropBuffer);
        setPointerVisible(1);
    }
    runLayoutEditor();
    drawManagerScreen();
}

void chooseLevelByNumber() {
    pressButton(MANAGER_LEVEL_FIELD);
    int32_t n = enterNumber(PANEL_LEVEL_FIELD_X, PANEL_LEVEL_FIELD_Y, PANEL_FIELD_DIGITS);
    discardWaitingKeys();
    if (isLocked(n)) {
        drawLevelField();
        showSelectLevelHint();
    } else if (n <= levelFile.levelCount) {
        gameState.level = static_cast<int16_t>(n);
        if (loadStoredLevel(n) != LEVEL_OK) {
            showMessage(PLACE_ERROR_READING_LEVEL, TEXT_ERROR_READING_LEVEL);
            placePointerAtSelection();
        } else {
            drawManagerScreen();
        }
    }
    drawLevelField();
}

void createLevel() {
    pressButton(MANAGER_CREATE);
    char question[LEVEL_QUESTION_SIZE];
    levelQuestion(TEXT_CREATE_LEVEL, levelFile.levelCount + 1, question);
    int yes = showMessage(PLACE_CREATE_LEVEL, question);
    placePointerAtSelection();
    setPointerShape(POINTER_HAND);
    if (!yes) return;
    // Checked before the game state is touched and before the cast below: at 32767 levels the next
    // number would not fit an int16_t.
    if (levelFile.levelCount >= MAX_LEVEL_COUNT) {
        showMessage(PLACE_ERROR_CREATING_LEVEL, TEXT_ERROR_CREATING_LEVEL);
        return;
    }
    // appendLevel stores the game state, so the empty level has to be set up first. With 27 levels
    // in the file this makes gameState.level 28, which is also the level editCurrentLevel then
    // opens.
    resetLevelState(static_cast<int16_t>(levelFile.levelCount + 1), NEW_LEVEL_TIME);
    if (appendLevel() != LEVEL_OK) {
        showMessage(PLACE_ERROR_CREATING_LEVEL, TEXT_ERROR_CREATING_LEVEL);
        return;
    }
    editCurrentLevel();
}

// Only a stored level behind the locked ones can be edited: a number the
// file does not count would be written where no load ever finds it.
void editLevel() {
    pressButton(MANAGER_EDIT);
    // A failed createLevel can leave gameState.level one past the count; isStored turns that
    // number away.
    if (isLocked(gameState.level) || !isStored(gameState.level)) {
        showSelectLevelHint();
    } else {
        editCurrentLevel();
        setPointerShape(POINTER_HAND);
    }
    selectLevelField();
}

// Insert and delete: the question, the operation and its failure message.
struct ListChange {
    int item;
    const char* prefix;
    MessagePlace questionPlace;
    int (*operation)(int);
    MessagePlace failurePlace;
    const char* failureText;
};

const ListChange INSERT_CHANGE = {MANAGER_INSERT, TEXT_INSERT_LEVEL, PLACE_INSERT_LEVEL, insertLevel,
                                  PLACE_INSERT_ERROR, TEXT_INSERT_ERROR};
const ListChange DELETE_CHANGE = {MANAGER_DELETE, TEXT_DELETE_LEVEL, PLACE_DELETE_LEVEL, deleteLevel,
                                  PLACE_DELETE_ERROR, TEXT_DELETE_ERROR};

void changeLevelList(const ListChange& change) {
    int item = change.item;
    pressButton(item);
    if (isLocked(gameState.level)) {
        showSelectLevelHint();
        selectLevelField();
        return;
    }
    char question[LEVEL_QUESTION_SIZE];
    levelQuestion(change.prefix, gameState.level, question);
    int yes = showMessage(change.questionPlace, question);
    setPointerShape(POINTER_HAND);
    if (!yes) return;
    // Failure codes are not told apart: anything but LEVEL_OK shows the same message for the
    // operation.
    if (change.operation(gameState.level) != LEVEL_OK) showMessage(change.failurePlace, change.failureText);
    else drawEditorScreen();
}

// Acts on the selected item; false when the manager is to be left.
bool actOn(int item) {
    switch (item) {
        case MANAGER_LEVEL_FIELD: chooseLevelByNumber(); break;
        case MANAGER_CREATE: createLevel(); break;
        case MANAGER_EDIT: editLevel(); break;
        case MANAGER_INSERT: changeLevelList(INSERT_CHANGE); break;
        case MANAGER_DELETE: changeLevelList(DELETE_CHANGE); break;
        case MANAGER_BACK: pressButton(item); return false;
        // Board cells and the inactive item can be selected, but they have no action on this
        // screen.
        default: break;
    }
    return true;
}

}  // namespace

int managerSelectionAfterKey(int selection, int key) { return panelSelectionAfterKey(MANAGER_PANEL, selection, key); }

int managerItemAt(int x, int y) { return panelItemAt(MANAGER_PANEL, x, y); }

void managerSelectionPoint(int selection, int* x, int* y) { panelSelectionPoint(MANAGER_PANEL, selection, x, y); }

void levelQuestion(const char* prefix, int number, char* text) {
    constexpr int DIGITS = 4;
    // Widened before negating, since the lowest int has no positive counterpart. The sign is
    // dropped and surplus digits are cut from the right: 7 gives 0007, -5 gives 0005 and 12345
    // gives 1234.
    int64_t magnitude = number < 0 ? -static_cast<int64_t>(number) : number;
    while (magnitude >= 10000) magnitude /= 10;
    char digits[DIGITS + 1];
    for (int i = DIGITS - 1; i >= 0; i--) {
        digits[i] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    digits[DIGITS] = '\0';
    // Reserves space for the terminator, the digits and the ending, so the strcat calls below stay
    // within the buffer. A six-character ending leaves 40 - 1 - 4 - 6 = 29 characters for the
    // prefix.
    size_t room = LEVEL_QUESTION_SIZE - 1 - DIGITS - std::strlen(TEXT_LEVEL_QUESTION_END);
    size_t length = std::min(std::strlen(prefix), room);
    std::memcpy(text, prefix, length);
    text[length] = '\0';
    std::strcat(text, digits);
    std::strcat(text, TEXT_LEVEL_QUESTION_END);
}

void showSelectLevelHint() {
    showPanelHint(PLACE_SELECT_LEVEL_AFTER, TEXT_SELECT_LEVEL_AFTER, HINT_POINTER_X, HINT_POINTER_Y,
                  panelItem(MANAGER_PANEL, MANAGER_LEVEL_FIELD));
}

void runLevelManager() {
    setPointerRange(0, SCREEN_WIDTH - 2, 0, SCREEN_HEIGHT - 2);
    resetLevelState(0, 0);
    drawEditorScreen();
    setPointerShape(POINTER_HAND);
    manager.lastPlaced = NO_SELECTION;
    selectLevelField();
    for (;;) {
        InputEvent event{};
        int16_t key = waitClickTracking(event);
        if (isArrowKey(key)) {
            manager.selection = managerSelectionAfterKey(manager.selection, key);
            if (manager.selection != manager.lastPlaced) placePointerAtSelection();
        }
        runHotKey(key, HOT_KEY_NO_MUSIC);
        // Esc (a pad's B) leaves as the back button does.
        if (key == KEY_ESCAPE && !actOn(MANAGER_BACK)) return;
        bool keyPress = key == KEY_ENTER || key == KEY_SPACE;
        bool leftClick = key == KEY_NONE && event.left;
        if (!keyPress && !leftClick) continue;
        int x = keyPress ? pointerState.requestedX : event.x;
        int y = keyPress ? pointerState.requestedY : event.y;
        // The mouse has taken the pointer away from any keyboard place.
        if (leftClick) manager.lastPlaced = NO_SELECTION;
        int item = managerItemAt(x, y);
        if (item < 0) continue;
        manager.selection = item;
        if (!actOn(item)) return;
    }
}
