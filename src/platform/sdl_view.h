// Where the window backend puts the picture: the largest 4:3 rectangle of
// the window, and the mapping between window points and pixels of the
// 320 x 200 screen in both directions. Plain arithmetic, no SDL, so that it
// can be tested on its own.
#pragma once

#include <algorithm>
#include <cstdint>

constexpr int VIEW_SCREEN_WIDTH = 320;
constexpr int VIEW_SCREEN_HEIGHT = 200;

struct PictureRect {
    int x, y, width, height;
};

// The largest 4:3 rectangle centred in a window (or drawable) of the given
// size; the rest is the black border.
inline PictureRect pictureRectForWindow(int windowWidth, int windowHeight) {
    windowWidth = std::max(windowWidth, 1);
    windowHeight = std::max(windowHeight, 1);
    int width = windowWidth;
    int height = windowWidth * 3 / 4;
    if (height > windowHeight) {
        height = windowHeight;
        width = windowHeight * 4 / 3;
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

// The whole-number factor a source size is blown up by with nearest-neighbour
// scaling before the last, smoothed step to the target size (at least 1).
inline int wholeScaleFactor(int targetSize, int sourceSize) {
    if (sourceSize <= 0) return 1;
    return std::max(1, targetSize / sourceSize);
}

struct ScreenPoint {
    int x, y;
};

namespace sdl_view_detail {

// The cell of `cells` equal cells spanning `length` units that holds offset
// `unit`, clamped to the first and the last cell.
inline int cellAt(int unit, int length, int cells) {
    if (unit < 0) return 0;
    return std::min(int(int64_t(unit) * cells / length), cells - 1);
}

// A unit offset in the middle of the units that belong to `cell`.
inline int unitInCell(int cell, int length, int cells) {
    auto firstUnitOf = [&](int c) { return int((int64_t(c) * length + cells - 1) / cells); };
    int first = firstUnitOf(cell);
    int last = std::max(first, firstUnitOf(cell + 1) - 1);
    return (first + last) / 2;
}

}  // namespace sdl_view_detail

// The screen pixel under window point (x, y); points on the border are
// clamped to the nearest edge pixel.
inline ScreenPoint windowPointToScreen(const PictureRect& rect, int x, int y) {
    using namespace sdl_view_detail;
    return {cellAt(x - rect.x, rect.width, VIEW_SCREEN_WIDTH), cellAt(y - rect.y, rect.height, VIEW_SCREEN_HEIGHT)};
}

// A window point in the middle of screen pixel (x, y). Whenever the picture
// is at least 320 x 200 window units, windowPointToScreen maps it back to the
// same pixel.
inline ScreenPoint screenPixelToWindow(const PictureRect& rect, int x, int y) {
    using namespace sdl_view_detail;
    x = std::clamp(x, 0, VIEW_SCREEN_WIDTH - 1);
    y = std::clamp(y, 0, VIEW_SCREEN_HEIGHT - 1);
    return {rect.x + unitInCell(x, rect.width, VIEW_SCREEN_WIDTH),
            rect.y + unitInCell(y, rect.height, VIEW_SCREEN_HEIGHT)};
}
