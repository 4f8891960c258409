// The pseudo-random generator of 15-bit values. Stands on the backend's
// seed, the input script's seed lines and the session recorder.
#pragma once

#include <cstdint>

void seedRandom(uint32_t seed);
int nextRandom();  // 0..32767

// A seed from the current time (the headless backend gives its fixed seed,
// an input script's seed lines come first).
uint32_t timeSeed();
