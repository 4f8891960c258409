// Key codes and mouse events as the screens read them, and the ways of
// waiting for the player: for a key, for a key or a click, and for a click
// with the pointer following the mouse. Stands on the DOS keyboard services,
// the mouse driver and the window's dropped files; the waits that follow the mouse move the pointer.
#pragma once

#include <cstdint>

// Key codes: 0 no key, positive the character, negative the negated scan
// code of an extended key.
constexpr int16_t KEY_NONE = 0;
constexpr int16_t KEY_BACKSPACE = 8;
constexpr int16_t KEY_ENTER = 13;
constexpr int16_t KEY_ESCAPE = 27;
constexpr int16_t KEY_SPACE = 32;
constexpr int16_t KEY_UP = -72;
constexpr int16_t KEY_DOWN = -80;
constexpr int16_t KEY_LEFT = -75;
constexpr int16_t KEY_RIGHT = -77;
constexpr int16_t KEY_F1 = -59;
constexpr int16_t KEY_F2 = -60;
constexpr int16_t KEY_F5 = -63;
constexpr int16_t KEY_F6 = -64;
constexpr int16_t KEY_F7 = -65;
constexpr int16_t KEY_F8 = -66;
constexpr int16_t KEY_F10 = -68;

inline bool isArrowKey(int key) { return key == KEY_UP || key == KEY_DOWN || key == KEY_LEFT || key == KEY_RIGHT; }

// The mouse part of one poll: position in screen pixels and the buttons
// (1 while down).
struct InputEvent {
    int16_t x, y;
    int16_t left, middle, right;
};

inline bool anyButtonDown(const InputEvent& event) {
    return event.left || event.middle || event.right;
}

// Non-zero when the mouse driver's reset found a mouse; 0 until initMouse.
extern int16_t mousePresent;

// Resets the mouse driver, sets mousePresent and selects pointer shape 1.
void initMouse();

// Waits for a key and returns its code. Keys typed ahead are read too and
// only the last one is returned.
int16_t readKey();

// The key code of a waiting key; when none waits (0), the event holds the
// mouse buttons and, with a mouse, the position. The buttons are cleared
// when a key is returned and the position is left as it was.
int16_t pollInput(InputEvent& event);

// Waits for a key (returned) or a click: after a button press, waits for all
// buttons to be released and returns 0, or a key typed meanwhile. The
// pointer is not moved.
int16_t waitKeyOrClick();

// Waits for a key (returned) or a click (0) while the pointer follows the
// mouse and shimmers at rest. After a click the event holds the position
// where the buttons were released and the buttons that were pressed.
int16_t waitClickTracking(InputEvent& event);
// The same wait, which also ends (0, no button, *dropped true) when a file
// was dropped on the window; the file is left waiting for the caller.
int16_t waitClickTrackingOrDrop(InputEvent& event, bool* dropped);

// The pointer's part of a wait for a key or a click, one poll at a time.
// `previous` starts as POSITION_UNSEEN (unlike any reading, so that the first
// poll puts the pointer at the mouse). Without a mouse the pointer shimmers
// where it was last put; a mouse at rest makes it shimmer, a moved one
// carries it along (previous takes the new position) unless a button is
// down. True when a button is down: a click has begun.
constexpr InputEvent POSITION_UNSEEN = {INT16_MIN, INT16_MIN, 0, 0, 0};
bool awaitClickStep(const InputEvent& event, InputEvent& previous);

// The pointer's part of one poll while the buttons of a click are held: a
// new position carries it along (noted in `last`), at rest it shimmers.
void followHeldClick(const InputEvent& event, InputEvent& last);

// One reading of the mouse driver in screen pixels.
struct MouseReading {
    int16_t x, y;
    uint16_t buttons;  // bit 0 left, bit 1 right, bit 2 middle
};

// Reads the mouse driver for a look at the position only (the pointer
// animation): a change of the buttons it finds is kept and handed out by
// the next pollInput, so that no click is lost to it.
MouseReading peekMouse();
