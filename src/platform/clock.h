// Time as the BIOS and DOS keep it, and the host's ways of waiting.
// Stands on the backend's clock and waits, the input script's clock line
// and the count of empty polls that lets the host sleep.
#pragma once

#include <cstdint>

constexpr double TICKS_PER_SECOND = 1193180.0 / 65536.0;  // 18.2065
constexpr uint32_t TICKS_PER_DAY = 1573040;               // 0x1800B0

// The BIOS tick count at 0040:006C: ticks since midnight, 0 again at
// TICKS_PER_DAY. Counts as a poll.
uint32_t biosTickCount();

// DOS function 2Ch.
struct DosTime {
    int hours, minutes, seconds, hundredths;
};
DosTime dosGetTime();

// Seconds on the host clock since the program started (monotonic).
double hostSeconds();

// Seconds on the game's clock: hostWait (s) moves it on by s exactly, also
// where the window backend ends the wait early to make up for a frame it
// showed between two waits (by more only where the host stalled for longer
// than the window makes up for). Never ahead of hostSeconds, never back.
double gameSeconds();

// Seconds since midnight when the host clock read 0: the input script's
// clock line when it has one, else the backend's.
double runStartTimeOfDay();

// Wait the given time on the host clock, keeping the window, the input and
// the script going meanwhile. Non-positive times return at once.
void hostWait(double seconds);

// A poll found nothing new: give the processor away for a moment.
void hostIdle();

// ---- For the backends ------------------------------------------------------

// The BIOS tick at host time t, counted on past midnight (not wrapped).
int64_t tickIndexAt(double hostTime);

// The first host time after hostTime at which the tick count is another.
double nextTickTime(double hostTime);
