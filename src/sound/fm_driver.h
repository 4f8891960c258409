// The FM driver: plays the music block of a CMF song on the FM chip (OPL2
// registers through the ports at I/O base + 8 and + 9) from its own timer
// interrupt, which runs in step with the audio stream. Stands on the I/O
// ports, the emulated chip's timer interrupt, the audio stream's lock and
// the host clock (the wait of card detection).
//
// The music block is read as CMF defines it: a variable-length delta time in
// clock ticks before every event; note on (velocity 0 is a note off), note
// off, program change (the instrument of the table set with
// fmDriverSetInstruments), pitch bend (two semitones either way), the
// controllers 67h (rhythm mode), 68h/69h (transpose the channel that sends
// them up/down in 1/256 semitone, its sounding notes and those to come) and
// 63h (depth of tremolo and vibrato); aftertouch, channel
// pressure, system exclusive and other meta events are skipped; the meta
// event FF 2F (end of track) and FC (stop) end the song.
//
// Melodic notes sound at their instrument's own levels (the velocity plays
// no part); the bass drum (its carrier), tom and hi-hat take their level
// from the velocity, the snare and cymbal play at their instrument's. Single-operator drums
// take the modulator half of their instrument. The block of a note follows
// its octave and the frequency numbers are tuned to 50 kHz, a tenth of a
// semitone below concert pitch on the chip, as the card's own driver tunes.
//
// Melodic mode has 9 voices. In rhythm mode, MIDI channels 12..16 (11..15
// here, counting from 0) play the bass drum, snare, tom, cymbal and hi-hat
// of the chip's rhythm section and 6 melodic voices remain.
//
// Voice allocation: a voice keeps the instrument it was last loaded with
// (until a new instrument table is set).
// A note takes a free voice (none sounding) that holds its instrument
// already (the highest such), else the lowest free voice, which is loaded
// with it; when every voice sounds, the voice whose note started first is
// taken over. Reusing voices this way cuts the release of the voice's
// previous note, so that no more voices ring than the music asks for. A
// note off releases the voice of that channel and note.
//
// Every read stays inside the memory handed over: an instrument table that
// does not fit, or a music block that ends before its end-of-track event
// (in a delta time or in the middle of an event), ends the song.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint16_t FM_DEFAULT_IO_BASE = 0x380;
constexpr int FM_INSTRUMENT_SIZE = 16;
constexpr int FM_MAX_INSTRUMENTS = 128;
constexpr uint8_t FM_STATUS_PLAYING = 0xFF;
constexpr uint8_t FM_STATUS_ENDED = 0x00;

// The card detection: FM_CARD_FM_CHIP is set in the result when an FM chip
// answers the timer test at ioBase + 8 / + 9.
constexpr int FM_CARD_FM_CHIP = 0x02;
int fmDetectCard(uint16_t ioBase);

// Starts the driver on the chip at ioBase + 8 / + 9 and installs its timer
// interrupt (at 18.2 ticks per second until a clock rate is set); the chip
// is reset. 0 on success, -1 when no chip answers there.
int fmDriverInit(uint16_t ioBase);

// Function 8: stops any song, silences the chip and makes it ready (all
// voices keyed off, melodic mode, waveforms enabled, the built-in
// instrument in every slot of the table).
void fmDriverReset();

// Function 4: the timer interrupt runs 1193180 / divisor times per second;
// takes effect at once, also in the middle of a song.
void fmDriverSetClock(uint32_t divisor);

// Function 2: count instruments of 16 bytes each at table, which has
// available bytes readable. A table that does not fit is not loaded and
// makes the next song end at once; -1 then, otherwise 0. Instruments past
// FM_MAX_INSTRUMENTS are never selected and are ignored.
int fmDriverSetInstruments(int count, const uint8_t* table, size_t available);

// Function 6: plays the music block at music, which has available bytes
// readable until the end of the song's buffer. The status byte becomes
// FM_STATUS_PLAYING (FM_STATUS_ENDED at once when the instrument table did
// not fit or the block is empty). The events of the song's first clock
// tick are played at once, the rest from the timer interrupt.
void fmDriverPlay(const uint8_t* music, size_t available);

// Function 7: stops the song and keys off every voice; status 0.
void fmDriverStop();

// The status byte, read and reset to FFh in one exchange: non-zero while a
// song plays, FM_STATUS_ENDED once it has ended.
uint8_t fmDriverTakeStatus();

// Stops the song, silences the chip and removes the timer interrupt.
void fmDriverRemove();

bool fmDriverRunning();
