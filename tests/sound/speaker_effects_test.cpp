// The speaker tones as the ports see them: divisors, gate bits and lengths on
// the speaker's change log, and silence while sound is off.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/ports.h"
#include "platform/speaker.h"
#include "sound/speaker_effects.h"

namespace {

// The log's frequency follows from the whole-number divisor, so expected values go through the
// divisor as well: 600 Hz is not met exactly.
double frequencyOfDivisor(int divisor) { return PIT_CLOCK_HZ / divisor; }

// The divisor channel 2 holds, read back low byte then high byte.
int timerDivisor() {
    // Successive reads of port 42h give the low and then the high byte. Two statements fix that
    // order, which the operands of one expression would not.
    int low = portRead8(0x42);
    int high = portRead8(0x42);
    return high << 8 | low;
}

std::vector<double> frequenciesSwitchedOn(const std::vector<SpeakerChange>& changes) {
    std::vector<double> frequencies;
    for (const SpeakerChange& change : changes)
        if (change.on) frequencies.push_back(change.frequency);
    return frequencies;
}

class SpeakerEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        startHeadlessHost();
        soundOn = 1;
    }
    void TearDown() override {
        // One test switches the global flag off; it is set back so that later tests in the same
        // run find sound on.
        soundOn = 1;
        stopHeadlessHost();
    }
};

TEST_F(SpeakerEffectsTest, NothingWhileSoundIsOff) {
    // Bits 4 and 5 are set and the two speaker bits, 0 and 1, are clear, so any write to the port
    // by an effect would show.
    portWrite8(0x61, 0x30);
    soundOn = 0;
    double start = hostSeconds();
    tone(600, 0.01f, 1);
    toneThenTone(1700, 0.02f, 1, 1800, 0.01f, 100);
    rawTone(0.0035f, 2300);
    chirp();
    EXPECT_EQ(hostSeconds(), start);
    EXPECT_TRUE(takeSpeakerChanges().empty());
    EXPECT_EQ(portRead8(0x61), 0x30);
    EXPECT_EQ(timerDivisor(), 0);  // still the power-on count
}

TEST_F(SpeakerEffectsTest, ToneProgramsTheDivisorAndKeepsTheGateBits) {
    portWrite8(0x61, 0x30);
    double start = hostSeconds();
    tone(600, 0.01f, 3);
    EXPECT_EQ(timerDivisor(), 1988);  // 1193280 / 600
    EXPECT_EQ(portRead8(0x61), 0x30);
    std::vector<SpeakerChange> changes = takeSpeakerChanges();
    ASSERT_EQ(changes.size(), 6u);
    // Each repetition is an on and an off with no pause between them: on at 0, off and on at 0.01,
    // off and on at 0.02, off at 0.03.
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(changes[i].on, i % 2 == 0);
        EXPECT_NEAR(changes[i].time - start, 0.01 * ((i + 1) / 2), 1e-6);
    }
    EXPECT_DOUBLE_EQ(changes[0].frequency, frequencyOfDivisor(1988));
    EXPECT_NEAR(hostSeconds() - start, 0.03, 1e-6);
}

TEST_F(SpeakerEffectsTest, ToneWithNoRepetitionsOnlyProgramsTheTimer) {
    double start = hostSeconds();
    tone(2300, 0.035f, 0);
    EXPECT_EQ(timerDivisor(), 518);  // 1193280 / 2300
    EXPECT_TRUE(takeSpeakerChanges().empty());
    EXPECT_EQ(hostSeconds(), start);

    tone(0, 0.5f, 1);  // no frequency: no division, no sound
    tone(-5, 0.5f, 1);
    EXPECT_TRUE(takeSpeakerChanges().empty());
    EXPECT_EQ(hostSeconds(), start);
}

TEST_F(SpeakerEffectsTest, RawToneUsesItsOwnClockAndClearsTheGate) {
    portWrite8(0x61, 0x30);
    double start = hostSeconds();
    rawTone(0.0035f, 2300);
    EXPECT_EQ(timerDivisor(), 518);  // 1192000 / 2300
    // Unlike tone, which restores 30h, rawTone leaves the whole port at 0.
    EXPECT_EQ(portRead8(0x61), 0);
    std::vector<SpeakerChange> changes = takeSpeakerChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0].on);
    EXPECT_DOUBLE_EQ(changes[0].frequency, frequencyOfDivisor(518));
    EXPECT_FALSE(changes[1].on);
    EXPECT_NEAR(changes[1].time - start, 0.0035, 1e-6);

    // 2300 Hz gives 518 with either clock. 440 Hz tells them apart: 2709 from 1192000, but 2712
    // from 1193280.
    rawTone(0.01f, 440);
    EXPECT_EQ(timerDivisor(), 1192000 / 440);
}

TEST_F(SpeakerEffectsTest, ToneThenToneKeepsTheSecondFrequency) {
    double start = hostSeconds();
    toneThenTone(1700, 0.02f, 2, 1800, 0.01f, 3);
    std::vector<double> on = frequenciesSwitchedOn(takeSpeakerChanges());
    double first = frequencyOfDivisor(1193280 / 1700);
    double second = frequencyOfDivisor(1193280 / 1800);
    // Two rounds of one first tone and three second tones make eight. The timer is not set back
    // for the second round, so its opening tone sounds at the second frequency but keeps its own
    // length of 0.02 s.
    std::vector<double> expected = {first, second, second, second, second, second, second, second};
    EXPECT_EQ(on, expected);
    EXPECT_NEAR(hostSeconds() - start, 2 * (0.02 + 3 * 0.01), 1e-6);
}

TEST_F(SpeakerEffectsTest, ChirpSweepsUpThenDown) {
    double start = hostSeconds();
    chirp();
    std::vector<double> expected;
    // Eleven tones rise by 700 Hz from 2300 to 9300, then fourteen fall by 400 Hz to 3700. The
    // divisors use rawTone's clock: 4100 Hz gives 290, where 1193280 would give 291.
    for (int f : {2300, 3000, 3700, 4400, 5100, 5800, 6500, 7200, 7900, 8600, 9300, 8900, 8500, 8100,
                  7700, 7300, 6900, 6500, 6100, 5700, 5300, 4900, 4500, 4100, 3700})
        expected.push_back(frequencyOfDivisor(1192000 / f));
    EXPECT_EQ(frequenciesSwitchedOn(takeSpeakerChanges()), expected);
    // The tolerance is wider than for a single tone because the rounding of 25 lengths adds up.
    EXPECT_NEAR(hostSeconds() - start, 25 * 0.0035, 1e-5);
    EXPECT_EQ(portRead8(0x61), 0);
}

}  // namespace
