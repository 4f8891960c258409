// The panels' layout table agrees with itself: each item's pointer point
// lies in its click area, and a button's click area is the drawn button,
// with or without its rim, so that a click lands on what the player sees.
#include "levels/panel_layout.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

struct PanelTable {
    const char* name;
    const PanelItem* items;
    int count;
};

const PanelTable PANELS[] = {
    {"manager", MANAGER_ITEMS, int(std::size(MANAGER_ITEMS))},
    {"editor", EDITOR_ITEMS, int(std::size(EDITOR_ITEMS))},
};

bool hasButton(const PanelItem& item) { return item.button.x2 > item.button.x1; }

TEST(PanelLayout, EveryItemIsClickedWhereItIsPointedAtAndDrawn) {
    for (const PanelTable& panel : PANELS) {
        for (int i = 0; i < panel.count; ++i) {
            SCOPED_TRACE(std::string(panel.name) + " item " + std::to_string(PANEL_FIRST_ITEM + i));
            const PanelItem& item = panel.items[i];
            // The click area's bounds are excluded.
            int left = item.left + 1, right = item.right - 1, top = item.top + 1, bottom = item.bottom - 1;
            EXPECT_TRUE(item.pointX >= left && item.pointX <= right && item.pointY >= top && item.pointY <= bottom)
                << "the point (" << item.pointX << "," << item.pointY << ") is outside the click area";
            if (!hasButton(item)) continue;
            const ButtonRectangle& b = item.button;
            EXPECT_TRUE(left >= b.x1 && right <= b.x2 && top >= b.y1 && bottom <= b.y2)
                << "the click area reaches past the drawn button";
            EXPECT_TRUE(left <= b.x1 + 1 && right >= b.x2 - 1 && top <= b.y1 + 1 && bottom >= b.y2 - 1)
                << "part of the button's face does not take the click";
        }
    }
}

}  // namespace
