// Reading keys and the mouse (button changes a peek found are kept for the
// next poll), and the waits for a key or a click built on them.
#include "input/input.h"

#include <cstdint>

#include "input/pointer.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/window_shell.h"

int16_t mousePresent = 0;

namespace {

constexpr uint16_t BUTTON_LEFT_BIT = 1;
constexpr uint16_t BUTTON_RIGHT_BIT = 2;
constexpr uint16_t BUTTON_MIDDLE_BIT = 4;
constexpr int DRIVER_UNIT_SHIFT = 3;  // the driver counts in 1/8 pixel
constexpr int MAX_KEPT_READINGS = 16;

// Button changes peekMouse found, oldest first, for the polls to hand out.
struct KeptReadings {
    MouseReading readings[MAX_KEPT_READINGS];
    int count = 0;
    // The buttons of the newest reading handed out or kept.
    uint16_t lastButtons = 0;
};

KeptReadings kept;

MouseReading readMouseDriver() {
    uint16_t buttons = 0;
    int16_t x = 0, y = 0;
    mouseReadState(&buttons, &x, &y);
    return MouseReading{static_cast<int16_t>(x >> DRIVER_UNIT_SHIFT),
                        static_cast<int16_t>(y >> DRIVER_UNIT_SHIFT), buttons};
}

// Needs count above 0. The rest move down one place, which keeps the oldest at index 0.
MouseReading takeKeptReading() {
    MouseReading first = kept.readings[0];
    for (int i = 1; i < kept.count; i++) kept.readings[i - 1] = kept.readings[i];
    kept.count--;
    return first;
}

// The next reading for a poll: a kept button change first, else the driver.
MouseReading nextMouseReading() {
    if (kept.count > 0) return takeKeptReading();
    MouseReading reading = readMouseDriver();
    // Without this note the next peekMouse would take a press already handed out for a new change
    // and deliver it twice. Kept readings need no such note, as peekMouse made it when it queued
    // them.
    kept.lastButtons = reading.buttons;
    return reading;
}

// One key: its character, or the negated scan code of an extended key.
int16_t readOneKey() {
    uint8_t character = dosReadChar();
    // A zero character announces an extended key whose scan code is the next byte: 0 then 72 gives
    // -72, KEY_UP.
    if (character != 0) return character;
    return static_cast<int16_t>(-dosReadChar());
}

bool samePosition(const InputEvent& a, const InputEvent& b) { return a.x == b.x && a.y == b.y; }

// Polls until no button is down in `previous`, the pointer following and
// shimmering; key codes are ignored.
void trackUntilRelease(InputEvent& previous) {
    InputEvent last = previous;
    // A key clears the buttons in the event, so it ends this loop as well.
    do {
        pollInput(previous);
        followHeldClick(previous, last);
    } while (anyButtonDown(previous));
}

}  // namespace

bool awaitClickStep(const InputEvent& event, InputEvent& previous) {
    if (!mousePresent) {
        animatePointer(pointerState.requestedX, pointerState.requestedY);
        return false;
    }
    bool buttonDown = anyButtonDown(event);
    if (samePosition(event, previous)) {
        animatePointer(event.x, event.y);
        return buttonDown;
    }
    // `previous` keeps the old position here, so the tracking that follows still sees a move and
    // brings the pointer to the click.
    if (buttonDown) return true;
    movePointer(event.x, event.y);
    previous = event;
    return false;
}

void followHeldClick(const InputEvent& event, InputEvent& last) {
    if (samePosition(event, last)) {
        animatePointer(event.x, event.y);
    } else {
        movePointer(event.x, event.y);
        last = event;
    }
}

MouseReading peekMouse() {
    MouseReading reading = readMouseDriver();
    // Mere movement is not queued. A press and a release seen by two peeks between polls make two
    // entries, so the polls still see the whole click.
    if (reading.buttons != kept.lastButtons) {
        if (kept.count < MAX_KEPT_READINGS) kept.readings[kept.count++] = reading;
        kept.lastButtons = reading.buttons;
    }
    return reading;
}

void initMouse() {
    // Drops button changes queued before the reset.
    kept = KeptReadings{};
    mousePresent = static_cast<int16_t>(mouseReset());
    setPointerShape(1);
}

int16_t readKey() {
    int16_t result = readOneKey();
    while (dosCharWaiting()) result = readOneKey();
    return result;
}

int16_t pollInput(InputEvent& event) {
    event.left = event.middle = event.right = 0;
    if (dosCharWaiting()) return readKey();
    if (mousePresent) {
        MouseReading reading = nextMouseReading();
        event.left = (reading.buttons & BUTTON_LEFT_BIT) ? 1 : 0;
        event.right = (reading.buttons & BUTTON_RIGHT_BIT) ? 1 : 0;
        event.middle = (reading.buttons & BUTTON_MIDDLE_BIT) ? 1 : 0;
        event.x = reading.x;
        event.y = reading.y;
    }
    return KEY_NONE;
}

int16_t waitKeyOrClick() {
    InputEvent event{};
    for (;;) {
        int16_t key = pollInput(event);
        if (key != KEY_NONE) return key;
        if (anyButtonDown(event)) break;
    }
    int16_t key = KEY_NONE;
    // The event's buttons are cleared when a key arrives, so a key typed during the click ends the
    // wait and its code is returned.
    do {
        key = pollInput(event);
    } while (anyButtonDown(event));
    return key;
}

int16_t waitClickTracking(InputEvent& event) { return waitClickTrackingOrDrop(event, nullptr); }

int16_t waitClickTrackingOrDrop(InputEvent& event, bool* dropped) {
    InputEvent previous = POSITION_UNSEEN;
    if (dropped) *dropped = false;
    for (;;) {
        int16_t key = pollInput(event);
        if (key != KEY_NONE) return key;
        if (dropped && droppedFileWaiting()) {
            *dropped = true;
            event.left = event.middle = event.right = 0;
            return KEY_NONE;
        }
        if (!awaitClickStep(event, previous)) continue;
        trackUntilRelease(previous);
        event.x = previous.x;
        event.y = previous.y;
        return KEY_NONE;
    }
}
