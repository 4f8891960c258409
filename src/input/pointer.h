// The software mouse pointer: a 16 x 16 image the system draws into the
// screen itself, with the screen square under it saved so that it can be
// moved and hidden without a trace. Shapes: 1 hand (the default), 3 the
// yes/no letters, 4 the arrow whose colours flow while it rests. Each shape
// keeps its colours in DAC entries 250..255. Stands on the video driver and
// the bitmaps, the mouse driver and the delays.
#pragma once

#include <cstdint>

constexpr int POINTER_SIZE = 16;
constexpr int POINTER_BITMAP_BYTES = 4 + POINTER_SIZE * POINTER_SIZE;

constexpr int POINTER_HAND = 1;
constexpr int POINTER_YES_NO = 3;
constexpr int POINTER_ARROW = 4;

struct PointerState {
    int16_t drawnX, drawnY;          // where the pointer is (or would be) drawn
    int16_t requestedX, requestedY;  // the last position given to movePointer
    const uint8_t* shape;            // 16 x 16 bitmap; 0 pixels are transparent
    int16_t animated;                // 1 while shape 4 is selected
    uint8_t savedBackground[POINTER_BITMAP_BYTES];
    uint8_t composite[POINTER_BITMAP_BYTES];
    uint8_t animationCopy[POINTER_BITMAP_BYTES];
    int16_t animationX, animationY;  // where the animation copy was taken
    bool animationCopyValid;
};

extern int16_t pointerVisible;  // 1 while the pointer is drawn; 0 at start
extern PointerState pointerState;

// The image of shape 1, 3 or 4 (nullptr for any other number).
const uint8_t* pointerShapeImage(int shape);

// Selects shape 1, 3 or 4 and loads its colours into the DAC; any other
// number changes nothing. A visible pointer is redrawn in place.
void setPointerShape(int shape);

// Limits the mouse to the given pixel ranges, cut to the screen. Nothing
// without a mouse.
void setPointerRange(int minX, int maxX, int minY, int maxY);

// Moves the pointer (redrawing it when visible) and the mouse position.
void movePointer(int x, int y);

// A screen's table of where its keyboard cursor puts the pointer.
using CursorSpot = void (*)(int cursor, int* x, int* y);

// Moves the pointer to the spot the table gives for a cursor value.
void movePointerToCursor(CursorSpot spot, int cursor);

// 1 draws the pointer at its position, 0 puts the background back.
void setPointerVisible(int state);

// One step of the arrow's colour flow at (x, y), the position the pointer
// rests at, then a pause of 0.03 s. Nothing unless shape 4 is selected and
// the pointer is drawn there, or when the mouse moves meanwhile.
void animatePointer(int x, int y);

// Puts the pointer back to its start: hidden at (0, 0), shape 1 selected
// without touching the DAC.
void resetPointer();

// A frame and a filled box as drawFrame and fillBox draw them, with the
// pointer hidden around the drawing; the pointer is visible afterwards.
void drawFramePointerOff(int x1, int y1, int x2, int y2, uint8_t colour);
void fillBoxPointerOff(int x1, int y1, int x2, int y2, uint8_t colour);
