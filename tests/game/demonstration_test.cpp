// The start-up demonstration on the headless host with a small picture
// archive: the whole script and where it leaves the board, and what ends it.
#include "game/demonstration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/game_test_archive.h"
#include "input/input.h"
#include "input/pointer.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/dos_file.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "ui/font.h"
#include "ui/screen_driver.h"

#include "support/fixture_levels.h"
#include "support/scratch_folder.h"
#include "support/test_host.h"

namespace {

// What the script leaves: the wall pair and the three gate pairs, closed.
const std::vector<FixtureTile> LEFT_AT_THE_END = {
    {8, 5, WALL}, {10, 5, WALL}, {2, 1, GATE_LONG}, {4, 1, GATE_LONG},
    {8, 1, GATE_MEDIUM}, {10, 1, GATE_MEDIUM}, {2, 5, GATE_SHORT}, {4, 5, GATE_SHORT},
};

int countTiles() {
    int count = 0;
    for (int cell = 0; cell < BOARD_CELLS; ++cell)
        if (board.cells[cell] != EMPTY) ++count;
    return count;
}

class DemonstrationTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_demo_"));
        startGraphicsTestHost();
        writePlayTestArchive();
        ASSERT_EQ(loadResidentResources(), 0);
    }
    void TearDown() override {
        stopGraphicsTestHost();
        leaveScratchFolder();
    }

    // Runs the demonstration with the script; the seconds it took.
    double run(const std::string& text) {
        double start = installScriptFromNow(text);
        try {
            runDemonstration();
        } catch (const HostQuit&) {
            ADD_FAILURE() << "the demonstration did not end within the host's time limit";
        }
        return hostSeconds() - start;
    }
};

TEST_F(DemonstrationTest, TheBoardHoldsSeventeenPairs) {
    setUpDemonstrationBoard();
    EXPECT_EQ(countTiles(), 34);
    int perCode[WALL + 1] = {};
    for (int cell = 0; cell < BOARD_CELLS; ++cell)
        if (board.cells[cell] >= 0) ++perCode[board.cells[cell]];
    for (int code = 0; code <= WALL; ++code) EXPECT_TRUE(perCode[code] == 0 || perCode[code] == 2) << code;
    EXPECT_EQ(board.cells[cellIndex(3, 1)], 2);
    EXPECT_EQ(board.cells[cellIndex(11, 1)], 37);
    EXPECT_EQ(board.cells[cellIndex(10, 5)], WALL);
    EXPECT_STREQ(currentPassword, DEMONSTRATION_PASSWORD);
    EXPECT_EQ(gameState.timeLeft, 9999);
    EXPECT_EQ(gameState.level, 1);
}

TEST_F(DemonstrationTest, TheScriptEndsWithTheWallsAndSixClosedGatesOnTheBoard) {
    // A held mouse button does not end it.
    double seconds = run("wait 500\nmove 100 100\ndown left\n");
    EXPECT_EQ(countTiles(), static_cast<int>(LEFT_AT_THE_END.size()));
    for (const FixtureTile& t : LEFT_AT_THE_END)
        EXPECT_EQ(board.cells[cellIndex(t.column, t.row)], t.code) << t.column << "," << t.row;
    for (int cell = 0; cell < BOARD_CELLS; ++cell) EXPECT_EQ(cellTimers[cell], 0) << cell;
    // Thirteen pairs matched, about 1.4 s a move besides the paths, and the
    // gate phases: well over half a minute.
    EXPECT_GT(seconds, 30.0);
    // The countdown ran only while paths and removals were drawn.
    EXPECT_LT(gameState.timeLeft, 9999);
    EXPECT_GT(gameState.timeLeft, 9999 - 30);
    // The play screen shows the demonstration's password.
    setPointerVisible(0);
    std::vector<uint8_t> shown(displayMemory(), displayMemory() + 320 * 200);
    drawText(PASSWORD_FIELD_X, PASSWORD_FIELD_Y, DEMONSTRATION_PASSWORD, 223, 0);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), displayMemory()));
}

TEST_F(DemonstrationTest, AKeyEndsItAtTheNextWait) {
    struct Case {
        const char* what;
        std::string script;
        int tilesLeft;
        double longest;
    } cases[] = {
        {"in the first second, before any move", "wait 500\nkey a\n", 34, 0.6},
        // The first move points and hops for 1.4 s after the opening second:
        // a key at 1.5 s ends it before its match.
        {"during the first move", "wait 1500\nkey space\n", 34, 1.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearKeyboard();
        double seconds = run(c.script);
        EXPECT_EQ(countTiles(), c.tilesLeft);
        EXPECT_LT(seconds, c.longest);
        EXPECT_FALSE(dosCharWaiting()) << "the key was read";
    }
}

TEST_F(DemonstrationTest, AMoveReportsTheKeyThatEndedOneOfItsWaits) {
    setUpDemonstrationBoard();
    EXPECT_EQ(playDemoMove(3, 1, 4, 4), 0);
    EXPECT_EQ(board.cells[cellIndex(3, 1)], EMPTY);
    EXPECT_EQ(board.cells[cellIndex(4, 4)], EMPTY);
    enterCharacter('x');
    EXPECT_EQ(playDemoMove(2, 3, 6, 1), 1);
    EXPECT_EQ(board.cells[cellIndex(2, 3)], 11) << "no match after the key";
}

}  // namespace
