// The count of empty polls since the game last waited, and what the game
// looked at meanwhile.
#include "platform/wake.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/gamepad.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/script.h"

namespace {

// A loop that read the tick count this recently is taken to still watch it.
constexpr double TICK_WATCH_SECONDS = 0.25;

int emptyPollsInARow = 0;
bool tickCountRead = false;
double tickCountReadAt = 0;
// The tick the game read last, and the last tick that gave it free polls.
int64_t tickSeen = 0;
int64_t tickGivenPolls = 0;
// Whether input waited for the game at the last empty poll.
bool inputWasWaiting = false;

bool gameInputWaiting() { return keysWaitingForGame() || mouseStatesWaitingForGame(); }

bool watchingTicks(double now) { return tickCountRead && now - tickCountReadAt <= TICK_WATCH_SECONDS; }

// A tick the watching game has not read yet gives its loop free polls to
// read it in, once.
void givePollsForUnreadTick(double now) {
    if (!watchingTicks(now)) return;
    int64_t tick = tickIndexAt(now);
    if (tick == tickSeen || tick == tickGivenPolls) return;
    tickGivenPolls = tick;
    emptyPollsInARow = 0;
}

}  // namespace

void noteGameWaited() { emptyPollsInARow = 0; }

bool noteEmptyPoll(double now) {
    givePollsForUnreadTick(now);
    // Input that came with this poll's look at the host is for a poll of
    // another kind (a key found by the mouse's poll): the loop gets its
    // free polls to read it.
    bool waiting = gameInputWaiting();
    if (waiting && !inputWasWaiting) emptyPollsInARow = 0;
    inputWasWaiting = waiting;
    if (emptyPollsInARow < FREE_EMPTY_POLLS) {
        ++emptyPollsInARow;
        return false;
    }
    return true;
}

void notePollFoundSomething() { emptyPollsInARow = 0; }

void noteTickCountRead(double now) {
    tickCountRead = true;
    tickCountReadAt = now;
    tickSeen = tickIndexAt(now);
}

double nextGameWakeTime(double now) {
    double wake = std::min(nextScriptTime(), nextPadRepeatTime());
    if (watchingTicks(now)) wake = std::min(wake, nextTickTime(now));
    return wake;
}

void resetWakeState() {
    emptyPollsInARow = 0;
    tickCountRead = false;
    tickSeen = tickGivenPolls = 0;
    inputWasWaiting = false;
}
