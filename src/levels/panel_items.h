// The selections of a panel screen (the level manager, the layout editor):
// the board cells 0..90, then the panel's buttons from PANEL_FIRST_ITEM on.
// Each button has a point the keyboard puts the pointer at, a click area
// and a press effect. The arrow keys walk the cells and the buttons; a click
// picks the button or the cell under it. Stands on the board, the dialogs'
// banners, the screens' pressed look, the pointer and the input.
#pragma once

#include "game/board.h"
#include "ui/dialog.h"

constexpr int PANEL_FIRST_ITEM = BOARD_CELLS;

struct PanelItem {
    int pointX, pointY;            // where the keyboard puts the pointer
    int left, right, top, bottom;  // the click area, bounds excluded
    int x1, y1, x2, y2;            // the button press effect
};

struct Panel {
    const PanelItem* items;  // items[0] is selection PANEL_FIRST_ITEM
    int lastItem;            // the last selection
    int leftOfBoard;         // where Left (or Up wrapping below 0) leaves the first column for
    int (*itemAfterKey)(int item, int key);  // an arrow key among the buttons
};

// The button record of a selection PANEL_FIRST_ITEM..lastItem.
const PanelItem& panelItem(const Panel& panel, int item);

// The selection after an arrow key, kept within 0..lastItem; other keys
// leave it as it is. On the board Left and Right go a column over (Right
// from the last column stays in it, Left from the first goes to
// leftOfBoard); Up and Down stop at the column's ends.
int panelSelectionAfterKey(const Panel& panel, int selection, int key);

// The button or cell a click at (x, y) hits, or -1.
int panelItemAt(const Panel& panel, int x, int y);

// Where the keyboard puts the pointer for a selection.
void panelSelectionPoint(const Panel& panel, int selection, int* x, int* y);

// The press effect of a button.
void pressPanelButton(const Panel& panel, int item);

// A banner; the pointer glides from (fromX, fromY) to the button's point; a
// key or a click removes the banner.
void showPanelHint(const MessagePlace& place, const char* text, int fromX, int fromY, const PanelItem& target);

// Moves the pointer from (x0, y0) to (x1, y1) one pixel per step in each
// coordinate that has not yet arrived, 0.002 s per step.
constexpr float GLIDE_STEP_SECONDS = 0.002f;
void glidePointer(int x0, int y0, int x1, int y1);
