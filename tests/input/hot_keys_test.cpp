// The hot keys: the dispatch the screens share, F1 the music, F2 the speaker
// sounds and F10 the boss screen.
#include "input/hot_keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "input/input.h"
#include "input/pointer.h"
#include "platform/display.h"
#include "platform/fm_chip.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/script.h"
#include "platform/speaker.h"
#include "sound/music.h"
#include "sound/speaker_effects.h"
#include "ui/screen_driver.h"

#include "support/scratch_folder.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;

constexpr int ACKNOWLEDGEMENT_HZ = 600;

// How many tones of about `frequency` Hz the speaker started since the last look.
int tonesHeard(int frequency) {
    int count = 0;
    for (const SpeakerChange& change : takeSpeakerChanges())
        count += change.on && std::abs(static_cast<int>(std::lround(change.frequency)) - frequency) <= 2;
    return count;
}

class HotKeysTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_hot_keys_"));
        startHeadlessHost();
        setUpMenuHost(CARD_VGA, MODE_GRAPHICS);
    }
    void TearDown() override {
        tearDownMenuHost();
        stopHeadlessHost();
        leaveScratchFolder();
    }

    // Starts the music player on the generated songs; false when there are none yet.
    bool startMusic() {
        fs::path music = fs::path(PAIRPIX_DATA_DIR) / "RESOURCE.MUS";
        if (!fs::exists(music)) return false;
        fs::copy_file(music, "RESOURCE.MUS");
        EXPECT_EQ(installFmChip(FmChipKind::FAST), 0);
        EXPECT_EQ(initMusic(), 0);
        EXPECT_EQ(musicOn, 1);
        return musicOn == 1;
    }

    static uint8_t pixelAt(int x, int y) { return displayMemory()[y * SCREEN_WIDTH + x]; }
};

// Each key runs its own hot key and nothing else; where a screen offers no
// music key, F1 is one more key that does nothing.
TEST_F(HotKeysTest, TheDispatchRunsOnlyTheKeysHotKey) {
    struct Case {
        int key, song;
        int16_t soundAfter, musicAfter;
        int acknowledgements;
    } cases[] = {
        {KEY_F2, HOT_KEY_NO_MUSIC, 0, 0, 1},
        {KEY_F2, 3, 0, 0, 1},
        {KEY_F1, 3, 1, 1, 1},
        {KEY_F1, HOT_KEY_NO_MUSIC, 1, 0, 0},
        {KEY_F5, 3, 1, 0, 0},
        {KEY_ESCAPE, 3, 1, 0, 0},
        {KEY_NONE, 3, 1, 0, 0},
        {'a', 3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " song " << c.song);
        soundOn = 1;
        musicOn = 0;
        takeSpeakerChanges();
        runHotKey(c.key, c.song);
        EXPECT_EQ(soundOn, c.soundAfter);
        EXPECT_EQ(musicOn, c.musicAfter);
        EXPECT_EQ(tonesHeard(ACKNOWLEDGEMENT_HZ), c.acknowledgements);
    }

    // F10 shows the prompt whatever the song.
    for (int song : {3, HOT_KEY_NO_MUSIC}) {
        installScriptFromNow("wait 100\nkey esc\n");
        testing::internal::CaptureStdout();
        runHotKey(KEY_F10, song);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nC:\\>") << "song " << song;
        EXPECT_EQ(biosGetVideoMode(), 0x13);
    }
}

TEST_F(HotKeysTest, SoundKeyTogglesWithAToneHeardEitherWay) {
    toggleSound();
    EXPECT_EQ(soundOn, 0);
    toggleSound();
    EXPECT_EQ(soundOn, 1);
    EXPECT_EQ(tonesHeard(ACKNOWLEDGEMENT_HZ), 2);
}

TEST_F(HotKeysTest, MusicKeyTogglesTheFlagWithAToneEvenWhenSoundIsOff) {
    soundOn = 0;
    toggleMusic(songForLevel(1));
    EXPECT_EQ(musicOn, 1);
    EXPECT_EQ(soundOn, 0);
    toggleMusic(songForLevel(1));
    EXPECT_EQ(musicOn, 0);
    EXPECT_EQ(tonesHeard(ACKNOWLEDGEMENT_HZ), 2);
}

