// The play loop driven through the headless host: a small level file and
// picture archive in a scratch folder, scripted clicks and keys on the
// virtual clock, and how the game ended, the score, the board, the speaker
// and the screen afterwards.
#include "game/play_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/game_test_archive.h"
#include "game/level_file.h"
#include "input/input.h"
#include "input/pointer.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/dos_file.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "platform/speaker.h"
#include "resources/z_archive.h"
#include "sound/music.h"
#include "sound/speaker_effects.h"
#include "ui/dialog.h"
#include "ui/screen_driver.h"

#include "support/board_script.h"
#include "support/fixture_levels.h"
#include "support/level_screen_fixture.h"
#include "support/scratch_folder.h"
#include "support/test_host.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {

namespace fs = std::filesystem;

class PlayLoopTest : public LevelScreenTest {
protected:
    void SetUp() override { startWithPlayArchive("pairpix_play_"); }
    void TearDown() override { stopLevelScreen(); }

    // The two-pair level most cases use: code 5 at A (0, 0) and B (1, 0),
    // code 6 at C (3, 0) and D (4, 0), a lone tile far away so that the
    // board is never cleared, and below A a pair of gates around a wall
    // (they connect through the rim).
    static FixtureLevel twoPairs() {
        FixtureLevel plan;
        plan.tiles = {{0, 0, 5}, {1, 0, 5}, {3, 0, 6}, {4, 0, 6}, {12, 6, 9},
                      {0, 1, GATE_SHORT}, {0, 2, WALL}, {0, 3, GATE_SHORT}};
        return plan;
    }

    // Runs one game with the script (times from now on the virtual clock);
    // gives the speaker changes heard meanwhile. How it ended goes to `ended`.
    std::vector<SpeakerChange> play(const std::string& text) {
        installScriptFromNow(text);
        clearSpeaker();
        try {
            ended = playGame();
        } catch (const HostQuit&) {
            ADD_FAILURE() << "the game did not end within the host's time limit";
        }
        return takeSpeakerChanges();
    }

    static int code(int column, int row) { return board.cells[cellIndex(column, row)]; }
    bool highScoreFileExists() const { return fs::exists(folder / "RESOURCE.HI"); }

    int ended = -1;
};

// ---- The cursor ---------------------------------------------------------------------

TEST(PlayCursorTest, ArrowKeysFollowTheBoardAndButtonRules) {
    struct Case {
        int from, key, to;
    } cases[] = {
        // column 0: Left leads to the buttons only from rows 4..6
        {cellIndex(0, 2), KEY_LEFT, cellIndex(0, 2)}, {cellIndex(0, 4), KEY_LEFT, BUTTON_PASSWORD},
        {cellIndex(0, 5), KEY_LEFT, BUTTON_AUTO_PAIRS}, {cellIndex(0, 6), KEY_LEFT, BUTTON_BUY_TIME},
        {cellIndex(0, 0), KEY_LEFT, cellIndex(0, 0)},
        // inside the board and at its other edges
        {cellIndex(3, 3), KEY_LEFT, cellIndex(2, 3)}, {cellIndex(3, 3), KEY_RIGHT, cellIndex(4, 3)},
        {cellIndex(3, 3), KEY_UP, cellIndex(3, 2)}, {cellIndex(3, 3), KEY_DOWN, cellIndex(3, 4)},
        {cellIndex(12, 0), KEY_RIGHT, cellIndex(12, 0)}, {cellIndex(12, 0), KEY_UP, cellIndex(12, 0)},
        {cellIndex(12, 6), KEY_DOWN, cellIndex(12, 6)}, {cellIndex(12, 6), KEY_RIGHT, cellIndex(12, 6)},
        // the buttons
        {BUTTON_PASSWORD, KEY_RIGHT, cellIndex(0, 4)}, {BUTTON_AUTO_PAIRS, KEY_RIGHT, cellIndex(0, 5)},
        {BUTTON_PICK_PAIR, KEY_RIGHT, cellIndex(0, 5)}, {BUTTON_BUY_TIME, KEY_RIGHT, cellIndex(0, 6)},
        {BUTTON_LIFT_SPECIALS, KEY_RIGHT, cellIndex(0, 6)}, {BUTTON_PASSWORD, KEY_UP, cellIndex(0, 4)},
        {BUTTON_PICK_PAIR, KEY_UP, BUTTON_AUTO_PAIRS}, {BUTTON_LIFT_SPECIALS, KEY_UP, BUTTON_BUY_TIME},
        {BUTTON_PASSWORD, KEY_DOWN, BUTTON_AUTO_PAIRS}, {BUTTON_BUY_TIME, KEY_DOWN, BUTTON_LIFT_SPECIALS},
        {BUTTON_LIFT_SPECIALS, KEY_DOWN, BUTTON_LIFT_SPECIALS}, {BUTTON_AUTO_PAIRS, KEY_LEFT, BUTTON_AUTO_PAIRS},
        // other keys leave the cursor
        {cellIndex(3, 3), KEY_ENTER, cellIndex(3, 3)}, {BUTTON_PASSWORD, KEY_F5, BUTTON_PASSWORD},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cursorAfterKey(c.from, c.key), c.to) << "from " << c.from << " key " << c.key;
}

