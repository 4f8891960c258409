// Moving, clicking and pressing among a panel's cells and buttons, and the
// hints with their gliding pointer.
#include "levels/panel_items.h"

#include <algorithm>

#include "input/input.h"
#include "input/pointer.h"
#include "sound/delay.h"
#include "ui/bitmap.h"
#include "ui/scratch_buffer.h"
#include "ui/screen_driver.h"
#include "ui/screens.h"

namespace {

constexpr int LAST_CELL = BOARD_CELLS - 1;

int cellAfterKey(int cell, int key, int leftOfBoard) {
    int next = cell;
    if (key == KEY_LEFT) next = cell - BOARD_ROWS;
    else if (key == KEY_RIGHT) next = cell + BOARD_ROWS;
    else if (key == KEY_UP && cellRow(cell) > 0) next = cell - 1;
    else if (key == KEY_DOWN && cellRow(cell) < BOARD_ROWS - 1) next = cell + 1;
    // Cells run down the columns, seven to a column, so Right from cell 87 gives 94, past 90, and
    // stepping back 7 returns to 87.
    if (next > LAST_CELL) next -= BOARD_ROWS;
    // This must follow the check above: leftOfBoard may be a button such as 93, which that check
    // would turn into cell 86.
    if (next < 0) next = leftOfBoard;
    return next;
}

bool isPanelButton(const Panel& panel, int selection) {
    return selection >= PANEL_FIRST_ITEM && selection <= panel.lastItem;
}

}  // namespace

// The item is not range-checked; 93 reads items[2].
const PanelItem& panelItem(const Panel& panel, int item) { return panel.items[item - PANEL_FIRST_ITEM]; }

int panelSelectionAfterKey(const Panel& panel, int selection, int key) {
    if (!isArrowKey(key)) return selection;
    // Either branch can cross over: a cell may lead to a button, and itemAfterKey may return a
    // cell.
    int next = selection <= LAST_CELL ? cellAfterKey(selection, key, panel.leftOfBoard)
                                      : panel.itemAfterKey(selection, key);
    return std::clamp(next, 0, panel.lastItem);
}

int panelItemAt(const Panel& panel, int x, int y) {
    // Buttons are tried before cells, so a button wins where the areas overlap.
    for (int item = PANEL_FIRST_ITEM; item <= panel.lastItem; item++) {
        const PanelItem& it = panelItem(panel, item);
        if (x > it.left && x < it.right && y > it.top && y < it.bottom) return item;
    }
    return cellAtPoint(x, y);
}

void panelSelectionPoint(const Panel& panel, int selection, int* x, int* y) {
    if (isPanelButton(panel, selection)) {
        *x = panelItem(panel, selection).pointX;
        *y = panelItem(panel, selection).pointY;
        return;
    }
    pointerSpot(selection, x, y);
}

void pressPanelButton(const Panel& panel, int item) {
    const PanelItem& it = panelItem(panel, item);
    buttonPressEffect(it.x1, it.y1, it.x2, it.y2);
}

void showPanelHint(const MessagePlace& place, const char* text, int fromX, int fromY, const PanelItem& target) {
    showMessage(place, text);
    // The glide's first move is already one pixel on, and it makes none if start and target
    // coincide.
    movePointer(fromX, fromY);
    glidePointer(fromX, fromY, target.pointX, target.pointY);
    waitKeyOrClick();
    setPointerVisible(0);
    // scratchBuffer must still hold the picture from under the banner here.
    putBitmap(place.x, MESSAGE_Y, scratchBuffer);
    setPointerVisible(1);
}

void glidePointer(int x0, int y0, int x1, int y1) {
    int x = x0, y = y0;
    // The longer distance sets the step count: (0, 0) to (3, 1) passes (1, 1) and (2, 1), taking
    // three steps.
    while (x != x1 || y != y1) {
        if (x != x1) x += x < x1 ? 1 : -1;
        if (y != y1) y += y < y1 ? 1 : -1;
        movePointer(x, y);
        delaySeconds(GLIDE_STEP_SECONDS);
    }
}
