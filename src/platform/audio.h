// The one audio stream of the program: 44,100 Hz, mono, 16-bit. The speaker
// is always in it; one more source (the FM chip with its driver) can be
// added. Stands on the speaker's synthesiser and on the backend, which
// plays the stream and holds its lock.
#pragma once

#include <cstdint>

constexpr int AUDIO_RATE = 44100;

// A source adds `count` samples (full scale 1.0) into mix. It is called on
// the audio thread in the window backend and as the virtual clock advances
// in the headless backend, always in order and without gaps.
using AudioSource = void (*)(float* mix, int count);
void setAudioSource(AudioSource source);

// Mixes samples [firstSample, firstSample + count) of the stream into out.
// Backends call this; sample s plays host time s / AUDIO_RATE.
void mixAudio(int16_t* out, int count, int64_t firstSample);

// Whether the backend has an audio output (the window backend without a
// device has none; the headless backend always has one).
bool audioAvailable();

// Whether the extra source has work of its own while it may be silent (the
// FM driver counting through a song's rest): the source's owner says so.
// While it has none and the stream is silent, a backend may stop playing.
void setAudioSourceBusy(bool busy);
bool audioSourceBusy();

// Writes to the ports of the speaker and the FM chip, counted: a backend
// that stopped a silent stream starts it again when the count moves.
void noteSoundPortWrite();
uint32_t soundPortWrites();

// Held while the game changes state an audio source reads.
void lockAudio();
void unlockAudio();
