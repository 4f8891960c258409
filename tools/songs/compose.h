// A small composition toolkit: melodies written as note text, chord
// progressions driving bass lines and accompaniment patterns, and drum
// patterns on a step grid, all turned into the events of a Song.
//
// Note text: tokens separated by blanks; "|" (bar line) is ignored.
//   C4, F#5, Bb3   a note (C4 is middle C, MIDI note 60) ...
//   C4+E4+G4       ... or several at once (a chord)
//   R              a rest
// each followed by its length: w h q e s (whole .. sixteenth), "." makes
// the letter before it dotted, "t" makes it a triplet; several letters add
// up ("hq" is three beats). Example: "G4q Re D4e G4e. A4s B4h".
//
// Chord text: tokens of one chord unit each: C Am G7 F#m Bbmaj7 Dsus4 Bdim
// Cm7, or "-" to hold the chord before.
//
// Bass pattern (one character a step, repeated): 1 root, 3 third, 5 fifth,
// 7 seventh (minor seventh for a plain triad), 8 octave above the root,
// "-" holds the note before, "." is silent.
// Accompaniment pattern: x the whole chord, 1..4 one chord tone counted
// from the lowest, "-" holds, "." silent.
// Drum pattern: x strikes, anything else is silent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cmf_song.h"

struct Score {
    Song song;
    uint32_t beat = 24;      // ticks of a quarter note in the current section
    int beatsPerBar = 4;
};

// One part of the arrangement on one MIDI channel.
struct Voice {
    int channel = 0;
    int velocity = 110;
    int transpose = 0;       // semitones added to every note
    int gatePercent = 90;    // how much of its length a note sounds
    int lowest = 36;         // bass: the root lies in lowest .. lowest + 11;
                             // accompaniment: the lowest chord tone
};

// The MIDI note of a name like "C4", "F#5", "Bb3"; -1 when malformed.
int noteNumber(std::string_view name);

// Ticks of one bar / of n bars in the score's current beat.
uint32_t barTicks(const Score& score, int bars = 1);

// Events at tick: rhythm mode on, and the instrument of a channel.
void useRhythmMode(Score& score, uint32_t tick);
void setInstrument(Score& score, int channel, const Instrument& instrument, uint32_t tick = 0);

// One note (or drum stroke) of length ticks: its note-on and, gate applied,
// its note-off (a note-on of velocity 0).
void addNote(Score& score, int channel, int note, uint32_t start, uint32_t length, int velocity);

// Plays note text from start; returns the tick after the last note.
uint32_t playMelody(Score& score, const Voice& voice, uint32_t start, std::string_view text);

// Plays a bass line over the chords (each lasting chordTicks), the pattern
// stepping by stepTicks; returns the tick after the last chord.
uint32_t playBass(Score& score, const Voice& voice, uint32_t start, std::string_view chords,
                  uint32_t chordTicks, std::string_view pattern, uint32_t stepTicks);

// Plays an accompaniment over the chords with `notes` chord tones voiced
// from voice.lowest up (3 or 4: root position from the nearest inversion;
// 2: the third and the fifth); returns the tick after the last chord.
uint32_t playComp(Score& score, const Voice& voice, uint32_t start, std::string_view chords,
                  uint32_t chordTicks, std::string_view pattern, uint32_t stepTicks, int notes);

// The rhythm section, each line a step pattern of its own length, played
// from start until start + length; returns start + length.
struct DrumPattern {
    std::string_view kick;
    std::string_view snare;
    std::string_view hat;
    std::string_view tom = "";
    std::string_view cymbal = "";
};
uint32_t playDrums(Score& score, uint32_t start, uint32_t length, const DrumPattern& pattern,
                   uint32_t stepTicks);

// Notes the rhythm section strikes at (the pitch of the chip's drum voices).
constexpr int BASS_DRUM_NOTE = 36;
constexpr int SNARE_NOTE = 60;     // also the hi-hat's pitch: they share a voice
constexpr int TOM_NOTE = 50;       // also the cymbal's pitch
