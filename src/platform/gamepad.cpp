// The pad controls turned into key presses, with the repeat of a held
// direction.
#include "platform/gamepad.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/keyboard.h"

namespace {

struct PadKey {
    uint8_t scan;
    uint8_t character;
};

constexpr PadKey PAD_KEYS[PAD_CONTROL_COUNT] = {
    {SCAN_ENTER, 13}, {SCAN_ESC, 27}, {SCAN_F5, 0}, {SCAN_F6, 0}, {SCAN_ENTER, 13}, {SCAN_F7, 0},
    {SCAN_F8, 0},     {SCAN_UP, 0},   {SCAN_DOWN, 0}, {SCAN_LEFT, 0}, {SCAN_RIGHT, 0},
};

struct PadName {
    const char* name;
    PadControl control;
};

constexpr PadName PAD_NAMES[] = {
    {"a", PAD_A}, {"b", PAD_B}, {"x", PAD_X}, {"y", PAD_Y}, {"start", PAD_START},
    {"leftshoulder", PAD_LEFT_SHOULDER}, {"lb", PAD_LEFT_SHOULDER},
    {"rightshoulder", PAD_RIGHT_SHOULDER}, {"rb", PAD_RIGHT_SHOULDER},
    {"up", PAD_UP}, {"dpup", PAD_UP}, {"down", PAD_DOWN}, {"dpdown", PAD_DOWN},
    {"left", PAD_LEFT}, {"dpleft", PAD_LEFT}, {"right", PAD_RIGHT}, {"dpright", PAD_RIGHT},
};

// Stick positions: past the first a direction is held, inside the second it
// is let go (the gap keeps a stick resting near the edge from chattering).
constexpr int STICK_PRESS = 16000;
constexpr int STICK_RELEASE = 8000;

// A direction is held by the d-pad, the stick, or both.
enum HoldSource : uint8_t { HELD_BY_BUTTON = 1, HELD_BY_STICK = 2 };

uint8_t heldBy[PAD_CONTROL_COUNT];
double nextRepeat[PAD_CONTROL_COUNT];

bool isDirection(PadControl control) { return control >= PAD_UP && control <= PAD_RIGHT; }

void enterControlKey(PadControl control) { enterKey(PAD_KEYS[control].scan, PAD_KEYS[control].character); }

void hold(PadControl control, HoldSource source, bool pressed, double now) {
    bool wasHeld = heldBy[control] != 0;
    if (pressed) heldBy[control] |= source;
    else heldBy[control] &= uint8_t(~source);
    if (wasHeld || heldBy[control] == 0) return;
    enterControlKey(control);
    nextRepeat[control] = now + PAD_REPEAT_DELAY;
}

// One half of a stick axis: the direction towards -32768 or towards 32767.
void moveStickHalf(PadControl control, int towards, double now) {
    bool held = (heldBy[control] & HELD_BY_STICK) != 0;
    if (!held && towards > STICK_PRESS) hold(control, HELD_BY_STICK, true, now);
    else if (held && towards < STICK_RELEASE) hold(control, HELD_BY_STICK, false, now);
}

}  // namespace

bool padControlFromName(const std::string& name, PadControl* control) {
    for (const PadName& entry : PAD_NAMES) {
        if (strcasecmp(entry.name, name.c_str()) == 0) {
            *control = entry.control;
            return true;
        }
    }
    return false;
}

void enterPadControl(PadControl control, bool pressed, double now) {
    if (control < 0 || control >= PAD_CONTROL_COUNT) return;
    if (isDirection(control)) {
        hold(control, HELD_BY_BUTTON, pressed, now);
    } else if (pressed) {
        enterControlKey(control);
    }
}

void enterPadAxis(PadAxis axis, int value, double now) {
    PadControl negative = axis == PAD_AXIS_X ? PAD_LEFT : PAD_UP;
    PadControl positive = axis == PAD_AXIS_X ? PAD_RIGHT : PAD_DOWN;
    moveStickHalf(negative, -value, now);
    moveStickHalf(positive, value, now);
}

void repeatPadKeys(double now) {
    for (int control = PAD_UP; control <= PAD_RIGHT; control++) {
        if (heldBy[control] == 0) continue;
        // After a long gap (the game was busy) one repeat is entered, not a burst.
        if (now < nextRepeat[control]) continue;
        enterControlKey(PadControl(control));
        nextRepeat[control] = now + PAD_REPEAT_INTERVAL;
    }
}

double nextPadRepeatTime() {
    double next = HUGE_VAL;
    for (int control = PAD_UP; control <= PAD_RIGHT; control++) {
        if (heldBy[control] != 0) next = std::min(next, nextRepeat[control]);
    }
    return next;
}

void releasePadControls() {
    for (uint8_t& held : heldBy) held = 0;
}
