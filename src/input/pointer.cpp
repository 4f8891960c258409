// The pointer's shapes and colours, its drawing over the saved screen
// square, the mouse range and position, and the arrow's colour flow.
#include "input/pointer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "input/input.h"
#include "platform/mouse.h"
#include "sound/delay.h"
#include "ui/bitmap.h"
#include "ui/screen_driver.h"

namespace {

using PointerImage = std::array<uint8_t, POINTER_BITMAP_BYTES>;
using ShapeRows = const char* const[POINTER_SIZE];

// The inverse of the shift by 3 in input.cpp: a pixel position set through toDriverUnits is read
// back as the same pixel, unless it was clamped.
constexpr int DRIVER_UNITS_PER_PIXEL = 8;
constexpr int FIRST_POINTER_COLOUR = 250;
constexpr int LAST_POINTER_COLOUR = 255;
constexpr float ANIMATION_PAUSE = 0.03f;

// A dot is transparent (0); letters A..F are colours 255..250.
constexpr PointerImage makeShape(ShapeRows& rows) {
    // Starts as all zeros, so bytes 0 and 2 of the four-byte header stay 0; the size of 16 goes
    // into bytes 1 and 3.
    PointerImage image{};
    image[1] = POINTER_SIZE;
    image[3] = POINTER_SIZE;
    for (int r = 0; r < POINTER_SIZE; r++) {
        for (int k = 0; k < POINTER_SIZE; k++) {
            char c = rows[r][k];
            // Pixels follow the header row by row: row 2, column 3 lands at 4 + 32 + 3 = 39, and a
            // letter C there becomes 255 - 2 = 253.
            image[4 + r * POINTER_SIZE + k] =
                c == '.' ? 0 : static_cast<uint8_t>(LAST_POINTER_COLOUR - (c - 'A'));
        }
    }
    return image;
}

constexpr ShapeRows HAND_ROWS = {
    ".AA.............", "ACBA............", "ABBA............", ".ABBA.A.AA.A....",
    ".ABBAABABBABA...", "..ABBABBABBABA..", "..ABBBABBABABBA.", "...ABBABBABBABBA",
    "..AABBBABBABABBA", ".ABBABBABBABBBBA", ".ABBABBBBBBBBBBA", "..ABBABBBBBBBBBA",
    "..ABBABBBBBBBBBA", "...ABBBBBBBBBBA.", "...ABBBBBBBBBBA.", "....ABBBBBBBBBA.",
};

constexpr ShapeRows YES_NO_ROWS = {
    "................", "................", "................", "................",
    "................", "AA..A..A.A...A..", "AA..A..A.AA..A..", "AA..A.AA.AAA.A..",
    ".AAA..A..AAAAA..", "..A..AA..AA.AA..", "..A..A...AA..A..", "..A..A...AA..A..",
    "................", "................", "................", "................",
};

// stepArrowColours finds these pixels by arithmetic, so a changed outline needs arrowRowEnd
// changed with it. The rows use only A to E; colour 250 first appears once the flow has begun.
constexpr ShapeRows ARROW_ROWS = {
    "A...............", "AA..............", "ABA.............", "BBBB............",
    "BCCBB...........", "BCCCCB..........", "CCDDDCC.........", "CDDDDDDC........",
    "CDDEEEEDD.......", "DDEEEEEEEE......", "DEEE............", "DEE.............",
    "EE..............", "E...............", "................", "................",
};

constexpr PointerImage HAND_IMAGE = makeShape(HAND_ROWS);
constexpr PointerImage YES_NO_IMAGE = makeShape(YES_NO_ROWS);
constexpr PointerImage ARROW_IMAGE = makeShape(ARROW_ROWS);

// Each part runs from 0 to 63, the range of a VGA DAC entry.
struct DacColour {
    uint8_t red, green, blue;
};

// Colours of entries 255, 254, ... downwards.
constexpr DacColour HAND_COLOURS[] = {{30, 22, 18}, {49, 32, 21}, {50, 50, 50}};
constexpr DacColour YES_NO_COLOURS[] = {{63, 63, 63}, {63, 63, 63}, {63, 63, 63},
                                        {63, 63, 63}, {63, 63, 63}, {63, 63, 63}};
// The green part falls from 58 to 40 and climbs back to 52, so the step from entry 250 round to
// 255 (52 to 58) is no larger than the others and the flow shows no seam.
constexpr DacColour ARROW_COLOURS[] = {{63, 58, 0}, {63, 52, 0}, {63, 46, 0},
                                       {63, 40, 0}, {63, 46, 0}, {63, 52, 0}};

// The array length decides how many entries are written: the hand's three colours set 255, 254 and
// 253 and leave 252 to 250 as they were.
template <size_t N>
void loadPointerColours(const DacColour (&colours)[N]) {
    for (size_t i = 0; i < N; i++) {
        setDacEntry(colours[i].red, colours[i].green, colours[i].blue,
                    LAST_POINTER_COLOUR - static_cast<int>(i));
    }
}

// Merges background and shape in memory, so that the screen gets the finished square in one put
// and never shows a half-drawn pointer square from here.
void buildComposite() {
    std::memcpy(pointerState.composite, pointerState.savedBackground, POINTER_BITMAP_BYTES);
    setBitmapSize(pointerState.composite, POINTER_SIZE, POINTER_SIZE);
    const uint8_t* shape = bitmapPixels(pointerState.shape);
    uint8_t* out = bitmapPixels(pointerState.composite);
    for (int i = 0; i < POINTER_SIZE * POINTER_SIZE; i++) {
        if (shape[i] != 0) out[i] = shape[i];
    }
}

// Saves the square under the drawn position and draws the pointer there.
void drawPointer() {
    // The square must be read before the pointer is put there; otherwise savedBackground would
    // hold pointer pixels and erasing would leave them behind.
    getBitmap(pointerState.drawnX, pointerState.drawnY, POINTER_SIZE, POINTER_SIZE,
              pointerState.savedBackground);
    buildComposite();
    putBitmap(pointerState.drawnX, pointerState.drawnY, pointerState.composite);
}

// Works only while drawnX and drawnY still name the place where the square was saved, so callers
// erase before they change the position.
void erasePointer() { putBitmap(pointerState.drawnX, pointerState.drawnY, pointerState.savedBackground); }

// Clamped to what 16 bits hold: pixel 319 gives 2552, while pixel 5000 would give 40000 and is cut
// to 32767.
int16_t toDriverUnits(int pixels) {
    return static_cast<int16_t>(std::clamp(pixels * DRIVER_UNITS_PER_PIXEL, -32768, 32767));
}

// Compares positions only, so a button press alone does not count as movement. Reading through
// peekMouse keeps such a press for the next poll.
bool mouseMovedSince(const MouseReading& before) {
    MouseReading now = peekMouse();
    return now.x != before.x || now.y != before.y;
}

// Copies the screen with the pointer already drawn on it. The copy stays usable until the pointer
// is moved, hidden or shown, which clears animationCopyValid.
void takeAnimationCopy(int x, int y) {
    getBitmap(x, y, POINTER_SIZE, POINTER_SIZE, pointerState.animationCopy);
    pointerState.animationX = static_cast<int16_t>(x);
    pointerState.animationY = static_cast<int16_t>(y);
    pointerState.animationCopyValid = true;
}

// Row r of the arrow covers columns 0..r (rows 0..9) and 0..13 - r (10..13).
int arrowRowEnd(int row) { return row <= 9 ? row : 13 - row; }

// Each arrow pixel one colour down, 250 wrapping round to 255.
void stepArrowColours() {
    uint8_t* pixels = bitmapPixels(pointerState.animationCopy);
    for (int r = 0; r <= 13; r++) {
        for (int k = 0; k <= arrowRowEnd(r); k++) {
            uint8_t& pixel = pixels[r * POINTER_SIZE + k];
            if (pixel < FIRST_POINTER_COLOUR) continue;  // not the arrow's colour
            pixel = pixel == FIRST_POINTER_COLOUR ? LAST_POINTER_COLOUR : pixel - 1;
        }
    }
}

}  // namespace

