// The FM driver on hand-made CMF music blocks, with a fake chip behind the
// ports that records every register write and the sample it came at; and
// the emulated chip's timers and sound.
#include "sound/fm_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/fm_chip.h"
#include "platform/fm_port.h"
#include "platform/host.h"
#include "platform/ports.h"
#include "sound/cmf_fixture.h"

#ifdef PAIRPIX_HAVE_ADPLUG
#include <adplug/cmf.h>
#include <adplug/fprovide.h>
#include <adplug/opl.h>
#include <adplug/woodyopl.h>
#endif

namespace {

// The sample is the value of samplesRendered at the time of the write, the count of samples
// finished before it, so the difference between two entries is a time in samples.
struct ChipWrite {
    int reg;
    int value;
    int64_t sample;
};

// Grows through a whole test and is cleared only in SetUp. Tests note its size at some moment and
// pass that as the from argument, so that a lookup sees only later writes.
std::vector<ChipWrite> chipWrites;
int64_t samplesRendered = 0;
bool timer1Running = false;

// A write to register 4 with bit 7 set leaves the timer flag as it was; without bit 7, bit 0
// starts or stops timer 1. fakeStatus answers from that flag.
void recordWrite(int reg, int value) {
    if (reg == 4 && !(value & 0x80)) timer1Running = value & 0x01;
    chipWrites.push_back({reg, value, samplesRendered});
}

// Answers the detection's timer test like a chip whose timer 1 expires at
// once.
uint8_t fakeStatus() { return timer1Running ? 0xC0 : 0x00; }

const FmChipPorts fakeChip = {recordWrite, fakeStatus};

// Renders one sample per call because the driver's writes happen inside renderFmChip: a longer
// buffer would stamp all the writes made during it with the same sample.
void renderSamples(int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        float sample = 0;
        renderFmChip(&sample, 1);
        ++samplesRendered;
    }
}

std::vector<ChipWrite> writesTo(int reg, size_t from) {
    std::vector<ChipWrite> found;
    for (size_t i = from; i < chipWrites.size(); ++i) {
        if (chipWrites[i].reg == reg) found.push_back(chipWrites[i]);
    }
    return found;
}

// Returns -1 when the register was not written from that point on. A register value is a byte, so
// -1 cannot be mistaken for one, but it has bit 5 set: check for it before testing the key bit.
int lastValue(int reg, size_t from) {
    std::vector<ChipWrite> found = writesTo(reg, from);
    return found.empty() ? -1 : found.back().value;
}

// The voices keyed on (register B0h + voice with bit 5), in order.
std::vector<int> keyedOnVoices(size_t from) {
    std::vector<int> voices;
    for (size_t i = from; i < chipWrites.size(); ++i) {
        const ChipWrite& write = chipWrites[i];
        // The range stops at B8h, the ninth voice, which keeps out BDh, where bit 5 means rhythm
        // mode. A retune of a sounding note also writes the key bit and would be listed again.
        if (write.reg >= 0xB0 && write.reg <= 0xB8 && (write.value & 0x20)) voices.push_back(write.reg - 0xB0);
    }
    return voices;
}

class FmDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        startHeadlessHost();
        chipWrites.clear();
        samplesRendered = 0;
        timer1Running = false;
        setFmChip(&fakeChip);
        ASSERT_EQ(fmDriverInit(FM_DEFAULT_IO_BASE), 0);
    }

    void TearDown() override {
        fmDriverRemove();
        setFmChip(nullptr);
        stopHeadlessHost();
    }

    // Plays a music block held in a vector of exactly its size, so that a
    // read past it is caught.
    void play(const std::vector<uint8_t>& music, int ticksPerSecond = 100,
              const std::vector<CmfInstrument>& instruments = {testInstrument(0), testInstrument(1)}) {
        table.clear();
        for (const CmfInstrument& instrument : instruments) table.insert(table.end(), instrument.begin(), instrument.end());
        block = music;
        fmDriverReset();
        // The division drops the remainder, so the real rate can lie slightly above
        // ticksPerSecond. samplesPerTick therefore works from the divisor and not from the rate
        // asked for.
        divisor = FM_TIMER_CLOCK_HZ / ticksPerSecond;
        fmDriverSetClock(divisor);
        ASSERT_EQ(fmDriverSetInstruments(static_cast<int>(instruments.size()), table.data(), table.size()), 0);
        // Taken after the reset and the instrument table but before the start, so lookups from
        // mark include what fmDriverPlay itself writes and nothing from an earlier song in the
        // same test.
        mark = chipWrites.size();
        playedAt = samplesRendered;
        fmDriverPlay(block.data(), block.size());
    }

    double samplesPerTick() const { return double(divisor) * AUDIO_RATE / FM_TIMER_CLOCK_HZ; }
    // Rounds up and adds a sample, so that the given number of whole periods has surely passed. If
    // a tick took 220.5 samples, one tick would render 222. The surplus of a sample or two stays
    // far below the next tick.
    void renderTicks(int ticks) { renderSamples(std::llround(std::ceil(ticks * samplesPerTick())) + 1); }

    std::vector<uint8_t> table;
    std::vector<uint8_t> block;
    uint32_t divisor = 0;
    size_t mark = 0;
    int64_t playedAt = 0;
};