// ---- Picking -------------------------------------------------------------------------

TEST_F(PlayLoopTest, PairsMatchedByMouseAndByKeyboardScoreThirtyAndTwoUnitsEach) {
    FixtureLevel plan = twoPairs();
    // Two more pairs for the keyboard: (0, 4)/(0, 5) and (6, 3)/(6, 4).
    plan.tiles.insert(plan.tiles.end(), {{0, 4, 7}, {0, 5, 7}, {6, 3, 8}, {6, 4, 8}});
    appendFixtureLevel(plan);
    // Each step waits out the hop and the removal of the pair before the
    // next input. The keys first: a pointer left over the board would lead
    // them.
    std::string script = "wait 400\n"
                         "key f7\n"        // a side button by key: the cursor stays on 91
                         "wait 400\n"
                         "key right\n"     // 91 -> (0, 4)
                         "wait 400\nkey enter\nwait 400\n"
                         "key down\n"      // (0, 5)
                         "wait 400\nkey enter\nwait 400\n"
                         "move 165 106\n"  // over (5, 3): the keys go on from there
                         "wait 400\nkey right\nwait 400\nkey enter\nwait 400\n"
                         "key down\nwait 400\nkey enter\nwait 400\n"
                         "click " + cellSpot(0, 0) + "\nwait 400\nclick " + cellSpot(1, 0) + "\nwait 600\nkey esc\n";
    uint32_t start = biosTickCount();
    play(script);
    // The countdown took one unit for every 18 ticks the run lasted.
    int unitsPassed = static_cast<int>((biosTickCount() - start) / 18);
    EXPECT_EQ(gameState.score, 3 * 30);
    EXPECT_NEAR(gameState.timeLeft, 500 + 3 * 2 - unitsPassed, 1);
    for (FixtureTile t : std::vector<FixtureTile>{{0, 0, 0}, {1, 0, 0}, {0, 4, 0}, {0, 5, 0}, {6, 3, 0}, {6, 4, 0}})
        EXPECT_EQ(code(t.column, t.row), EMPTY) << t.column << "," << t.row;
    EXPECT_EQ(playState.cursorCell, cellIndex(1, 0));  // a clicked cell takes the cursor
    EXPECT_EQ(ended, GAME_LEFT);
    EXPECT_EQ(gameState.inPlay, 0);
    EXPECT_FALSE(highScoreFileExists()) << "Esc leads back without the table";
}

