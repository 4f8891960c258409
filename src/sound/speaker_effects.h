// Sound effects: square-wave tones on the PC speaker through channel 2 of
// the interval timer. soundOn switches all of them off. Stands on the I/O
// ports of the timer and the speaker gate, and on the delays for each
// tone's length.
#pragma once

#include <cstdint>

// 1 at start; while 0 no operation here touches a port or waits.
extern int16_t soundOn;

// count repetitions of a tone of `frequency` Hz, each `seconds` long, one
// after the other without a gap. Frequencies below 1 sound nothing.
void tone(int16_t frequency, float seconds, int16_t count);

// count times: f1 for s1 seconds, then tone(f2, s2, count2). The timer keeps
// f2 after the first pass, so later passes sound f2 in their first part too.
void toneThenTone(int16_t f1, float s1, int16_t count, int16_t f2, float s2, int16_t count2);

// One tone with the divisor 1192000 / frequency, keeping the timer mode of
// the last tone; the gate is left at 0.
void rawTone(float seconds, uint16_t frequency);

// The sweep of 25 short raw tones: 2300 Hz up to 9300 Hz in steps of 700,
// then down to 3700 Hz in steps of 400.
void chirp();