// The events of the song's first tick are played by the play call itself;
// a delta of 5 ticks later comes 5 timer ticks after it.
TEST_F(FmDriverTest, NoteOnLoadsTheChannelsInstrumentAndKeysTheVoiceOn) {
    // Program 1 on channel 0, A (440 Hz) at full velocity, released 5 ticks later.
    play(joined({0x00, 0xC0, 0x01, 0x00, 0x90, 69, 127, 0x05, 0x80, 69, 0x40, 0x05}, END_OF_TRACK));
    const CmfInstrument instrument = testInstrument(1);
    const int operatorRegisters[] = {0x20, 0x23, 0x40, 0x43, 0x60, 0x63, 0x80, 0x83, 0xE0, 0xE3, 0xC0};
    for (int field = 0; field < 11; ++field) {
        EXPECT_EQ(lastValue(operatorRegisters[field], mark), instrument[field]) << "field " << field;
    }
    EXPECT_EQ(lastValue(0xA0, mark), 0x41);  // frequency number 577 in block 4 (tuned to 50 kHz)
    EXPECT_EQ(lastValue(0xB0, mark), 0x32);  // key on, block 4, high bits 2
    size_t beforeOff = chipWrites.size();
    renderTicks(4);
    EXPECT_EQ(lastValue(0xB0, beforeOff), -1) << "released a tick early";
    renderTicks(1);
    EXPECT_EQ(lastValue(0xB0, beforeOff), 0x12);  // the same frequency, key off
    EXPECT_TRUE(keyedOnVoices(beforeOff).empty());
}

TEST_F(FmDriverTest, MelodicNotesKeepTheirInstrumentsLevelsAndVelocityZeroIsANoteOff) {
    // Instrument 1: carrier level 23h, modulator 22h.
    for (int velocity : {127, 63, 1}) {
        play(joined({0x00, 0xC0, 0x01, 0x00, 0x90, 60, static_cast<uint8_t>(velocity), 0x02, 0x90, 60, 0x00, 0x40},
                    END_OF_TRACK));
        renderTicks(1);
        EXPECT_EQ(lastValue(0x43, mark), 0x23) << "velocity " << velocity;
        EXPECT_EQ(lastValue(0x40, mark), 0x22) << "velocity " << velocity;
        size_t beforeOff = chipWrites.size();
        renderTicks(2);
        int keyOff = lastValue(0xB0, beforeOff);
        ASSERT_NE(keyOff, -1);
        EXPECT_EQ(keyOff & 0x20, 0);
    }
}

// The bass drum's carrier, the tom and the hi-hat follow the velocity
// (keeping the scaling bits of their level byte); the snare and cymbal play
// at their instrument's level.
TEST_F(FmDriverTest, DrumLevelsFollowTheVelocityOnTheBassDrumTomAndHiHat) {
    CmfInstrument drum = testInstrument(0);
    drum[2] = 0x8A;  // modulator: scaling bits 2, level 0Ah
    drum[3] = 0x4C;  // carrier: scaling bits 1, level 0Ch
    struct Case {
        int velocity;
        int level;
    };
    for (Case c : {Case{127, 0x00}, Case{124, 0x00}, Case{100, 0x00}, Case{64, 0x05}, Case{16, 0x15}, Case{1, 0x21}}) {
        std::vector<uint8_t> music = {0x00, 0xB0, 0x67, 0x01};
        for (uint8_t status : {0x9B, 0x9C, 0x9D, 0x9E, 0x9F}) music.insert(music.end(), {0x00, status, 40, uint8_t(c.velocity)});
        play(joined(joined(music, {0x02}), END_OF_TRACK), 100, {drum});
        renderTicks(1);
        EXPECT_EQ(lastValue(0x53, mark), 0x40 | c.level) << "bass drum carrier at " << c.velocity;
        EXPECT_EQ(lastValue(0x50, mark), 0x8A) << "bass drum modulator at " << c.velocity;
        EXPECT_EQ(lastValue(0x52, mark), 0x80 | c.level) << "tom at " << c.velocity;
        EXPECT_EQ(lastValue(0x51, mark), 0x80 | c.level) << "hi-hat at " << c.velocity;
        EXPECT_EQ(lastValue(0x54, mark), 0x8A) << "snare at " << c.velocity;
        EXPECT_EQ(lastValue(0x55, mark), 0x8A) << "cymbal at " << c.velocity;
    }
}

