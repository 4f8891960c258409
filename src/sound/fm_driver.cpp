// The FM driver: card detection, the chip's registers, the instrument table
// and the CMF sequencer that the timer interrupt advances one clock tick at
// a time.
#include "sound/fm_driver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/fm_chip.h"
#include "platform/ports.h"

namespace {

constexpr int VOICE_COUNT = 9;
constexpr int RHYTHM_MELODIC_VOICES = 6;
constexpr int CHANNEL_COUNT = 16;
constexpr int FIRST_DRUM_CHANNEL = 11;
constexpr int BEND_CENTRE = 8192;
constexpr double BEND_RANGE_SEMITONES = 2.0;
constexpr double TRANSPOSE_STEPS_PER_SEMITONE = 256.0;
// The sample rate of the chip's tuning: frequency numbers are worked out
// for 50 kHz rather than the chip's 49.716 kHz, which tunes the music a
// tenth of a semitone low, as the card's own driver does.
constexpr double TUNING_CLOCK_HZ = 50000.0;
constexpr double TIMER_TEST_WAIT = 0.0001;  // timer 1 at preset FFh needs 80 us
constexpr int MAX_LEVEL = 0x3F;

constexpr int REG_TEST = 0x01;
constexpr int REG_TIMER1 = 0x02;
constexpr int REG_TIMER_CONTROL = 0x04;
constexpr int REG_CSM = 0x08;
constexpr int REG_RHYTHM = 0xBD;
constexpr uint8_t WAVEFORM_ENABLE = 0x20;
constexpr uint8_t RHYTHM_ENABLE = 0x20;
constexpr uint8_t KEY_ON = 0x20;

// Offsets of the modulator of voices 0..8; the carrier is 3 further.
constexpr int MODULATOR_OFFSET[VOICE_COUNT] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

// The drums of rhythm mode, for MIDI channels 11..15: the bit in register
// BDh, the voice whose frequency they sound at and their operators.
struct Drum {
    uint8_t bit;
    int voice;
    int operatorOffset;  // the single operator, or the modulator of the bass drum
    bool twoOperators;
    bool velocityLevel;  // the velocity sets its level (else the instrument's)
};
constexpr Drum DRUMS[5] = {
    {0x10, 6, 0x10, true, true},    // bass drum: both operators of voice 6
    {0x08, 7, 0x14, false, false},  // snare: carrier of voice 7
    {0x04, 8, 0x12, false, true},   // tom: modulator of voice 8
    {0x02, 8, 0x15, false, false},  // cymbal: carrier of voice 8
    {0x01, 7, 0x11, false, true},   // hi-hat: modulator of voice 7
};

// The fields of a 16-byte CMF instrument record.
enum InstrumentField {
    MOD_CHARACTER, CAR_CHARACTER, MOD_LEVEL, CAR_LEVEL, MOD_ATTACK_DECAY, CAR_ATTACK_DECAY,
    MOD_SUSTAIN_RELEASE, CAR_SUSTAIN_RELEASE, MOD_WAVE, CAR_WAVE, FEEDBACK_CONNECTION,
};

// The instrument of every slot after a reset: a plain soft organ.
constexpr uint8_t BUILT_IN_INSTRUMENT[FM_INSTRUMENT_SIZE] = {
    0x21, 0x21, 0x1A, 0x00, 0xF2, 0xF2, 0x45, 0x46, 0x00, 0x00, 0x0C, 0, 0, 0, 0, 0,
};

// The frequencies voices 6..8 hold at the start of a song, before a note
// of their own: in rhythm mode the hi-hat and cymbal are made from the
// phases of voices 7 and 8, so these set how they sound until the cymbal
// or tom retunes voice 8.
struct RestingTuning {
    int voice;
    int number;
    int block;
};
constexpr RestingTuning RESTING_TUNINGS[3] = {{6, 432, 2}, {7, 509, 2}, {8, 514, 1}};

struct Voice {
    bool sounding = false;
    int channel = 0;
    int note = 0;
    int program = -1;         // the instrument in its operators (-1: none yet)
    uint32_t startedAt = 0;   // note counter at its note on
    uint8_t blockAndFrequencyHigh = 0;
};

struct Channel {
    int program = 0;
    int bend = BEND_CENTRE;
    int transpose = 0;  // in 1/256 semitone
};

// The song being played and where the sequencer stands in it.
struct Sequencer {
    const uint8_t* music = nullptr;
    size_t size = 0;
    size_t position = 0;
    uint32_t wait = 0;  // clock ticks before the next event
    uint8_t runningStatus = 0;
    bool playing = false;
    bool rhythmMode = false;
    uint8_t rhythmRegister = 0;  // BDh: depths, rhythm enable, drum keys
    uint32_t noteCounter = 0;
    Voice voices[VOICE_COUNT];
    Channel channels[CHANNEL_COUNT];
};

enum EventResult { EVENT_PLAYED, EVENT_END_OF_SONG };

uint16_t ioBase = FM_DEFAULT_IO_BASE;
bool driverRunning = false;
uint8_t instruments[FM_MAX_INSTRUMENTS][FM_INSTRUMENT_SIZE];
bool instrumentsFit = true;
Sequencer sequencer;
std::atomic<uint8_t> statusByte{FM_STATUS_ENDED};

// ---- The chip ---------------------------------------------------------------

void writeRegister(int reg, int value) {
    portWrite8(static_cast<uint16_t>(ioBase + 8), static_cast<uint8_t>(reg));
    portWrite8(static_cast<uint16_t>(ioBase + 9), static_cast<uint8_t>(value));
}

uint8_t readStatusPort() { return portRead8(static_cast<uint16_t>(ioBase + 8)); }

void silenceChip() {
    for (int reg = 0x20; reg <= 0xF5; ++reg) writeRegister(reg, 0);
    for (int voice = 0; voice < VOICE_COUNT; ++voice) {
        int modulator = MODULATOR_OFFSET[voice];
        writeRegister(0x40 + modulator, MAX_LEVEL);
        writeRegister(0x43 + modulator, MAX_LEVEL);
        writeRegister(0x80 + modulator, 0xFF);
        writeRegister(0x83 + modulator, 0xFF);
    }
    writeRegister(REG_TEST, WAVEFORM_ENABLE);
    writeRegister(REG_CSM, 0);
}

// The level of the bass drum, tom and hi-hat comes from the stroke's
// velocity alone: full at 124 and up, then softer along a square-root
// curve down to 21h.
int velocityLevel(uint8_t levelByte, int velocity) {
    int level = static_cast<int>(37.0 - 4.0 * std::sqrt(static_cast<double>(velocity)));
    if (velocity > 123) level = 0;
    return (levelByte & 0xC0) | std::clamp(level, 0, MAX_LEVEL);
}

void writeOperator(int offset, const uint8_t* instrument, bool carrier, int level) {
    int field = carrier ? 1 : 0;
    writeRegister(0x20 + offset, instrument[MOD_CHARACTER + field]);
    writeRegister(0x40 + offset, level);
    writeRegister(0x60 + offset, instrument[MOD_ATTACK_DECAY + field]);
    writeRegister(0x80 + offset, instrument[MOD_SUSTAIN_RELEASE + field]);
    writeRegister(0xE0 + offset, instrument[MOD_WAVE + field]);
}

// Both operators of a voice at the instrument's own levels.
void loadVoiceInstrument(int voice, const uint8_t* instrument) {
    int modulator = MODULATOR_OFFSET[voice];
    writeOperator(modulator, instrument, false, instrument[MOD_LEVEL]);
    writeOperator(modulator + 3, instrument, true, instrument[CAR_LEVEL]);
    writeRegister(0xC0 + voice, instrument[FEEDBACK_CONNECTION]);
}

// The block of a note is fixed by its octave (block 0 for notes 0..11,
// 1 for 12..35, then one more for every octave, at most 7), so that bends
// and transposition change only the frequency number within it.
int noteBlock(int note) {
    int octave = note / 12;
    return std::min(octave > 1 ? octave - 1 : octave, 7);
}

// The frequency number of a pitch (in semitones, 69 = 440 Hz) in a block.
int frequencyNumber(double semitones, int block) {
    double hertz = 440.0 * std::pow(2.0, (semitones - 69.0) / 12.0);
    double value = hertz * (1 << (20 - block)) / TUNING_CLOCK_HZ;
    return static_cast<int>(std::clamp(std::lround(value), 0L, 1023L));
}

double channelPitch(int channel, int note) {
    const Channel& state = sequencer.channels[channel];
    return note + state.transpose / TRANSPOSE_STEPS_PER_SEMITONE +
           (state.bend - BEND_CENTRE) * BEND_RANGE_SEMITONES / BEND_CENTRE;
}

// Writes the frequency of a note of a channel on a voice; returns the byte
// of register B0h + voice.
uint8_t writeVoiceFrequency(int voice, int channel, int note, bool keyOn) {
    int block = noteBlock(note);
    int number = frequencyNumber(channelPitch(channel, note), block);
    uint8_t high = static_cast<uint8_t>((block << 2) | (number >> 8));
    writeRegister(0xA0 + voice, number & 0xFF);
    writeRegister(0xB0 + voice, high | (keyOn ? KEY_ON : 0));
    return high;
}

void writeRhythmRegister() { writeRegister(REG_RHYTHM, sequencer.rhythmRegister); }

void keyOffVoice(int voice) {
    Voice& state = sequencer.voices[voice];
    writeRegister(0xB0 + voice, state.blockAndFrequencyHigh);
    state.sounding = false;
}

void tuneRhythmVoices() {
    for (const RestingTuning& tuning : RESTING_TUNINGS) {
        uint8_t high = static_cast<uint8_t>((tuning.block << 2) | (tuning.number >> 8));
        writeRegister(0xA0 + tuning.voice, tuning.number & 0xFF);
        writeRegister(0xB0 + tuning.voice, high);
        sequencer.voices[tuning.voice].blockAndFrequencyHigh = high;
    }
}

void keyOffEverything() {
    for (int voice = 0; voice < VOICE_COUNT; ++voice) keyOffVoice(voice);
    sequencer.rhythmRegister &= static_cast<uint8_t>(~0x1F);
    writeRhythmRegister();
}

// ---- Notes ------------------------------------------------------------------

int melodicVoiceCount() { return sequencer.rhythmMode ? RHYTHM_MELODIC_VOICES : VOICE_COUNT; }

bool isDrumChannel(int channel) { return sequencer.rhythmMode && channel >= FIRST_DRUM_CHANNEL; }

// The voice for a note of a program: a free voice that holds the program
// already (the highest such), else the lowest free voice; when every voice
// sounds, the one whose note started first.
int chooseVoice(int program) {
    int best = -1;
    for (int voice = melodicVoiceCount() - 1; voice >= 0; --voice) {
        const Voice& state = sequencer.voices[voice];
        if (state.sounding) continue;
        best = voice;
        if (state.program == program) return voice;
    }
    if (best >= 0) return best;
    best = 0;
    for (int voice = 1; voice < melodicVoiceCount(); ++voice) {
        if (sequencer.voices[voice].startedAt < sequencer.voices[best].startedAt) best = voice;
    }
    return best;
}

const uint8_t* channelInstrument(int channel) { return instruments[sequencer.channels[channel].program]; }

// A drum stroke: the drum's instrument is loaded afresh, its level set by
// the velocity where the drum takes it (on the carrier of the bass drum),
// its voice tuned to the note, and its bit in BDh set (cleared first when the drum still sounds,
// so that it strikes again).
void drumOn(int channel, int note, int velocity) {
    const Drum& drum = DRUMS[channel - FIRST_DRUM_CHANNEL];
    const uint8_t* instrument = channelInstrument(channel);
    uint8_t level = drum.twoOperators ? instrument[CAR_LEVEL] : instrument[MOD_LEVEL];
    int strokeLevel = drum.velocityLevel ? velocityLevel(level, velocity) : level;
    if (drum.twoOperators) {
        int modulator = MODULATOR_OFFSET[drum.voice];
        writeOperator(modulator, instrument, false, instrument[MOD_LEVEL]);
        writeOperator(modulator + 3, instrument, true, strokeLevel);
    } else {
        writeOperator(drum.operatorOffset, instrument, false, strokeLevel);
    }
    writeRegister(0xC0 + drum.voice, instrument[FEEDBACK_CONNECTION]);
    sequencer.voices[drum.voice].program = -1;
    sequencer.voices[drum.voice].blockAndFrequencyHigh = writeVoiceFrequency(drum.voice, channel, note, false);
    if (sequencer.rhythmRegister & drum.bit) {
        sequencer.rhythmRegister &= static_cast<uint8_t>(~drum.bit);
        writeRhythmRegister();
    }
    sequencer.rhythmRegister |= drum.bit;
    writeRhythmRegister();
}

void drumOff(int channel) {
    uint8_t bit = DRUMS[channel - FIRST_DRUM_CHANNEL].bit;
    if (!(sequencer.rhythmRegister & bit)) return;
    sequencer.rhythmRegister &= static_cast<uint8_t>(~bit);
    writeRhythmRegister();
}

void noteOn(int channel, int note, int velocity) {
    if (isDrumChannel(channel)) {
        drumOn(channel, note, velocity);
        return;
    }
    int program = sequencer.channels[channel].program;
    int voice = chooseVoice(program);
    Voice& state = sequencer.voices[voice];
    if (state.sounding) keyOffVoice(voice);
    if (state.program != program) {
        loadVoiceInstrument(voice, instruments[program]);
        state.program = program;
    }
    state.blockAndFrequencyHigh = writeVoiceFrequency(voice, channel, note, true);
    state.sounding = true;
    state.channel = channel;
    state.note = note;
    state.startedAt = ++sequencer.noteCounter;
}

void noteOff(int channel, int note) {
    if (isDrumChannel(channel)) {
        drumOff(channel);
        return;
    }
    int found = -1;
    for (int voice = 0; voice < melodicVoiceCount(); ++voice) {
        const Voice& state = sequencer.voices[voice];
        if (!state.sounding || state.channel != channel || state.note != note) continue;
        if (found < 0 || state.startedAt < sequencer.voices[found].startedAt) found = voice;
    }
    if (found >= 0) keyOffVoice(found);
}

// New pitches for the sounding notes of a channel.
void retuneSoundingNotes(int channel) {
    for (int voice = 0; voice < melodicVoiceCount(); ++voice) {
        Voice& state = sequencer.voices[voice];
        if (!state.sounding || state.channel != channel) continue;
        state.blockAndFrequencyHigh = writeVoiceFrequency(voice, state.channel, state.note, true);
    }
}

void pitchBend(int channel, int value) {
    sequencer.channels[channel].bend = value;
    if (!isDrumChannel(channel)) retuneSoundingNotes(channel);
}

void transpose(int channel, int amount) {
    sequencer.channels[channel].transpose = amount;
    if (!isDrumChannel(channel)) retuneSoundingNotes(channel);
}

void setRhythmMode(bool on) {
    if (on == sequencer.rhythmMode) return;
    for (int voice = RHYTHM_MELODIC_VOICES; voice < VOICE_COUNT; ++voice) {
        keyOffVoice(voice);
        sequencer.voices[voice].program = -1;  // the drums load their operators themselves
    }
    sequencer.rhythmMode = on;
    sequencer.rhythmRegister &= 0xC0;
    if (on) sequencer.rhythmRegister |= RHYTHM_ENABLE;
    writeRhythmRegister();
}

void controlChange(int channel, int controller, int value) {
    switch (controller) {
    case 0x63:  // bit 1 deepens the tremolo, bit 0 the vibrato
        sequencer.rhythmRegister = static_cast<uint8_t>((sequencer.rhythmRegister & 0x3F) |
                                                        ((value & 0x02) << 6) | ((value & 0x01) << 6));
        writeRhythmRegister();
        break;
    case 0x67: setRhythmMode(value != 0); break;
    case 0x68: transpose(channel, value); break;
    case 0x69: transpose(channel, -value); break;
    default: break;
    }
}

// ---- Reading the music block -------------------------------------------------

bool readByte(uint8_t& out) {
    if (sequencer.position >= sequencer.size) return false;
    out = sequencer.music[sequencer.position++];
    return true;
}

// A variable-length number: 7 bits a byte, high bit set on all but the
// last; at most 4 bytes.
bool readNumber(uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t byte = 0;
        if (!readByte(byte)) return false;
        out = (out << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) return true;
    }
    return false;
}

