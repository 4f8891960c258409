// The generated RESOURCE.MUS: five CMF songs at their fixed places, each a
// well-formed song of one to two minutes with bass and percussion for three
// to eight FM voices; and, where Debian's adplay is installed, an
// independent player renders each to a sounding WAV of the same length.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/fm_chip.h"
#include "platform/host.h"
#include "sound/fm_driver.h"
#include "sound/music.h"

#include "support/scratch_folder.h"

namespace {

struct Slot {
    size_t offset;
    size_t length;
};

// The slots lie end to end without gaps: 12814 + 5192 = 18006 starts the third, and 33461 + 9170 =
// 42631 is FILE_SIZE. A changed length moves every later offset and the file size with it.
constexpr Slot SLOTS[5] = {{0, 12814}, {12814, 5192}, {18006, 4501}, {22507, 10954}, {33461, 9170}};
constexpr size_t FILE_SIZE = 42631;

// Copies one slot out, so that offsets inside a song count from its own first byte. Nothing is
// checked here: number must be 0 to 4 and the file at least FILE_SIZE long, which the tests assert
// first.
std::vector<uint8_t> songBytes(const std::vector<uint8_t>& file, int number) {
    const Slot& slot = SLOTS[number];
    return std::vector<uint8_t>(file.begin() + static_cast<long>(slot.offset),
                                file.begin() + static_cast<long>(slot.offset + slot.length));
}

// Little-endian 16-bit value: the bytes 2C 01 give 0x012C, or 300. The caller must make sure that
// at + 1 is inside the vector.
unsigned word(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8);
}

// What walking a song's events found; error is empty when it is well formed.
struct SongWalk {
    std::string error;
    unsigned ticksPerSecond = 0;
    uint64_t ticks = 0;
    int maxMelodicVoices = 0;
    bool rhythmMode = false;
    // Starts above the highest data byte, 127, so a song with no melodic note at all fails the
    // bass check instead of passing it.
    int lowestMelodicNote = 128;
    int percussionStrokes = 0;
    int notesLeftSounding = 0;
    size_t end = 0;  // offset after the end-of-track event
};

// Steps through the bytes with a bounds check on every read. It keeps a reference, so the vector
// must outlive the reader. False from a read means that the bytes ran out or had the wrong form,
// and the position may have moved all the same.
class EventReader {
public:
    EventReader(const std::vector<uint8_t>& bytes, size_t at) : bytes_(bytes), at_(at) {}
    bool atEnd() const { return at_ >= bytes_.size(); }
    bool next(uint8_t& value) {
        if (atEnd()) return false;
        value = bytes_[at_++];
        return true;
    }
    bool dataByte(uint8_t& value) { return next(value) && value < 0x80; }
    // Variable-length number, seven bits per byte with the highest group first; a set top bit says
    // that another byte follows. 81 48 gives (1 << 7) | 0x48 = 200. A fourth byte with its top bit
    // still set is refused, so a value has at most 28 bits.
    bool delta(uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!next(b)) return false;
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return true;
        }
        return false;
    }
    void back() { --at_; }
    size_t offset() const { return at_; }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_;
};

