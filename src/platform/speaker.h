// The PC speaker: channel 2 of the interval timer (ports 42h, 43h) gated by
// bits 0 and 1 of port 61h. Every change is stamped with the host time it
// happened; the synthesiser plays the square wave back band-limited.
// Stands on the host clock, and tells the audio stream of every write.
#pragma once

#include <cstdint>
#include <vector>

constexpr double PIT_CLOCK_HZ = 1193182.0;

void speakerPortWrite(uint16_t port, uint8_t value);
uint8_t speakerPortRead(uint16_t port);

// One change of what the speaker sounds: at host time `time`, a square wave
// of `frequency` Hz when `on`, silence otherwise.
struct SpeakerChange {
    double time;
    bool on;
    double frequency;
};

// All changes not yet handed to the synthesiser (tests read them too).
std::vector<SpeakerChange> takeSpeakerChanges();
void clearSpeaker();

// Renders the speaker for samples [firstSample, firstSample + count) of a
// stream whose sample s plays host time s / sampleRate, adding into mix
// (full scale 1.0). Changes are taken from the log as their time comes.
void renderSpeaker(float* mix, int count, int64_t firstSample, int sampleRate);