bool skipBytes(uint32_t count) {
    if (count > sequencer.size - sequencer.position) return false;
    sequencer.position += count;
    return true;
}

bool readData(int count, uint8_t* data) {
    for (int i = 0; i < count; ++i) {
        if (!readByte(data[i])) return false;
        data[i] &= 0x7F;
    }
    return true;
}

// The number of data bytes of a channel message (by its high nibble).
int channelDataLength(uint8_t status) {
    uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

void playChannelMessage(uint8_t status, const uint8_t* data) {
    int channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80: noteOff(channel, data[0]); break;
    case 0x90:
        if (data[1] == 0) noteOff(channel, data[0]);
        else noteOn(channel, data[0], data[1]);
        break;
    case 0xB0: controlChange(channel, data[0], data[1]); break;
    case 0xC0: sequencer.channels[channel].program = data[0]; break;
    case 0xE0: pitchBend(channel, data[0] | (data[1] << 7)); break;
    default: break;  // aftertouch and channel pressure
    }
}

// System messages: sysex and meta events are skipped by their length; FF 2F
// (end of track) and FC (stop) end the song.
bool playSystemMessage(uint8_t status, EventResult& result) {
    uint32_t length = 0;
    uint8_t type = 0;
    switch (status) {
    case 0xF0:
    case 0xF7: return readNumber(length) && skipBytes(length);
    case 0xFF:
        if (!readByte(type) || !readNumber(length)) return false;
        if (type == 0x2F) result = EVENT_END_OF_SONG;
        return skipBytes(length);
    case 0xFC: result = EVENT_END_OF_SONG; return true;
    case 0xF2: return skipBytes(2);
    case 0xF3: return skipBytes(1);
    default: return true;
    }
}