int16_t pointerVisible = 0;
PointerState pointerState = {0, 0, 0, 0, HAND_IMAGE.data(), 0, {}, {}, {}, 0, 0, false};

const uint8_t* pointerShapeImage(int shape) {
    switch (shape) {
    case POINTER_HAND: return HAND_IMAGE.data();
    case POINTER_YES_NO: return YES_NO_IMAGE.data();
    case POINTER_ARROW: return ARROW_IMAGE.data();
    default: return nullptr;
    }
}

void setPointerShape(int shape) {
    int wasVisible = pointerVisible;
    // Hiding and showing again rebuilds the composite from the new shape and drops the animation
    // copy, which would still hold the old one.
    if (wasVisible) setPointerVisible(0);
    switch (shape) {
    case POINTER_HAND: loadPointerColours(HAND_COLOURS); break;
    case POINTER_YES_NO: loadPointerColours(YES_NO_COLOURS); break;
    case POINTER_ARROW: loadPointerColours(ARROW_COLOURS); break;
    default: break;
    }
    if (const uint8_t* image = pointerShapeImage(shape)) {
        pointerState.shape = image;
        pointerState.animated = shape == POINTER_ARROW ? 1 : 0;
    }
    if (wasVisible) setPointerVisible(1);
}

void setPointerRange(int minX, int maxX, int minY, int maxY) {
    if (!mousePresent) return;
    // Cut before the conversion: on a screen 320 pixels wide, a maxX of 400 becomes 319 and is
    // sent as 2552 units.
    maxX = std::min(maxX, screenDriver.width - 1);
    maxY = std::min(maxY, screenDriver.height - 1);
    minX = std::max(minX, 0);
    minY = std::max(minY, 0);
    mouseSetRangeX(toDriverUnits(minX), toDriverUnits(maxX));
    mouseSetRangeY(toDriverUnits(minY), toDriverUnits(maxY));
}

