// The speaker ports, the change log, the synthesised sound and the mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/speaker.h"

namespace {

constexpr int RATE = AUDIO_RATE;

class Speaker : public ::testing::Test {
protected:
    void SetUp() override { startHeadlessHost(); }
    void TearDown() override { stopHeadlessHost(); }

    // A tone as the game plays one: timer programmed, gate opened for
    // `seconds` of host time, port 61h restored.
    static void playTone(int frequency, double seconds) {
        uint16_t divisor = static_cast<uint16_t>(1193280 / frequency);
        speakerPortWrite(0x43, 0xB6);
        speakerPortWrite(0x42, divisor & 0xFF);
        speakerPortWrite(0x42, divisor >> 8);
        uint8_t saved = speakerPortRead(0x61);
        speakerPortWrite(0x61, saved | 3);
        hostWait(seconds);
        speakerPortWrite(0x61, saved);
    }

    static std::vector<float> render(int64_t first, int count) {
        std::vector<float> samples(count, 0.0f);
        renderSpeaker(samples.data(), count, first, RATE);
        return samples;
    }
};

// Sign changes between samples beyond a small threshold (a hysteresis, so
// that band-limiting ripples do not count).
int signChanges(const std::vector<float>& samples) {
    int changes = 0;
    int sign = 0;
    for (float s : samples) {
        int now = s > 0.05f ? 1 : (s < -0.05f ? -1 : 0);
        if (now != 0 && sign != 0 && now != sign) ++changes;
        if (now != 0) sign = now;
    }
    return changes;
}

// First and last index of a sample louder than half the amplitude.
std::pair<int, int> soundingSpan(const std::vector<float>& samples) {
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
        if (std::fabs(samples[i]) > 0.15f) {
            if (first < 0) first = i;
            last = i;
        }
    }
    return {first, last};
}

TEST_F(Speaker, PortsLogWhatIsHeardWithItsTime) {
    playTone(600, 0.01);
    std::vector<SpeakerChange> changes = takeSpeakerChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].time, 0.0);
    EXPECT_TRUE(changes[0].on);
    EXPECT_DOUBLE_EQ(changes[0].frequency, PIT_CLOCK_HZ / 1988);
    EXPECT_EQ(changes[1].time, 0.01);
    EXPECT_FALSE(changes[1].on);
    EXPECT_TRUE(takeSpeakerChanges().empty());

    // Port 61h reads back what was written; one bit alone sounds nothing.
    speakerPortWrite(0x61, 0x4D);
    EXPECT_EQ(speakerPortRead(0x61), 0x4D);
    speakerPortWrite(0x61, 0x02);
    EXPECT_TRUE(takeSpeakerChanges().empty());

    // A control word for channel 0 leaves channel 2 alone; a new divisor
    // while sounding is a change; divisor 0 counts 65536.
    speakerPortWrite(0x61, 0x03);
    speakerPortWrite(0x43, 0x36);
    speakerPortWrite(0x42, 0x00);
    speakerPortWrite(0x42, 0x00);
    // Channel 2, low byte only: one write loads the divisor.
    speakerPortWrite(0x43, 0x96);
    speakerPortWrite(0x42, 100);
    changes = takeSpeakerChanges();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_DOUBLE_EQ(changes[0].frequency, PIT_CLOCK_HZ / 1988);
    EXPECT_DOUBLE_EQ(changes[1].frequency, PIT_CLOCK_HZ / 65536);
    EXPECT_DOUBLE_EQ(changes[2].frequency, PIT_CLOCK_HZ / 100);
    EXPECT_TRUE(changes[2].on);
}

TEST_F(Speaker, ToneHasItsFrequencyAndLength) {
    struct Case {
        int frequency;
        double seconds;
    };
    const Case cases[] = {{600, 0.1}, {2300, 0.035}, {220, 0.05}, {400, 0.01}, {9300, 0.0035}};
    for (const Case& c : cases) {
        clearSpeaker();
        double start = hostSeconds();
        playTone(c.frequency, c.seconds);
        int64_t first = std::llround(start * RATE);
        std::vector<float> samples = render(first, static_cast<int>(c.seconds * RATE) + 2000);
        double actual = PIT_CLOCK_HZ / (1193280 / c.frequency);
        EXPECT_NEAR(signChanges(samples), 2 * actual * c.seconds, 1.5) << c.frequency;
        auto [begin, end] = soundingSpan(samples);
        EXPECT_LE(begin, 2) << c.frequency;
        EXPECT_NEAR(end - begin + 1, c.seconds * RATE, 2.5) << c.frequency;
        float peak = *std::max_element(samples.begin(), samples.end());
        EXPECT_GT(peak, 0.25f) << c.frequency;
        EXPECT_LT(peak, 0.4f) << c.frequency;
    }
}

// Magnitude of the component at `frequency` Hz.
double magnitudeAt(const std::vector<float>& samples, double frequency) {
    double re = 0, im = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        double angle = 2 * 3.141592653589793 * frequency * static_cast<double>(i) / RATE;
        re += samples[i] * std::cos(angle);
        im += samples[i] * std::sin(angle);
    }
    return std::sqrt(re * re + im * im) / static_cast<double>(samples.size());
}

