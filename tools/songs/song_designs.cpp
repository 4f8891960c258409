// The scores of the five songs: their melodies, chords, bass lines,
// accompaniment and drum patterns, and the instruments that play them.
#include "song_designs.h"

#include "compose.h"
#include "instruments.h"

namespace {

// Channels of the melodic parts. They stay below 11, where the rhythm-mode channels begin.
constexpr int LEAD = 0;
constexpr int BASS = 1;
constexpr int COMP = 2;
constexpr int DOUBLE = 3;
constexpr int PAD = 4;

// Every song: rhythm mode, then the rhythm section's instruments.
Score startScore(const char* title, const char* composer, uint16_t ticksPerSecond, int beatsPerBar) {
    Score score;
    score.song.title = title;
    score.song.composer = composer;
    // The file's quarter note and the score's beat both start at 24 ticks, which divides evenly
    // into eighths (12), sixteenths (6) and triplets. Tempo is set through ticksPerSecond: 46
    // gives 46 * 60 / 24 = 115 quarter notes a minute.
    score.song.ticksPerQuarter = 24;
    score.song.ticksPerSecond = ticksPerSecond;
    score.beat = 24;
    score.beatsPerBar = beatsPerBar;
    // Stands at tick 0 together with the program changes; the encoder's ordering puts the mode
    // change ahead of them and both ahead of the first notes.
    useRhythmMode(score, 0);
    // The five drums take table entries 0 to 4, so a song's own instruments start at 5.
    setInstrument(score, CHANNEL_BASS_DRUM, BASS_DRUM);
    setInstrument(score, CHANNEL_SNARE, SNARE_DRUM);
    setInstrument(score, CHANNEL_TOM, TOM_TOM);
    setInstrument(score, CHANNEL_CYMBAL, TOP_CYMBAL);
    setInstrument(score, CHANNEL_HIHAT, HI_HAT);
    return score;
}

Song finish(Score& score, uint32_t end) {
    // Replaces the end that addNote tracked, which is only the last note-off. The song then lasts
    // to the end of its final bar, including gate gaps and rests.
    score.song.endTick = end;
    return score.song;
}

// ---- Song 0 -----------------------------------------------------------------
// "Oh! Susanna", Stephen Foster (1848), with a bridge of our own. Bright
// and bouncy; the last time round it climbs a whole tone.
constexpr const char* SUSANNA =
    "E4e G4e G4e A4e G4e E4e C4e. D4s | E4e E4e D4e C4e D4q C4e D4e |"
    "E4e G4e G4e A4e G4e E4e C4e. D4s | E4e E4e D4e D4e C4h |"
    "F4q F4q A4q A4q | A4e G4e G4e E4e C4e D4q. |"
    "E4e G4e G4e A4e G4e E4e C4e. D4s | E4e E4e D4e D4e C4h";
// One chord for each half bar: sixteen chords of 48 ticks make 768, the same eight bars as the
// melody. Parts are not checked against each other, so a change in one text has to keep this sum.
constexpr const char* SUSANNA_CHORDS = "C C C G C C G C F F C G C C G C";
constexpr const char* SUSANNA_BRIDGE =
    "A4e C5e E5e A5e G5e E5e C5e E5e | F5e D5e A4e D5e F5q E5q |"
    "D5e B4e G4e B4e D5e F5e E5e D5e | C5e E5e G5e C6e B5q G5q |"
    "F5e E5e D5e C5e A4e C5e F5q | E5e D5e C5e B4e G4e B4e E5q |"
    "D5e C5e B4e A4e G#4e B4e E5q | G4q B4q D5q F5q";
// Eight chords, each held for a second half bar, again filling eight bars.
constexpr const char* SUSANNA_BRIDGE_CHORDS = "Am - Dm - G7 - C - F - Em - E7 - G7 -";

Song songSusanna() {
    // The form is two bars of introduction, the tune twice, an eight-bar bridge, the tune a tone
    // higher and a two-bar tag: 36 bars of 96 ticks, or 3456 ticks, about 75 seconds at 46 ticks a
    // second.
    Score score = startScore("Oh! Susanna", "Stephen Foster, arranged for pairpix", 46, 4);
    setInstrument(score, LEAD, SQUARE_LEAD);
    setInstrument(score, BASS, PLUCKED_BASS);
    setInstrument(score, COMP, ELECTRIC_PIANO);
    setInstrument(score, DOUBLE, BELL);
    setInstrument(score, PAD, SOFT_LEAD);
    // The values are channel, velocity, transpose, gate percent and lowest note. The lead is
    // raised an octave here, while the bell is not because its instrument already sounds an octave
    // up. Melody voices leave lowest at 0 since playMelody does not read it.
    Voice lead{LEAD, 112, 12, 85, 0};
    Voice bell{DOUBLE, 90, 0, 80, 0};
    Voice bass{BASS, 120, 0, 80, 36};
    // Chord tones fall in 57 .. 68, above the bass roots in 36 .. 47.
    Voice comp{COMP, 88, 0, 60, 57};
    Voice soft{PAD, 110, 0, 92, 0};
    const uint32_t half = score.beat * 2;
    const uint32_t eighth = score.beat / 2;
    const uint32_t sixteenth = score.beat / 4;
    // Sixteen sixteenths of 6 ticks make one bar of 96, so these patterns repeat with the bar.
    DrumPattern groove{"x.......x.x.....", "....x.......x...", "x.x.x.x.x.x.x.x."};
    DrumPattern light{"x.......x.......", "....x.......x...", "..x...x...x...x."};
    // The eight-step hat line goes round twice in a bar. The empty string skips the tom and lets
    // the cymbal line follow it.
    DrumPattern fill{"x.......x.......", "....x.......xxxx", "x.x.x.x.", "", "x..............."};

    // Plays the eight bars with all parts starting at the same tick, and returns the end reported
    // by the drums as the start of the next section.
    auto tune = [&](uint32_t at, int key, bool withBell, const DrumPattern& drums) {
        // The voices are copied so that a key change lasts for one call and does not add up over
        // repeats.
        Voice l = lead, b = bass, c = comp, d = bell;
        l.transpose += key;
        // The chord text stays in C and the shift is applied after the notes are chosen. With key
        // 2 the bass root of C, 36, sounds as 38, so the lower limit moves up as well.
        b.transpose += key;
        c.transpose += key;
        d.transpose += key;
        playMelody(score, l, at, SUSANNA);
        if (withBell) playMelody(score, d, at, SUSANNA);
        // The pattern spans two chords, four eighths each, and a step is read against the chord of
        // its moment. In a bar of C and G the bass plays 36 and 43, then 55 and 50: the 8 is the
        // octave of G, not of C.
        playBass(score, b, at, SUSANNA_CHORDS, half, "1.5.8.5.", eighth);
        // Strikes on the second and fourth beats, between the bass notes of the first and third.
        // Two notes mean the third and fifth, with the root left to the bass.
        playComp(score, c, at, SUSANNA_CHORDS, half, "..x...x.", eighth, 2);
        return playDrums(score, at, barTicks(score, 8), drums, sixteenth);
    };

    uint32_t t = 0;
    playBass(score, bass, t, "C - G -", half, "1.5.8.5.", eighth);
    playComp(score, comp, t, "C - G -", half, "..x...x.", eighth, 2);
    // Only the drums move t on. They come last in a section because the other parts need the old t
    // as their start.
    t = playDrums(score, t, barTicks(score, 2), light, sixteenth);
    t = tune(t, 0, false, light);
    t = tune(t, 0, true, groove);
    playMelody(score, soft, t, SUSANNA_BRIDGE);
    playBass(score, bass, t, SUSANNA_BRIDGE_CHORDS, half, "1..51..5", eighth);
    playComp(score, comp, t, SUSANNA_BRIDGE_CHORDS, half, "x-..x-..", eighth, 2);
    // Seven bars of the light groove and one of the fill add up to the eight bars of the bridge.
    t = playDrums(score, t, barTicks(score, 7), light, sixteenth);
    t = playDrums(score, t, barTicks(score, 1), fill, sixteenth);
    // Two semitones up, in melody, bell, bass and chords alike; the drums keep their pitch.
    t = tune(t, 2, true, groove);
    Voice tagBass = bass;
    // The tag is in the home key again. Its G chords are the dominant of C and lead back to the
    // opening chord if the song is repeated.
    tagBass.transpose = 0;
    playBass(score, tagBass, t, "G - G7 -", half, "1.5.8.5.", eighth);
    playComp(score, comp, t, "G - G7 -", half, "..x...x.", eighth, 2);
    t = playDrums(score, t, barTicks(score, 2), fill, sixteenth);
    return finish(score, t);
}

// ---- Song 1 -----------------------------------------------------------------
// Minuet in G major, Christian Petzold (about 1725). A light dance in three.
constexpr const char* MINUET_A =
    "D5q G4e A4e B4e C5e | D5q G4q G4q | E5q C5e D5e E5e F#5e | G5q G4q G4q |"
    "C5q D5e C5e B4e A4e | B4q C5e B4e A4e G4e | F#4q G4e A4e B4e G4e | B4q A4h |"
    "D5q G4e A4e B4e C5e | D5q G4q G4q | E5q C5e D5e E5e F#5e | G5q G4q G4q |"
    "C5q D5e C5e B4e A4e | B4q C5e B4e A4e G4e | A4q B4e A4e G4e F#4e | G4h. |";
// One chord for each bar here, sixteen in all, unlike the half-bar chords of the songs in four.
constexpr const char* MINUET_A_CHORDS = "G G C G C G D D G G C G C G D7 G";
constexpr const char* MINUET_B =
    "B5q G5e A5e B5e G5e | A5q D5e E5e F#5e D5e | G5q E5e F#5e G5e D5e | C#5q B4e C#5e A4q |"
    "A4e B4e C#5e D5e E5e F#5e | G5q F#5q E5q | F#5q A4q C#5q | D5h. |"
    "D5q G4e F#4e G4q | E5q G4e F#4e G4q | D5q C5q B4q | A4e G4e F#4e G4e A4q |"
    "D4e E4e F#4e G4e A4e B4e | C5q B4q A4q | B4e D5e G4q F#4q | G4h. |";
constexpr const char* MINUET_B_CHORDS = "G D Em A A A7 D D G C G D D Am G G";

Song songMinuet() {
    // Two bars of introduction and three passes of sixteen bars make 50 bars of 72 ticks: 3600
    // ticks, about 65 seconds at 55 ticks a second.
    Score score = startScore("Minuet in G", "Christian Petzold, arranged for pairpix", 55, 3);
    // Leaves out a status byte that equals the one before it. Note endings are note-ons of
    // velocity 0, so a run of notes on one channel shares a single status byte.
    score.song.runningStatus = true;
    setInstrument(score, LEAD, HARPSICHORD);
    setInstrument(score, BASS, PLUCKED_BASS);
    setInstrument(score, COMP, MARIMBA);
    setInstrument(score, DOUBLE, SOFT_LEAD);
    Voice lead{LEAD, 118, 0, 85, 0};
    Voice flute{DOUBLE, 100, 0, 90, 0};
    Voice bass{BASS, 120, 0, 85, 36};
    Voice comp{COMP, 100, 0, 50, 55};
    // Three beats of 24 give 72 ticks, used as the length of a chord. The patterns below step in
    // eighths of 12, six to a bar.
    const uint32_t bar = barTicks(score);
    const uint32_t eighth = score.beat / 2;
    DrumPattern dance{"x.....", "....x.", "..x..."};
    // Twelve steps cover two bars, so the lines alternate between two different bars; sixteen bars
    // hold the pattern eight times.
    DrumPattern lively{"x.....x.....", "....x.....x.", "..x...x.x.x."};

    uint32_t t = 0;
    playBass(score, bass, t, "G D7", bar, "1.....", eighth);
    // Strikes on the second and third beats and leaves the first to the bass, the usual
    // accompaniment of a dance in three.
    playComp(score, comp, t, "G D7", bar, "..x.x.", eighth, 2);
    t = playDrums(score, t, bar * 2, dance, eighth);
    playMelody(score, lead, t, MINUET_A);
    playBass(score, bass, t, MINUET_A_CHORDS, bar, "1.....", eighth);
    playComp(score, comp, t, MINUET_A_CHORDS, bar, "..x.x.", eighth, 2);
    t = playDrums(score, t, bar * 16, dance, eighth);
    playMelody(score, lead, t, MINUET_B);
    // Adds the fifth on the third beat to the root on the first, where the first strain had the
    // root alone.
    playBass(score, bass, t, MINUET_B_CHORDS, bar, "1...5.", eighth);
    playComp(score, comp, t, MINUET_B_CHORDS, bar, "..x.x.", eighth, 2);
    t = playDrums(score, t, bar * 16, lively, eighth);
    // The first strain returns on the flute voice, with the fuller bass and the two-bar drum
    // pattern kept from the second.
    playMelody(score, flute, t, MINUET_A);
    playBass(score, bass, t, MINUET_A_CHORDS, bar, "1...5.", eighth);
    playComp(score, comp, t, MINUET_A_CHORDS, bar, "..x.x.", eighth, 2);
    t = playDrums(score, t, bar * 16, lively, eighth);
    return finish(score, t);
}

// ---- Song 2 -----------------------------------------------------------------
// "In the Hall of the Mountain King", Edvard Grieg (Peer Gynt, 1875). The
// theme creeps in low and speeds up at every turn.
constexpr const char* TROLL_THEME =
    "B3e C#4e D4e E4e F#4e D4e F#4q | F4e C#4e F4q E4e C4e E4q |"
    "B3e C#4e D4e E4e F#4e D4e F#4e B4e | A4e F#4e D4e F#4e A4h";
constexpr const char* TROLL_CHORDS = "Bm - C# C Bm - D -";
// The same progression seven semitones higher, chord by chord: Bm becomes F#m, C# becomes G#, C
// becomes G and D becomes A. A change to one text needs the matching change in the other.
constexpr const char* TROLL_CHORDS_UP = "F#m - G# G F#m - A -";

Song songMountainKing() {
    // The tick rate stays at 36 a second for the whole song; the speed comes from shortening the
    // beat. Beats of 24, 20 and 16 ticks give 90, 108 and 135 quarter notes a minute.
    Score score = startScore("In the Hall of the Mountain King", "Edvard Grieg, arranged for pairpix",
                             36, 4);
    score.song.runningStatus = true;
    setInstrument(score, LEAD, SOFT_LEAD);
    setInstrument(score, BASS, PLUCKED_BASS);
    setInstrument(score, COMP, ELECTRIC_PIANO);
    setInstrument(score, DOUBLE, SQUARE_LEAD);
    Voice low{LEAD, 120, 0, 80, 0};
    // The limit of 35 is B1, so the home chord's root is the lowest note the bass can reach. F#
    // then lies at 42.
    Voice bass{BASS, 120, 0, 70, 35};
    Voice high{DOUBLE, 104, 12, 80, 0};
    DrumPattern creep{"x.......x.......", "............x...", "....x.......x..."};
    DrumPattern march{"x.......x.......", "....x.......x...", "..x.......x....."};
    DrumPattern gallop{"x...x...x...x...", "....x.......x...", "..x...x...x...x."};

    // One round: the theme at home and a fifth up, with the beat at beat.
    auto round = [&](uint32_t at, uint32_t beat, bool highLead, bool echo, const DrumPattern& drums) {
        // Note lengths and bars are computed from score.beat, so it has to be set before the theme
        // is played. It keeps its value after the round, and the coda relies on that.
        score.beat = beat;
        uint32_t half = beat * 2;
        for (int turn = 0; turn < 2; ++turn) {
            // The second turn lies a fifth up, seven semitones; on the high voice that adds to its
            // octave for 19 in all.
            int shift = turn == 1 ? 7 : 0;
            Voice melody = highLead ? high : low;
            melody.transpose += shift;
            playMelody(score, melody, at, TROLL_THEME);
            // Doubles the high lead with the low voice, an octave beneath it in both turns.
            if (echo) {
                Voice under = low;
                under.transpose += shift;
                playMelody(score, under, at, TROLL_THEME);
            }
            // The bass gets its shift through the chord text and not through transpose, so its
            // roots stay within 35 .. 46 on both turns.
            playBass(score, bass, at, turn == 1 ? TROLL_CHORDS_UP : TROLL_CHORDS, half, "1.5.", beat / 2);
            // A quarter of the beat is one sixteenth: 6, 5 or 4 ticks in the three rounds. Each
            // beat used is a multiple of 4, so the bars come out whole; four bars last 384, 320
            // and 256 ticks.
            at = playDrums(score, at, barTicks(score, 4), drums, beat / 4);
        }
        return at;
    };

    uint32_t t = 0;
    // The fixed numbers are the half bar, eighth and sixteenth for the starting beat of 24. Four
    // chord units of 48 fill the two bars.
    playBass(score, bass, t, "Bm - - -", 48, "1.5.", 12);
    t = playDrums(score, t, barTicks(score, 2), creep, 6);
    // Three rounds of two turns, each with a shorter beat than the last; the high lead joins in
    // the second and the low echo in the third.
    t = round(t, 24, false, false, creep);
    t = round(t, 20, true, false, march);
    t = round(t, 16, true, true, gallop);
    playMelody(score, high, t, "B4q F#4q B4q Rq | B3+D4+F#4h Rh");
    // The last round left the beat at 16, so a half bar is now 32 ticks and an eighth 8. Changing
    // that round's beat means changing the numbers of this ending too.
    playBass(score, bass, t, "Bm - - -", 32, "1.1.", 8);
    t = playDrums(score, t, barTicks(score, 2),
                  {"x...x...x...x...x.......", "..x...x...x...xxx.......", "", "", "x..........."}, 4);
    return finish(score, t);
}

// ---- Song 3 -----------------------------------------------------------------
// "Greensleeves", English folk song (16th century), with an interlude of
// our own. Mellow, in a rolling six-eight.
constexpr const char* GREENSLEEVES_VERSE =
    "C5q D5e E5e. F5s E5e | D5q B4e G4e. A4s B4e | C5q A4e A4e. G#4s A4e | B4q G#4e E4q A4e |"
    "C5q D5e E5e. F5s E5e | D5q B4e G4e. A4s B4e | C5e. B4s A4e G#4e. F#4s G#4e | A4q. A4q. |";
constexpr const char* GREENSLEEVES_CHORUS =
    "G5q. G5e. F#5s E5e | D5q B4e G4e. A4s B4e | C5q A4e A4e. G#4s A4e | B4q G#4e E4q. |"
    "G5q. G5e. F#5s E5e | D5q B4e G4e. A4s B4e | C5e. B4s A4e G#4e. F#4s G#4e | A4q. Rq A4e |";
// One chord for each half bar of three eighths, sixteen units for eight bars. The harmony moves
// faster only near the end, where Am and E share a bar.
constexpr const char* VERSE_CHORDS = "Am - G - Am - E - Am - G - Am E Am -";
constexpr const char* CHORUS_CHORDS = "C - G - Am - E - C - G - Am E Am -";
constexpr const char* INTERLUDE =
    "A5q. G5e F5e E5e | D5q. E5e F5e G5e | E5q. D5e C5e B4e | C5q B4e A4q. |"
    "F5q. E5e D5e C5e | B4q. C5e D5e E5e | C5e B4e A4e B4e C5e D5e | E5q. Rq A4e |";
constexpr const char* INTERLUDE_CHORDS = "F - Dm - Am - Am - Dm - G - Am - E -";

Song songGreensleeves() {
    // A bar counts as three quarter notes of 24 ticks, which is as long as six eighths. The
    // rolling six-eight comes from grouping those eighths in threes in the patterns.
    Score score = startScore("Greensleeves", "English folk song, arranged for pairpix", 40, 3);
    setInstrument(score, LEAD, SOFT_LEAD);
    setInstrument(score, BASS, PLUCKED_BASS);
    setInstrument(score, COMP, ELECTRIC_PIANO);
    setInstrument(score, DOUBLE, BELL);
    setInstrument(score, PAD, STRINGS_PAD);
    Voice lead{LEAD, 116, 0, 92, 0};
    Voice bell{DOUBLE, 96, 0, 85, 0};
    Voice bass{BASS, 120, 0, 85, 33};
    // A high gate lets the arpeggio notes nearly touch: 95 percent of an eighth of 12 ticks is 11.
    Voice arpeggio{COMP, 92, 0, 95, 57};
    Voice pad{PAD, 80, 0, 98, 57};
    // A dotted quarter: 24 * 3 / 2 = 36 ticks, or three eighths. Sixteen of these give 576 ticks,
    // the same as eight bars of 72.
    const uint32_t halfBar = score.beat * 3 / 2;
    const uint32_t eighth = score.beat / 2;
    // Twelve eighths make two bars of six, so the kick and hat of the second bar can differ from
    // the first.
    DrumPattern roll{"x.....x.x...", "...x.....x..", "x.xx.xx.xx.x"};
    DrumPattern soft{"x.....x.....", "...x.....x..", "..x.....x..."};

    // Plays eight bars of melody over bass and drums, with the chords either broken up by the
    // electric piano or held by the strings.
    auto section = [&](uint32_t at, const char* melody, const char* chords, bool arpeggiate,
                       bool withBell, const DrumPattern& drums) {
        playMelody(score, lead, at, melody);
        if (withBell) playMelody(score, bell, at, melody);
        playBass(score, bass, at, chords, halfBar, "1.5", eighth);
        // The three digits take the tones of one half-bar chord from the lowest up: Am over 57
        // gives 57, 60, 64. The pad instead holds its chord for all three eighths, and drops to
        // two notes when the bell doubles the melody.
        if (arpeggiate) playComp(score, arpeggio, at, chords, halfBar, "123", eighth, 3);
        else playComp(score, pad, at, chords, halfBar, "x--", eighth, withBell ? 2 : 3);
        return playDrums(score, at, barTicks(score, 8), drums, eighth);
    };

    uint32_t t = 0;
    playComp(score, arpeggio, t, "Am - G - Am - E -", halfBar, "123", eighth, 3);
    playBass(score, bass, t, "Am - G - Am - E -", halfBar, "1.5", eighth);
    playMelody(score, lead, t, "Rw Rw Rw Rq. Rq A4e");
    t = playDrums(score, t, barTicks(score, 4), soft, eighth);
    t = section(t, GREENSLEEVES_VERSE, VERSE_CHORDS, true, false, soft);
    t = section(t, GREENSLEEVES_CHORUS, CHORUS_CHORDS, false, false, roll);
    {
        Voice tune = bell;
        // The bell carries the interlude alone. Its last bar ends with a rest and an A4 eighth,
        // the upbeat to the verse that follows.
        playMelody(score, tune, t, INTERLUDE);
        playBass(score, bass, t, INTERLUDE_CHORDS, halfBar, "1.5", eighth);
        playComp(score, arpeggio, t, INTERLUDE_CHORDS, halfBar, "123", eighth, 3);
        t = playDrums(score, t, barTicks(score, 8), roll, eighth);
    }
    // Verse and chorus come back with the bell doubling the lead and the fuller drum pattern under
    // both.
    t = section(t, GREENSLEEVES_VERSE, VERSE_CHORDS, true, true, roll);
    t = section(t, GREENSLEEVES_CHORUS, CHORUS_CHORDS, false, true, roll);
    // A hold in the chord text only repeats the chord; whether it is struck again is up to the
    // pattern. The pad therefore strikes Am four times, once each half bar, over the two closing
    // bars.
    playComp(score, pad, t, "Am - - -", halfBar, "x--", eighth, 3);
    playBass(score, bass, t, "Am - - -", halfBar, "1.5", eighth);
    t = playDrums(score, t, barTicks(score, 2), soft, eighth);
    return finish(score, t);
}

// ---- Song 4 -----------------------------------------------------------------
// The title and menu song: the opening theme of "Eine kleine Nachtmusik",
// Wolfgang Amadeus Mozart (K. 525, 1787), with answers and a middle part of
// our own.
constexpr const char* SERENADE_A =
    "G4q Re D4e G4q Re D4e | G4e D4e G4e B4e D5h | C5q Re A4e C5q Re A4e | C5e A4e F#4e A4e D4h |"
    "G4e B4e D5e G5e F#5e E5e D5e C5e | B4q G4q A4q F#4q | G4e A4e B4e C5e D5e E5e F#5e D5e | G5h Rq D5q |";
// Sixteen half-bar units for eight bars. The harmony changes once a bar, except in the seventh,
// where C and D share it.
constexpr const char* SERENADE_A_CHORDS = "G - G - D7 - D7 - G - Em - C D G -";
constexpr const char* SERENADE_B =
    "A4e B4e C#5e D5e E5e D5e C#5e B4e | A4q D5q F#5q D5q | E5e F#5e G5e E5e C#5q A4q | D5h F#5q A5q |"
    "B5q G5e E5e A5q F#5e D5e | G5q E5e C5e F#5q D5q | E5e D5e C5e B4e A4e G4e F#4e A4e | G4h Rh |";
constexpr const char* SERENADE_B_CHORDS = "A - D - A7 - D - Em D C D Am D7 G -";

Song songSerenade() {
    // The order is introduction, first theme twice, middle part twice, first theme and ending: 2 +
    // 5 * 8 + 2 = 44 bars of 96 ticks, 4224 ticks or about 84 seconds at 50 ticks a second.
    Score score = startScore("Eine kleine Nachtmusik", "Wolfgang Amadeus Mozart, arranged for pairpix",
                             50, 4);
    score.song.runningStatus = true;
    setInstrument(score, LEAD, SQUARE_LEAD);
    setInstrument(score, BASS, PLUCKED_BASS);
    setInstrument(score, COMP, ELECTRIC_PIANO);
    setInstrument(score, DOUBLE, BELL);
    Voice lead{LEAD, 112, 0, 85, 0};
    Voice bell{DOUBLE, 92, 0, 80, 0};
    // Roots lie in 33 .. 44, so A takes the bottom note 33, D is 38 and G is 43; the octave steps
    // of the bass pattern reach twelve higher.
    Voice bass{BASS, 120, 0, 80, 33};
    Voice comp{COMP, 88, 0, 55, 55};
    const uint32_t half = score.beat * 2;
    const uint32_t eighth = score.beat / 2;
    const uint32_t sixteenth = score.beat / 4;
    DrumPattern groove{"x.......x.x.....", "....x.......x...", "x.x.x.x.x.x.x.x."};
    DrumPattern light{"x.......x.......", "....x.......x...", "..x...x...x...x."};

    // Plays an eight-bar section. Lead and bell are switched separately and read the same text, so
    // together they double the melody.
    auto section = [&](uint32_t at, const char* melody, const char* chords, bool withBell,
                       bool withLead, const DrumPattern& drums) {
        if (withLead) playMelody(score, lead, at, melody);
        if (withBell) playMelody(score, bell, at, melody);
        // Over a chord held for a whole bar this gives root, octave, fifth, octave on the four
        // beats. Where the chord changes in mid-bar, the second half starts on the fifth of the
        // new chord.
        playBass(score, bass, at, chords, half, "1.8.5.8.", eighth);
        // Four eighths make half a bar, so the chord sounds just after the first and third beats.
        // The introduction and ending use a second stroke, just after the second and fourth.
        playComp(score, comp, at, chords, half, ".x..", eighth, 2);
        return playDrums(score, at, barTicks(score, 8), drums, sixteenth);
    };

    uint32_t t = 0;
    playBass(score, bass, t, "G - D7 -", half, "1.8.5.8.", eighth);
    playComp(score, comp, t, "G - D7 -", half, ".x.x", eighth, 2);
    t = playDrums(score, t, barTicks(score, 2), light, sixteenth);
    t = section(t, SERENADE_A, SERENADE_A_CHORDS, false, true, light);
    // The repeat brings in the bell and the busier drums; the middle part below adds its bell on
    // the second pass in the same way.
    t = section(t, SERENADE_A, SERENADE_A_CHORDS, true, true, groove);
    t = section(t, SERENADE_B, SERENADE_B_CHORDS, false, true, groove);
    t = section(t, SERENADE_B, SERENADE_B_CHORDS, true, true, groove);
    t = section(t, SERENADE_A, SERENADE_A_CHORDS, false, true, groove);
    // A run down to G over C, D7 and G closes the song in its home key; the final half-bar rest
    // belongs to the song's length because finish ends it at t.
    playMelody(score, lead, t, "E5e D5e C5e B4e A4e B4e C5e A4e | G4h Rh");
    playBass(score, bass, t, "C D7 G -", half, "1.8.5.8.", eighth);
    playComp(score, comp, t, "C D7 G -", half, ".x.x", eighth, 2);
    t = playDrums(score, t, barTicks(score, 2), light, sixteenth);
    return finish(score, t);
}

}  // namespace

// Builds the song anew on each call, with no state kept between calls. Numbers outside 0 to 3 all
// give the serenade, so the caller has to keep to the valid range.
Song composeSong(int number) {
    switch (number) {
    case 0: return songSusanna();
    case 1: return songMinuet();
    case 2: return songMountainKing();
    case 3: return songGreensleeves();
    default: return songSerenade();
    }
}
