// Reading note, chord and pattern text and turning it into a song's events.
#include "compose.h"
#include "instruments.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Ends the program with status 1, so callers need no path for a failed parse. The explicit lengths
// are needed because a string_view has no closing zero.
[[noreturn]] void failOn(std::string_view what, std::string_view text) {
    std::fprintf(stderr, "pairpix-songs: %.*s: \"%.*s\"\n", static_cast<int>(what.size()),
                 what.data(), static_cast<int>(text.size()), text.data());
    std::exit(1);
}

std::vector<std::string_view> splitTokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '|')) ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n' && text[end] != '|') ++end;
        // Text ending in a blank or bar line leaves an empty stretch here; dropping it guarantees
        // that a token has a first character, which playMelody reads unchecked.
        if (end > at) tokens.push_back(text.substr(at, end - at));
        at = end;
    }
    return tokens;
}

int pitchClass(char letter) {
    switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    }
    return -1;
}

// Length of the duration letters of a token, in ticks; 0 when malformed.
uint32_t durationTicks(const Score& score, std::string_view letters) {
    // Adds up letter values, with modifiers acting on the letter just before them. With a beat of
    // 24, "q." is 24 + 12 = 36, "qt" is 24 - 8 = 16 and "hq" is 72. A modifier clears last, so a
    // second dot adds nothing. Divisions round down, so a beat should be a multiple of 4 for
    // sixteenths to fill it exactly.
    uint32_t total = 0;
    uint32_t last = 0;
    for (char c : letters) {
        uint32_t value = 0;
        switch (c) {
        case 'w': value = score.beat * 4; break;
        case 'h': value = score.beat * 2; break;
        case 'q': value = score.beat; break;
        case 'e': value = score.beat / 2; break;
        case 's': value = score.beat / 4; break;
        case '.': total += last / 2; last = 0; continue;
        case 't': total -= last / 3; last = 0; continue;
        default: return 0;
        }
        total += value;
        last = value;
    }
    return total;
}

struct ChordShape {
    int root = 0;               // pitch class
    std::vector<int> tones;     // intervals above the root
};

ChordShape parseChord(std::string_view name) {
    ChordShape chord;
    if (name.empty() || pitchClass(name[0]) < 0) failOn("bad chord", name);
    chord.root = pitchClass(name[0]);
    size_t at = 1;
    // A flat adds 11 rather than subtracting 1, which keeps the value from going negative before
    // the remainder is taken: Bb is (11 + 11) % 12 = 10.
    if (at < name.size() && name[at] == '#') { chord.root += 1; ++at; }
    else if (at < name.size() && name[at] == 'b') { chord.root += 11; ++at; }
    chord.root %= 12;
    std::string_view kind = name.substr(at);
    if (kind == "") chord.tones = {0, 4, 7};
    else if (kind == "m") chord.tones = {0, 3, 7};
    else if (kind == "7") chord.tones = {0, 4, 7, 10};
    else if (kind == "m7") chord.tones = {0, 3, 7, 10};
    else if (kind == "maj7") chord.tones = {0, 4, 7, 11};
    else if (kind == "dim") chord.tones = {0, 3, 6};
    else if (kind == "sus4") chord.tones = {0, 5, 7};
    else failOn("bad chord", name);
    return chord;
}

std::vector<ChordShape> parseChords(std::string_view text) {
    std::vector<ChordShape> chords;
    for (std::string_view token : splitTokens(text)) {
        if (token == "-") {
            if (chords.empty()) failOn("hold before any chord", text);
            // A hold repeats the shape as an entry of its own, so the list has one entry per chord
            // unit and can be indexed by time.
            chords.push_back(chords.back());
        } else {
            chords.push_back(parseChord(token));
        }
    }
    return chords;
}

int bassNote(const ChordShape& chord, int lowest, char step) {
    // Finds the one note of the root's pitch class in lowest .. lowest + 11. Adding 12 before the
    // second remainder corrects C++'s negative remainders: C over lowest 33 gives -33 % 12 = -9,
    // then 3, so note 36.
    int root = lowest + ((chord.root - lowest) % 12 + 12) % 12;
    int third = chord.tones[1];
    int seventh = chord.tones.size() > 3 ? chord.tones[3] : 10;
    switch (step) {
    case '1': return root;
    case '3': return root + third;
    case '5': return root + chord.tones[2];
    case '7': return root + seventh;
    case '8': return root + 12;
    }
    // An unknown step character turns into -1, which playSteps reports as a bad pattern step.
    return -1;
}