// One event; false when the block ends inside it (or a data byte comes
// with no status to run on).
bool playEvent(EventResult& result) {
    result = EVENT_PLAYED;
    uint8_t status = 0;
    if (!readByte(status)) return false;
    if (status < 0x80) {
        if (sequencer.runningStatus == 0) return false;
        --sequencer.position;
        status = sequencer.runningStatus;
    } else if (status < 0xF0) {
        sequencer.runningStatus = status;
    } else {
        return playSystemMessage(status, result);
    }
    uint8_t data[2] = {0, 0};
    if (!readData(channelDataLength(status), data)) return false;
    playChannelMessage(status, data);
    return true;
}

void endSong() {
    sequencer.playing = false;
    setAudioSourceBusy(false);
    keyOffEverything();
    statusByte.store(FM_STATUS_ENDED);
}

// The timer interrupt: one clock tick of the song. Events due now are
// played; the delta time after each says how many ticks come before the
// next one.
void onTimerTick() {
    if (!sequencer.playing) return;
    while (sequencer.wait == 0) {
        EventResult result = EVENT_PLAYED;
        if (!playEvent(result) || result == EVENT_END_OF_SONG || !readNumber(sequencer.wait)) {
            endSong();
            return;
        }
    }
    --sequencer.wait;
}

