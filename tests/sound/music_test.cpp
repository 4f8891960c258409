// The music player on the emulated chip: detection, loading songs from
// "RESOURCE.MUS", playing, restarting, the tempo, damaged songs. The
// headless clock drives the driver's timer interrupt through the audio
// stream.
#include "sound/music.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/fm_chip.h"
#include "platform/fm_port.h"
#include "platform/host.h"
#include "sound/cmf_fixture.h"
#include "sound/fm_driver.h"

#include "support/scratch_folder.h"

namespace {

// A test file is built at this full size, 42631 bytes, before songs are copied in, so the
// songTable places that the tests use must end within it.
constexpr size_t MUSIC_FILE_SIZE = 33461 + 9170;

// A song of one note that ends after `ticks` clock ticks.
std::vector<uint8_t> songOfTicks(uint16_t ticksPerSecond, int ticks) {
    // Program 0 and then note 60 at velocity 100, both on channel 0 with a delta time of 0. The
    // delta pushed next belongs to END_OF_TRACK, which brings none of its own.
    std::vector<uint8_t> music = {0x00, 0xC0, 0x00, 0x00, 0x90, 60, 100};
    // The delta is a two-byte variable-length number, high seven bits first and marked by bit 7:
    // 500 ticks become 83h 74h, 10 ticks 80h 0Ah. Two such bytes hold at most 16383 ticks.
    music.push_back(static_cast<uint8_t>(0x80 | (ticks >> 7)));
    music.push_back(static_cast<uint8_t>(ticks & 0x7F));
    return makeCmf({testInstrument(0)}, joined(music, END_OF_TRACK), ticksPerSecond);
}

class MusicTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        startHeadlessHost();
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_music_"));
        // The player's state is global and outlives a test. Tests that expect no song or a tempo
        // of 0 rely on this reset.
        musicAvailable = 0;
        songPlaying = 0;
        musicOn = 0;
        songTempo = 0;
        ASSERT_EQ(installFmChip(FmChipKind::FAST), 0);
    }

    void TearDown() override {
        // The player shuts down while the chip and the host still exist. Some tests have already
        // shut down the music or removed the chip themselves, so both calls must bear being
        // repeated.
        shutdownMusic();
        removeFmChip();
        leaveScratchFolder();
        stopHeadlessHost();
    }

    // "RESOURCE.MUS": the given songs at their places, every other byte a
    // pattern; cut to `size` bytes.
    std::vector<uint8_t> writeMusicFile(const std::vector<std::vector<uint8_t>>& songs,
                                        size_t size = MUSIC_FILE_SIZE) {
        std::vector<uint8_t> file(MUSIC_FILE_SIZE);
        for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7 + 1);
        // Song n goes to place n. The copy does not check the length: a song longer than its place
        // would run on into the bytes after it.
        for (size_t n = 0; n < songs.size(); ++n) {
            std::copy(songs[n].begin(), songs[n].end(), file.begin() + songTable[n].offset);
        }
        // The cut comes after the copying, which needs the full length. The caller gets the bytes
        // as they are on disk, to compare with the buffer.
        file.resize(size);
        writeBytes("RESOURCE.MUS", file);
        return file;
    }

    void startSong(const std::vector<uint8_t>& song) {
        writeMusicFile({song});
        ASSERT_EQ(initMusic(), 0);
        ASSERT_EQ(loadSong(0), 0);
        playSong();
        ASSERT_EQ(songPlaying, 1);
    }
};

TEST_F(MusicTest, InitFindsTheChipAndStartsTheDriver) {
    EXPECT_EQ(initMusic(), 0);
    EXPECT_EQ(musicAvailable, 1);
    EXPECT_EQ(musicOn, 1);
    EXPECT_TRUE(fmDriverRunning());
    shutdownMusic();
    EXPECT_EQ(musicAvailable, 0);
    EXPECT_FALSE(fmDriverRunning());
}

// The song file is present, so the refusal to load can only come from the missing chip.
TEST_F(MusicTest, WithoutAChipEveryOperationDoesNothing) {
    removeFmChip();
    writeMusicFile({songOfTicks(100, 10)});
    EXPECT_EQ(initMusic(), 1);
    EXPECT_EQ(musicAvailable, 0);
    EXPECT_EQ(musicOn, 0);
    EXPECT_EQ(loadSong(0), 1);
    playSong();
    raiseTempo();
    EXPECT_EQ(songPlaying, 0);
    EXPECT_EQ(songTempo, 0);
}