// The chord tones from lowest up, ascending.
std::vector<int> voiceChord(const ChordShape& chord, int lowest, int notes) {
    std::vector<int> intervals = chord.tones;
    // Two notes mean third and fifth without the root. Otherwise tones are cut from the end, so a
    // seventh chord loses its seventh at three notes, while a plain triad stays at three even when
    // four are asked for.
    if (notes == 2) intervals = {chord.tones[1], chord.tones[2]};
    if (static_cast<int>(intervals.size()) > notes) intervals.resize(notes);
    std::vector<int> voiced;
    for (int interval : intervals) {
        int pc = (chord.root + interval) % 12;
        // Puts each tone at its first place from lowest up, whatever the inversion. G major over
        // 57 gives G 67, B 59 and D 62, which the sort turns into 59, 62, 67; the digits of a
        // pattern count in that order.
        voiced.push_back(lowest + ((pc - lowest) % 12 + 12) % 12);
    }
    std::sort(voiced.begin(), voiced.end());
    return voiced;
}

// Plays a step pattern: for every step that starts a sound, noteAt gives
// the notes; "-" steps lengthen the sound before.
template <typename NotesAt>
uint32_t playSteps(Score& score, const Voice& voice, uint32_t start, uint32_t end,
                   std::string_view pattern, uint32_t stepTicks, NotesAt notesAt) {
    if (pattern.empty() || stepTicks == 0) failOn("empty pattern", pattern);
    // Rounds down, so a remainder shorter than one step stays silent. The pattern repeats across
    // the whole span and does not restart with a new chord.
    size_t count = (end - start) / stepTicks;
    for (size_t step = 0; step < count; ++step) {
        char c = pattern[step % pattern.size()];
        // Holds belonging to a sound are counted below when that sound starts, so skipping them
        // here avoids striking again. A hold after silence is silent too.
        if (c == '-' || c == '.') continue;
        size_t length = 1;
        while (step + length < count && pattern[(step + length) % pattern.size()] == '-') ++length;
        uint32_t at = start + static_cast<uint32_t>(step) * stepTicks;
        uint32_t ticks = static_cast<uint32_t>(length) * stepTicks;
        for (int note : notesAt(at, c)) {
            if (note < 0) failOn("bad pattern step", pattern);
            // Applies the gate to the full held length, with at least one tick because addNote
            // refuses a length of 0. 12 ticks at 80 percent sound for 9.
            uint32_t sounding = std::max<uint32_t>(1, ticks * voice.gatePercent / 100);
            addNote(score, voice.channel, note + voice.transpose, at, sounding, voice.velocity);
        }
    }
    return end;
}

}  // namespace

int noteNumber(std::string_view name) {
    if (name.size() < 2 || pitchClass(name[0]) < 0) return -1;
    int pc = pitchClass(name[0]);
    size_t at = 1;
    if (name[at] == '#') { ++pc; ++at; }
    else if (name[at] == 'b') { --pc; ++at; }
    // The length is compared first, so a name like "C#" without an octave returns -1 before the
    // missing digit is read. Only octaves 0 to 9 are accepted.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '9') return -1;
    // Octave 4 starts at (4 + 1) * 12 = 60, so Bb3 is 48 + 10 = 58.
    return (name[at] - '0' + 1) * 12 + pc;
}

uint32_t barTicks(const Score& score, int bars) {
    // Uses the beat at the time of the call, so a section that changes score.beat has to do so
    // before asking for its bars.
    return score.beat * score.beatsPerBar * bars;
}

void useRhythmMode(Score& score, uint32_t tick) {
    score.song.events.push_back({tick, 0, EventKind::CONTROLLER, CMF_CONTROLLER_RHYTHM, 1});
}

void setInstrument(Score& score, int channel, const Instrument& instrument, uint32_t tick) {
    // Enters the instrument in the song's table on first use and reuses the entry afterwards. The
    // program change carries that index, of which encodeCmf writes seven bits.
    int index = instrumentIndex(score.song, instrument);
    score.song.events.push_back({tick, static_cast<uint8_t>(channel), EventKind::PROGRAM_CHANGE,
                                 static_cast<uint8_t>(index), 0});
}

void addNote(Score& score, int channel, int note, uint32_t start, uint32_t length, int velocity) {
    if (note < 0 || note > 127 || velocity < 1 || velocity > 127 || length == 0) {
        failOn("note out of range", "");
    }
    auto ch = static_cast<uint8_t>(channel);
    auto n = static_cast<uint8_t>(note);
    // Events are appended part by part and not in time order; encodeCmf sorts them later.
    score.song.events.push_back({start, ch, EventKind::NOTE_ON, n, static_cast<uint8_t>(velocity)});
    score.song.events.push_back({start + length, ch, EventKind::NOTE_ON, n, 0});
    score.song.endTick = std::max(score.song.endTick, start + length);
}