// Checks the header, then follows the events with the set of sounding notes until the end of track
// or the first fault. Look at error before using the other fields: a failed walk returns whatever
// it had gathered so far.
SongWalk walkSong(const std::vector<uint8_t>& song) {
    SongWalk walk;
    if (song.size() < 0x28 || std::string(song.begin(), song.begin() + 4) != "CTMF") {
        walk.error = "no CTMF signature";
        return walk;
    }
    if (word(song, 4) != 0x0101) walk.error = "not version 1.1";
    unsigned instruments = word(song, 6), music = word(song, 8), count = song[0x24];
    walk.ticksPerSecond = word(song, 0x0C);
    // Both are offsets from the song's start, and the 16-byte instruments must end before the
    // music begins: 3 instruments at 0x28 need music at 0x58 or later. This also keeps the
    // reader's start inside the song.
    if (instruments < 0x28 || instruments + count * 16 > song.size() || music < instruments + count * 16 ||
        music >= song.size()) {
        walk.error = "blocks outside the slot";
    }
    // The lower limit on the clock also rules out zero, by which walkSeconds divides.
    if (count == 0 || walk.ticksPerSecond < 19) walk.error = "no instruments or too slow a clock";
    if (!walk.error.empty()) return walk;

    EventReader reader(song, music);
    std::set<std::pair<int, int>> sounding;
    // Uses rhythmMode as it is at the time of the call: in rhythm mode channels 11 to 15 are
    // percussion and do not count, otherwise every sounding note does.
    auto melodicSounding = [&] {
        int n = 0;
        for (const auto& note : sounding) n += walk.rhythmMode && note.first >= 11 ? 0 : 1;
        return n;
    };
    uint8_t status = 0;
    while (true) {
        uint32_t delta;
        if (!reader.delta(delta)) return walk.error = "ends inside a delta time", walk;
        // Voices are counted only when time passes. A note that starts on the tick where another
        // stops could otherwise count as a second voice, depending on the order of the two events.
        if (delta > 0) walk.maxMelodicVoices = std::max(walk.maxMelodicVoices, melodicSounding());
        walk.ticks += delta;
        uint8_t first;
        if (!reader.next(first)) return walk.error = "ends before an event", walk;
        // Running status: a byte below 0x80 is already the first data byte of another event with
        // the last status, so it goes back to be read again below.
        if (first < 0x80) {
            if (status == 0) return walk.error = "running status without a status", walk;
            reader.back();
        } else {
            status = first;
        }
        int channel = status & 0x0F;
        uint8_t a = 0, b = 0;
        switch (status & 0xF0) {
        case 0x80:
        case 0x90:
            if (!reader.dataByte(a) || !reader.dataByte(b)) return walk.error = "bad note event", walk;
            // A note-on with velocity 0 is a note-off too: 90 3C 40 starts note 60 on channel 0
            // and 90 3C 00 ends it.
            if ((status & 0xF0) == 0x80 || b == 0) {
                if (sounding.erase({channel, a}) == 0) return walk.error = "note-off of a silent note", walk;
            } else {
                if (!sounding.insert({channel, a}).second) return walk.error = "note started twice", walk;
                if (walk.rhythmMode && channel >= 11) {
                    ++walk.percussionStrokes;
                } else {
                    walk.lowestMelodicNote = std::min<int>(walk.lowestMelodicNote, a);
                }
            }
            break;
        case 0xB0:
            if (!reader.dataByte(a) || !reader.dataByte(b)) return walk.error = "bad controller", walk;
            // The switch has to come before the drum notes, or they are counted as melodic ones.
            if (a == 0x67) walk.rhythmMode = b != 0;
            break;
        case 0xC0:
            if (!reader.dataByte(a) || a >= count) return walk.error = "bad program change", walk;
            break;
        case 0xE0:
            if (!reader.dataByte(a) || !reader.dataByte(b)) return walk.error = "bad pitch bend", walk;
            break;
        case 0xF0: {
            uint8_t type;
            uint32_t length;
            // Of the system events only FF, a meta event, is accepted; its length is coded like a
            // delta time.
            if (status != 0xFF || !reader.next(type) || !reader.delta(length)) {
                return walk.error = "bad system event", walk;
            }
            if (type == 0x2F) {
                if (length != 0) return walk.error = "end of track with data", walk;
                walk.notesLeftSounding = static_cast<int>(sounding.size());
                walk.end = reader.offset();
                return walk;
            }
            return walk.error = "unexpected meta event", walk;
        }
        default:
            return walk.error = "unexpected event", walk;
        }
    }
}

double walkSeconds(const SongWalk& walk) {
    return static_cast<double>(walk.ticks) / walk.ticksPerSecond;
}

// The tests that write files enter a scratch folder of their own.
class SongFile : public ScratchFolderTest {
protected:
    void SetUp() override { file = readBytes(PAIRPIX_DATA_DIR "/RESOURCE.MUS"); }
    void TearDown() override { leaveScratchFolder(); }
    std::vector<uint8_t> file;
};

TEST_F(SongFile, HoldsFiveSongsAtTheirPlaces) {
    ASSERT_EQ(file.size(), FILE_SIZE);
    for (int number = 0; number < 5; ++number) {
        SCOPED_TRACE("song " + std::to_string(number));
        std::vector<uint8_t> song = songBytes(file, number);
        SongWalk walk = walkSong(song);
        ASSERT_EQ(walk.error, "");
        // Zero bytes fill the slot after the end-of-track event.
        for (size_t at = walk.end; at < song.size(); ++at) ASSERT_EQ(song[at], 0) << "at " << at;
    }
}

TEST_F(SongFile, EverySongIsPlayableMusicWithBassAndDrums) {
    ASSERT_EQ(file.size(), FILE_SIZE);
    for (int number = 0; number < 5; ++number) {
        SCOPED_TRACE("song " + std::to_string(number));
        SongWalk walk = walkSong(songBytes(file, number));
        ASSERT_EQ(walk.error, "");
        EXPECT_GE(walkSeconds(walk), 60.0);
        EXPECT_LE(walkSeconds(walk), 120.0);
        EXPECT_TRUE(walk.rhythmMode);
        EXPECT_GT(walk.percussionStrokes, 50);
        EXPECT_LE(walk.lowestMelodicNote, 47);  // a bass line below C3
        EXPECT_LE(walk.maxMelodicVoices, 6);    // rhythm mode leaves six melodic voices
        // Six melodic notes pass the check above, but with the drums they make nine, so the limit
        // of 8 allows only five at once.
        int voices = walk.maxMelodicVoices + 3; // the drums take three voices of the chip
        EXPECT_GE(voices, 3);
        EXPECT_LE(voices, 8);
        EXPECT_EQ(walk.notesLeftSounding, 0);   // every note ends before the song does
    }
}

