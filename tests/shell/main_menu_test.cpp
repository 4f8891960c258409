// The main menu's keys, clicks and bands, the games it starts and the table
// after them, and its hot keys F1 and F2.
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

#include "support/board_script.h"
#include "support/fixture_levels.h"
#include "support/level_screen_fixture.h"
#include "support/test_host.h"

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
        setUpMenuHost(99, 0);
        resetGameState();
    }
    void TearDown() override {
        tearDownMenuHost();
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
    EXPECT_FALSE(fs::exists("RESOURCE.HI")) << "a game left with Esc has no score for the table";
}

// The menu over the small play archive and a level file of one level.
class MainMenuGameTest : public LevelScreenTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startWithPlayArchive("pairpix_menu_game_"));
        setPointerRange(0, 318, 0, 198);
    }
    void TearDown() override { stopLevelScreen(); }
};

// A game that ended shows its final score in the table, where the player
// names it; the menu then clears the score and the game.
TEST_F(MainMenuGameTest, AnEndedGameGoesToTheTableWithItsFinalScore) {
    FixtureLevel level;
    level.tiles = {{2, 2, 11}, {3, 2, 11}};
    level.time = 40;
    level.powerUps[0] = level.powerUps[1] = level.powerUps[2] = 3;  // 2700 bonus points
    appendFixtureLevel(level);
    installScriptFromNow("wait 100\nclick 3 100\n"  // the play item
                         "wait 1000\nclick " + cellSpot(2, 2) + "\nwait 200\nclick " + cellSpot(3, 2) +
                         "\nwait 6000\n"  // the bonus, then the name
                         "key z\nwait 300\nkey e\nwait 300\nkey d\nwait 300\nkey enter\n"
                         "wait 3000\nkey esc\n"  // the finished table
                         "wait 1000\nclick 3 180\n"  // the quit item
                         "wait 20000\nquit\n");
    EXPECT_NO_THROW(mainMenu()) << "the menu did not come back to its quit item";
    EXPECT_EQ(gameState.score, 0);
    EXPECT_EQ(gameState.inPlay, 0);
    std::vector<uint8_t> table = readBytes(folder / "RESOURCE.HI");
    ASSERT_EQ(table.size(), 380u) << "the table was not shown";
    bool found = false;
    for (int i = 0; i < 20; ++i) {
        if (std::memcmp(table.data() + 80 + 15 * i, "zed", 3) != 0) continue;
        found = true;
        int32_t score = 0;
        std::memcpy(&score, table.data() + 4 * i, 4);
        EXPECT_GT(score, 30 + 2700);
        EXPECT_LE(score, 30 + 2700 + 40 + 2);
    }
    EXPECT_TRUE(found) << "the final score was not entered";
}

// F2 through the menu: the moves are silent after it, F2 again gives them back.
TEST_F(MainMenuTest, SoundKeySilencesTheMovesUntilPressedAgain) {
    EXPECT_TRUE(menuReturns("wait 100\nkey f2\nwait 100\nkey down\nwait 100\nkey f2\nwait 100\nkey down\n"
                            "wait 100\nkey enter\n"));
    std::vector<int> tones = tonesHeard();
    EXPECT_EQ(countOf(tones, 600), 2);
    EXPECT_EQ(countOf(tones, 300), 1);
    EXPECT_EQ(soundOn, 1);
}

// F1 twice in the menu: the music goes off, then on with the song of the
// level the game state holds.
TEST_F(MainMenuTest, MusicKeyStartsTheSongOfTheCurrentLevel) {
    fs::path music = fs::path(PAIRPIX_DATA_DIR) / "RESOURCE.MUS";
    if (!fs::exists(music)) GTEST_SKIP() << "no generated RESOURCE.MUS yet";
    fs::copy_file(music, "RESOURCE.MUS");
    std::vector<uint8_t> file = readBytes("RESOURCE.MUS");
    ASSERT_EQ(installFmChip(FmChipKind::FAST), 0);
    ASSERT_EQ(initMusic(), 0);
    ASSERT_EQ(musicOn, 1);
    gameState.level = 3;
    EXPECT_TRUE(menuReturns("wait 100\nkey f1\nwait 100\nkey f1\nwait 100\nclick 3 180\n"));
    EXPECT_EQ(musicOn, 1);
    EXPECT_EQ(songPlaying, 1);
    EXPECT_EQ(countOf(tonesHeard(), 600), 2);
    const SongPlace& place = songTable[songForLevel(3)];
    EXPECT_EQ(std::memcmp(musicBuffer, file.data() + place.offset, 64), 0);
    stopSong();
}

}  // namespace
