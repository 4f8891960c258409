// The level manager: the screen between the main menu and the layout editor
// and the import dialog, where levels of "RESOURCE.LVL" are chosen by
// number, created at the end, inserted, deleted and opened for editing. The
// first lastLockedLevel levels cannot be opened, inserted before or deleted.
// Stands on the level file and the play mode, the board and its drawing,
// the manager's frame and panel items, the layout editor, the import dialog,
// the dialogs, the input and the hot keys.
#pragma once

#include <cstdint>

// Levels 1..this cannot be edited: 27, or 0 when the command line unlocked
// them all.
extern int16_t lastLockedLevel;

// Selections of the manager screen: the board cells 0..90, then these items.
constexpr int MANAGER_INACTIVE = 91;
constexpr int MANAGER_LEVEL_FIELD = 92;
constexpr int MANAGER_CREATE = 93;
constexpr int MANAGER_EDIT = 94;
constexpr int MANAGER_INSERT = 95;
constexpr int MANAGER_DELETE = 96;
constexpr int MANAGER_BACK = 97;
constexpr int MANAGER_LAST_ITEM = MANAGER_BACK;

// Runs the level manager until the player chooses the back button. The
// level state (GameState, Board, currentPassword) is the manager's while it
// runs; what it holds afterwards is the last level shown.
void runLevelManager();

// The selection after an arrow key (KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT);
// other keys leave it as it is.
int managerSelectionAfterKey(int selection, int key);

// The item or cell a click at (x, y) hits, or -1.
int managerItemAt(int x, int y);

// Where the keyboard puts the pointer for a selection.
void managerSelectionPoint(int selection, int* x, int* y);

// The question text: the prefix, the number as four digits with leading
// zeros (the first four digits of a longer number), then " ?    ". `text`
// holds LEVEL_QUESTION_SIZE bytes; a longer prefix is cut.
constexpr int LEVEL_QUESTION_SIZE = 40;
void levelQuestion(const char* prefix, int number, char* text);

// The banner "SELECT A LEVEL AFTER 0027"; the pointer glides to the level
// number field; a key or a click removes the banner.
void showSelectLevelHint();
