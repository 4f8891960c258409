// Game pads as the keyboard: each pad control enters the PC key it stands
// for. Stands on the keyboard buffer (keyboard.h) and the host clock.
//
//   d-pad, left stick      the arrow keys (held: repeated like a held key)
//   A (south), Start       Enter
//   B (east)               Esc
//   X, Y                   F5, F6
//   left, right shoulder   F7, F8
//
// The window backend feeds the pads' events in; the input script's `pad`
// command presses and releases one control.
#pragma once

#include <string>

enum PadControl {
    PAD_A, PAD_B, PAD_X, PAD_Y, PAD_START, PAD_LEFT_SHOULDER, PAD_RIGHT_SHOULDER,
    PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT,
    PAD_CONTROL_COUNT
};

enum PadAxis { PAD_AXIS_X, PAD_AXIS_Y };

// The control a script names: a b x y start leftshoulder rightshoulder (or
// lb rb) and up down left right (or dpup dpdown dpleft dpright); any case.
bool padControlFromName(const std::string& name, PadControl* control);

// A control went down or up at host time `now` (seconds). A press enters its
// key; a held direction repeats from then on.
void enterPadControl(PadControl control, bool pressed, double now);

// The left stick moved: `value` from -32768 (left, up) to 32767 (right,
// down). Past about half way it holds that direction; back near the middle
// it lets go.
void enterPadAxis(PadAxis axis, int value, double now);

// Enters the repeats of a held direction that are due by `now`.
void repeatPadKeys(double now);

// The host time of the next repeat of a held direction; a huge value when
// no direction is held.
double nextPadRepeatTime();

// Lets go of every control (a pad was unplugged).
void releasePadControls();

constexpr double PAD_REPEAT_DELAY = 0.40;     // from the press to the first repeat
constexpr double PAD_REPEAT_INTERVAL = 0.08;  // between repeats