TEST_F(PlayLoopTest, ClicksThatMustNotPick) {
    const std::string A = cellSpot(0, 0), B = cellSpot(1, 0), C = cellSpot(3, 0), D = cellSpot(4, 0);
    const std::string gate = cellSpot(0, 1), wall = cellSpot(0, 2), empty = cellSpot(1, 1);
    const std::string openGates = "click " + gate + "\nclick " + cellSpot(0, 3) + "\n";
    struct Case {
        const char* what;
        std::string script;
        int score;  // 30 when A and B were matched
        bool gatesOpen;
    } cases[] = {
        {"a pair", "click " + A + "\nclick " + B, 30, false},
        {"the first pick clicked again stays", "click " + A + "\nclick " + A + "\nclick " + B, 30, false},
        // C drops A and does not become the first pick: D starts a new
        // pick, which B then fails.
        {"different tiles drop the pick", "click " + A + "\nclick " + C + "\nclick " + D + "\nclick " + B, 0, false},
        {"empty cells, open gates and walls are not picked",
         openGates + "click " + wall + "\nclick " + gate + "\nclick " + empty + "\nclick " + A + "\nclick " +
             wall + "\nclick " + gate + "\nclick " + empty + "\nclick " + B,
         30, true},
        {"Enter outside the board and the buttons", "click " + A + "\nmove 10 10\nwait 100\nkey enter\nclick " + B,
         30, false},
        {"Enter below the board", "click " + A + "\nmove 150 196\nwait 100\nkey enter\nclick " + B, 30, false},
        {"a right click alone", "move " + A + "\ndown right\nwait 100\nup right\nwait 100\nclick " + B, 0, false},
        {"pressed on a cell, released elsewhere",
         "move " + A + "\ndown left\nwait 100\nmove 250 196\nwait 100\nup left\nwait 100\nclick " + B, 30, false},
        {"pressed outside, released on a tile",
         "move 250 196\ndown left\nwait 100\nmove " + A + "\nwait 100\nup left\nwait 100\nclick " + B, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeLevelFile();
        fs::remove(folder / "RESOURCE.LVL");
        levelFile.levelCount = 0;
        ASSERT_EQ(openLevelFile(), LEVEL_OK);
        appendFixtureLevel(twoPairs());
        resetGameState();
        std::string script = "wait 100\n";
        for (char ch : c.script) script += ch == '\n' ? std::string("\nwait 150\n") : std::string(1, ch);
        play(script + "\nwait 300\nkey esc\n");
        EXPECT_EQ(gameState.score, c.score);
        EXPECT_EQ(code(0, 0), c.score ? EMPTY : 5);
        EXPECT_EQ(code(1, 0), c.score ? EMPTY : 5);
        EXPECT_EQ(code(3, 0), 6);
        EXPECT_EQ(code(4, 0), 6);
        EXPECT_EQ(code(0, 1), c.gatesOpen ? -GATE_SHORT : GATE_SHORT);
        EXPECT_EQ(code(0, 2), WALL);
    }
}

TEST_F(PlayLoopTest, PickingSoundsLowThenHighForDifferentTiles) {
    appendFixtureLevel(twoPairs());
    std::string script = "wait 100\nclick " + cellSpot(0, 0) + "\nwait 200\nclick " + cellSpot(3, 0) +
                         "\nwait 200\nclick " + cellSpot(0, 2) + "\nwait 200\nkey esc\n";
    std::vector<SpeakerChange> heard = play(script);
    EXPECT_EQ(tonesOf(heard, 2600), 1);
    EXPECT_GE(tonesOf(heard, 400), 1);  // the first pick (the countdown clicks at 400 Hz too)
}

TEST_F(PlayLoopTest, MatchedGatesOpenWithoutScoreOrTime) {
    FixtureLevel plan = twoPairs();
    plan.tiles.insert(plan.tiles.end(), {{6, 0, GATE_MEDIUM}, {7, 0, GATE_MEDIUM}});
    appendFixtureLevel(plan);
    play("wait 100\nclick " + cellSpot(6, 0) + "\nwait 200\nclick " + cellSpot(7, 0) + "\nwait 300\nkey esc\n");
    EXPECT_EQ(code(6, 0), -GATE_MEDIUM);
    EXPECT_EQ(code(7, 0), -GATE_MEDIUM);
    EXPECT_EQ(gameState.score, 0);
}

// ---- The hot keys ------------------------------------------------------------------------

// F1 and F2 both work in play, each with its acknowledgement tone (the
// countdown's clicks are lower).
TEST_F(PlayLoopTest, TheMusicAndSoundKeysWorkInPlay) {
    appendFixtureLevel(twoPairs());
    musicOn = 0;
    std::vector<SpeakerChange> heard = play("wait 100\nkey f1\nwait 100\nkey f2\nwait 100\nkey esc\n");
    EXPECT_EQ(musicOn, 1);
    EXPECT_EQ(soundOn, 0);
    EXPECT_EQ(tonesOf(heard, 600), 2);
    musicOn = 0;
    soundOn = 1;
}

// ---- The ends of a game ----------------------------------------------------------------

// The part of an RGB rendering that the GAME OVER banner covers.
std::vector<uint8_t> bannerArea(const uint8_t* rgb, int width, int height) {
    int scale = width / SCREEN_WIDTH;
    EXPECT_EQ(height, SCREEN_HEIGHT * scale);
    int x0 = PLACE_GAME_OVER.x * scale, x1 = (PLACE_GAME_OVER.x + messageWidth(9)) * scale;
    int y0 = MESSAGE_Y * scale, y1 = (MESSAGE_Y + MESSAGE_HEIGHT) * scale;
    std::vector<uint8_t> area;
    for (int y = y0; y < y1; ++y) area.insert(area.end(), rgb + 3 * (y * width + x0), rgb + 3 * (y * width + x1));
    return area;
}

// The game ends for the table, which is the caller's to show.
TEST_F(PlayLoopTest, TimeRunningOutShowsGameOverThenEndsTheGame) {
    FixtureLevel plan = twoPairs();
    plan.time = 3;
    appendFixtureLevel(plan);
    std::string shot = (folder / "game_over.png").string();
    // Time is out after about 3 s; the banner stays for the tones and 2 s.
    std::vector<SpeakerChange> heard = play("wait 4500\nshot " + shot + "\n");
    EXPECT_EQ(ended, GAME_ENDED);
    EXPECT_EQ(gameState.score, 0);
    EXPECT_EQ(tonesOf(heard, 1700), 1);
    EXPECT_GE(tonesOf(heard, 1800), 1);
    EXPECT_FALSE(highScoreFileExists()) << "the play loop showed the table itself";

    // The frame of the shot shows the banner exactly as showMessage draws it.
    int width = 0, height = 0, components = 0;
    uint8_t* shown = stbi_load(shot.c_str(), &width, &height, &components, 3);
    ASSERT_NE(shown, nullptr);
    std::vector<uint8_t> shownArea = bannerArea(shown, width, height);
    stbi_image_free(shown);
    setVideoMode(CARD_VGA, MODE_GRAPHICS);
    restoreGamePalette();
    resetPointer();
    showMessage(PLACE_GAME_OVER, TEXT_GAME_OVER);
    RgbImage expected;
    renderDisplay(expected);
    EXPECT_TRUE(shownArea == bannerArea(expected.pixels.data(), expected.width, expected.height));
}

// The final score is left for the table: two pairs, both time bonuses and
// nine power-ups.
TEST_F(PlayLoopTest, ClearingTheLastLevelLeadsThroughTheNextLevelToTheEnd) {
    FixtureLevel first;
    first.tiles = {{2, 2, 11}, {3, 2, 11}};
    first.time = 40;
    FixtureLevel second;
    second.tiles = {{5, 5, 12}, {5, 6, 12}, {8, 0, WALL}};
    second.time = 20;
    second.powerUps[0] = 3;
    second.powerUps[1] = 3;
    second.powerUps[2] = 3;  // 2700 bonus points: a score for the table
    appendFixtureLevel(first);
    appendFixtureLevel(second);
    std::string script = "wait 100\nclick " + cellSpot(2, 2) + "\nwait 200\nclick " + cellSpot(3, 2) +
                         "\nwait 2000\n"  // the bonus of level 1
                         "click " + cellSpot(5, 5) + "\nwait 200\nclick " + cellSpot(5, 6) + "\n";
    play(script);
    EXPECT_EQ(ended, GAME_ENDED);
    EXPECT_EQ(gameState.level, 3);
    EXPECT_GT(gameState.score, 60 + 2700);
    EXPECT_LE(gameState.score, 60 + 2700 + 40 + 2 + 20 + 2);
    EXPECT_FALSE(highScoreFileExists()) << "the play loop showed the table itself";
}

}  // namespace
