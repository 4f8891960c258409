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
constexpr double CHIP_CLOCK_HZ = 49716.0;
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
};
constexpr Drum DRUMS[5] = {
    {0x10, 6, 0x10, true},   // bass drum: both operators of voice 6
    {0x08, 7, 0x14, false},  // snare: carrier of voice 7
    {0x04, 8, 0x12, false},  // tom: modulator of voice 8
    {0x02, 8, 0x15, false},  // cymbal: carrier of voice 8
    {0x01, 7, 0x11, false},  // hi-hat: modulator of voice 7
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

struct Voice {
    bool sounding = false;
    int channel = 0;
    int note = 0;
    uint32_t startedAt = 0;   // note counter at its note on
    uint32_t releasedAt = 0;  // note counter at its note off
    uint8_t blockAndFrequencyHigh = 0;
};

struct Channel {
    int program = 0;
    int bend = BEND_CENTRE;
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
    int transpose = 0;           // in 1/128 semitone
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

uint8_t readChipStatus() { return portRead8(static_cast<uint16_t>(ioBase + 8)); }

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

// The level byte of an operator with the note's velocity taken off its
// output level (up to 31 steps of 0.75 dB for the softest notes).
int levelWithVelocity(uint8_t levelByte, int velocity) {
    int level = (levelByte & MAX_LEVEL) + ((127 - velocity) >> 2);
    return (levelByte & 0xC0) | std::min(level, MAX_LEVEL);
}

void writeOperator(int offset, const uint8_t* instrument, bool carrier, int level) {
    int field = carrier ? 1 : 0;
    writeRegister(0x20 + offset, instrument[MOD_CHARACTER + field]);
    writeRegister(0x40 + offset, level);
    writeRegister(0x60 + offset, instrument[MOD_ATTACK_DECAY + field]);
    writeRegister(0x80 + offset, instrument[MOD_SUSTAIN_RELEASE + field]);
    writeRegister(0xE0 + offset, instrument[MOD_WAVE + field]);
}

// Both operators of a voice; the velocity softens the carrier, and the
// modulator too when the two are added rather than modulated.
void loadVoiceInstrument(int voice, const uint8_t* instrument, int velocity) {
    int modulator = MODULATOR_OFFSET[voice];
    bool additive = instrument[FEEDBACK_CONNECTION] & 0x01;
    int modulatorLevel = additive ? levelWithVelocity(instrument[MOD_LEVEL], velocity)
                                  : instrument[MOD_LEVEL];
    writeOperator(modulator, instrument, false, modulatorLevel);
    writeOperator(modulator + 3, instrument, true, levelWithVelocity(instrument[CAR_LEVEL], velocity));
    writeRegister(0xC0 + voice, instrument[FEEDBACK_CONNECTION]);
}

// The block and frequency number of a note (in semitones, 69 = 440 Hz):
// the smallest block whose frequency number fits in 10 bits.
void noteFrequency(double semitones, int& block, int& number) {
    double hertz = 440.0 * std::pow(2.0, (semitones - 69.0) / 12.0);
    for (block = 0; block < 7; ++block) {
        if (hertz * (1 << (20 - block)) / CHIP_CLOCK_HZ < 1023.5) break;
    }
    double value = hertz * (1 << (20 - block)) / CHIP_CLOCK_HZ;
    number = static_cast<int>(std::clamp(std::lround(value), 1L, 1023L));
}

double channelPitch(int channel, int note) {
    const Channel& state = sequencer.channels[channel];
    return note + sequencer.transpose / 128.0 +
           (state.bend - BEND_CENTRE) * BEND_RANGE_SEMITONES / BEND_CENTRE;
}

// Writes a voice's frequency; returns the byte of register B0h + voice.
uint8_t writeVoiceFrequency(int voice, double semitones, bool keyOn) {
    int block = 0, number = 0;
    noteFrequency(semitones, block, number);
    uint8_t high = static_cast<uint8_t>((block << 2) | (number >> 8));
    writeRegister(0xA0 + voice, number & 0xFF);
    writeRegister(0xB0 + voice, high | (keyOn ? KEY_ON : 0));
    return high;
}

void writeRhythmRegister() { writeRegister(REG_RHYTHM, sequencer.rhythmRegister); }

void keyOffVoice(int voice) {
    Voice& state = sequencer.voices[voice];
    writeRegister(0xB0 + voice, state.blockAndFrequencyHigh);
    if (state.sounding) state.releasedAt = ++sequencer.noteCounter;
    state.sounding = false;
}

void keyOffEverything() {
    for (int voice = 0; voice < VOICE_COUNT; ++voice) keyOffVoice(voice);
    sequencer.rhythmRegister &= static_cast<uint8_t>(~0x1F);
    writeRhythmRegister();
}

// ---- Notes ------------------------------------------------------------------

int melodicVoiceCount() { return sequencer.rhythmMode ? RHYTHM_MELODIC_VOICES : VOICE_COUNT; }

bool isDrumChannel(int channel) { return sequencer.rhythmMode && channel >= FIRST_DRUM_CHANNEL; }

// A free voice, the one released longest ago; else the oldest note.
int chooseVoice() {
    int best = -1;
    for (int voice = 0; voice < melodicVoiceCount(); ++voice) {
        const Voice& state = sequencer.voices[voice];
        if (state.sounding) continue;
        if (best < 0 || state.releasedAt < sequencer.voices[best].releasedAt) best = voice;
    }
    if (best >= 0) return best;
    best = 0;
    for (int voice = 1; voice < melodicVoiceCount(); ++voice) {
        if (sequencer.voices[voice].startedAt < sequencer.voices[best].startedAt) best = voice;
    }
    return best;
}

const uint8_t* channelInstrument(int channel) { return instruments[sequencer.channels[channel].program]; }

void drumOn(int channel, int note, int velocity) {
    const Drum& drum = DRUMS[channel - FIRST_DRUM_CHANNEL];
    const uint8_t* instrument = channelInstrument(channel);
    if (drum.twoOperators) {
        loadVoiceInstrument(drum.voice, instrument, velocity);
    } else {
        writeOperator(drum.operatorOffset, instrument, false,
                      levelWithVelocity(instrument[MOD_LEVEL], velocity));
    }
    sequencer.voices[drum.voice].blockAndFrequencyHigh =
        writeVoiceFrequency(drum.voice, channelPitch(channel, note), false);
    sequencer.rhythmRegister &= static_cast<uint8_t>(~drum.bit);
    writeRhythmRegister();
    sequencer.rhythmRegister |= drum.bit;
    writeRhythmRegister();
}

void drumOff(int channel) {
    sequencer.rhythmRegister &= static_cast<uint8_t>(~DRUMS[channel - FIRST_DRUM_CHANNEL].bit);
    writeRhythmRegister();
}

void noteOn(int channel, int note, int velocity) {
    if (isDrumChannel(channel)) {
        drumOn(channel, note, velocity);
        return;
    }
    int voice = chooseVoice();
    Voice& state = sequencer.voices[voice];
    if (state.sounding) keyOffVoice(voice);
    loadVoiceInstrument(voice, channelInstrument(channel), velocity);
    state.blockAndFrequencyHigh = writeVoiceFrequency(voice, channelPitch(channel, note), true);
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

// New pitches for the sounding notes of a channel (-1: of every channel).
void retuneSoundingNotes(int channel) {
    for (int voice = 0; voice < melodicVoiceCount(); ++voice) {
        Voice& state = sequencer.voices[voice];
        if (!state.sounding || (channel >= 0 && state.channel != channel)) continue;
        state.blockAndFrequencyHigh =
            writeVoiceFrequency(voice, channelPitch(state.channel, state.note), true);
    }
}

void pitchBend(int channel, int value) {
    sequencer.channels[channel].bend = value;
    if (!isDrumChannel(channel)) retuneSoundingNotes(channel);
}

void transpose(int amount) {
    sequencer.transpose = amount;
    retuneSoundingNotes(-1);
}

void setRhythmMode(bool on) {
    if (on == sequencer.rhythmMode) return;
    for (int voice = RHYTHM_MELODIC_VOICES; voice < VOICE_COUNT; ++voice) keyOffVoice(voice);
    sequencer.rhythmMode = on;
    sequencer.rhythmRegister &= 0xC0;
    if (on) sequencer.rhythmRegister |= RHYTHM_ENABLE;
    writeRhythmRegister();
}

void controlChange(int controller, int value) {
    switch (controller) {
    case 0x63:  // bit 1 deepens the tremolo, bit 0 the vibrato
        sequencer.rhythmRegister = static_cast<uint8_t>((sequencer.rhythmRegister & 0x3F) |
                                                        ((value & 0x02) << 6) | ((value & 0x01) << 6));
        writeRhythmRegister();
        break;
    case 0x67: setRhythmMode(value != 0); break;
    case 0x68: transpose(value); break;
    case 0x69: transpose(-value); break;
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
    case 0xB0: controlChange(data[0], data[1]); break;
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
    uint8_t before = readChipStatus();
    writeRegister(REG_TIMER1, 0xFF);
    writeRegister(REG_TIMER_CONTROL, 0x21);
    hostWait(TIMER_TEST_WAIT);
    uint8_t after = readChipStatus();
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
    }
    bool fits = instrumentsFit;
    unlockAudio();
    return fits ? 0 : -1;
}

void fmDriverPlay(const uint8_t* music, size_t available) {
    lockAudio();
    resetSequencer();
    keyOffEverything();
    sequencer.music = music;
    sequencer.size = music ? available : 0;
    if (instrumentsFit && readNumber(sequencer.wait)) {
        sequencer.playing = true;
        setAudioSourceBusy(true);
        statusByte.store(FM_STATUS_PLAYING);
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
