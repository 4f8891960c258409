// The main menu's keys, clicks and bands, and the hot keys F1, F2 and F10.
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/board.h"
#include "input/input.h"
#include "input/pointer.h"
#include "levels/level_manager.h"
#include "platform/display.h"
#include "platform/fm_chip.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/speaker.h"
#include "shell/shell_test_support.h"
#include "sound/music.h"
#include "sound/speaker_effects.h"
#include "ui/screen_driver.h"

namespace {

using namespace shell_test;

// The frequencies of the tones the speaker started since the last look.
std::vector<int> tonesHeard() {
    std::vector<int> tones;
    for (const SpeakerChange& change : takeSpeakerChanges())
        if (change.on) tones.push_back(static_cast<int>(std::lround(change.frequency)));
    return tones;
}

int countOf(const std::vector<int>& tones, int frequency) {
    int count = 0;
    for (int f : tones) count += std::abs(f - frequency) <= 2;
    return count;
}

class MainMenuTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        startHeadlessHost();
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_menu_"));
        clearKeyboard();
        clearScript();
        setMouseAttached(true);
        setVideoMode(99, 0);
        resetPointer();
        initMouse();
        setPointerRange(0, 318, 0, 198);
        soundOn = 1;
        musicOn = 0;
        resetGameState();
        clearSpeaker();
    }
    void TearDown() override {
        clearScript();
        clearKeyboard();
        shutdownMusic();
        if (fmChipInstalled()) removeFmChip();
        musicOn = 0;
        soundOn = 1;
        resetPointer();
        mousePresent = 0;
        leaveScratchFolder();
        stopHeadlessHost();
    }

    // Runs the menu with the script; true when it returned by itself (the
    // quit item), false when the safety quit at the end had to end it.
    static bool menuReturns(const std::string& script) {
        runScript(script + "wait 20000\nquit\n");
        try {
            mainMenu();
        } catch (const HostQuit&) {
            return false;
        }
        return true;
    }
};