TEST_F(MusicTest, LoadSongFillsTheBufferFromTheSongTable) {
    std::vector<uint8_t> file = writeMusicFile({});
    ASSERT_EQ(initMusic(), 0);
    for (int song = 0; song < SONG_COUNT; ++song) {
        // Filling the buffer with AAh first shows that the zeros after a song are written by
        // loadSong and not left from before.
        std::memset(musicBuffer, 0xAA, sizeof musicBuffer);
        ASSERT_EQ(loadSong(song), 0);
        const SongPlace& place = songTable[song];
        EXPECT_EQ(0, std::memcmp(musicBuffer, file.data() + place.offset, place.length)) << song;
        for (int i = place.length; i < MUSIC_BUFFER_SIZE; ++i) ASSERT_EQ(musicBuffer[i], 0) << song << " at " << i;
    }
}

TEST_F(MusicTest, AShortFileLeavesTheRestOfTheBufferZero) {
    // The file ends 100 bytes into place 3, so one load gets part of its song and the load of song
    // 4 gets nothing.
    std::vector<uint8_t> file = writeMusicFile({}, songTable[3].offset + 100);
    ASSERT_EQ(initMusic(), 0);
    std::memset(musicBuffer, 0xAA, sizeof musicBuffer);
    ASSERT_EQ(loadSong(3), 0);
    EXPECT_EQ(0, std::memcmp(musicBuffer, file.data() + songTable[3].offset, 100));
    for (int i = 100; i < MUSIC_BUFFER_SIZE; ++i) ASSERT_EQ(musicBuffer[i], 0) << i;
    ASSERT_EQ(loadSong(4), 0) << "a song past the end of the file loads as silence";
    for (int i = 0; i < MUSIC_BUFFER_SIZE; ++i) ASSERT_EQ(musicBuffer[i], 0) << i;
    playSong();
    EXPECT_EQ(fmDriverTakeStatus(), FM_STATUS_ENDED) << "an empty song ends at once";
}

// The player starts without the file; it is the failed load that clears musicAvailable. Writing
// the file afterwards does not help, as initMusic is not called again.
TEST_F(MusicTest, AMissingFileMakesMusicUnavailable) {
    ASSERT_EQ(initMusic(), 0);
    EXPECT_EQ(loadSong(0), 1);
    EXPECT_EQ(musicAvailable, 0);
    writeMusicFile({songOfTicks(100, 10)});
    EXPECT_EQ(loadSong(0), 1) << "for the rest of the run";
}

TEST_F(MusicTest, LoadingAndPlayingRefuseWhileASongPlays) {
    // The two tempos tell the songs apart: 100 for the first, 50 for the second. Raising the first
    // to 105 also gives a restart away, since that would set it back to 100.
    writeMusicFile({songOfTicks(100, 500), songOfTicks(50, 500)});
    ASSERT_EQ(initMusic(), 0);
    ASSERT_EQ(loadSong(0), 0);
    playSong();
    std::vector<uint8_t> before(musicBuffer, musicBuffer + MUSIC_BUFFER_SIZE);
    EXPECT_EQ(loadSong(1), 1);
    EXPECT_EQ(0, std::memcmp(before.data(), musicBuffer, MUSIC_BUFFER_SIZE));
    raiseTempo();
    playSong();
    EXPECT_EQ(songTempo, 105) << "a second playSong does not restart the song";
    stopSong();
    EXPECT_EQ(songPlaying, 0);
    EXPECT_EQ(loadSong(1), 0);
    playSong();
    EXPECT_EQ(songTempo, 50);
}

TEST_F(MusicTest, RaiseTempoStepsByFiveUpTo250AndSpeedsTheSongAtOnce) {
    // The limit applies to the tempo before the step: 248 is still below 250 and becomes 253,
    // which is then left alone.
    startSong(songOfTicks(248, 100));
    raiseTempo();
    EXPECT_EQ(songTempo, 253);
    raiseTempo();
    EXPECT_EQ(songTempo, 253);
    stopSong();

    // 200 ticks: 2 s at 100 per second, 1.905 s at 105.
    for (bool raised : {false, true}) {
        writeMusicFile({songOfTicks(100, 200)});
        ASSERT_EQ(loadSong(0), 0);
        playSong();
        hostWait(0.5);
        if (raised) raiseTempo();
        // At 1.95 s the plain song has 0.05 s to go. The raised one played 50 ticks in the first
        // 0.5 s and the other 150 in 1.43 s, so it ended at about 1.93 s.
        hostWait(1.45);
        EXPECT_EQ(fmDriverTakeStatus() == FM_STATUS_ENDED, raised) << raised;
        // The song has to be stopped even when it has ended, because loadSong refuses while
        // songPlaying is set.
        stopSong();
    }
}

