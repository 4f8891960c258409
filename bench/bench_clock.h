// The clocks the benchmarks measure with: wall time and the processor time
// of the whole process, in seconds.
#pragma once

#include <time.h>

inline double secondsOf(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

inline double wallSeconds() { return secondsOf(CLOCK_MONOTONIC); }
inline double processorSeconds() { return secondsOf(CLOCK_PROCESS_CPUTIME_ID); }