void resetSequencer() {
    sequencer = Sequencer();
}

bool detectAt(uint16_t base) {
    uint16_t saved = ioBase;
    ioBase = base;
    writeRegister(REG_TIMER_CONTROL, 0x60);
    writeRegister(REG_TIMER_CONTROL, 0x80);
    uint8_t before = readStatusPort();
    writeRegister(REG_TIMER1, 0xFF);
    writeRegister(REG_TIMER_CONTROL, 0x21);
    hostWait(TIMER_TEST_WAIT);
    uint8_t after = readStatusPort();
    writeRegister(REG_TIMER_CONTROL, 0x60);
    writeRegister(REG_TIMER_CONTROL, 0x80);
    ioBase = saved;
    return (before & 0xE0) == 0 && (after & 0xE0) == 0xC0;
}

}  // namespace

int fmDetectCard(uint16_t base) { return detectAt(base) ? FM_CARD_FM_CHIP : 0; }

int fmDriverInit(uint16_t base) {
    if (!detectAt(base)) return -1;
    lockAudio();
    ioBase = base;
    driverRunning = true;
    unlockAudio();
    fmDriverReset();
    setFmTimerHandler(onTimerTick, 0);
    return 0;
}

void fmDriverReset() {
    lockAudio();
    resetSequencer();
    setAudioSourceBusy(false);
    silenceChip();
    for (auto& instrument : instruments) std::memcpy(instrument, BUILT_IN_INSTRUMENT, FM_INSTRUMENT_SIZE);
    instrumentsFit = true;
    statusByte.store(FM_STATUS_ENDED);
    unlockAudio();
}