TEST_F(MusicTest, RestartSongAtEndStartsTheSongAgainAtItsOwnTempo) {
    startSong(songOfTicks(100, 50));
    // The raised tempo marks the first run. At 105 per second the 50 ticks last 0.48 s, so the
    // song is playing at 0.3 s and over at 0.7 s; after the restart at 100 they last 0.5 s.
    raiseTempo();
    hostWait(0.3);
    restartSongAtEnd();
    EXPECT_EQ(songTempo, 105) << "still playing: no restart";
    hostWait(0.4);
    restartSongAtEnd();
    EXPECT_EQ(songTempo, 100);
    EXPECT_EQ(songPlaying, 1);
    hostWait(0.3);
    EXPECT_EQ(fmDriverTakeStatus(), FM_STATUS_PLAYING) << "playing again from the beginning";
    hostWait(0.4);
    EXPECT_EQ(fmDriverTakeStatus(), FM_STATUS_ENDED) << "without a restart an ended song stays silent";
}

TEST_F(MusicTest, DamagedHeadersEndTheSongInsteadOfReadingOn) {
    struct Case {
        const char* name;
        int offset;
        uint16_t value;
    };
    // Each case overwrites one header word: 06h is the instrument table's offset, 08h the music
    // block's, 0Ch the ticks per second and 24h the instrument count. FF01h has a low byte of 1,
    // so reading only that byte would find a harmless single instrument.
    const Case cases[] = {
        {"music block past the buffer", 0x08, 0xFFFF},
        {"music block at the buffer's end", 0x08, MUSIC_BUFFER_SIZE},
        {"instrument table past the buffer", 0x06, 0xFFF0},
        {"instrument count past the buffer", 0x24, 255},
        {"instrument count of a whole word", 0x24, 0xFF01},
        {"no clock ticks", 0x0C, 0},
        {"negative clock ticks", 0x0C, 0x8000},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> song = songOfTicks(100, 10);
        if (c.offset == 0x24) putWord(song, 0x06, 0x3000);  // 255 records do not fit after 3000h
        putWord(song, c.offset, c.value);
        writeMusicFile({song});
        ASSERT_EQ(initMusic(), 0);
        ASSERT_EQ(loadSong(0), 0);
        playSong();
        // Undamaged, the song would last 0.1 s, so an end within 0.05 s comes from the damaged
        // header.
        hostWait(0.05);
        EXPECT_EQ(fmDriverTakeStatus(), FM_STATUS_ENDED) << c.name;
        // Asking for a restart leaves songPlaying set, although the driver has nothing to play.
        restartSongAtEnd();
        EXPECT_EQ(songPlaying, 1) << c.name;
        shutdownMusic();
    }
}

TEST_F(MusicTest, ASongWithoutEndOfTrackEndsAtTheBufferEnd) {
    // The rest of the song's place is zero: events of no delta time to the end.
    std::vector<uint8_t> song = makeCmf({testInstrument(0)}, {0x00, 0x90, 60, 100, 0x0A, 0x80, 60, 0}, 100);
    // Without the zeros the file's filler pattern would follow the song and be read as events. The
    // last real event comes after 10 ticks, 0.1 s, between the two checks.
    song.resize(songTable[0].length, 0);
    startSong(song);
    hostWait(0.05);
    EXPECT_EQ(fmDriverTakeStatus(), FM_STATUS_PLAYING);
    hostWait(0.2);
    EXPECT_EQ(fmDriverTakeStatus(), FM_STATUS_ENDED);
}

// ---- What reaches the chip's registers ----------------------------------------

std::vector<std::pair<int, int>> registerWrites;
bool timerRunning = false;

// Bit 0 of register 4 starts timer 1. A write with bit 7 set only resets the flags on the real
// chip, so it leaves the timer's state alone: 21h starts it, 60h stops it, 80h changes nothing.
void recordRegister(int reg, int value) {
    if (reg == 4 && !(value & 0x80)) timerRunning = value & 0x01;
    registerWrites.push_back({reg, value});
}

// Timer 1 runs out at once, as the detection wants.
uint8_t timerStatus() { return timerRunning ? 0xC0 : 0x00; }

const FmChipPorts recordingChip = {recordRegister, timerStatus};

