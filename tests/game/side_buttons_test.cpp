// The side buttons driven through a real game on the headless host: a small
// level file and picture archive in a scratch folder, scripted keys and
// clicks on the virtual clock, then the score, time, uses left, board,
// speaker and screen.
#include "game/side_buttons.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/game_test_archive.h"
#include "game/level_file.h"
#include "game/play_loop.h"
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
#include "sound/speaker_effects.h"
#include "ui/font.h"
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

constexpr int PIP_COLOUR_OF_FIRST_POWER_UP = 10 + FIRST_COUNTER_ICON_ENTRY;

// Code 5 at (1, 1) walled in on all four sides, its partner at (5, 5): a
// pair that only a power-up can take.
std::vector<FixtureTile> walledInPair() {
    return {{1, 1, 5}, {0, 1, WALL}, {2, 1, WALL}, {1, 0, WALL}, {1, 2, WALL}, {5, 5, 5}};
}

constexpr FixtureTile LONE_TILE = {12, 6, 9};  // keeps the board from being cleared

class SideButtonsTest : public LevelScreenTest {
protected:
    void SetUp() override { startWithPlayArchive("pairpix_buttons_"); }
    void TearDown() override { stopLevelScreen(); }

    // Starts the level file afresh with these levels.
    void useLevels(const std::vector<FixtureLevel>& levels) {
        closeLevelFile();
        fs::remove(folder / "RESOURCE.LVL");
        levelFile.levelCount = 0;
        ASSERT_EQ(openLevelFile(), LEVEL_OK);
        for (const FixtureLevel& level : levels) ASSERT_NO_FATAL_FAILURE(appendFixtureLevel(level));
        resetGameState();
    }

    // One game with the script (times from now); the speaker meanwhile.
    // How it ended goes to `ended`.
    std::vector<SpeakerChange> play(const std::string& text, int32_t score = 0) {
        installScriptFromNow(text);
        clearSpeaker();
        gameState.score = score;
        startTick = biosTickCount();
        try {
            ended = playGame();
        } catch (const HostQuit&) {
            ADD_FAILURE() << "the game did not end within the host's time limit";
        }
        return takeSpeakerChanges();
    }

    uint32_t ticksTaken() const { return biosTickCount() - startTick; }
    static int code(int column, int row) { return board.cells[cellIndex(column, row)]; }

    uint32_t startTick = 0;
    int ended = -1;
};

// ---- Auto pairs (92, F5) ----------------------------------------------------------------