// Reads a PCM WAV: duration in seconds and the RMS of its samples (full
// scale 1.0); false when it is not one.
bool readWav(const std::string& path, double& seconds, double& rms) {
    std::vector<uint8_t> wav = readBytes(path);
    if (wav.size() < 44 || std::string(wav.begin(), wav.begin() + 4) != "RIFF") return false;
    unsigned channels = 0, rate = 0, bits = 0;
    size_t at = 12;
    // Walks the chunks after the 12-byte RIFF header. The format chunk must come before the data,
    // as its values are needed to turn bytes into seconds.
    while (at + 8 <= wav.size()) {
        std::string id(wav.begin() + static_cast<long>(at), wav.begin() + static_cast<long>(at + 4));
        size_t size = word(wav, at + 4) | (static_cast<size_t>(word(wav, at + 6)) << 16);
        size_t body = at + 8;
        if (id == "fmt " && body + 16 <= wav.size()) {
            channels = word(wav, body + 2);
            rate = word(wav, body + 4) | (word(wav, body + 6) << 16);
            bits = word(wav, body + 14);
        } else if (id == "data") {
            if (channels == 0 || rate == 0 || bits != 16) return false;
            size = std::min(size, wav.size() - body);
            size_t samples = size / 2;
            double sum = 0;
            for (size_t i = 0; i < samples; ++i) {
                double v = static_cast<int16_t>(word(wav, body + 2 * i)) / 32768.0;
                sum += v * v;
            }
            // samples counts all channels together: 176400 bytes of stereo at 44100 Hz are 88200
            // samples, 44100 per channel, so 1 second.
            seconds = static_cast<double>(samples) / channels / rate;
            rms = samples ? std::sqrt(sum / samples) : 0.0;
            return true;
        }
        // Chunks are padded to an even length: a body of 5 bytes is followed by one fill byte.
        at = body + size + (size & 1);
    }
    return false;
}

TEST_F(SongFile, AdplayRendersEachSongToItsLength) {
    if (access("/usr/bin/adplay", X_OK) != 0) GTEST_SKIP() << "adplay is not installed";
    ASSERT_EQ(file.size(), FILE_SIZE);
    ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix-songs-"));
    for (int number = 0; number < 5; ++number) {
        SCOPED_TRACE("song " + std::to_string(number));
        std::vector<uint8_t> song = songBytes(file, number);
        SongWalk walk = walkSong(song);
        ASSERT_EQ(walk.error, "");
        std::string cmf = (folder / ("song" + std::to_string(number) + ".cmf")).string();
        std::string wav = (folder / ("song" + std::to_string(number) + ".wav")).string();
        writeBytes(cmf, song);
        // The disk output writes its WAV to the file named by -d, and -o plays the song once, so
        // that one that loops still ends.
        std::string command = "/usr/bin/adplay -O disk -o -d '" + wav + "' '" + cmf + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        double seconds = 0, rms = 0;
        ASSERT_TRUE(readWav(wav, seconds, rms));
        EXPECT_NEAR(seconds, walkSeconds(walk), walkSeconds(walk) * 0.01);
        EXPECT_GT(rms, 0.02);
    }
}

// Our own FM driver on the emulated chip plays each song to the length its
// events add up to, and it sounds.
TEST_F(SongFile, OurDriverPlaysEachSongToItsLength) {
    ASSERT_EQ(file.size(), FILE_SIZE);
    ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix-driver-"));
    copyGeneratedData(folder, {"RESOURCE.MUS"});
    startHeadlessHost();
    ASSERT_EQ(installFmChip(FmChipKind::FAST), 0);
    ASSERT_EQ(initMusic(), 0);

    constexpr int RATE = 44100;
    constexpr int CHUNK = 441;
    for (int number = 0; number < 5; ++number) {
        SCOPED_TRACE("song " + std::to_string(number));
        SongWalk walk = walkSong(songBytes(file, number));
        ASSERT_EQ(walk.error, "");
        ASSERT_EQ(loadSong(number), 0);
        playSong();
        std::vector<float> mix(CHUNK);
        long samples = 0;
        double sumOfSquares = 0;
        // Ends the loop when the driver never reports the end of the song: one of 100 seconds gets
        // 111, which then fails the 1% check below.
        const long limit = static_cast<long>(RATE * (walkSeconds(walk) * 1.1 + 1));
        while (samples < limit) {
            std::fill(mix.begin(), mix.end(), 0.0f);
            renderFmChip(mix.data(), CHUNK);
            for (float v : mix) sumOfSquares += static_cast<double>(v) * v;
            samples += CHUNK;
            // The status is read once per chunk of 441 samples, so the end is noticed in steps of
            // 10 ms, far finer than 1% of a song.
            if (fmDriverTakeStatus() == 0) break;
        }
        double seconds = static_cast<double>(samples) / RATE;
        EXPECT_NEAR(seconds, walkSeconds(walk), walkSeconds(walk) * 0.01);
        EXPECT_GT(std::sqrt(sumOfSquares / static_cast<double>(samples)), 0.01);
        stopSong();
    }
    shutdownMusic();
    removeFmChip();
    stopHeadlessHost();
}

}  // namespace
