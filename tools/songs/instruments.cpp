// The register values of the instruments, and their place in a song's
// instrument table.
#include "instruments.h"

#include <cstring>

// Byte order: mod 20h, car 20h, mod 40h, car 40h, mod 60h, car 60h,
// mod 80h, car 80h, mod E0h, car E0h, C0h, then five unused bytes.

// Modulator at twice the carrier's frequency gives odd harmonics (square);
// feedback adds edge. Both operators sustain; quick release.
const Instrument SQUARE_LEAD = {{0x22, 0x21, 0x1B, 0x04, 0xF3, 0xF2, 0x24, 0x15, 0x00, 0x00, 0x06}};

// Quiet modulator, vibrato on the carrier, slightly slower attack: flute-ish.
const Instrument SOFT_LEAD = {{0x21, 0x61, 0x26, 0x06, 0xD4, 0xC2, 0x36, 0x15, 0x00, 0x00, 0x02}};

// Modulator decays fast from a strong level (bright pluck fading to a round
// tone); carrier sustains low and releases quickly.
const Instrument PLUCKED_BASS = {{0x01, 0x21, 0x14, 0x00, 0xF5, 0xF4, 0xF6, 0x38, 0x00, 0x00, 0x0A}};

// A modulator at four times the pitch decays quickly (the tine); the
// carrier decays slowly and does not sustain.
const Instrument ELECTRIC_PIANO = {{0x04, 0x01, 0x2C, 0x08, 0xF6, 0xF3, 0xF5, 0x35, 0x00, 0x00, 0x02}};

// Modulator 7x against carrier 2x: a clangy, slightly inharmonic ring that
// decays slowly; sounds an octave up.
const Instrument BELL = {{0x07, 0x02, 0x24, 0x08, 0xF4, 0xF2, 0xF4, 0xF4, 0x00, 0x00, 0x00}};

// Slow attack and release on both operators, vibrato, some feedback.
const Instrument STRINGS_PAD = {{0x61, 0x61, 0x1E, 0x0A, 0x73, 0x62, 0x14, 0x06, 0x00, 0x00, 0x0C}};

// Modulator at 4x with a very fast decay (the mallet knock), carrier dies
// away quickly without sustain.
const Instrument MARIMBA = {{0x04, 0x01, 0x26, 0x04, 0xF8, 0xF6, 0xF8, 0xF6, 0x00, 0x00, 0x00}};

// Strong modulator with feedback and a half-sine carrier: buzzy pluck.
const Instrument HARPSICHORD = {{0x01, 0x01, 0x16, 0x0A, 0xF3, 0xF4, 0xF5, 0xF5, 0x00, 0x01, 0x0C}};

// Two sustained operators added (connection 1), the modulator an octave up.
const Instrument ORGAN = {{0x22, 0x21, 0x10, 0x0A, 0xF0, 0xF0, 0x07, 0x07, 0x00, 0x00, 0x01}};

// Kick: the modulator's short burst gives the click, the carrier a deep
// thump dying in a fraction of a second.
const Instrument BASS_DRUM = {{0x01, 0x00, 0x0C, 0x00, 0xF8, 0xF7, 0xF8, 0xF8, 0x00, 0x00, 0x08}};

// Snare: fast attack, quick decay on the noise operator.
const Instrument SNARE_DRUM = {{0x0C, 0x0C, 0x02, 0x02, 0xF7, 0xF7, 0xF8, 0xF8, 0x00, 0x00, 0x00}};

// Tom: a sine that decays at medium speed.
const Instrument TOM_TOM = {{0x02, 0x02, 0x06, 0x06, 0xF6, 0xF6, 0xF7, 0xF7, 0x00, 0x00, 0x00}};

// Cymbal: long, splashy decay.
const Instrument TOP_CYMBAL = {{0x01, 0x01, 0x06, 0x06, 0xF3, 0xF3, 0xF4, 0xF4, 0x00, 0x00, 0x00}};

// Closed hi-hat: very fast decay, a short tick.
const Instrument HI_HAT = {{0x01, 0x01, 0x02, 0x02, 0xF9, 0xF9, 0xF9, 0xF9, 0x00, 0x00, 0x00}};

int instrumentIndex(Song& song, const Instrument& instrument) {
    for (size_t i = 0; i < song.instruments.size(); ++i) {
        if (std::memcmp(song.instruments[i].bytes, instrument.bytes, 16) == 0) {
            return static_cast<int>(i);
        }
    }
    song.instruments.push_back(instrument);
    return static_cast<int>(song.instruments.size() - 1);
}