void fmDriverSetClock(uint32_t divisor) {
    if (driverRunning) setFmTimerHandler(onTimerTick, divisor);
}

int fmDriverSetInstruments(int count, const uint8_t* table, size_t available) {
    lockAudio();
    instrumentsFit = count >= 0 && static_cast<size_t>(count) * FM_INSTRUMENT_SIZE <= available;
    if (instrumentsFit) {
        int loaded = std::min(count, FM_MAX_INSTRUMENTS);
        if (loaded > 0) std::memcpy(instruments, table, static_cast<size_t>(loaded) * FM_INSTRUMENT_SIZE);
        // The voices' operators hold the old table's bytes.
        for (Voice& voice : sequencer.voices) voice.program = -1;
    }
    bool fits = instrumentsFit;
    unlockAudio();
    return fits ? 0 : -1;
}

void fmDriverPlay(const uint8_t* music, size_t available) {
    lockAudio();
    resetSequencer();
    keyOffEverything();
    tuneRhythmVoices();
    sequencer.music = music;
    sequencer.size = music ? available : 0;
    if (instrumentsFit && readNumber(sequencer.wait)) {
        sequencer.playing = true;
        setAudioSourceBusy(true);
        statusByte.store(FM_STATUS_PLAYING);
        onTimerTick();  // the song's first tick is now, not one period later
    } else {
        statusByte.store(FM_STATUS_ENDED);
    }
    unlockAudio();
}

void fmDriverStop() {
    lockAudio();
    if (sequencer.playing) {
        sequencer.playing = false;
        setAudioSourceBusy(false);
        keyOffEverything();
    }
    statusByte.store(FM_STATUS_ENDED);
    unlockAudio();
}

uint8_t fmDriverTakeStatus() { return statusByte.exchange(FM_STATUS_PLAYING); }

void fmDriverRemove() {
    if (!driverRunning) return;
    fmDriverStop();
    fmDriverReset();
    setFmTimerHandler(nullptr, 0);
    driverRunning = false;
}

bool fmDriverRunning() { return driverRunning; }
