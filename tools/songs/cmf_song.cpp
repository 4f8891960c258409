// Encoding a song as a CMF file: the header, the instrument block and the
// music block of delta-timed events in a fixed order.
#include "cmf_song.h"

#include <algorithm>

namespace {

// Overwrites two bytes already in out, low byte first, so at + 1 must lie below out.size(). Bits
// above the sixteenth are dropped: 300 (0x012C) is stored as 2C 01.
void putWord(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void putString(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Splits delta into 7-bit groups, lowest first, then writes them highest first with bit 7 set on
// all but the last. 200 = 1 * 128 + 72 becomes 81 48; 0 still takes one byte. Five groups cover
// all 32 bits.
void putDelta(std::vector<uint8_t>& out, uint32_t delta) {
    uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = static_cast<uint8_t>(delta & 0x7F);
        delta >>= 7;
    } while (delta != 0);
    while (count > 1) {
        out.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
    }
    out.push_back(groups[0]);
}

// Sort key inside one tick: mode changes, then instruments, then the notes
// channel by channel with the endings first.
int eventRank(const SongEvent& event) {
    if (event.kind == EventKind::CONTROLLER && event.a == CMF_CONTROLLER_RHYTHM) return 0;
    if (event.kind == EventKind::PROGRAM_CHANGE) return 1;
    if (event.kind == EventKind::CONTROLLER || event.kind == EventKind::PITCH_BEND) return 2;
    return 3;
}

bool comesBefore(const SongEvent& x, const SongEvent& y) {
    if (x.tick != y.tick) return x.tick < y.tick;
    int rankX = eventRank(x), rankY = eventRank(y);
    if (rankX != rankY) return rankX < rankY;
    if (x.channel != y.channel) return x.channel < y.channel;
    // A note ending and starting again on the same tick must end first, or the late ending would
    // silence the new note.
    bool endX = x.kind == EventKind::NOTE_ON && x.b == 0;
    bool endY = y.kind == EventKind::NOTE_ON && y.b == 0;
    return endX && !endY;
}

uint8_t statusOf(const SongEvent& event) {
    switch (event.kind) {
    case EventKind::NOTE_ON: return static_cast<uint8_t>(0x90 | event.channel);
    case EventKind::CONTROLLER: return static_cast<uint8_t>(0xB0 | event.channel);
    case EventKind::PROGRAM_CHANGE: return static_cast<uint8_t>(0xC0 | event.channel);
    case EventKind::PITCH_BEND: return static_cast<uint8_t>(0xE0 | event.channel);
    }
    return 0;
}

void putMusicBlock(std::vector<uint8_t>& out, const Song& song) {
    std::vector<SongEvent> events = song.events;
    // Ascending ticks keep the unsigned differences below from wrapping. Stability leaves events
    // that compare equal in the order they were added.
    std::stable_sort(events.begin(), events.end(), comesBefore);
    uint32_t now = 0;
    uint8_t lastStatus = 0;
    for (const SongEvent& event : events) {
        putDelta(out, event.tick - now);
        now = event.tick;
        uint8_t status = statusOf(event);
        // lastStatus starts at 0, which no status byte equals, so the first event writes its
        // status even with runningStatus on.
        if (!song.runningStatus || status != lastStatus) out.push_back(status);
        lastStatus = status;
        out.push_back(event.a & 0x7F);
        if (event.kind != EventKind::PROGRAM_CHANGE) out.push_back(event.b & 0x7F);
    }
    // An endTick before the last event is pulled up to it, giving a delta of 0 instead of a
    // wrapped one.
    putDelta(out, std::max(song.endTick, now) - now);
    out.push_back(0xFF);
    out.push_back(0x2F);
    out.push_back(0x00);
}

}  // namespace

std::vector<uint8_t> encodeCmf(const Song& song) {
    std::vector<uint8_t> out(CMF_HEADER_SIZE, 0);
    out[0] = 'C';
    out[1] = 'T';
    out[2] = 'M';
    out[3] = 'F';
    putWord(out, 0x04, 0x0101);
    putWord(out, 0x0A, song.ticksPerQuarter);
    putWord(out, 0x0C, song.ticksPerSecond);
    if (!song.title.empty()) {
        // The offset is the size before the string is appended, so it must be stored first. An
        // empty title leaves the field at 0.
        putWord(out, 0x0E, static_cast<uint32_t>(out.size()));
        putString(out, song.title);
    }
    if (!song.composer.empty()) {
        putWord(out, 0x10, static_cast<uint32_t>(out.size()));
        putString(out, song.composer);
    }
    // Marks the channels in use, one byte each from 0x14 to 0x23; a channel above 15 would
    // overwrite the fields behind them.
    for (const SongEvent& event : song.events) out[0x14 + event.channel] = 1;
    putWord(out, 0x24, static_cast<uint32_t>(song.instruments.size()));
    // Basic tempo: quarter notes per minute.
    putWord(out, 0x26, song.ticksPerSecond * 60u / song.ticksPerQuarter);

    putWord(out, 0x06, static_cast<uint32_t>(out.size()));
    for (const Instrument& instrument : song.instruments) {
        out.insert(out.end(), instrument.bytes, instrument.bytes + 16);
    }
    putWord(out, 0x08, static_cast<uint32_t>(out.size()));
    putMusicBlock(out, song);
    return out;
}