TEST_F(SideButtonsTest, AutoPairsRemovesUpToThreePairsInBoardOrderAndCostsOnlyWhenItFindsOne) {
    struct Case {
        const char* what;
        std::vector<FixtureTile> tiles;
        std::vector<FixtureTile> gone, left;
        int pairs;
    } cases[] = {
        {"one connectable pair", {{3, 3, 7}, {3, 5, 7}, LONE_TILE}, {{3, 3, 7}, {3, 5, 7}}, {LONE_TILE}, 1},
        {"no connectable pair", walledInPair(), {}, {{1, 1, 5}, {5, 5, 5}}, 0},
        // Codes 2, 3, 4, 5 in columns 6, 2, 4, 0: the three lowest cells go
        // first whatever their code, and no more than three.
        {"board order",
         {{0, 0, 5}, {0, 1, 5}, {2, 0, 3}, {2, 1, 3}, {4, 0, 4}, {4, 1, 4}, {6, 0, 2}, {6, 1, 2}, LONE_TILE},
         {{0, 0, 5}, {0, 1, 5}, {2, 0, 3}, {2, 1, 3}, {4, 0, 4}, {4, 1, 4}},
         {{6, 0, 2}, {6, 1, 2}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureLevel level;
        level.tiles = c.tiles;
        level.powerUps[0] = 2;
        useLevels({level});
        std::vector<SpeakerChange> heard = play("wait 40\nkey f5\nwait 600\nkey esc\n");
        ASSERT_LT(ticksTaken(), 18u) << "the run took more than one unit";
        EXPECT_EQ(gameState.score, 30 * c.pairs);
        EXPECT_EQ(gameState.timeLeft, 500 + 2 * c.pairs);
        EXPECT_EQ(gameState.powerUps[0], c.pairs ? 1 : 2);
        EXPECT_EQ(tonesOf(heard, 2300), 1) << "the press shows in every case";
        for (const FixtureTile& t : c.gone) EXPECT_EQ(code(t.column, t.row), EMPTY) << t.column << "," << t.row;
        for (const FixtureTile& t : c.left) EXPECT_EQ(code(t.column, t.row), t.code) << t.column << "," << t.row;
        // One pip fewer after a use: the place at x 12 shows from a count of 2.
        EXPECT_EQ(displayMemory()[PIPS_TOP * 320 + 12], c.pairs ? 0 : PIP_COLOUR_OF_FIRST_POWER_UP);
        EXPECT_EQ(displayMemory()[PIPS_TOP * 320 + 20], PIP_COLOUR_OF_FIRST_POWER_UP);
    }
}

TEST_F(SideButtonsTest, PowerUpsWithoutUsesAreRefusedWithoutThePress) {
    FixtureLevel level;
    level.tiles = {{3, 3, 7}, {3, 5, 7}, LONE_TILE};
    useLevels({level});
    std::vector<SpeakerChange> heard =
        play("wait 40\nkey f5\nwait 100\nkey f6\nwait 100\nkey f7\nwait 100\nkey f8\nwait 100\nkey esc\n", 100);
    EXPECT_EQ(tonesOf(heard, 2300), 0);
    EXPECT_EQ(gameState.score, 100);
    EXPECT_EQ(code(3, 3), 7);
    for (int16_t uses : gameState.powerUps) EXPECT_EQ(uses, 0);
}

// ---- Pick any pair (93, F6) -------------------------------------------------------------

TEST_F(SideButtonsTest, PickAnyPairTakesAPairWithoutAPathForScoreOnly) {
    FixtureLevel level;
    level.tiles = walledInPair();
    level.tiles.push_back(LONE_TILE);
    level.powerUps[1] = 3;
    useLevels({level});
    play("wait 40\nkey f6\nwait 100\nclick " + cellSpot(1, 1) + "\nwait 120\nclick " + cellSpot(5, 5) +
         "\nwait 400\nkey esc\n");
    ASSERT_LT(ticksTaken(), 18u) << "the run took more than one unit";
    EXPECT_EQ(code(1, 1), EMPTY);
    EXPECT_EQ(code(5, 5), EMPTY);
    EXPECT_EQ(code(0, 1), WALL);
    EXPECT_EQ(gameState.score, 30);
    EXPECT_EQ(gameState.timeLeft, 500) << "no time for the free pair";
    EXPECT_EQ(gameState.powerUps[1], 2);
    EXPECT_EQ(pointerState.animated, 0) << "the hand is back";
    int x = 0, y = 0;
    pointerSpot(BUTTON_PASSWORD, &x, &y);  // F6 left the loop's cursor on 91
    EXPECT_EQ(pointerState.requestedX, x);
    EXPECT_EQ(pointerState.requestedY, y);
}

// Play picks closed gates; the free pair takes ordinary tiles only.
TEST_F(SideButtonsTest, PickAnyPairLeavesAPairOfClosedGatesAlone) {
    FixtureLevel level;
    level.tiles = {{3, 3, GATE_LONG}, {3, 4, GATE_LONG}, LONE_TILE};
    level.powerUps[1] = 1;
    useLevels({level});
    play("wait 40\nkey f6\nwait 100\nclick " + cellSpot(3, 3) + "\nwait 120\nclick " + cellSpot(3, 4) +
         "\nwait 400\nkey esc\nwait 100\nkey esc\n");
    EXPECT_EQ(code(3, 3), GATE_LONG);
    EXPECT_EQ(code(3, 4), GATE_LONG);
    EXPECT_EQ(gameState.score, 0);
    EXPECT_EQ(gameState.powerUps[1], 1) << "left without a pair, the use is given back";
}

TEST_F(SideButtonsTest, PickAnyPairLeftWithoutAPairGivesTheUseBack) {
    struct Case {
        const char* what;
        int time;
        std::string script;
        bool gameOver;
    } cases[] = {
        // Esc leaves only the power-up: the pair clicked afterwards is matched.
        {"Esc", 500, "key f6\nwait 100\nkey esc\nwait 100\nclick " + cellSpot(3, 3) + "\nwait 100\nclick " + cellSpot(3, 5) +
                         "\nwait 300\nkey esc\n",
         false},
        {"a first pick, then Esc", 500,
         "key f6\nwait 100\nclick " + cellSpot(3, 3) + "\nwait 100\nkey esc\nwait 100\nkey esc\n",
         false},
        // Game over follows.
        {"the time running out", 2, "key f6\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureLevel level;
        level.tiles = {{3, 3, 7}, {3, 5, 7}, LONE_TILE};
        level.time = c.time;
        level.powerUps[1] = 1;
        useLevels({level});
        play("wait 40\n" + c.script);
        if (c.gameOver) {
            EXPECT_EQ(gameState.timeLeft, 0);
            EXPECT_EQ(code(3, 3), 7);
            EXPECT_EQ(ended, GAME_ENDED);
        } else {
            EXPECT_EQ(ended, GAME_LEFT);
            EXPECT_EQ(code(3, 3), c.what[0] == 'E' ? EMPTY : 7);
            EXPECT_EQ(gameState.score, c.what[0] == 'E' ? 30 : 0);
        }
        EXPECT_EQ(gameState.powerUps[1], 1);
        EXPECT_EQ(pointerState.animated, 0);
    }
}

TEST(PowerUpCursorTest, LeftAndRightAreClampedToTheBoardNotStoppedAtItsEdge) {
    struct Case {
        int from, key, to;
    } cases[] = {
        {cellIndex(12, 0), KEY_RIGHT, 90}, {cellIndex(12, 6), KEY_RIGHT, 90}, {cellIndex(0, 6), KEY_LEFT, 0},
        {cellIndex(0, 0), KEY_LEFT, 0},    {cellIndex(5, 3), KEY_LEFT, cellIndex(4, 3)},
        {cellIndex(5, 3), KEY_RIGHT, cellIndex(6, 3)},
        {cellIndex(5, 0), KEY_UP, cellIndex(5, 0)},   {cellIndex(5, 6), KEY_DOWN, cellIndex(5, 6)},
        {cellIndex(5, 3), KEY_UP, cellIndex(5, 2)},   {cellIndex(5, 3), KEY_DOWN, cellIndex(5, 4)},
        {cellIndex(5, 3), KEY_F5, cellIndex(5, 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(powerUpCursorAfterKey(c.from, c.key), c.to) << "from " << c.from << " key " << c.key;
}

TEST_F(SideButtonsTest, PickAnyPairByKeyboardFromTheMiddleToBothCorners) {
    FixtureLevel level;
    level.tiles = {{12, 6, 8}, {0, 0, 8}, {1, 3, 9}, {1, 1, WALL}, {0, 1, WALL}, {1, 0, WALL}, {5, 5, 9}};
    level.powerUps[1] = 1;
    useLevels({level});
    // Cell 45 up to row 0 (cell 42), right to column 12 (cell 84), once more
    // to cell 90; from there thirteen times left ends on cell 0.
    std::string script = "wait 40\nkey f6\nwait 100\n";
    auto press = [&](const char* key, int times) {
        // Keys typed faster than the loop reads them would be dropped.
        for (int i = 0; i < times; ++i) script += std::string("key ") + key + "\nwait 100\n";
    };
    press("up", 3);
    press("right", 7);
    script += "key enter\nwait 150\n";
    press("left", 13);
    script += "key enter\nwait 400\nkey esc\n";
    play(script);
    EXPECT_EQ(code(12, 6), EMPTY);
    EXPECT_EQ(code(0, 0), EMPTY);
    EXPECT_EQ(gameState.score, 30);
    EXPECT_EQ(gameState.powerUps[1], 0);
}

// ---- Buy time (94, F7) -----------------------------------------------------------------------

TEST_F(SideButtonsTest, BuyTimeTurnsThirtyPointsIntoAUnitAtMostFifteenTimes) {
    struct Case {
        int32_t score, scoreAfter;
        int units;
        int16_t usesAfter;
    } cases[] = {
        {100, 10, 3, 1},
        {29, 29, 0, 2},   // the press shows, nothing else
        {30, 0, 1, 1},
        {1000, 550, 15, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        FixtureLevel level;
        level.tiles = {LONE_TILE};
        level.powerUps[2] = 2;
        useLevels({level});
        // Fifteen steps take 1.2 s: every run lasts between one and two units
        // and so loses exactly one to the countdown.
        std::vector<SpeakerChange> heard = play("wait 40\nkey f7\nwait 1500\nkey esc\n", c.score);
        ASSERT_GT(ticksTaken(), 18u);
        ASSERT_LT(ticksTaken(), 36u);
        EXPECT_EQ(gameState.score, c.scoreAfter);
        EXPECT_EQ(gameState.powerUps[2], c.usesAfter);
        EXPECT_EQ(tonesOf(heard, 2300), 1);
        EXPECT_EQ(tonesOf(heard, 550), c.units);
        EXPECT_EQ(gameState.timeLeft, 500 + c.units - 1);
    }
}

// ---- Lift specials (95, F8) -------------------------------------------------------------------

// True when some pixel of the time field in the PNG shows pure red.
bool timeFieldShowsRed(const std::string& png) {
    int width = 0, height = 0, components = 0;
    uint8_t* rgb = stbi_load(png.c_str(), &width, &height, &components, 3);
    if (rgb == nullptr) return false;
    int scale = width / 320;
    bool red = false;
    for (int y = TIME_FIELD_Y * scale; y < (TIME_FIELD_Y + 7) * scale; ++y) {
        for (int x = TIME_FIELD_X * scale; x < (TIME_FIELD_X + 24) * scale; ++x) {
            const uint8_t* p = rgb + 3 * (y * width + x);
            if (p[0] == 255 && p[1] == 0 && p[2] == 0) red = true;
        }
    }
    stbi_image_free(rgb);
    return red;
}

TEST_F(SideButtonsTest, LiftSpecialsOnABoardWithoutSpecialsStillGivesTheRedPeriod) {
    FixtureLevel level;
    level.tiles = {{3, 3, 7}, {3, 5, 7}, LONE_TILE};
    level.powerUps[0] = 1;
    level.powerUps[3] = 1;
    useLevels({level});
    uint8_t before[3];
    getDacEntry(223, &before[0], &before[1], &before[2]);
    std::string shot = (folder / "period.png").string();
    std::vector<SpeakerChange> heard =
        play("wait 40\nkey f8\nwait 5000\nshot " + shot + "\nkey esc\nkey f5\nwait 11000\nkey esc\n");
    EXPECT_TRUE(timeFieldShowsRed(shot));
    EXPECT_EQ(gameState.powerUps[3], 0);
    // The level's time stood still for the 15 units of the period.
    EXPECT_GE(ticksTaken(), 15u * 18u);
    EXPECT_GE(gameState.timeLeft, 499);
    EXPECT_LE(gameState.timeLeft, 500);
    // Counted like a level's last 15 units: four clicks a unit.
    EXPECT_GE(tonesOf(heard, 400), 50);
    uint8_t after[3];
    getDacEntry(223, &after[0], &after[1], &after[2]);
    EXPECT_TRUE(std::equal(before, before + 3, after));
    EXPECT_EQ(code(3, 3), 7) << "Esc and F5 do nothing in the period";
    EXPECT_EQ(gameState.powerUps[0], 1);
}

TEST_F(SideButtonsTest, LiftSpecialsLetsAWalledInPairBeMatchedThenPutsTheWallsBack) {
    FixtureLevel level;
    level.tiles = walledInPair();
    level.tiles.insert(level.tiles.end(), {{8, 2, GATE_MEDIUM}, {10, 2, GATE_MEDIUM}, LONE_TILE});
    level.powerUps[3] = 1;
    useLevels({level});
    play("wait 40\nkey f8\nwait 500\nclick " + cellSpot(1, 1) + "\nwait 150\nclick " + cellSpot(5, 5) +
         "\nwait 15500\nkey esc\n");
    EXPECT_EQ(code(1, 1), EMPTY);
    EXPECT_EQ(code(5, 5), EMPTY);
    EXPECT_EQ(gameState.score, 30);
    for (FixtureTile t : walledInPair()) {
        if (t.code == WALL) {
            EXPECT_EQ(code(t.column, t.row), WALL) << t.column << "," << t.row;
        }
    }
    EXPECT_EQ(code(8, 2), GATE_MEDIUM);
    EXPECT_EQ(code(10, 2), GATE_MEDIUM);
    EXPECT_GE(gameState.timeLeft, 499);
    // The walls and gates are drawn again: their faces show at their cells.
    EXPECT_EQ(displayMemory()[cellScreenY(cellIndex(0, 1)) * 320 + cellScreenX(cellIndex(0, 1)) + 10], 10 + 1 + WALL);
}

TEST_F(SideButtonsTest, ClearingTheBoardInThePeriodEndsItAndTheLevel) {
    FixtureLevel first;
    first.tiles = walledInPair();
    first.time = 20;  // a short bonus
    first.powerUps[3] = 1;
    FixtureLevel second;
    second.tiles = {LONE_TILE, {0, 0, 9}};
    useLevels({first, second});
    play("wait 40\nkey f8\nwait 500\nclick " + cellSpot(1, 1) + "\nwait 150\nclick " + cellSpot(5, 5) +
         "\nwait 5000\nkey esc\n");
    EXPECT_EQ(gameState.level, 2);
    EXPECT_LT(ticksTaken(), 15u * 18u) << "the period ended with the cleared board";
}

// ---- The password jump (91) ------------------------------------------------------------------

TEST_F(SideButtonsTest, PasswordJumpLoadsTheLevelWithThatPasswordFromItsStart) {
    struct Case {
        const char* typed;
        int level;
        int32_t score;
    } cases[] = {
        {"seco", 2, 0},   // typed in lower case, stored in upper case
        {"SECO", 2, 0},
        {"NONE", 1, 100},
        {"FRST", 1, 100}, // the current level's own password
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        FixtureLevel first;
        first.tiles = {{3, 3, 7}, {3, 5, 7}, LONE_TILE};
        first.password = "FRST";
        FixtureLevel second;
        second.tiles = {{6, 6, 11}, {7, 6, 11}, {0, 0, 4}};
        second.time = 321;
        second.password = "SECO";
        useLevels({first, second});
        // Each accepted character flips in, and the next cell flips to its
        // waiting mark: about a second for each.
        std::string script = "wait 40\nclick 35 139\nwait 1500\n";
        for (const char* p = c.typed; *p; ++p) script += std::string("key ") + *p + "\nwait 1500\n";
        play(script + "key esc\n", 100);
        EXPECT_EQ(gameState.level, c.level);
        EXPECT_EQ(gameState.score, c.score);
        EXPECT_EQ(code(6, 6), c.level == 2 ? 11 : EMPTY);
        EXPECT_EQ(code(3, 3), c.level == 2 ? EMPTY : 7);
        if (c.level == 2) {
            EXPECT_LE(gameState.timeLeft, 321);
        }
        EXPECT_STREQ(currentPassword, c.level == 2 ? "SECO" : "FRST");
        // The field shows the level's password, not what was typed.
        std::vector<uint8_t> field;
        auto grab = [&] {
            std::vector<uint8_t> area;
            for (int y = PASSWORD_FIELD_Y; y < PASSWORD_FIELD_Y + 8; ++y)
                for (int x = PASSWORD_FIELD_X; x < PASSWORD_FIELD_X + 24; ++x)
                    area.push_back(displayMemory()[y * 320 + x]);
            return area;
        };
        resetPointer();
        field = grab();
        drawText(PASSWORD_FIELD_X, PASSWORD_FIELD_Y, currentPassword, 223, 0);
        EXPECT_TRUE(field == grab());
    }
}

TEST_F(SideButtonsTest, PasswordJumpLeftWithEscChangesNothing) {
    FixtureLevel first;
    first.tiles = {{3, 3, 7}, {3, 5, 7}, LONE_TILE};
    FixtureLevel second;
    second.tiles = {LONE_TILE};
    second.password = "SECO";
    useLevels({first, second});
    std::vector<SpeakerChange> heard =
        play("wait 40\nclick 35 139\nwait 1500\nkey s\nwait 1500\nkey e\nwait 1500\nkey esc\nwait 1500\nkey esc\n", 100);
    EXPECT_EQ(tonesOf(heard, 2300), 1) << "the password button is never refused";
    EXPECT_EQ(gameState.level, 1);
    EXPECT_EQ(gameState.score, 100);
    EXPECT_EQ(gameState.inPlay, 0) << "the second Esc left the game";
}

}  // namespace
