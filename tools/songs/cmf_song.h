// A song as the FM driver plays it: an instrument table and a list of timed
// MIDI-like events, and its encoding as a CMF file (header "CTMF", version
// 1.1, title and composer strings, instrument block, music block).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One CMF instrument record of 16 bytes. The bytes go to the OPL2 registers
// of the two operators of a voice:
//   0/1  modulator/carrier 20h: tremolo, vibrato, sustain, key scaling, multiple
//   2/3  modulator/carrier 40h: key scale level, output level (0 loudest)
//   4/5  modulator/carrier 60h: attack rate, decay rate
//   6/7  modulator/carrier 80h: sustain level, release rate
//   8/9  modulator/carrier E0h: wave select
//   10   C0h: feedback, connection (0 frequency modulation, 1 additive)
//   11..15 unused (zero)
struct Instrument {
    uint8_t bytes[16];
};

enum class EventKind : uint8_t {
    NOTE_ON,         // a = note, b = velocity (0 ends the note)
    CONTROLLER,      // a = controller, b = value
    PROGRAM_CHANGE,  // a = instrument
    PITCH_BEND,      // a = low 7 bits, b = high 7 bits
};

struct SongEvent {
    uint32_t tick;
    uint8_t channel;  // 0..15
    EventKind kind;
    uint8_t a;
    uint8_t b;
};

// CMF controllers understood by the driver.
constexpr uint8_t CMF_CONTROLLER_MARKER = 0x66;
constexpr uint8_t CMF_CONTROLLER_RHYTHM = 0x67;
constexpr uint8_t CMF_CONTROLLER_TRANSPOSE_UP = 0x68;
constexpr uint8_t CMF_CONTROLLER_TRANSPOSE_DOWN = 0x69;

// Rhythm-mode channels (counting from 0).
constexpr int CHANNEL_BASS_DRUM = 11;
constexpr int CHANNEL_SNARE = 12;
constexpr int CHANNEL_TOM = 13;
constexpr int CHANNEL_CYMBAL = 14;
constexpr int CHANNEL_HIHAT = 15;

struct Song {
    std::string title;
    std::string composer;
    uint16_t ticksPerQuarter = 24;
    uint16_t ticksPerSecond = 48;
    std::vector<Instrument> instruments;
    std::vector<SongEvent> events;
    uint32_t endTick = 0;         // where the end-of-track event stands
    bool runningStatus = false;   // leave out repeated status bytes
};

// The song as a CMF file: events ordered by time (within one tick: mode
// and instrument changes first, then channel by channel note-offs before
// note-ons), delta times in variable-length form, the end-of-track event
// FF 2F 00 at endTick.
std::vector<uint8_t> encodeCmf(const Song& song);

// Length of the header in bytes before the strings (CMF 1.1).
constexpr int CMF_HEADER_SIZE = 0x28;