TEST_F(FmDriverTest, RhythmModeHitsTheDrumsAndLeavesSixMelodicVoices) {
    std::vector<uint8_t> music = {
        0x00, 0xB0, 0x67, 0x01,  // rhythm mode
        0x00, 0x9B, 36, 127,     // channel 12: bass drum
        0x00, 0x9C, 38, 127,     // channel 13: snare
        0x00, 0x8B, 36, 0,       // bass drum off
    };
    for (uint8_t note = 60; note < 67; ++note) music.insert(music.end(), {0x00, 0x90, note, 100});
    play(joined(joined(music, {0x02}), END_OF_TRACK));
    renderTicks(1);
    std::vector<int> rhythm;
    for (const ChipWrite& write : writesTo(0xBD, mark)) rhythm.push_back(write.value);
    EXPECT_EQ(rhythm, (std::vector<int>{0x00, 0x20, 0x30, 0x38, 0x28}));
    const CmfInstrument drum = testInstrument(0);
    EXPECT_EQ(lastValue(0x30, mark), drum[0]);  // bass drum: modulator of voice 6
    EXPECT_EQ(lastValue(0x33, mark), drum[1]);  // and its carrier
    EXPECT_EQ(lastValue(0xC6, mark), drum[10]);
    EXPECT_EQ(lastValue(0x34, mark), drum[0]);  // snare: carrier slot of voice 7
    EXPECT_EQ(lastValue(0x54, mark), drum[2]);
    EXPECT_EQ(lastValue(0xF4, mark), drum[8]);
    for (int reg : {0xB6, 0xB7}) {
        int value = lastValue(reg, mark);
        ASSERT_NE(value, -1) << std::hex << reg;
        EXPECT_EQ(value & 0x20, 0) << "drums key through BDh, not the voice";
    }
    // Seven melodic notes on six voices: the seventh takes the oldest.
    EXPECT_EQ(keyedOnVoices(mark), (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
    renderTicks(2);
    EXPECT_EQ(lastValue(0xBD, mark), 0x20) << "the song's end releases the drums";
}

// A free voice that holds the note's instrument is taken first (the
// highest such) and is not loaded again; else the lowest free voice; with
// none free, the oldest note is cut.
TEST_F(FmDriverTest, ANoteTakesAFreeVoiceHoldingItsInstrumentThenTheLowestFreeThenTheOldest) {
    std::vector<uint8_t> music;
    auto event = [&music](std::initializer_list<uint8_t> bytes) {
        music.push_back(0x00);
        music.insert(music.end(), bytes);
    };
    event({0xC1, 0x01});     // channel 1 plays instrument 1, channel 0 instrument 0
    event({0x90, 60, 100});  // voice 0, loaded with 0
    event({0x91, 62, 100});  // voice 1, loaded with 1
    event({0x90, 64, 100});  // voice 2, loaded with 0
    event({0x80, 60, 0});
    event({0x80, 64, 0});
    event({0x81, 62, 0});    // all three free again
    event({0x91, 65, 100});  // voice 1 holds instrument 1
    event({0x90, 67, 100});  // voices 2 and 0 hold instrument 0: the higher
    event({0x90, 69, 100});  // voice 0
    event({0x90, 71, 100});  // none holds it: the lowest free, voice 3
    for (uint8_t note = 72; note < 77; ++note) event({0x90, note, 100});  // voices 4..8
    event({0x91, 77, 100});  // none free: voice 1 holds the oldest note
    music.push_back(0x01);
    play(joined(music, END_OF_TRACK));
    renderTicks(1);
    EXPECT_EQ(keyedOnVoices(mark), (std::vector<int>{0, 1, 2, 1, 2, 0, 3, 4, 5, 6, 7, 8, 1}));
    // Instruments loaded: 0 into voices 0 and 2 once each, 1 into voice 1
    // once, 0 into voices 3..8; the cut voice 1 keeps instrument 1.
    std::vector<int> loadedInto;
    for (size_t i = mark; i < chipWrites.size(); ++i) {
        if (chipWrites[i].reg >= 0xC0 && chipWrites[i].reg <= 0xC8) loadedInto.push_back(chipWrites[i].reg - 0xC0);
    }
    EXPECT_EQ(loadedInto, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// A voice that held an instrument before the table was replaced no longer
// holds it: the next note on it loads the new bytes.
TEST_F(FmDriverTest, ANewInstrumentTableDuringTheSongIsLoadedForTheNextNote) {
    // A note on voice 0, released; two ticks later another of the same instrument.
    play(joined({0x00, 0x90, 60, 100, 0x01, 0x80, 60, 0x00, 0x02, 0x90, 62, 100, 0x02}, END_OF_TRACK));
    renderTicks(1);
    const CmfInstrument replacement = testInstrument(5);
    ASSERT_EQ(fmDriverSetInstruments(1, replacement.data(), replacement.size()), 0);
    size_t afterTable = chipWrites.size();
    renderTicks(2);
    ASSERT_EQ(keyedOnVoices(afterTable), (std::vector<int>{0}));
    const int operatorRegisters[] = {0x20, 0x23, 0x40, 0x43, 0x60, 0x63, 0x80, 0x83, 0xE0, 0xE3, 0xC0};
    for (int field = 0; field < 11; ++field) {
        EXPECT_EQ(lastValue(operatorRegisters[field], afterTable), replacement[field]) << "field " << field;
    }
}

TEST_F(FmDriverTest, PitchBendAndTransposeRetuneTheSoundingNote) {
    struct Case {
        const char* name;
        std::vector<uint8_t> change;
        int frequencyLow;
        int blockAndHigh;
    };
    const Case cases[] = {
        {"bend up two semitones", {0xE0, 0x7F, 0x7F}, 0x87, 0x32},   // B: 647
        {"bend centre", {0xE0, 0x00, 0x40}, 0x41, 0x32},             // A: 577
        {"transpose up 127/256", {0xB0, 0x68, 127}, 0x51, 0x32},     // half way to B flat: 593
        {"transpose down 127/256", {0xB0, 0x69, 127}, 0x30, 0x32},   // half way to A flat: 560
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> music = {0x00, 0x90, 69, 127, 0x02};
        music.insert(music.end(), c.change.begin(), c.change.end());
        play(joined(joined(music, {0x02}), END_OF_TRACK));
        renderTicks(1);
        size_t beforeChange = chipWrites.size();
        renderTicks(2);
        EXPECT_EQ(lastValue(0xA0, beforeChange), c.frequencyLow) << c.name;
        EXPECT_EQ(lastValue(0xB0, beforeChange), c.blockAndHigh) << c.name;
    }
}

// The last frequency written for a voice: (low byte, block and high bits).
std::pair<int, int> voiceFrequency(int voice, size_t from) {
    return {lastValue(0xA0 + voice, from), lastValue(0xB0 + voice, from)};
}

// A transpose moves the channel that sends it, its sounding notes and its
// notes to come, and no other channel.
TEST_F(FmDriverTest, TransposeMovesOnlyTheChannelThatSentIt) {
    // C4 on channel 0 and G4 on channel 1 held; channel 1 up 127/256; then a
    // second note on each channel.
    play(joined({0x00, 0x90, 60, 100, 0x00, 0x91, 67, 100, 0x02, 0xB1, 0x68, 0x7F,
                 0x02, 0x90, 60, 100, 0x00, 0x91, 67, 100, 0x02},
                END_OF_TRACK));
    renderTicks(1);
    ASSERT_EQ(keyedOnVoices(mark), (std::vector<int>{0, 1}));
    size_t beforeTranspose = chipWrites.size();
    renderTicks(2);
    EXPECT_EQ(voiceFrequency(1, beforeTranspose), std::make_pair(0x11, 0x32)) << "G4 up half a semitone: 529";
    EXPECT_TRUE(writesTo(0xA0, beforeTranspose).empty()) << "C4 on the other channel stays as it was";
    size_t beforeNotes = chipWrites.size();
    renderTicks(2);
    ASSERT_EQ(keyedOnVoices(beforeNotes), (std::vector<int>{2, 3}));
    EXPECT_EQ(voiceFrequency(2, beforeNotes), std::make_pair(0x57, 0x31)) << "C4 again: 343";
    EXPECT_EQ(voiceFrequency(3, beforeNotes), std::make_pair(0x11, 0x32)) << "G4 again, transposed: 529";
}

#ifdef PAIRPIX_HAVE_ADPLUG
// The chip's registers as a player leaves them after each of its ticks.
using RegisterState = std::array<uint8_t, 256>;

class RegisterCopl final : public Copl {
public:
    void write(int reg, int value) override { registers[reg & 0xFF] = static_cast<uint8_t>(value); }
    void init() override { registers.fill(0); }
    RegisterState registers{};
};

// The pitches (in semitones, 69 = A4 at the chip's 49,716 Hz) of the voices
// keyed on, lowest first.
std::vector<double> keyedOnPitches(const RegisterState& registers) {
    std::vector<double> pitches;
    for (int voice = 0; voice < 9; ++voice) {
        int high = registers[0xB0 + voice];
        if (!(high & 0x20)) continue;
        int number = registers[0xA0 + voice] | ((high & 0x03) << 8);
        int block = (high >> 2) & 0x07;
        double hertz = number * 49716.0 / double(1 << (20 - block));
        pitches.push_back(69.0 + 12.0 * std::log2(hertz / 440.0));
    }
    std::sort(pitches.begin(), pitches.end());
    return pitches;
}

// How each of the held notes moved (lowest first) from the first tick at
// which two voices sound to the last.
std::vector<double> heldNotesMoved(const std::vector<RegisterState>& ticks) {
    std::vector<std::vector<double>> both;
    for (const RegisterState& tick : ticks) {
        std::vector<double> pitches = keyedOnPitches(tick);
        if (pitches.size() == 2) both.push_back(pitches);
    }
    if (both.empty()) return {};
    return {both.back()[0] - both.front()[0], both.back()[1] - both.front()[1]};
}

// The held C4 of channel 0 and G4 of channel 1, then 68h 7Fh on channel 1
// alone, through the driver and through adplug's own CMF player: the same
// notes move the same way.
TEST_F(FmDriverTest, TransposeMovesTheNotesAsTheReferencePlayerDoes) {
    std::vector<uint8_t> music = joined({0x00, 0x90, 60, 100, 0x00, 0x91, 67, 100, 0x04, 0xB1, 0x68, 0x7F, 0x04,
                                         0x80, 60, 0, 0x00, 0x81, 67, 0, 0x00},
                                        END_OF_TRACK);
    std::vector<CmfInstrument> instruments = {testInstrument(0), testInstrument(1)};

    play(music, 100, instruments);
    std::vector<RegisterState> ours;
    RegisterState registers{};
    size_t applied = 0;
    for (int tick = 0; tick < 7; ++tick) {
        renderTicks(1);
        for (; applied < chipWrites.size(); ++applied) registers[chipWrites[applied].reg & 0xFF] = uint8_t(chipWrites[applied].value);
        ours.push_back(registers);
    }

    std::string path = testing::TempDir() + "pairpix-transpose.cmf";
    std::vector<uint8_t> song = makeCmf(instruments, music, 100);
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(song.data()), std::streamsize(song.size()));
    }
    RegisterCopl opl;
    CcmfPlayer reference(&opl);
    ASSERT_TRUE(reference.load(path, CProvider_Filesystem()));
    reference.rewind(0);
    std::vector<RegisterState> theirs;
    for (int tick = 0; tick < 7 && reference.update(); ++tick) theirs.push_back(opl.registers);
    std::remove(path.c_str());

    std::vector<double> ourMoves = heldNotesMoved(ours), theirMoves = heldNotesMoved(theirs);
    ASSERT_EQ(ourMoves.size(), 2u);
    ASSERT_EQ(theirMoves.size(), 2u);
    EXPECT_NEAR(theirMoves[0], 0.0, 0.01) << "the reference keeps C4";
    EXPECT_NEAR(theirMoves[1], 127.0 / 256, 0.02) << "the reference raises G4";
    EXPECT_NEAR(ourMoves[0], theirMoves[0], 0.01) << "C4";
    EXPECT_NEAR(ourMoves[1], theirMoves[1], 0.01) << "G4";
}
#endif

TEST_F(FmDriverTest, DeltaTimesCountClockTicksAtTheSetRate) {
    for (int rate : {96, 200}) {
        // Note on at once, off 48 ticks later, the end 48 ticks after that.
        play(joined({0x00, 0x90, 60, 100, 0x30, 0x80, 60, 0, 0x30}, END_OF_TRACK), rate);
        renderTicks(50);
        std::vector<ChipWrite> key = writesTo(0xB0, mark);
        auto on = std::find_if(key.begin(), key.end(), [](const ChipWrite& w) { return w.value & 0x20; });
        // Searches on from the key-on, as the voice may have been written without the key bit
        // before it. If there was no key-on, both searches give the end, and the assertion stops
        // the test before either iterator is read.
        auto off = std::find_if(on, key.end(), [](const ChipWrite& w) { return !(w.value & 0x20); });
        ASSERT_NE(off, key.end()) << rate;
        EXPECT_LE(double(on->sample - playedAt), samplesPerTick() + 1)
            << "the first tick comes within one period of the start";
        // Measured between two writes, so the unknown wait before the first tick drops out. The
        // stamps are whole samples, hence the tolerance of 1.5.
        EXPECT_NEAR(double(off->sample - on->sample), 48 * samplesPerTick(), 1.5) << rate;
        EXPECT_NE(fmDriverTakeStatus(), FM_STATUS_ENDED) << rate;
        renderTicks(47);  // the end of track at tick 96 after the first
        EXPECT_EQ(fmDriverTakeStatus(), FM_STATUS_ENDED) << rate;
    }
}

TEST_F(FmDriverTest, ANewClockRateTakesEffectInTheMiddleOfAWait) {
    // 100 ticks between note on and note off: 50 at 100 Hz, then 50 at 200 Hz.
    play(joined({0x00, 0x90, 60, 100, 0x64, 0x80, 60, 0, 0x00}, END_OF_TRACK), 100);
    renderTicks(50);
    // The note off is due 50 ticks later: 0.25 s if the new rate applies to the wait already
    // begun, 0.5 s if the old one ran on. The first tick may come up to a period after the start,
    // so a tick more may be left, which the tolerance of two ticks covers.
    fmDriverSetClock(FM_TIMER_CLOCK_HZ / 200);
    int64_t switchedAt = samplesRendered;
    renderSamples(AUDIO_RATE / 2);
    std::vector<ChipWrite> key = writesTo(0xB0, mark);
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(key.back().value & 0x20, 0);
    EXPECT_NEAR(double(key.back().sample - switchedAt), 0.25 * AUDIO_RATE, 2 * 221.0);
}

// Moving the chip on without synthesis runs the interrupt at the same
// samples: after every piece, however the run is cut, the chip has had the
// same register writes as when it is rendered sample by sample.
TEST_F(FmDriverTest, AdvancingWithoutSoundPlaysTheSameWritesAtTheSameSamples) {
    std::vector<uint8_t> music = joined({0x00, 0x90, 60, 100, 0x07, 0x91, 64, 90, 0x05, 0x80, 60, 0,
                                         0x0B, 0x81, 64, 0, 0x03, 0x90, 67, 100, 0x10, 0x80, 67, 0, 0x04},
                                        END_OF_TRACK);
    const int total = AUDIO_RATE;
    // Each run from a freshly started driver, so that the interrupt starts
    // at the same phase.
    auto restart = [&] {
        fmDriverRemove();
        ASSERT_EQ(fmDriverInit(FM_DEFAULT_IO_BASE), 0);
        play(music, 150);
    };
    restart();
    std::vector<size_t> writesAfter(total + 1);
    size_t firstMark = mark;
    writesAfter[0] = chipWrites.size();
    for (int sample = 1; sample <= total; ++sample) {
        float ignored = 0;
        renderFmChip(&ignored, 1);
        writesAfter[sample] = chipWrites.size();
    }
    std::vector<ChipWrite> rendered(chipWrites.begin() + long(mark), chipWrites.end());

    for (int piece : {1, 7, 294, 1000, total}) {
        restart();
        for (int done = 0; done < total;) {
            int count = std::min(piece, total - done);
            advanceFmChip(count);
            done += count;
            ASSERT_EQ(chipWrites.size() - mark, writesAfter[done] - firstMark) << piece << " at " << done;
        }
        ASSERT_EQ(chipWrites.size() - mark, rendered.size()) << piece;
        for (size_t i = 0; i < rendered.size(); ++i) {
            EXPECT_EQ(chipWrites[mark + i].reg, rendered[i].reg) << piece << " write " << i;
            EXPECT_EQ(chipWrites[mark + i].value, rendered[i].value) << piece << " write " << i;
        }
        EXPECT_EQ(fmDriverTakeStatus(), FM_STATUS_ENDED) << piece;
    }
}

TEST_F(FmDriverTest, StatusIsNonZeroWhilePlayingAndZeroOnceAtTheEnd) {
    play(joined({0x00, 0x90, 60, 100, 0x0A}, END_OF_TRACK));
    renderTicks(5);
    EXPECT_EQ(fmDriverTakeStatus(), FM_STATUS_PLAYING);
    renderTicks(10);
    EXPECT_EQ(fmDriverTakeStatus(), FM_STATUS_ENDED);
    // The end is reported to one reader only. Whoever takes FM_STATUS_ENDED uses it up, and later
    // calls read as playing although nothing sounds.
    EXPECT_EQ(fmDriverTakeStatus(), FM_STATUS_PLAYING) << "reading resets the byte to FFh";
    EXPECT_EQ(lastValue(0xB0, mark) & 0x20, 0) << "the end releases the notes";

    play(joined({0x00, 0x90, 60, 100, 0x0A}, END_OF_TRACK));
    renderTicks(5);
    // Stopping in mid-song leaves the same status as the song's own end, so a caller cannot tell
    // the two apart.
    fmDriverStop();
    EXPECT_EQ(fmDriverTakeStatus(), FM_STATUS_ENDED);
    EXPECT_EQ(lastValue(0xB0, mark) & 0x20, 0);
}

TEST_F(FmDriverTest, DamagedMusicEndsTheSongWithoutReadingPastIt) {
    struct Case {
        const char* name;
        std::vector<uint8_t> music;
    };
    // Cases with a valid note on in front check that the damage also releases a sounding note. A
    // delta time may take four bytes at most, so the fifth counts as damage even though the block
    // holds it.
    const Case cases[] = {
        {"empty block", {}},
        {"note on cut short", {0x00, 0x90, 60}},
        {"delta time cut short", {0x00, 0x90, 60, 100, 0x81}},
        {"delta time of five bytes", {0x00, 0x90, 60, 100, 0x81, 0x81, 0x81, 0x81, 0x01}},
        {"system exclusive longer than the block", {0x00, 0xF0, 0x7F, 0x01, 0x02}},
        {"meta event longer than the block", {0x00, 0xFF, 0x01, 0x10, 'a'}},
        {"data byte without a status", {0x00, 60, 100}},
        {"no end of track", {0x00, 0x90, 60, 100, 0x00, 0x90, 62, 100}},
    };
    for (const Case& c : cases) {
        play(c.music);
        renderTicks(3);
        EXPECT_EQ(fmDriverTakeStatus(), FM_STATUS_ENDED) << c.name;
        // Looks at the very last write alone: whatever else the song did, it must not finish by
        // keying a voice.
        EXPECT_TRUE(keyedOnVoices(chipWrites.size() - 1).empty()) << c.name;
        int key = lastValue(0xB0, mark);
        // Voice 0 may not have been written at all, as with the empty block, and then there is no
        // key bit to check.
        if (key >= 0) {
            EXPECT_EQ(key & 0x20, 0) << c.name;
        }
    }
}

TEST_F(FmDriverTest, AnInstrumentTableThatDoesNotFitEndsTheSongAtOnce) {
    std::vector<uint8_t> threeInstruments(3 * FM_INSTRUMENT_SIZE, 0);
    // Four records are announced but the size has room for three. The refusal is remembered: the
    // next fmDriverPlay ends before any tick, and no voice is keyed. A table that fits lifts it
    // again.
    EXPECT_EQ(fmDriverSetInstruments(4, threeInstruments.data(), threeInstruments.size()), -1);
    std::vector<uint8_t> music = joined({0x00, 0x90, 60, 100, 0x10}, END_OF_TRACK);
    fmDriverPlay(music.data(), music.size());
    EXPECT_EQ(fmDriverTakeStatus(), FM_STATUS_ENDED);
    renderTicks(3);
    EXPECT_TRUE(keyedOnVoices(0).empty());

    EXPECT_EQ(fmDriverSetInstruments(3, threeInstruments.data(), threeInstruments.size()), 0);
    fmDriverPlay(music.data(), music.size());
    EXPECT_EQ(fmDriverTakeStatus(), FM_STATUS_PLAYING);
}

TEST_F(FmDriverTest, RunningStatusAndSkippedEventsKeepTheSongGoing) {
    // Each skipped event has its own length: two bytes given by the F0h and FFh length fields, two
    // data bytes for A0h, one for D0h. A wrong length would leave the reader out of step, and the
    // third note would not come on voice 2.
    play(joined({0x00, 0x90, 60, 100,                    // note on
                 0x00, 62, 100,                          // running status: another
                 0x00, 0xF0, 0x02, 0x11, 0xF7,           // system exclusive
                 0x00, 0xFF, 0x01, 0x02, 'h', 'i',       // a text meta event
                 0x00, 0xA0, 60, 10, 0x00, 0xD0, 20,     // aftertouch, pressure
                 0x00, 0x90, 64, 100, 0x05},             // running status after them
                END_OF_TRACK));
    renderTicks(1);
    EXPECT_EQ(keyedOnVoices(mark), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(fmDriverTakeStatus(), FM_STATUS_PLAYING);
}

// ---- The emulated chip ---------------------------------------------------------

class FmChipTest : public ::testing::Test {
protected:
    void SetUp() override { startHeadlessHost(); }
    void TearDown() override {
        removeFmChip();
        stopHeadlessHost();
    }
};

// Port 388h selects the register that the next write to 389h goes to, so the order matters.
// Reading 388h gives the status.
void writeChip(int reg, int value) {
    portWrite8(0x388, static_cast<uint8_t>(reg));
    portWrite8(0x389, static_cast<uint8_t>(value));
}

TEST_F(FmChipTest, TheTimersAnswerTheDetectionOnlyWhenAChipIsThere) {
    EXPECT_EQ(fmDetectCard(FM_DEFAULT_IO_BASE), 0);
    EXPECT_EQ(fmDriverInit(FM_DEFAULT_IO_BASE), -1);
    ASSERT_EQ(installFmChip(FmChipKind::FAST), 0);
    EXPECT_EQ(fmDetectCard(FM_DEFAULT_IO_BASE), FM_CARD_FM_CHIP);

    // Timer 2 counts in 320 us: one step from preset FFh.
    writeChip(4, 0x80);
    writeChip(3, 0xFF);
    writeChip(4, 0x42);  // timer 1 masked, timer 2 started
    // 0.2 ms is short of the 320 us step and 0.4 ms is past it. A0h is the interrupt flag 80h with
    // timer 2's flag 20h; the mask leaves out the low bits, which are no timer flags.
    hostWait(0.0002);
    EXPECT_EQ(portRead8(0x388) & 0xE0, 0x00);
    hostWait(0.0002);
    EXPECT_EQ(portRead8(0x388) & 0xE0, 0xA0);
    writeChip(4, 0x80);
    EXPECT_EQ(portRead8(0x388) & 0xE0, 0x00) << "the reset clears the flags";
}

// A headless clock with waits that make up for host time owed, as the
// window's do after a frame shown between two waits: a wait gives back what
// it can of the debt on the host clock while the game's clock moves on by
// the whole wait.
double owedAtStart = 0;

class OwingHost final : public HostBackend {
public:
    OwingHost() : inner(createHeadlessBackend()), owed(owedAtStart) {}
    ~OwingHost() override { delete inner; }

    double now() override { return inner->now(); }
    double gameTime() override { return inner->now() - owed; }
    double startTimeOfDay() override { return inner->startTimeOfDay(); }
    void pump() override { inner->pump(); }
    void idle() override { inner->idle(); }
    void wait(double seconds) override {
        double repaid = std::min(owed, seconds);
        owed -= repaid;
        inner->wait(seconds - repaid);
    }
    void warpPointer(int x, int y) override { inner->warpPointer(x, y); }
    uint32_t randomSeed() override { return inner->randomSeed(); }
    bool hasAudio() override { return true; }

private:
    HostBackend* inner;
    double owed;
};

HostBackend* makeOwingHost() { return new OwingHost(); }

struct DetectionSeen {
    int card = -1;
    double hostMoved = -1, gameMoved = -1;
};
DetectionSeen detectionSeen;

int detectOnce(int, char**) {
    double host = hostSeconds(), game = gameSeconds();
    detectionSeen.card = fmDetectCard(FM_DEFAULT_IO_BASE);
    detectionSeen.hostMoved = hostSeconds() - host;
    detectionSeen.gameMoved = gameSeconds() - game;
    return 0;
}

// The detection waits 0.1 ms for timer 1 to run out. Where that wait ends at
// once on the host clock, because it pays back time owed, the timer has
// still run the whole wait: the chip's timers keep the game's clock.
TEST(FmChipClock, TheDetectionFindsTheChipWhenItsWaitIsMadeUpForEarlierTime) {
    for (double owed : {0.0, 0.00005, 0.05}) {
        owedAtStart = owed;
        detectionSeen = DetectionSeen{};
        char name[] = "pairpix";
        char* argv[] = {name, nullptr};
        ASSERT_EQ(runHosted(1, argv, detectOnce, makeOwingHost), 0);
        EXPECT_EQ(detectionSeen.card, FM_CARD_FM_CHIP) << "owed " << owed;
        EXPECT_NEAR(detectionSeen.hostMoved, std::max(0.0, 0.0001 - owed), 1e-8) << "owed " << owed;
        EXPECT_NEAR(detectionSeen.gameMoved, 0.0001, 1e-8) << "owed " << owed;
    }
}

// A pure 440 Hz sine on voice 0: carrier alone (the modulator at its
// lowest level), sustained.
void keyOnSine() {
    writeChip(0x01, 0x20);
    writeChip(0x20, 0x01);
    writeChip(0x23, 0x21);
    // The carrier holds its level while the key is on (bit 5 of 23h), at full volume with the
    // fastest attack and release. C0h at zero sends the modulator into the carrier only, without
    // feedback, so nothing else is heard. B0h comes last because it keys the voice on.
    writeChip(0x40, 0x3F);
    writeChip(0x43, 0x00);
    writeChip(0x60, 0xF0);
    writeChip(0x63, 0xF0);
    writeChip(0x80, 0x0F);
    writeChip(0x83, 0x0F);
    writeChip(0xC0, 0x00);
    writeChip(0xA0, 0x44);
    writeChip(0xB0, 0x32);
}

TEST_F(FmChipTest, BothEmulatorsSoundTheNoteAtItsPitchAndFallSilentAfterIt) {
    for (FmChipKind kind : {FmChipKind::FAST, FmChipKind::EXACT}) {
        ASSERT_EQ(installFmChip(kind), 0);
        keyOnSine();
        std::vector<float> mix(AUDIO_RATE / 5, 0.0f);
        renderFmChip(mix.data(), static_cast<int>(mix.size()));
        // The last 0.1 s: 44 periods, 88 zero crossings.
        int crossings = 0;
        float peak = 0;
        for (size_t i = mix.size() / 2; i < mix.size(); ++i) {
            peak = std::max(peak, std::fabs(mix[i]));
            if ((mix[i - 1] < 0) != (mix[i] < 0)) ++crossings;
        }
        EXPECT_NEAR(crossings, 88, 3) << int(kind);
        EXPECT_GT(peak, 0.05f) << int(kind);
        EXPECT_LE(peak, 1.0f) << int(kind);

        writeChip(0xB0, 0x12);
        std::fill(mix.begin(), mix.end(), 0.0f);
        renderFmChip(mix.data(), static_cast<int>(mix.size()));
        float tail = 0;
        for (size_t i = mix.size() / 2; i < mix.size(); ++i) tail = std::max(tail, std::fabs(mix[i]));
        EXPECT_LT(tail, 1e-3f) << int(kind);
        removeFmChip();
    }
}

#ifdef PAIRPIX_HAVE_ADPLUG
// Register writes for the fast chip and for a bare emulator beside it.
struct TwinChips {
    OPLChipClass reference;
    TwinChips() { reference.adlib_init(AUDIO_RATE, 1, 2); }
    void write(int reg, int value) {
        writeChip(reg, value);
        reference.adlib_write(static_cast<Bitu>(reg), static_cast<Bit8u>(value));
    }
    // Instrument bytes as a CMF record: 20h, 23h, 40h, 43h, 60h, 63h, 80h,
    // 83h, E0h, E3h of voice 0's operators, then C0h.
    void load(int voice, std::initializer_list<int> record) {
        const int offsets[] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
        const int bases[] = {0x20, 0x23, 0x40, 0x43, 0x60, 0x63, 0x80, 0x83, 0xE0, 0xE3};
        auto value = record.begin();
        for (int base : bases) write(base + offsets[voice], *value++);
        write(0xC0 + voice, *value);
    }
};

// Seconds of both, ours through the audio source, the emulator's as it
// comes, appended to ours and reference.
void renderBoth(TwinChips& chips, double seconds, std::vector<float>& ours, std::vector<float>& reference) {
    int count = static_cast<int>(seconds * AUDIO_RATE);
    std::vector<float> mix(count, 0.0f);
    std::vector<short> bare(count);
    for (int done = 0; done < count; done += 1225) {
        int run = std::min(1225, count - done);
        renderFmChip(mix.data() + done, run);
        chips.reference.adlib_getsample(bare.data() + done, run);
    }
    ours.insert(ours.end(), mix.begin(), mix.end());
    for (short value : bare) reference.push_back(value / 32768.0f);
}

// Loudness of 10 ms frames, in dB above one step of a 16-bit sample.
std::vector<double> frameLoudness(const std::vector<float>& samples) {
    std::vector<double> frames;
    for (size_t at = 0; at + 441 <= samples.size(); at += 441) {
        double energy = 0;
        for (size_t i = at; i < at + 441; ++i) energy += double(samples[i]) * samples[i] * 32768.0 * 32768.0;
        frames.push_back(10 * std::log10(energy / 441 + 1));
    }
    return frames;
}

// Frame by frame within 0.2 dB where either is above -70 dB; returns how
// many frames were compared.
int loudFramesAlike(const std::vector<float>& ours, const std::vector<float>& reference) {
    std::vector<double> mine = frameLoudness(ours), theirs = frameLoudness(reference);
    EXPECT_EQ(mine.size(), theirs.size());
    int loudFrames = 0;
    for (size_t f = 0; f < std::min(mine.size(), theirs.size()); ++f) {
        if (theirs[f] < 20 && mine[f] < 20) continue;  // both below -70 dB
        ++loudFrames;
        EXPECT_NEAR(mine[f], theirs[f], 0.2) << "frame " << f;
    }
    return loudFrames;
}

// Melodic notes that ring out, are struck again on the same voices and are
// held while they decay: the fast chip, which switches operators off once
// they can make no more sound, sounds as the bare emulator does, frame by
// frame, and stops synthesising long before the emulator's own releases end.
TEST_F(FmChipTest, TheFastChipSoundsAsItsEmulatorAndStopsSynthesisingSilence) {
    ASSERT_EQ(installFmChip(FmChipKind::FAST), 0);
    TwinChips chips;
    chips.write(0x01, 0x20);
    chips.load(0, {0x01, 0x21, 0x14, 0x00, 0xF5, 0xF4, 0xF6, 0x35, 0x00, 0x00, 0x0A});  // plucked, slow release
    chips.load(1, {0x04, 0x01, 0x2C, 0x08, 0xF6, 0xF3, 0xF5, 0xF5, 0x00, 0x00, 0x02});  // decays while held
    chips.load(2, {0x22, 0x21, 0x10, 0x0A, 0xF0, 0xF0, 0x07, 0x07, 0x00, 0x00, 0x01});  // additive organ
    std::vector<float> ours, reference;
    auto render = [&](double seconds) { renderBoth(chips, seconds, ours, reference); };
    for (int phrase = 0; phrase < 3; ++phrase) {
        for (int voice = 0; voice < 3; ++voice) {
            chips.write(0xA0 + voice, 0x57 + 0x20 * voice);
            chips.write(0xB0 + voice, 0x31);
        }
        render(0.4);
        chips.write(0xB0, 0x11);  // voice 0 released, 1 and 2 held
        render(1.2);
        chips.write(0xB1, 0x11);
        chips.write(0xB2, 0x11);
        render(2.0);
    }
    EXPECT_GT(loudFramesAlike(ours, reference), 300);
    EXPECT_EQ(fmChipOperatorsRunning(), 0) << "all released notes have faded out";
    int stillReleasing = 0;
    for (int index = 0; index < 18; ++index) stillReleasing += chips.reference.op[index].op_state != OF_TYPE_OFF;
    EXPECT_GT(stillReleasing, 0) << "the bare emulator would still be synthesising";
}

// Notes with deep tremolo and vibrato, a rest long enough for every
// operator to end (the chip then skips the emulator), notes again: their
// tremolo and vibrato go on in step with the emulator's own, which kept
// counting through the rest; once with a key still held on a note that has
// decayed to nothing, once with every key off.
TEST_F(FmChipTest, ARestSkipsTheEmulatorButKeepsItsTremoloAndVibratoInStep) {
    ASSERT_EQ(installFmChip(FmChipKind::FAST), 0);
    TwinChips chips;
    chips.write(0x01, 0x20);
    chips.write(0xBD, 0xC0);  // deep tremolo and vibrato
    chips.load(0, {0xC1, 0xE1, 0x3F, 0x00, 0xF0, 0xF0, 0x0F, 0x0F, 0x00, 0x00, 0x01});  // sustained, quick release
    chips.load(1, {0xC1, 0xC1, 0x3F, 0x00, 0xF8, 0xF8, 0xFF, 0xFF, 0x00, 0x00, 0x01});  // fades out while held
    std::vector<float> ours, reference;
    for (bool heldThroughTheRest : {true, false}) {
        chips.write(0xA0, 0x44);
        chips.write(0xB0, 0x32);
        chips.write(0xA1, 0x80);
        chips.write(0xB1, 0x2E);
        renderBoth(chips, 0.5, ours, reference);
        chips.write(0xB0, 0x12);
        if (!heldThroughTheRest) chips.write(0xB1, 0x0E);
        renderBoth(chips, heldThroughTheRest ? 0.77 : 1.31, ours, reference);
        EXPECT_EQ(fmChipOperatorsRunning(), 0) << heldThroughTheRest;
        chips.write(0xB1, 0x0E);
    }
    chips.write(0xB0, 0x32);
    renderBoth(chips, 0.6, ours, reference);
    EXPECT_GT(loudFramesAlike(ours, reference), 150);
}
#endif

TEST_F(FmChipTest, TheTimerInterruptRunsAtItsRateWithoutAnEmulator) {
    // Static so that the handler can count without a capture. It is set to zero separately because
    // a static keeps its value if the test is repeated.
    static int ticks;
    ticks = 0;
    setFmTimerHandler([] { ++ticks; }, FM_TIMER_CLOCK_HZ / 250);
    std::vector<float> mix(AUDIO_RATE, 0.0f);
    // One second of audio: the handler is called from the rendering, 250 times, though no chip was
    // installed. After the handler is taken away, another second must add nothing.
    renderFmChip(mix.data(), static_cast<int>(mix.size()));
    EXPECT_NEAR(ticks, 250, 1);
    setFmTimerHandler(nullptr, 0);
    renderFmChip(mix.data(), static_cast<int>(mix.size()));
    EXPECT_NEAR(ticks, 250, 1);
}

}  // namespace
