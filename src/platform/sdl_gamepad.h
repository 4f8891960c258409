// Game pads through SDL2's game controller support, fed into the pad
// controls of gamepad.h. Pads may come and go while the game runs. Used by
// the window backend only.
#pragma once

union SDL_Event;

// Starts SDL's game controller support (the pads already plugged in are
// announced as added events). Without it the game simply has no pads.
void openGamepads();

// Reads the pads: their changes, and pads plugged in or pulled out, become
// events. SDL does not read them by itself; the backend calls this before
// it takes its events, at least every PAD_READ_INTERVAL while a pad is open
// and now and then without one (to see one plugged in).
void updateGamepads();

// Whether any pad is open.
bool gamepadOpen();

constexpr double PAD_READ_INTERVAL = 1.0 / 60.0;

// Handles the event when it belongs to a pad. True for a press or release
// of a button and a pad plugged in or out (the player is there); the
// stick's motion, which may jitter, is handled but gives false.
bool handleGamepadEvent(const SDL_Event& event, double now);

// Closes every open pad and stops the support.
void closeGamepads();