TEST_F(HotKeysTest, MusicKeyStartsTheSongOfTheLevel) {
    if (!startMusic()) GTEST_SKIP() << "no generated RESOURCE.MUS yet";
    std::vector<uint8_t> file = readBytes("RESOURCE.MUS");
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        int song = level == 1 ? 4 : 0;
        EXPECT_EQ(songForLevel(level), song);
        ASSERT_EQ(loadSong(level == 1 ? 0 : 4), 0);  // some other song plays
        playSong();
        toggleMusic(songForLevel(level));
        EXPECT_EQ(songPlaying, 0);
        EXPECT_EQ(musicOn, 0);
        toggleMusic(songForLevel(level));
        EXPECT_EQ(songPlaying, 1);
        EXPECT_EQ(musicOn, 1);
        const SongPlace& place = songTable[song];
        EXPECT_EQ(std::memcmp(musicBuffer, file.data() + place.offset, 64), 0) << "song " << song;
        stopSong();
    }
}

// F10 shows an empty text screen with a prompt until Esc or F10; every other
// key is taken and dropped, and the screen, the DAC and the pointer come
// back exactly.
TEST_F(HotKeysTest, BossScreenPutsEverythingBack) {
    for (const char* endKey : {"f10", "esc"}) {
        SCOPED_TRACE(endKey);
        setVideoMode(99, 0);
        for (int i = 0; i < 64000; i++) displayMemory()[i] = static_cast<uint8_t>(i * 7 % 251);
        std::vector<uint8_t> dac(768);
        for (int i = 0; i < 768; i++) dac[i] = static_cast<uint8_t>((i * 5) % 64);
        setDacBlock(0, 256, dac.data());
        setPointerShape(1);
        movePointer(100, 50);
        setPointerVisible(1);
        screenDriver.clipRect = {5, 6, 300, 190};
        std::vector<uint8_t> screen(displayMemory(), displayMemory() + 64000);
        std::vector<uint8_t> palette(768);
        getDacBlock(0, 256, palette.data());

        installScriptFromNow(std::string("wait 100\nkey D\nwait 100\nkey f1\nwait 100\nkey x\nwait 100\nkey enter\n") +
                             "wait 100\nkey " + endKey + "\nwait 100\nkey z\n");
        double start = hostSeconds();
        testing::internal::CaptureStdout();
        bossScreen();
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_GE(hostSeconds() - start, 0.5);
        EXPECT_LT(hostSeconds() - start, 0.6);
        EXPECT_EQ(printed, "\nC:\\>");
        EXPECT_EQ(biosGetVideoMode(), 0x13);
        EXPECT_EQ(screenDriver.clipRect.left, 5);
        EXPECT_EQ(screenDriver.clipRect.top, 6);
        EXPECT_EQ(screenDriver.clipRect.right, 300);
        EXPECT_EQ(screenDriver.clipRect.bottom, 190);
        EXPECT_EQ(std::vector<uint8_t>(displayMemory(), displayMemory() + 64000), screen);
        std::vector<uint8_t> after(768);
        getDacBlock(0, 256, after.data());
        EXPECT_EQ(after, palette);
        EXPECT_EQ(pointerVisible, 1);
        EXPECT_EQ(pointerState.drawnX, 100);
        EXPECT_EQ(pointerState.drawnY, 50);
        EXPECT_FALSE(dosCharWaiting()) << "keys of the prompt reached the game";
        EXPECT_EQ(tonesHeard(ACKNOWLEDGEMENT_HZ), 0);  // F1 at the prompt did nothing
        // The pointer still moves cleanly over the restored screen.
        setPointerVisible(0);
        EXPECT_EQ(pixelAt(100, 50), static_cast<uint8_t>((50 * 320 + 100) * 7 % 251));
        hostWait(0.2);
        clearKeyboard();
    }
}

}  // namespace
