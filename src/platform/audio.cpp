// The audio stream: the speaker and one more source mixed into 16-bit
// samples.
#include "platform/audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/host.h"
#include "platform/speaker.h"

namespace {

// Mixes the stream in floats, then converts it to 16 bits. For each chunk mixAudio clears a
// buffer, has the speaker and then the extra source render into it, and clips the sum. The atomics
// carry state between the game and the audio thread.
constexpr int MIX_CHUNK = 1024;

std::atomic<AudioSource> extraSource{nullptr};
std::atomic<bool> sourceBusy{false};
std::atomic<uint32_t> portWrites{0};

int16_t toSample(float value) {
    // std::clamp passes a NaN through, and lround has no defined result for one.
    if (std::isnan(value)) return 0;
    float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
    return static_cast<int16_t>(std::lround(scaled));
}

}  // namespace

void setAudioSource(AudioSource source) {
    lockAudio();
    extraSource = source;
    unlockAudio();
}

void mixAudio(int16_t* out, int count, int64_t firstSample) {
    float mix[MIX_CHUNK];
    for (int done = 0; done < count;) {
        // A count of 2500 runs as 1024, 1024 and 452 samples.
        int chunk = std::min(MIX_CHUNK, count - done);
        std::fill(mix, mix + chunk, 0.0f);
        renderSpeaker(mix, chunk, firstSample + done, AUDIO_RATE);
        // Loaded once, so the pointer tested is the one called.
        if (AudioSource source = extraSource.load()) source(mix, chunk);
        for (int i = 0; i < chunk; ++i) out[done + i] = toSample(mix[i]);
        done += chunk;
    }
}

void setAudioSourceBusy(bool busy) { sourceBusy = busy; }

bool audioSourceBusy() { return sourceBusy; }

// Relaxed order suffices for a bare count; it publishes no other data.
void noteSoundPortWrite() { portWrites.fetch_add(1, std::memory_order_relaxed); }

uint32_t soundPortWrites() { return portWrites.load(std::memory_order_relaxed); }

bool audioAvailable() {
    HostBackend* backend = hostBackend();
    return backend && backend->hasAudio();
}

void lockAudio() {
    if (HostBackend* backend = hostBackend()) backend->lockAudio();
}

void unlockAudio() {
    if (HostBackend* backend = hostBackend()) backend->unlockAudio();
}
