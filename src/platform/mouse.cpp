// The mouse driver: position and ranges in 1/8 pixel, and a queue of the
// states the host reported so that no button change is lost between polls.
#include "platform/mouse.h"

#include <algorithm>
#include <deque>

#include "platform/host.h"
#include "platform/recorder.h"
#include "platform/wake.h"

namespace {

constexpr uint16_t MOUSE_FOUND = 0xFFFF;
constexpr int UNITS_PER_PIXEL = 8;
// Host positions beyond this are outside every range the driver can hold.
constexpr int HOST_PIXEL_LIMIT = 4096;
// The states kept for the game before the oldest are merged into the driver.
constexpr size_t MAX_QUEUED_STATES = 64;
// A state the game has not read this long after it happened is no longer
// handed out on its own: as on the real driver, a click made while nothing
// reads the mouse is gone, and only the present state counts.
constexpr double STALE_SECONDS = 0.25;

struct MouseSample {
    int x, y;  // driver units, not yet clamped
    uint16_t buttons;
    double time;  // host seconds when the host reported it
};

double hostNow() {
    HostBackend* host = hostBackend();
    return host ? host->now() : 0.0;
}

MouseDriverState driverAfterReset() {
    MouseDriverState state{};
    state.minX = 0;
    state.maxX = 639;
    state.minY = 0;
    state.maxY = 199;
    state.x = 320;
    state.y = 100;
    state.mickeyX = 8;
    state.mickeyY = 16;
    state.buttons = 0;
    return state;
}

MouseDriverState driver = driverAfterReset();
std::deque<MouseSample> queuedStates;
bool attached = true;

void clampDriverPosition() {
    driver.x = std::clamp(driver.x, driver.minX, driver.maxX);
    driver.y = std::clamp(driver.y, driver.minY, driver.maxY);
}

void takeSample(const MouseSample& sample) {
    driver.x = sample.x;
    driver.y = sample.y;
    driver.buttons = sample.buttons;
    clampDriverPosition();
}

// What the host last reported: the newest queued state, else the driver's.
MouseSample latestSample() {
    if (!queuedStates.empty()) return queuedStates.back();
    return MouseSample{driver.x, driver.y, driver.buttons, 0.0};
}

void queueSample(const MouseSample& sample) {
    if (!queuedStates.empty() && queuedStates.back().buttons == sample.buttons) {
        queuedStates.back() = sample;  // only the position changed: keep the last one
        return;
    }
    queuedStates.push_back(sample);
    while (queuedStates.size() > MAX_QUEUED_STATES) {
        takeSample(queuedStates.front());
        queuedStates.pop_front();
    }
}

// Merges the stale states into the driver, all but the newest.
void dropStaleStates() {
    double oldest = hostNow() - STALE_SECONDS;
    while (queuedStates.size() > 1 && queuedStates.front().time < oldest) {
        takeSample(queuedStates.front());
        queuedStates.pop_front();
    }
}

void setRange(int16_t minimum, int16_t maximum, int* low, int* high) {
    if (minimum > maximum) std::swap(minimum, maximum);
    *low = minimum;
    *high = maximum;
    clampDriverPosition();
}

}  // namespace

uint16_t mouseReset() {
    driver = driverAfterReset();
    queuedStates.clear();
    return attached ? MOUSE_FOUND : 0;
}

void mouseReadState(uint16_t* buttons, int16_t* x, int16_t* y) {
    HostBackend* host = hostBackend();
    if (host) host->pump();
    dropStaleStates();
    if (!queuedStates.empty()) {
        takeSample(queuedStates.front());
        queuedStates.pop_front();
        notePollFoundSomething();
    } else if (host) {
        host->idle();
    }
    if (buttons) *buttons = attached ? driver.buttons : 0;
    if (x) *x = static_cast<int16_t>(driver.x);
    if (y) *y = static_cast<int16_t>(driver.y);
}

void mouseSetPosition(int16_t x, int16_t y) {
    driver.x = x;
    driver.y = y;
    clampDriverPosition();
    // Moves the host reported before this are overtaken; button changes stay.
    for (MouseSample& sample : queuedStates) {
        sample.x = driver.x;
        sample.y = driver.y;
    }
    if (HostBackend* host = hostBackend()) {
        host->warpPointer(driver.x / UNITS_PER_PIXEL, driver.y / UNITS_PER_PIXEL);
    }
}

void mouseSetRangeX(int16_t minimum, int16_t maximum) {
    setRange(minimum, maximum, &driver.minX, &driver.maxX);
}

void mouseSetRangeY(int16_t minimum, int16_t maximum) {
    setRange(minimum, maximum, &driver.minY, &driver.maxY);
}

void mouseSetMickeyRatio(int16_t horizontal, int16_t vertical) {
    driver.mickeyX = horizontal;
    driver.mickeyY = vertical;
}

void setMouseAttached(bool isAttached) { attached = isAttached; }

void enterMouseMove(int x, int y) {
    recordMouseMove(x, y);
    MouseSample sample = latestSample();
    sample.x = std::clamp(x, -HOST_PIXEL_LIMIT, HOST_PIXEL_LIMIT) * UNITS_PER_PIXEL;
    sample.y = std::clamp(y, -HOST_PIXEL_LIMIT, HOST_PIXEL_LIMIT) * UNITS_PER_PIXEL;
    sample.time = hostNow();
    queueSample(sample);
}

void enterMouseButton(MouseButton button, bool down) {
    recordMouseButton(button, down);
    MouseSample sample = latestSample();
    uint16_t buttons = down ? (sample.buttons | button) : (sample.buttons & ~button);
    if (buttons == sample.buttons) return;
    sample.buttons = buttons;
    sample.time = hostNow();
    queueSample(sample);
}

bool mouseStatesWaitingForGame() { return !queuedStates.empty(); }

MouseDriverState mouseDriverState() { return driver; }