TEST_F(MainMenuTest, BandsOfTheItems) {
    struct Case {
        int y, item;
    } cases[] = {
        {80, -1}, {81, 0}, {99, 0}, {100, 0}, {111, 0}, {112, -1}, {114, -1}, {115, -1}, {118, -1},
        {119, 1}, {136, 1}, {149, 1}, {150, -1}, {156, -1}, {157, 2}, {173, 2}, {187, 2}, {188, -1},
        {0, -1},  {199, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(menuItemAt(c.y), c.item) << "y " << c.y;
    for (int item = 0; item < 3; item++) EXPECT_EQ(menuItemAt(menuSpotY(item)), item);
    EXPECT_EQ(menuSpotY(0), 99);
    EXPECT_EQ(menuSpotY(1), 136);
    EXPECT_EQ(menuSpotY(2), 173);
}

// The keys walk the items with a 300 Hz tone for every real move; Enter
// chooses the item under the pointer, which the keys put on its spot.
TEST_F(MainMenuTest, KeysMoveTheSelectionAndEnterChoosesIt) {
    struct Case {
        std::string keys;
        int moves;
    } cases[] = {
        {"up down down down", 2},
        {"left right right right left right", 4},
        {"down down", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::string script;
        size_t start = 0;
        std::string keys = c.keys + " enter";
        while (start < keys.size()) {
            size_t end = keys.find(' ', start);
            if (end == std::string::npos) end = keys.size();
            script += "wait 100\nkey " + keys.substr(start, end - start) + "\n";
            start = end + 1;
        }
        takeSpeakerChanges();
        EXPECT_TRUE(menuReturns(script));
        EXPECT_EQ(countOf(tonesHeard(), 300), c.moves);
        EXPECT_EQ(pointerState.requestedX, 206);
        EXPECT_EQ(pointerState.requestedY, 173);
        EXPECT_EQ(gameState.inPlay, 0);
        clearScript();
        startHeadlessHost();
        initMouse();
        setPointerRange(0, 318, 0, 198);
    }
}

TEST_F(MainMenuTest, UpOnTheFirstItemIsSilentAndPutsThePointerBack) {
    // The mouse leaves the pointer at (40, 60); Up moves it back onto item
    // 0's spot without a tone, and Enter there is no quit.
    gameState.level = 7;
    gameState.score = 555;
    EXPECT_FALSE(menuReturns("wait 100\nmove 40 60\nwait 100\nkey up\n"));
    EXPECT_EQ(pointerState.requestedX, 206);
    EXPECT_EQ(pointerState.requestedY, 99);
    EXPECT_EQ(countOf(tonesHeard(), 300), 0);
    EXPECT_EQ(gameState.level, 7);  // no game was started
    EXPECT_EQ(gameState.score, 555);
}

TEST_F(MainMenuTest, ClicksChooseByTheirRowOnly) {
    gameState.level = 7;
    gameState.score = 555;
    // Between and outside the bands nothing happens, at any x; a right
    // click and Enter between two items do nothing either.
    EXPECT_FALSE(menuReturns(
        "wait 100\nclick 206 115\nwait 100\nclick 5 80\nwait 100\nclick 300 188\nwait 100\n"
        "click 206 173 right\nwait 100\nmove 206 114\nwait 100\nkey enter\nwait 100\nkey space\n"));
    EXPECT_EQ(gameState.level, 7);
    EXPECT_EQ(gameState.score, 555);

    startHeadlessHost();
    initMouse();
    setPointerRange(0, 318, 0, 198);
    EXPECT_TRUE(menuReturns("wait 100\nclick 0 170\n"));
    startHeadlessHost();
    initMouse();
    setPointerRange(0, 318, 0, 198);
    EXPECT_TRUE(menuReturns("wait 100\nclick 319 157\n"));
}

TEST_F(MainMenuTest, TheLevelItemComesBackToTheMenu) {
    // Item 1 runs the level manager; its back button returns to the menu,
    // which then still quits with a click on item 2.
    int backX = 0, backY = 0;
    managerSelectionPoint(MANAGER_BACK, &backX, &backY);
    EXPECT_TRUE(menuReturns("wait 100\nclick 10 140\nwait 1000\nclick " + std::to_string(backX) + " " +
                            std::to_string(backY) + "\nwait 1000\nclick 10 160\n"));
    EXPECT_EQ(gameState.inPlay, 0);
}

TEST_F(MainMenuTest, TheFirstItemPlaysAGameAndClearsTheScore) {
    gameState.level = 7;
    gameState.score = 555;
    // A click at y = 100 starts a game (level 1); Esc leaves it (a notice
    // about the missing level file may come first and takes a key too).
    EXPECT_TRUE(menuReturns("wait 100\nclick 3 100\nwait 1000\nkey esc\nwait 1000\nkey esc\nwait 1000\n"
                            "click 3 180\n"));
    EXPECT_EQ(gameState.level, 1);
    EXPECT_EQ(gameState.score, 0);
    EXPECT_EQ(gameState.inPlay, 0);
}

TEST_F(MainMenuTest, SoundKeyTogglesWithAToneHeardEitherWay) {
    toggleSound();
    EXPECT_EQ(soundOn, 0);
    toggleSound();
    EXPECT_EQ(soundOn, 1);
    EXPECT_EQ(countOf(tonesHeard(), 600), 2);

    // Through the menu: after F2 the moves are silent, F2 again gives them back.
    EXPECT_TRUE(menuReturns("wait 100\nkey f2\nwait 100\nkey down\nwait 100\nkey f2\nwait 100\nkey down\n"
                            "wait 100\nkey enter\n"));
    std::vector<int> tones = tonesHeard();
    EXPECT_EQ(countOf(tones, 600), 2);
    EXPECT_EQ(countOf(tones, 300), 1);
    EXPECT_EQ(soundOn, 1);
}

TEST_F(MainMenuTest, MusicKeyTogglesTheFlagWithAToneEvenWhenSoundIsOff) {
    soundOn = 0;
    toggleMusic();
    EXPECT_EQ(musicOn, 1);
    EXPECT_EQ(soundOn, 0);
    toggleMusic();
    EXPECT_EQ(musicOn, 0);
    EXPECT_EQ(countOf(tonesHeard(), 600), 2);
}

TEST_F(MainMenuTest, MusicKeyStartsTheSongOfTheLevel) {
    fs::path music = fs::path(PAIRPIX_DATA_DIR) / "RESOURCE.MUS";
    if (!fs::exists(music)) GTEST_SKIP() << "no generated RESOURCE.MUS yet";
    fs::copy_file(music, "RESOURCE.MUS");
    std::vector<uint8_t> file = readBytes("RESOURCE.MUS");
    ASSERT_EQ(installFmChip(FmChipKind::FAST), 0);
    ASSERT_EQ(initMusic(), 0);
    ASSERT_EQ(musicOn, 1);
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        gameState.level = static_cast<int16_t>(level);
        int song = level == 1 ? 4 : 0;
        ASSERT_EQ(loadSong(level == 1 ? 0 : 4), 0);  // some other song plays
        playSong();
        toggleMusic();
        EXPECT_EQ(songPlaying, 0);
        EXPECT_EQ(musicOn, 0);
        toggleMusic();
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
TEST_F(MainMenuTest, BossScreenPutsEverythingBack) {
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
        std::vector<uint8_t> screen(displayMemory(), displayMemory() + 64000);
        std::vector<uint8_t> palette(768);
        getDacBlock(0, 256, palette.data());

        runScript(std::string("wait 100\nkey D\nwait 100\nkey f1\nwait 100\nkey x\nwait 100\nkey enter\n") +
                  "wait 100\nkey " + endKey + "\nwait 100\nkey z\n");
        double start = hostSeconds();
        testing::internal::CaptureStdout();
        bossScreen();
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_GE(hostSeconds() - start, 0.5);
        EXPECT_LT(hostSeconds() - start, 0.6);
        EXPECT_EQ(printed, "\nC:\\>");
        EXPECT_EQ(biosGetVideoMode(), 0x13);
        EXPECT_EQ(std::vector<uint8_t>(displayMemory(), displayMemory() + 64000), screen);
        std::vector<uint8_t> after(768);
        getDacBlock(0, 256, after.data());
        EXPECT_EQ(after, palette);
        EXPECT_EQ(pointerVisible, 1);
        EXPECT_EQ(pointerState.drawnX, 100);
        EXPECT_EQ(pointerState.drawnY, 50);
        EXPECT_FALSE(dosCharWaiting()) << "keys of the prompt reached the game";
        EXPECT_EQ(countOf(tonesHeard(), 600), 0);  // F1 at the prompt did nothing
        // The pointer still moves cleanly over the restored screen.
        setPointerVisible(0);
        EXPECT_EQ(pixelAt(100, 50), static_cast<uint8_t>((50 * 320 + 100) * 7 % 251));
        hostWait(0.2);
        clearKeyboard();
    }
}

}  // namespace
