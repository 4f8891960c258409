// Looking at what the 320 x 200 screen shows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "input/pointer.h"
#include "platform/display.h"
#include "ui/dialog.h"
#include "ui/font.h"
#include "ui/screen_driver.h"

// True when drawing the text at (x, y) would change no pixel: the screen
// shows it there. The pointer is taken off the screen first.
inline bool screenShows(int x, int y, const char* text, uint8_t foreground, uint8_t background) {
    setPointerVisible(0);
    std::vector<uint8_t> before(displayMemory(), displayMemory() + SCREEN_WIDTH * SCREEN_HEIGHT);
    drawText(x, y, text, foreground, background);
    bool same = std::equal(before.begin(), before.end(), displayMemory());
    std::copy(before.begin(), before.end(), displayMemory());
    return same;
}

// A message box's text as showMessage draws it at (x, MESSAGE_Y).
inline bool messageShown(int x, const char* text) { return screenShows(x + 6, MESSAGE_Y + 4, text, 223, 182); }