uint32_t playMelody(Score& score, const Voice& voice, uint32_t start, std::string_view text) {
    uint32_t now = start;
    for (std::string_view token : splitTokens(text)) {
        // For a rest the search skips the R and finds the first length letter. Notes are split
        // after the last octave digit instead: "C4+E4q" gives the pitches "C4+E4" and the length
        // "q".
        size_t split = token.find_first_of("whqes", token[0] == 'R' ? 1 : 0);
        if (token[0] != 'R') {
            // the duration starts after the last note name's octave digit
            size_t digit = token.find_last_of("0123456789");
            split = digit == std::string_view::npos ? std::string_view::npos : digit + 1;
        }
        if (split == std::string_view::npos || split >= token.size()) failOn("bad note token", token);
        uint32_t length = durationTicks(score, token.substr(split));
        if (length == 0) failOn("bad duration", token);
        std::string_view pitches = token.substr(0, split);
        if (pitches != "R") {
            size_t at = 0;
            // Running while at equals the size lets a trailing "+" yield an empty name, which
            // noteNumber rejects. With "C4+E4" at goes 0, 3, 6 and the loop ends.
            while (at <= pitches.size()) {
                size_t plus = pitches.find('+', at);
                if (plus == std::string_view::npos) plus = pitches.size();
                int note = noteNumber(pitches.substr(at, plus - at));
                if (note < 0) failOn("bad note", token);
                uint32_t sounding = std::max<uint32_t>(1, length * voice.gatePercent / 100);
                addNote(score, voice.channel, note + voice.transpose, now, sounding, voice.velocity);
                at = plus + 1;
            }
        }
        // Time moves on by the written length, not the gated one, so the gate leaves a gap between
        // notes without shifting the rhythm.
        now += length;
    }
    return now;
}

uint32_t playBass(Score& score, const Voice& voice, uint32_t start, std::string_view chords,
                  uint32_t chordTicks, std::string_view pattern, uint32_t stepTicks) {
    std::vector<ChordShape> shapes = parseChords(chords);
    uint32_t end = start + static_cast<uint32_t>(shapes.size()) * chordTicks;
    return playSteps(score, voice, start, end, pattern, stepTicks, [&](uint32_t at, char c) {
        // Maps a step's tick to its chord. Steps start before end, so the index stays inside
        // shapes as long as chordTicks is not zero.
        const ChordShape& chord = shapes[(at - start) / chordTicks];
        return std::vector<int>{bassNote(chord, voice.lowest, c)};
    });
}

uint32_t playComp(Score& score, const Voice& voice, uint32_t start, std::string_view chords,
                  uint32_t chordTicks, std::string_view pattern, uint32_t stepTicks, int notes) {
    std::vector<ChordShape> shapes = parseChords(chords);
    uint32_t end = start + static_cast<uint32_t>(shapes.size()) * chordTicks;
    return playSteps(score, voice, start, end, pattern, stepTicks, [&](uint32_t at, char c) {
        std::vector<int> voiced = voiceChord(shapes[(at - start) / chordTicks], voice.lowest, notes);
        if (c == 'x') return voiced;
        size_t index = static_cast<size_t>(c - '1');
        // Characters below '1' and digits beyond the voiced tones give -1, which stops the program
        // in playSteps. '4' therefore needs a seventh chord and notes of 4.
        if (c < '1' || index >= voiced.size()) return std::vector<int>{-1};
        return std::vector<int>{voiced[index]};
    });
}

uint32_t playDrums(Score& score, uint32_t start, uint32_t length, const DrumPattern& pattern,
                   uint32_t stepTicks) {
    struct Line {
        std::string_view steps;
        int channel;
        int note;
    };
    const Line lines[] = {
        {pattern.kick, CHANNEL_BASS_DRUM, BASS_DRUM_NOTE},
        {pattern.snare, CHANNEL_SNARE, SNARE_NOTE},
        {pattern.hat, CHANNEL_HIHAT, SNARE_NOTE},
        {pattern.tom, CHANNEL_TOM, TOM_NOTE},
        {pattern.cymbal, CHANNEL_CYMBAL, TOM_NOTE},
    };
    // stepTicks must not be zero. A partial step at the end is left out, yet the return value
    // still covers the full length.
    uint32_t steps = length / stepTicks;
    for (const Line& line : lines) {
        if (line.steps.empty()) continue;
        for (uint32_t step = 0; step < steps; ++step) {
            // Wraps at the line's own length, so an eight-step hat can run against a sixteen-step
            // kick.
            if (line.steps[step % line.steps.size()] != 'x') continue;
            // A stroke is released after half a step, which puts its ending before a strike on the
            // very next step: with 6 ticks a step it lasts 3.
            addNote(score, line.channel, line.note, start + step * stepTicks,
                    std::max<uint32_t>(1, stepTicks / 2), 127);
        }
    }
    return start + length;
}
