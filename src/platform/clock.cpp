// The BIOS tick count and the DOS time of day, both read from the host
// clock, and the host's waits.
#include "platform/clock.h"

#include <algorithm>
#include <cmath>

#include "platform/host.h"
#include "platform/script.h"
#include "platform/wake.h"

namespace {

constexpr int64_t HUNDREDTHS_PER_DAY = 86400 * 100;

// The tick count handed out last: the same again means the poll found nothing.
uint32_t lastTickCount = 0xFFFFFFFF;

// Seconds since midnight (any day) of the host clock now.
double secondsSinceMidnight(HostBackend* host) {
    return runStartTimeOfDay() + host->now();
}

}  // namespace

int64_t tickIndexAt(double hostTime) {
    double sinceMidnight = runStartTimeOfDay() + hostTime;
    return static_cast<int64_t>(std::floor(sinceMidnight * TICKS_PER_SECOND));
}

double nextTickTime(double hostTime) {
    double startOfDay = runStartTimeOfDay();
    int64_t tick = tickIndexAt(hostTime);
    double next = static_cast<double>(tick + 1) / TICKS_PER_SECOND - startOfDay;
    // The division may land a hair before the boundary.
    while (tickIndexAt(next) == tick) next = std::nextafter(next, next + 1.0);
    return std::max(next, hostTime);
}

uint32_t biosTickCount() {
    HostBackend* host = hostBackend();
    if (!host) return 0;
    host->pump();
    double now = host->now();
    noteTickCountRead(now);
    int64_t ticks = tickIndexAt(now);
    ticks %= TICKS_PER_DAY;
    if (ticks < 0) ticks += TICKS_PER_DAY;
    uint32_t count = static_cast<uint32_t>(ticks);
    if (count == lastTickCount) {
        host->idle();
    } else {
        notePollFoundSomething();
    }
    lastTickCount = count;
    return count;
}

DosTime dosGetTime() {
    HostBackend* host = hostBackend();
    if (!host) return DosTime{0, 0, 0, 0};
    int64_t hundredths = static_cast<int64_t>(std::floor(secondsSinceMidnight(host) * 100.0));
    hundredths %= HUNDREDTHS_PER_DAY;
    if (hundredths < 0) hundredths += HUNDREDTHS_PER_DAY;
    DosTime time;
    time.hundredths = static_cast<int>(hundredths % 100);
    time.seconds = static_cast<int>(hundredths / 100 % 60);
    time.minutes = static_cast<int>(hundredths / 6000 % 60);
    time.hours = static_cast<int>(hundredths / 360000);
    return time;
}

double hostSeconds() {
    HostBackend* host = hostBackend();
    return host ? host->now() : 0.0;
}

double gameSeconds() {
    HostBackend* host = hostBackend();
    return host ? host->gameTime() : 0.0;
}

double runStartTimeOfDay() {
    double seconds = 0;
    if (scriptStartClock(seconds)) return seconds;
    HostBackend* host = hostBackend();
    return host ? host->startTimeOfDay() : 0.0;
}

void hostWait(double seconds) {
    noteGameWaited();
    if (!(seconds > 0)) return;
    if (HostBackend* host = hostBackend()) host->wait(seconds);
}

void hostIdle() {
    if (HostBackend* host = hostBackend()) host->idle();
}