// Searches from the newest write back; -1 means the register was not written since the log was
// cleared.
int lastWrite(int reg) {
    for (auto write = registerWrites.rbegin(); write != registerWrites.rend(); ++write) {
        if (write->first == reg) return write->second;
    }
    return -1;
}

// Bit 5 of B0h to B8h keys on one of the nine voices. The whole log is searched, so a note that
// was released again still counts.
bool anyKeyOn() {
    for (const auto& [reg, value] : registerWrites) {
        if (reg >= 0xB0 && reg <= 0xB8 && (value & 0x20)) return true;
    }
    return false;
}

// A place of the file that holds no CMF song plays nothing: no voice is
// keyed on, the song ends at once and is not started again.
TEST_F(MusicTest, APlaceWithoutTheCmfSignaturePlaysNothing) {
    struct Case {
        const char* name;
        const char* signature;  // written over the song's first four bytes, or null
        int song;
        bool plays;
    };
    const Case cases[] = {
        {"a CMF song", nullptr, 0, true},
        {"another signature", "MThd", 0, false},
        {"the signature in lower case", "ctmf", 0, false},
        {"zeros", "\0\0\0\0", 0, false},
        {"a place of other bytes", nullptr, 1, false},
    };
    removeFmChip();
    setFmChip(&recordingChip);
    for (const Case& c : cases) {
        std::vector<uint8_t> song = songOfTicks(100, 50);
        // Exactly four bytes are copied whatever they hold, so the zeros arrive too. A null
        // signature leaves the song as it was made.
        if (c.signature) std::memcpy(song.data(), c.signature, 4);
        writeMusicFile({song});
        ASSERT_EQ(initMusic(), 0);
        ASSERT_EQ(loadSong(c.song), 0);
        // Drops the writes made by detection and loading, so that the log holds only what playing
        // causes.
        registerWrites.clear();
        playSong();
        hostWait(0.1);
        EXPECT_EQ(anyKeyOn(), c.plays) << c.name;
        // The play loop asks on every pass: nothing is started again.
        size_t writes = registerWrites.size();
        for (int pass = 0; pass < 3; ++pass) restartSongAtEnd();
        EXPECT_EQ(registerWrites.size(), writes) << c.name << ": started again";
        EXPECT_EQ(fmDriverTakeStatus(), c.plays ? FM_STATUS_PLAYING : FM_STATUS_ENDED) << c.name;
        shutdownMusic();
    }
    setFmChip(nullptr);
}

// The instrument count is the whole 16-bit word at 24h: a song of 256
// instruments plays its own, not the built-in one of an empty table.
TEST_F(MusicTest, TheInstrumentCountIsAWord) {
    removeFmChip();
    setFmChip(&recordingChip);
    // 256 has a low byte of 0 and 300 one of 44, so a count read as a byte would be wrong for
    // both; 9 fits in a byte.
    for (int count : {9, 256, 300}) {
        std::vector<CmfInstrument> instruments;
        for (int n = 0; n < count; ++n) {
            // The test instruments repeat after eight, so byte 0 is replaced by the number to tell
            // program 5 from program 13.
            CmfInstrument instrument = testInstrument(n % 8);
            instrument[0] = static_cast<uint8_t>(n);  // the modulator's character names it
            instruments.push_back(instrument);
        }
        // Program 5, then a note on voice 0.
        std::vector<uint8_t> song = makeCmf(instruments, joined({0x00, 0xC0, 5, 0x00, 0x90, 60, 100, 0x10}, END_OF_TRACK), 100);
        ASSERT_LE(song.size(), size_t(songTable[0].length));
        writeMusicFile({song});
        ASSERT_EQ(initMusic(), 0);
        ASSERT_EQ(loadSong(0), 0);
        registerWrites.clear();
        playSong();
        // Two ticks are enough for both events at delta 0, and the end of track is still 14 ticks
        // away.
        hostWait(0.02);
        EXPECT_EQ(lastWrite(0x20), 5) << count << " instruments: voice 0 has program 5's bytes";
        EXPECT_EQ(lastWrite(0x60), testInstrument(5)[4]) << count << " instruments";
        shutdownMusic();
    }
    setFmChip(nullptr);
}

// Levels 2 and 5 give the level less two; level 1 would fall below 0 by that count and has song 4
// instead.
TEST(SongForLevel, LevelOneKeepsTheTitleSong) {
    EXPECT_EQ(songForLevel(1), 4);
    EXPECT_EQ(songForLevel(2), 0);
    EXPECT_EQ(songForLevel(5), 3);
}

}  // namespace
