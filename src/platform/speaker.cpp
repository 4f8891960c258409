// The speaker: timer channel 2 and the gate of port 61h as the game programs
// them, a log of what is heard when, and the synthesiser that plays the log
// back as a band-limited square wave.
#include "platform/speaker.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <numbers>

#include "platform/audio.h"
#include "platform/clock.h"

namespace {

constexpr double AMPLITUDE = 0.3;
// Cut-off of the DC blocker: low enough to leave every tone its shape.
constexpr double DC_BLOCKER_HZ = 5.0;
// Kept when nothing renders (no audio output): enough for hours of effects.
constexpr size_t MAX_LOGGED_CHANGES = 1 << 20;

constexpr uint8_t CHANNEL_2 = 2;
constexpr uint8_t ACCESS_LATCH = 0;
constexpr uint8_t ACCESS_LOW = 1;
constexpr uint8_t ACCESS_HIGH = 2;
constexpr uint8_t ACCESS_LOW_HIGH = 3;
constexpr uint8_t GATE_AND_SPEAKER = 0x03;

std::mutex speakerMutex;

// ---- The game's side: ports and the log ---------------------------------------

struct TimerChannel {
    uint8_t access = ACCESS_LOW_HIGH;
    uint8_t mode = 3;
    bool writeHighNext = false;
    bool readHighNext = false;
    uint8_t lowByte = 0;
    uint32_t divisor = 65536;
};

struct SpeakerPorts {
    TimerChannel channel;
    uint8_t port61 = 0;
    bool heardOn = false;
    double heardFrequency = 0;
};

SpeakerPorts ports;
std::vector<SpeakerChange> changeLog;

double frequencyOf(uint32_t divisor) { return PIT_CLOCK_HZ / divisor; }

// Logs a change when what is heard differs from what was heard.
void logIfHeardChanged(double time) {
    bool on = (ports.port61 & GATE_AND_SPEAKER) == GATE_AND_SPEAKER;
    double frequency = frequencyOf(ports.channel.divisor);
    if (on == ports.heardOn && (!on || frequency == ports.heardFrequency)) return;
    ports.heardOn = on;
    ports.heardFrequency = frequency;
    if (changeLog.size() >= MAX_LOGGED_CHANGES) {
        changeLog.erase(changeLog.begin(), changeLog.begin() + MAX_LOGGED_CHANGES / 2);
    }
    changeLog.push_back(SpeakerChange{time, on, frequency});
}

void writeControlWord(uint8_t value) {
    if ((value >> 6) != CHANNEL_2) return;
    uint8_t access = (value >> 4) & 3;
    if (access == ACCESS_LATCH) return;
    ports.channel.access = access;
    ports.channel.mode = (value >> 1) & 7;
    ports.channel.writeHighNext = false;
    ports.channel.readHighNext = false;
}

void loadDivisor(uint32_t divisor) { ports.channel.divisor = divisor == 0 ? 65536 : divisor; }

void writeCounter(uint8_t value) {
    TimerChannel& channel = ports.channel;
    switch (channel.access) {
    case ACCESS_LOW:
        loadDivisor(value);
        break;
    case ACCESS_HIGH:
        loadDivisor(static_cast<uint32_t>(value) << 8);
        break;
    default:
        if (!channel.writeHighNext) {
            channel.lowByte = value;
            channel.writeHighNext = true;
            return;
        }
        channel.writeHighNext = false;
        loadDivisor(static_cast<uint32_t>(value) << 8 | channel.lowByte);
        break;
    }
}

uint8_t readCounter() {
    TimerChannel& channel = ports.channel;
    uint16_t count = static_cast<uint16_t>(channel.divisor & 0xFFFF);
    bool high = channel.access == ACCESS_HIGH ||
                (channel.access == ACCESS_LOW_HIGH && channel.readHighNext);
    if (channel.access == ACCESS_LOW_HIGH) channel.readHighNext = !channel.readHighNext;
    return static_cast<uint8_t>(high ? count >> 8 : count & 0xFF);
}

// ---- The synthesiser ------------------------------------------------------------

// A change placed on the stream: position in samples.
struct ScheduledChange {
    double position;
    bool on;
    double frequency;
};

struct Synthesiser {
    // Placing changes on the stream.
    std::deque<ScheduledChange> scheduled;
    bool lastScheduledOn = false;
    double lastScheduledPosition = 0;
    double lateShift = 0;  // samples the current sound is played behind its times

    // The square wave.
    double level = 0;       // the unfiltered output now
    bool oscillating = false;
    double halfPeriod = 0;  // samples
    double nextEdge = 0;    // position of the next flip
    double carry = 0;       // band-limiting correction owed to the next sample

    // DC blocker.
    double previousInput = 0;
    double previousOutput = 0;