void movePointer(int x, int y) {
    // Kept for awaitClickStep, which has no mouse position to animate at when no mouse is present.
    pointerState.requestedX = static_cast<int16_t>(x);
    pointerState.requestedY = static_cast<int16_t>(y);
    pointerState.animationCopyValid = false;
    if (pointerVisible) {
        // Erased while drawnX and drawnY still hold the old place; only then may they take the new
        // one.
        erasePointer();
        pointerState.drawnX = static_cast<int16_t>(x);
        pointerState.drawnY = static_cast<int16_t>(y);
        drawPointer();
    }
    // The mouse is carried along, so that a pointer moved by the keyboard does not jump back at
    // the next reading.
    if (mousePresent) mouseSetPosition(toDriverUnits(x), toDriverUnits(y));
    // Needed for a hidden pointer, which skipped the block above: setPointerVisible(1) will draw
    // it here.
    pointerState.drawnX = static_cast<int16_t>(x);
    pointerState.drawnY = static_cast<int16_t>(y);
}

void movePointerToCursor(CursorSpot spot, int cursor) {
    int x = 0, y = 0;
    spot(cursor, &x, &y);
    movePointer(x, y);
}

void setPointerVisible(int state) {
    int visible = state ? 1 : 0;
    // The state is a flag and not a counter: one showing undoes two hidings. Leaving early also
    // keeps a second showing from saving the drawn pointer as its own background.
    if (visible == pointerVisible) return;
    pointerState.animationCopyValid = false;
    if (visible) {
        drawPointer();
    } else {
        erasePointer();
    }
    pointerVisible = static_cast<int16_t>(visible);
}

void animatePointer(int x, int y) {
    MouseReading atStart{};
    // The look at the mouse comes before the test for the arrow, so button changes are kept for
    // the polls under the still shapes too.
    if (mousePresent) atStart = peekMouse();
    if (pointerState.animated != 1) return;
    if (mousePresent && mouseMovedSince(atStart)) return;
    // Only the drawn pointer shimmers: anything else there is the screen's.
    if (!pointerVisible || x != pointerState.drawnX || y != pointerState.drawnY) return;
    if (!mousePresent) {
        // The screen already shows the previous step, so a fresh copy carries the flow on from
        // there.
        takeAnimationCopy(x, y);
    } else {
        bool copyHere = pointerState.animationCopyValid && x == pointerState.animationX &&
                        y == pointerState.animationY;
        if (!copyHere) takeAnimationCopy(x, y);
        if (mouseMovedSince(atStart)) return;
    }
    stepArrowColours();
    // Checked once more just before drawing: a moved mouse ends the step undrawn and without the
    // pause, so the caller can follow it sooner.
    if (mousePresent && mouseMovedSince(atStart)) return;
    // Only the screen changes; savedBackground stays as it was, so the pointer can still be erased
    // cleanly.
    putBitmap(x, y, pointerState.animationCopy);
    // Sets the pace: the six colours need six steps, so one full round takes at least 0.18 s.
    delaySeconds(ANIMATION_PAUSE);
}

void resetPointer() {
    // Only the state is reset; the screen is not touched and no background is put back.
    pointerVisible = 0;
    pointerState = PointerState{0, 0, 0, 0, HAND_IMAGE.data(), 0, {}, {}, {}, 0, 0, false};
}

void drawFramePointerOff(int x1, int y1, int x2, int y2, uint8_t colour) {
    // Drawn under a visible pointer, the frame would be overwritten by the old background at the
    // next erase. Showing the pointer afterwards saves the square with the frame in it.
    setPointerVisible(0);
    drawFrame(x1, y1, x2, y2, colour);
    setPointerVisible(1);
}

void fillBoxPointerOff(int x1, int y1, int x2, int y2, uint8_t colour) {
    setPointerVisible(0);
    fillBox(x1, y1, x2, y2, colour);
    setPointerVisible(1);
}
