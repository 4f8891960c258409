// The instruments of the songs, designed for the OPL2. Every record says
// what it is meant to sound like; instruments.cpp has the register values.
#pragma once

#include "cmf_song.h"

// Melodic voices.
extern const Instrument SQUARE_LEAD;     // bright, square-ish lead that holds its note
extern const Instrument SOFT_LEAD;       // rounder, flute-like lead with a little vibrato
extern const Instrument PLUCKED_BASS;    // plucked electric bass: a bright thump that fades
extern const Instrument ELECTRIC_PIANO;  // electric piano: a soft tine attack, slow decay
extern const Instrument BELL;            // glockenspiel bell, an octave up, long ring
extern const Instrument STRINGS_PAD;     // slow-rising string pad with vibrato
extern const Instrument MARIMBA;         // short wooden mallet tone
extern const Instrument HARPSICHORD;     // thin, bright plucked keyboard
extern const Instrument ORGAN;           // drawbar organ chord, steady tone

// Rhythm section (rhythm mode channels 11..15). The single-operator drums
// carry the same settings in both halves, so whichever operator a driver
// takes sounds the same.
extern const Instrument BASS_DRUM;       // short, deep kick with a click on top
extern const Instrument SNARE_DRUM;      // crisp snare, noisy and short
extern const Instrument TOM_TOM;         // round tom, medium decay
extern const Instrument TOP_CYMBAL;      // splashy cymbal, long decay
extern const Instrument HI_HAT;          // closed hi-hat, a short tick

// The table index of instrument in song, added to the table when missing.
int instrumentIndex(Song& song, const Instrument& instrument);