    // The sample the stream is expected to ask for next.
    bool started = false;
    int64_t expectedSample = 0;
};

Synthesiser synth;

// Changes are placed one sample after their time, so that the correction of
// the sample before a step can still be made; a change whose place has
// already been rendered goes to the first free place, and the rest of its
// sound keeps the same delay. A sound starting from silence sheds the delay.
void scheduleChange(const SpeakerChange& change, double earliest, int sampleRate) {
    if (change.on && !synth.lastScheduledOn) synth.lateShift = 0;
    double position = change.time * sampleRate + 1.0 + synth.lateShift;
    double lowest = std::max(earliest, synth.lastScheduledPosition);
    if (position < lowest) {
        synth.lateShift += lowest - position;
        position = lowest;
    }
    synth.scheduled.push_back(ScheduledChange{position, change.on, change.frequency});
    synth.lastScheduledOn = change.on;
    synth.lastScheduledPosition = position;
}

bool audible(double frequency, int sampleRate) { return frequency > 0 && frequency < sampleRate / 2.0; }

// The level after a change at `position` takes effect.
double applyChange(const ScheduledChange& change, double position, int sampleRate) {
    if (!change.on || !audible(change.frequency, sampleRate)) {
        synth.oscillating = false;
        return 0;
    }
    double halfPeriod = sampleRate / (2.0 * change.frequency);
    if (synth.oscillating) {
        // A new divisor while sounding: the current half wave is stretched.
        double remaining = (synth.nextEdge - position) / synth.halfPeriod;
        synth.halfPeriod = halfPeriod;
        synth.nextEdge = position + remaining * halfPeriod;
        return synth.level;
    }
    synth.oscillating = true;
    synth.halfPeriod = halfPeriod;
    synth.nextEdge = position + halfPeriod;
    return AMPLITUDE;
}

// Adds the band-limited step (two-sample polynomial residual) of a jump to
// newLevel at `position` within (n, n + 1]: to sample n and, through the
// carry, to sample n + 1.
void addStep(double& sample, double newLevel, double position, double nextSampleIndex) {
    double height = newLevel - synth.level;
    double d = std::clamp(nextSampleIndex - position, 0.0, 1.0);
    sample += height * d * d / 2;
    synth.carry -= height * (1 - d) * (1 - d) / 2;
    synth.level = newLevel;
}

// Applies every flip and change within (n, n + 1] to sample n.
void stepsBefore(double& sample, double nextSampleIndex, int sampleRate) {
    constexpr double NONE = std::numeric_limits<double>::infinity();
    for (;;) {
        double changeAt = synth.scheduled.empty() ? NONE : synth.scheduled.front().position;
        double edgeAt = synth.oscillating ? synth.nextEdge : NONE;
        double at = std::min(changeAt, edgeAt);
        if (at > nextSampleIndex) return;
        if (edgeAt <= changeAt) {
            synth.nextEdge += synth.halfPeriod;
            addStep(sample, -synth.level, at, nextSampleIndex);
        } else {
            ScheduledChange change = synth.scheduled.front();
            synth.scheduled.pop_front();
            addStep(sample, applyChange(change, at, sampleRate), at, nextSampleIndex);
        }
    }
}

// The stream jumped (the backend resynchronised it): what was to be played
// from the expected sample on is played from the new one instead.
void followJump(int64_t firstSample) {
    double jump = static_cast<double>(firstSample - synth.expectedSample);
    for (ScheduledChange& change : synth.scheduled) change.position += jump;
    synth.lastScheduledPosition += jump;
    synth.lateShift += jump;
    synth.nextEdge += jump;
    synth.carry = 0;
}

double blockDc(double input, int sampleRate) {
    const double keep = 1.0 - 2.0 * std::numbers::pi * DC_BLOCKER_HZ / sampleRate;
    double output = input - synth.previousInput + keep * synth.previousOutput;
    synth.previousInput = input;
    synth.previousOutput = output;
    return output;
}

}  // namespace

void speakerPortWrite(uint16_t port, uint8_t value) {
    double time = hostSeconds();
    std::lock_guard<std::mutex> lock(speakerMutex);
    if (port == 0x43) {
        writeControlWord(value);
    } else if (port == 0x42) {
        writeCounter(value);
    } else if (port == 0x61) {
        ports.port61 = value;
    } else {
        return;
    }
    logIfHeardChanged(time);
    noteSoundPortWrite();
}

uint8_t speakerPortRead(uint16_t port) {
    std::lock_guard<std::mutex> lock(speakerMutex);
    if (port == 0x61) return ports.port61;
    if (port == 0x42) return readCounter();
    return 0xFF;
}

std::vector<SpeakerChange> takeSpeakerChanges() {
    std::lock_guard<std::mutex> lock(speakerMutex);
    std::vector<SpeakerChange> taken;
    taken.swap(changeLog);
    return taken;
}

void clearSpeaker() {
    std::lock_guard<std::mutex> lock(speakerMutex);
    ports = SpeakerPorts{};
    changeLog.clear();
    synth = Synthesiser{};
}

void renderSpeaker(float* mix, int count, int64_t firstSample, int sampleRate) {
    if (count <= 0 || sampleRate <= 0) return;
    std::lock_guard<std::mutex> lock(speakerMutex);
    if (synth.started && firstSample != synth.expectedSample) followJump(firstSample);
    synth.started = true;
    synth.expectedSample = firstSample + count;
    double earliest = static_cast<double>(firstSample) + 1.0;
    for (const SpeakerChange& change : changeLog) scheduleChange(change, earliest, sampleRate);
    changeLog.clear();
    for (int i = 0; i < count; ++i) {
        double sample = synth.level + synth.carry;
        synth.carry = 0;
        stepsBefore(sample, static_cast<double>(firstSample + i) + 1.0, sampleRate);
        mix[i] += static_cast<float>(blockDc(sample, sampleRate));
    }
}