TEST_F(Speaker, HighTonesAreBandLimited) {
    // At 9.3 kHz the third harmonic of a plain square wave folds back to
    // 16.1 kHz at a third of the fundamental; band-limited, it is far less.
    playTone(9300, 0.2);
    std::vector<float> samples = render(0, RATE / 5);
    double frequency = PIT_CLOCK_HZ / (1193280 / 9300);
    double fundamental = magnitudeAt(samples, frequency);
    double folded = magnitudeAt(samples, RATE - 3 * frequency);
    EXPECT_GT(fundamental, 0.15);
    EXPECT_LT(folded / fundamental, 0.12);
}

TEST_F(Speaker, OneMillisecondClickIsHeardWhole) {
    hostWait(0.5);
    playTone(400, 0.001);
    std::vector<float> samples = render(0, RATE);
    // Nothing before the click; then one positive pulse of 44 samples.
    auto [begin, end] = soundingSpan(samples);
    EXPECT_NEAR(begin, 0.5 * RATE, 3);
    EXPECT_NEAR(end - begin + 1, 44.1, 1.5);
    EXPECT_GT(samples[begin + 20], 0.25f);
    EXPECT_EQ(signChanges(samples), 0);
}

TEST_F(Speaker, LateClickKeepsItsLength) {
    // The stream is already 0.1 s ahead when the click happens at time 0.
    std::vector<float> ahead = render(0, RATE / 10);
    playTone(400, 0.001);
    std::vector<float> samples = render(RATE / 10, RATE / 10);
    EXPECT_EQ(soundingSpan(ahead).first, -1);
    auto [begin, end] = soundingSpan(samples);
    EXPECT_LE(begin, 2);
    EXPECT_NEAR(end - begin + 1, 44.1, 1.5);

    // The next sound, from silence, is on time again.
    hostWait(0.25);
    playTone(400, 0.001);
    std::vector<float> later = render(RATE / 5, RATE / 5);
    auto [laterBegin, laterEnd] = soundingSpan(later);
    EXPECT_NEAR(laterBegin, 0.251 * RATE - RATE / 5, 3);
    EXPECT_NEAR(laterEnd - laterBegin + 1, 44.1, 1.5);
}

TEST_F(Speaker, StreamThatJumpsKeepsWhatWasToCome) {
    hostWait(0.05);
    playTone(400, 0.001);
    std::vector<float> before = render(0, 1000);
    // The backend skips 9000 samples: the click comes 9000 samples later.
    std::vector<float> after = render(10000, 4000);
    EXPECT_EQ(soundingSpan(before).first, -1);
    auto [begin, end] = soundingSpan(after);
    EXPECT_NEAR(begin, 0.05 * RATE + 9000 - 10000, 3);
    EXPECT_NEAR(end - begin + 1, 44.1, 1.5);
}

TEST_F(Speaker, RenderingInPiecesGivesTheSameSound) {
    auto playSequence = [] {
        playTone(2300, 0.0137);
        hostWait(0.0021);
        playTone(400, 0.001);
        playTone(9300, 0.0035);
        playTone(220, 0.031);
    };
    playSequence();
    const int total = RATE / 10;
    std::vector<float> whole = render(0, total);

    for (int piece : {1, 7, 441}) {
        stopHeadlessHost();
        startHeadlessHost();
        playSequence();
        // Edges and changes fall on every kind of boundary between pieces.
        std::vector<float> pieces;
        for (int first = 0; first < total; first += piece) {
            std::vector<float> part = render(first, std::min(piece, total - first));
            pieces.insert(pieces.end(), part.begin(), part.end());
        }
        ASSERT_EQ(pieces.size(), whole.size());
        for (int i = 0; i < total; ++i) ASSERT_FLOAT_EQ(pieces[i], whole[i]) << piece << " " << i;
    }
}

float addedLevel = 0;
int sourceSamples = 0;
void constantSource(float* mix, int count) {
    for (int i = 0; i < count; ++i) mix[i] += addedLevel;
    sourceSamples += count;
}

TEST_F(Speaker, MixAddsTheSourceAndClips) {
    EXPECT_TRUE(audioAvailable());
    setAudioSource(constantSource);
    struct Case {
        float level;
        int16_t sample;
    };
    const Case cases[] = {{0.5f, 16384}, {-0.25f, -8192}, {3.0f, 32767}, {-3.0f, -32767}};
    for (const Case& c : cases) {
        addedLevel = c.level;
        sourceSamples = 0;
        std::vector<int16_t> out(3000, 1);
        mixAudio(out.data(), static_cast<int>(out.size()), 0);
        EXPECT_EQ(sourceSamples, 3000);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [&](int16_t s) { return s == c.sample; }))
            << c.level;
    }
    setAudioSource(nullptr);
    std::vector<int16_t> out(100, 1);
    mixAudio(out.data(), 100, 3000);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
}

}  // namespace
