// The palette fade, the pressed look of screen buttons and the top strip's
// text field.
#include "ui/screens.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "input/pointer.h"
#include "sound/delay.h"
#include "sound/speaker_effects.h"
#include "ui/bitmap.h"
#include "ui/dialog.h"
#include "ui/scratch_buffer.h"
#include "ui/screen_driver.h"

namespace {

// ---- Fade ----

constexpr int DAC_ENTRIES = 256;
constexpr int DAC_BYTES = 3 * DAC_ENTRIES;

// ---- Button press ----

constexpr uint8_t PRESSED_TOP = 123, PRESSED_BOTTOM = 159, PRESSED_LEFT = 127, PRESSED_RIGHT = 156;
constexpr uint8_t PRESSED_TOP_LEFT = 125, PRESSED_TOP_RIGHT = 137;
constexpr uint8_t PRESSED_BOTTOM_LEFT = 158, PRESSED_BOTTOM_RIGHT = 157;
constexpr uint8_t FACE_LIGHT = 166, FACE_DARK = 126;
constexpr int16_t CLICK_HZ = 2300;
constexpr float CLICK_SECONDS = 0.035f;
constexpr float PRESSED_SECONDS = 0.02f;

void paintRow(uint8_t* pixels, int width, int row, uint8_t colour) {
    std::fill(pixels + row * width, pixels + (row + 1) * width, colour);
}

void paintColumn(uint8_t* pixels, int width, int height, int column, uint8_t colour) {
    for (int r = 0; r < height; r++) pixels[r * width + column] = colour;
}

}  // namespace

// The sum is formed as an int and capped at the target before narrowing. A target of 12 gives 10
// at step 1 and 12 from step 2 on; step 13 reaches 70, above the 6-bit maximum of 63, so every
// component ends on its target.
uint8_t fadeLevel(uint8_t target, int step) {
    return static_cast<uint8_t>(std::min<int>(FADE_START + FADE_STEP * step, target));
}

void fadeIn(const uint8_t* target, int first, int end) {
    first = std::clamp(first, 0, DAC_ENTRIES);
    // Cut against the already cut `first`, so a reversed range becomes empty instead of running
    // backwards; the steps and their delays still take place.
    end = std::clamp(end, first, DAC_ENTRIES);
    uint8_t working[DAC_BYTES];
    // Each step writes all 256 entries back, so the ones outside the range must start from their
    // current DAC values.
    getDacBlock(0, DAC_ENTRIES, working);
    for (int step = 1; step <= FADE_STEPS; step++) {
        for (int i = 3 * first; i < 3 * end; i++) working[i] = fadeLevel(target[i], step);
        setDacBlock(0, DAC_ENTRIES, working);
        delaySeconds(FADE_STEP_SECONDS);
    }
}

void makePressedLook(const uint8_t* saved, uint8_t* pressed) {
    int w = bitmapWidth(saved), h = bitmapHeight(saved);
    // The copy brings over the header and every pixel that the steps below leave alone.
    std::memcpy(pressed, saved, static_cast<size_t>(bitmapBytes(w, h)));
    if (w < 1 || h < 1) return;
    uint8_t* out = bitmapPixels(pressed);
    const uint8_t* in = bitmapPixels(saved);
    paintRow(out, w, 0, PRESSED_TOP);
    paintRow(out, w, h - 1, PRESSED_BOTTOM);
    paintColumn(out, w, h, 0, PRESSED_LEFT);
    paintColumn(out, w, h, w - 1, PRESSED_RIGHT);
    // Corners come after the edges, which have just painted over them.
    out[0] = PRESSED_TOP_LEFT;
    out[w - 1] = PRESSED_TOP_RIGHT;
    out[(h - 1) * w] = PRESSED_BOTTOM_LEFT;
    out[(h - 1) * w + w - 1] = PRESSED_BOTTOM_RIGHT;
    // Reading from `in` keeps a swapped pixel from being swapped again: 126, 166, 166 down a
    // column become 166, 126, 166. Row h - 1 is included, so a face colour there replaces the
    // bottom edge just painted.
    for (int c = 1; c <= w - 2; c++) {
        for (int r = 1; r <= h - 1; r++) {
            uint8_t pixel = in[r * w + c];
            if (pixel == FACE_LIGHT && in[(r - 1) * w + c] != FACE_LIGHT) out[r * w + c] = FACE_DARK;
            if (pixel == FACE_DARK) out[r * w + c] = FACE_LIGHT;
        }
    }
}

void buttonPressEffect(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    int w = x2 - x1 + 1, h = y2 - y1 + 1;
    // The limit is on the area, whatever the shape: 31 x 16 is exactly 496 and still fits the two
    // local buffers.
    if (w * h > BUTTON_MAX_PIXELS) return;
    uint8_t saved[bitmapBytes(BUTTON_MAX_PIXELS, 1)];
    uint8_t pressed[bitmapBytes(BUTTON_MAX_PIXELS, 1)];
    // Hidden before the picture is taken, or the pointer would be saved and put back with the
    // button.
    setPointerVisible(0);
    getBitmap(x1, y1, w, h, saved);
    makePressedLook(saved, pressed);
    putBitmap(x1, y1, pressed);
    tone(CLICK_HZ, CLICK_SECONDS, 1);
    delaySeconds(PRESSED_SECONDS);
    putBitmap(x1, y1, saved);
    setPointerVisible(1);
}

void editTopStripField(const char* label, int column, int row, char* buffer, int visibleWidth, int maxLength) {
    setPointerVisible(0);
    getBitmap(TOP_STRIP_X, TOP_STRIP_Y, TOP_STRIP_WIDTH, TOP_STRIP_HEIGHT, scratchBuffer);
    drawLabel(TOP_STRIP_X, TOP_STRIP_Y + 1, label);
    // The saved strip stays in scratchBuffer during the whole edit, so nothing reached from here
    // may use that buffer.
    editTextField(column, row, buffer, BOX_TEXT_COLOUR, BOX_COLOUR, visibleWidth, maxLength);
    // Hidden once more, whatever state the edit left the pointer in, before the strip is drawn
    // over.
    setPointerVisible(0);
    putBitmap(TOP_STRIP_X, TOP_STRIP_Y, scratchBuffer);
    setPointerVisible(1);
}
