// The mouse driver (interrupt 33h) in units of 1/8 pixel of the 320 x 200
// screen. Backends report where the host pointer is and which buttons are
// down; the game polls the driver. Stands on the backend (its pump, its
// clock and the host pointer), the session recorder and the count of empty
// polls.
#pragma once

#include <cstdint>

// ---- What the game calls (driver functions) -----------------------------------

// Function 0: reset. Returns 0xFFFF with a mouse, 0 without. Puts the
// position at the centre, the ranges at 0..639 x 0..199, buttons up.
uint16_t mouseReset();

// Function 3: buttons (bit 0 left, bit 1 right, bit 2 middle) and position.
// Counts as a poll. State changes the host reported are handed out one per
// read, so that a press and release between two reads is still seen; those
// older than a quarter of a second give way to the newest, so a click made
// while nothing read the mouse is not replayed later.
void mouseReadState(uint16_t* buttons, int16_t* x, int16_t* y);

// Function 4: set the position (clamped to the ranges); the host pointer
// follows.
void mouseSetPosition(int16_t x, int16_t y);

// Functions 7 and 8: horizontal and vertical range (a minimum above the
// maximum is swapped, as the driver does).
void mouseSetRangeX(int16_t minimum, int16_t maximum);
void mouseSetRangeY(int16_t minimum, int16_t maximum);

// Function 0Fh: mickeys per 8 pixels. Kept; the host pointer is absolute.
void mouseSetMickeyRatio(int16_t horizontal, int16_t vertical);

// ---- What backends, the script and tests call ------------------------------------

enum MouseButton { MOUSE_LEFT = 1, MOUSE_RIGHT = 2, MOUSE_MIDDLE = 4 };

// Whether a mouse is attached (the reset's answer). Default: attached.
void setMouseAttached(bool attached);

// The host pointer is over screen pixel (x, y) of the 320 x 200 screen.
void enterMouseMove(int x, int y);
void enterMouseButton(MouseButton button, bool down);

// Whether states the host reported wait for the game's next reads. Not a
// poll.
bool mouseStatesWaitingForGame();

// Driver state, for tests.
struct MouseDriverState {
    int x, y;                      // in 1/8 pixel
    int minX, maxX, minY, maxY;    // ranges in 1/8 pixel
    int mickeyX, mickeyY;
    uint16_t buttons;
};
MouseDriverState mouseDriverState();
