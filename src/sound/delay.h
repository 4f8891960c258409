// The pauses of the system: animation frames, fades, tone lengths, the
// pointer's shimmer. They wait on the host clock, and a wait that a key
// may end looks into the keyboard buffer; speedFactor keeps the start-up
// measurement of how fast the processor counts.
#pragma once

#include "platform/clock.h"

// Counting-loop iterations that take 1/10000 second, as measured by
// calibrateSpeed.
extern float speedFactor;

// Times 2,000,000 iterations of the counting loop with the DOS time of day
// and sets speedFactor.
void calibrateSpeed();

// speedFactor for a loop of 2,000,000 iterations that began at t0 and ended
// at t1 (only seconds and hundredths count; loops under a minute).
float speedFactorFor(const DosTime& t0, const DosTime& t1);

// Waits that many seconds; non-positive lengths return at once.
void delaySeconds(float seconds);

// Waits that many seconds in 100 steps, checking for a key before each; a
// key ends the wait: every waiting key is read and discarded and the result
// is 1. Otherwise 0 after the whole length.
int delayOrKey(float seconds);
