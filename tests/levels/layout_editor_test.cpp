// The layout editor driven through the headless host on a copy of the
// generated data: a level is made current, the editor runs a script of
// clicks and keys, and the record it writes on leaving is read back from
// "RESOURCE.LVL". A run that has to be looked at while something waits ends
// with the script's "quit".
#include "levels/layout_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/level_file.h"
#include "input/input.h"
#include "input/pointer.h"
#include "levels/panel_layout.h"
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
#include "ui/font.h"
#include "ui/screen_driver.h"

#include "support/board_script.h"
#include "support/fixture_levels.h"
#include "support/level_screen_fixture.h"
#include "support/scratch_folder.h"
#include "support/screen_checks.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;

// The error sound is the sweep up to 9300 Hz.
int errorSounds(const std::vector<SpeakerChange>& changes) {
    // A change counts only when the tone is switched on with a frequency strictly between 9200 and
    // 9400. The tests compare the result with the number of refused actions, so one sweep has to
    // put exactly one change into that window.
    int count = 0;
    for (const SpeakerChange& c : changes)
        if (c.on && c.frequency > 9200 && c.frequency < 9400) ++count;
    return count;
}

// Builds one script step. The leading wait separates it from the step before, so steps can be
// joined with + in any order. An empty button also drops the space in front of it: clickAt(10, 20,
// "right") gives "wait 400\nclick 10 20 right\n", without the button it ends after 20.
std::string clickAt(int x, int y, const char* button = "") {
    return "wait 400\nclick " + std::to_string(x) + " " + std::to_string(y) + (*button ? " " : "") + button + "\n";
}
// Takes the click point from the editor itself, so the scripts follow the items if their places
// change.
std::string clickItem(int item) {
    int x = 0, y = 0;
    editorSelectionPoint(item, &x, &y);
    return clickAt(x, y);
}
// Cells go through pointerSpot, the items above through editorSelectionPoint; both end in the same
// click step.
std::string clickCell(int column, int row, const char* button = "") {
    int x = 0, y = 0;
    pointerSpot(cellIndex(column, row), &x, &y);
    return clickAt(x, y, button);
}
std::string key(const std::string& name) { return "wait 400\nkey " + name + "\n"; }
std::string clickTimes(int item, int times) {
    std::string script;
    for (int i = 0; i < times; i++) script += clickItem(item);
    return script;
}
// Types the password and leaves with the done button.
std::string leaveWith(const std::string& password) {
    // The password comes first because the done button does not let the editor go without one. A
    // script that ends with this makes run() return false.
    return clickItem(EDITOR_PASSWORD) + typedKeys(password) + clickItem(EDITOR_DONE);
}
// The long wait lets the last action finish and its message appear before the quit, which run()
// reports as true.
const std::string thenQuit = "wait 1500\nquit\n";

// The fixture supplies levels 1 to 30, so the record SetUp appends becomes number 31.
constexpr int EDITED = 31;  // the level the tests edit, behind the 30 generated ones

// Each test starts with a small known level both in memory and at the end of the level file. Tests
// then call run() and look at the board and screen in memory, or at stored() for what reached the
// file.
class LayoutEditorTest : public LevelScreenTest {
protected:
    // The order matters: appendLevel() takes no arguments and stores what the board, the game
    // state and the password hold, so all three are filled before it is called.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startWithGeneratedLevels("pairpix_editor_"));
        // Level 31: pairs of kind 5 at A (0, 0) / B (1, 0) and kind 7 at
        // C (3, 0) / D (4, 0); time 200, counts 1 2 3 0, password "????".
        std::fill(board.cells, board.cells + BOARD_CELLS, static_cast<int8_t>(EMPTY));
        setCell(0, 0, 5);
        setCell(1, 0, 5);
        setCell(3, 0, 7);
        setCell(4, 0, 7);
        gameState.timeLeft = 200;
        int16_t counts[4] = {1, 2, 3, 0};
        std::copy(counts, counts + 4, gameState.powerUps);
        // Five bytes, so that the terminating zero is copied with the four characters.
        std::memcpy(currentPassword, "????", 5);
        ASSERT_EQ(appendLevel(), LEVEL_OK);
        gameState.level = EDITED;
    }
    void TearDown() override {
        stopLevelScreen();
    }

    // Changes only the board in memory; the record in the file stays as it is until the editor is
    // left.
    static void setCell(int column, int row, int code) { board.cells[cellIndex(column, row)] = int8_t(code); }
    static int cell(int column, int row) { return board.cells[cellIndex(column, row)]; }

    // Runs the editor with the script: true when the script's quit ended
    // it, false when the editor was left. The speaker's tones go to `heard`.
    bool run(const std::string& text) {
        // The speaker is emptied before the editor starts and read after it ends, on both ways
        // out, so `heard` holds the tones of this run alone.
        installScriptFromNow(text);
        clearSpeaker();
        bool quit = false;
        // Only the script's quit is caught. Another exception passes through and fails the test.
        try {
            runLayoutEditor();
        } catch (const HostQuit&) {
            quit = true;
        }
        heard = takeSpeakerChanges();
        return quit;
    }

    // Reads the file anew at each call, so it shows what has been written so far and not what the
    // editor holds in memory.
    LevelRecord stored() { return recordOf(readBytes(folder / "RESOURCE.LVL"), EDITED); }
    static int storedCell(const LevelRecord& r, int column, int row) { return r.layout[cellIndex(column, row)]; }

    std::vector<SpeakerChange> heard;
};

// ---- Rules without the screen -------------------------------------------------------

TEST(LayoutEditorRules, ArrowKeysMoveTheSelection) {
    // A bare 3 as the target is a cell: column 0, row 3, the place the selection enters the board
    // from an item that has no tile button beside it. Rows whose target equals the start show the
    // keys that have no effect there, such as Right in column 12 or Down in row 6.
    struct Case {
        int from, key, to;
    } cases[] = {
        {cellIndex(0, 2), KEY_LEFT, EDITOR_TILE_FIRST_FACE}, {cellIndex(2, 2), KEY_LEFT, cellIndex(1, 2)},
        {cellIndex(12, 2), KEY_RIGHT, cellIndex(12, 2)},    {cellIndex(2, 0), KEY_UP, cellIndex(2, 0)},
        {cellIndex(2, 6), KEY_DOWN, cellIndex(2, 6)},       {cellIndex(2, 3), KEY_DOWN, cellIndex(2, 4)},
        {EDITOR_READ_LEVEL, KEY_RIGHT, EDITOR_TILE_FIRST_FACE}, {EDITOR_CLEAR, KEY_RIGHT, EDITOR_TILE_FIRST_SPECIAL},
        {EDITOR_NEXT_TOOL, KEY_RIGHT, EDITOR_TILE_BACK_ROW},  {EDITOR_TIME, KEY_RIGHT, 3},
        {EDITOR_DONE, KEY_RIGHT, 3},                          {EDITOR_TILE_NEXT, KEY_RIGHT, 3},
        {EDITOR_TILE_FIRST_FACE, KEY_LEFT, EDITOR_READ_LEVEL}, {EDITOR_TILE_BACK_ROW, KEY_LEFT, EDITOR_NEXT_TOOL},
        {EDITOR_TILE_NEXT_ROW, KEY_LEFT, EDITOR_TILE_NEXT_ROW}, {EDITOR_TIME, KEY_LEFT, EDITOR_TIME},
        {EDITOR_PASSWORD, KEY_UP, EDITOR_TIME},  {EDITOR_TIME, KEY_UP, EDITOR_TIME},
        {EDITOR_INACTIVE, KEY_UP, EDITOR_INACTIVE}, {EDITOR_READ_LEVEL, KEY_UP, EDITOR_READ_LEVEL},
        {EDITOR_NEXT_TOOL, KEY_UP, EDITOR_CLEAR}, {EDITOR_TILE_FIRST_FACE, KEY_UP, EDITOR_LAST_COUNT},
        {EDITOR_DONE, KEY_DOWN, EDITOR_DONE},    {EDITOR_NEXT_TOOL, KEY_DOWN, EDITOR_DONE},
        {EDITOR_CLEAR, KEY_DOWN, EDITOR_NEXT_TOOL}, {EDITOR_TILE_NEXT, KEY_DOWN, EDITOR_DONE},
        {EDITOR_INACTIVE, KEY_DOWN, EDITOR_TIME},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editorSelectionAfterKey(c.from, c.key), c.to) << "from " << c.from << " key " << c.key;
}

TEST(LayoutEditorRules, TheCurrentTileWrapsWithinFortySixCodes) {
    // The 46 codes are 0 to 45, and a step past either end comes round: 3 - 9 = -6, and -6 + 46 =
    // 40; 37 + 9 = 46, which becomes 0. The steps of 36 + 9 and 44 + 1 reach 45 exactly and must
    // not wrap.
    struct Case {
        int tile, delta, result;
    } cases[] = {{3, -9, 40}, {40, 9, 3}, {0, -1, 45}, {45, 1, 0}, {44, 1, 45}, {36, 9, 45}, {37, 9, 0}};
    for (const Case& c : cases) EXPECT_EQ(steppedTile(c.tile, c.delta), c.result) << c.tile << " " << c.delta;
}

TEST(LayoutEditorRules, EveryItemIsHitAtItsOwnPoint) {
    // Goes from point to item and back for each number in the range. The scripted runs depend on
    // this: if a point lay outside its own item, clickItem() would press something else or
    // nothing.
    for (int item = EDITOR_INACTIVE; item <= EDITOR_LAST_ITEM; item++) {
        int x = 0, y = 0;
        editorSelectionPoint(item, &x, &y);
        EXPECT_EQ(editorItemAt(x, y), item);
    }
    // A gap gives -1 because 0 is already a valid answer, the first cell, as the next check shows.
    EXPECT_EQ(editorItemAt(29, 116), -1) << "between the read button and the tile button";
    EXPECT_EQ(editorItemAt(53, 10), 0);
}

// ---- Scripted runs ------------------------------------------------------------------

TEST_F(LayoutEditorTest, ALonePlacedTileBlocksTheButtonsUntilEsc) {
    std::string script = clickCell(6, 3) +                  // tile 0 placed, its pair pending
                         clickItem(EDITOR_FIRST_COUNT) +     // ignored
                         clickItem(EDITOR_NEXT_TOOL) +       // ignored
                         clickItem(EDITOR_DONE) +            // ignored
                         key("esc") +                        // the tile goes again
                         clickItem(EDITOR_FIRST_COUNT) +     // 1 -> 2
                         leaveWith("ABCD");
    // False means that the editor was left through the done button. The earlier click on it must
    // therefore have been ignored, or the steps after it would not have run.
    ASSERT_FALSE(run(script));
    LevelRecord r = stored();
    EXPECT_EQ(storedCell(r, 6, 3), EMPTY);
    // The count starts at 1. Only the click after Esc may raise it; had the first one counted too,
    // the result would be 3.
    EXPECT_EQ(r.powerUpCounts[0], 2);
    EXPECT_EQ(std::memcmp(r.password, "ABCD", 4), 0);
    // The click on the tool button came while the tile was pending, so the tool has not moved on.
    EXPECT_EQ(editorState.tool, TOOL_PLACE);
}

TEST_F(LayoutEditorTest, PairsArePlacedAndTheRightButtonTakesBackTheFirst) {
    std::string script = clickCell(6, 3) + clickCell(6, 3) +  // occupied now: the error sound
                         clickCell(7, 3) +                    // the pair is complete
                         clickCell(8, 3) + clickCell(8, 3, "right") + clickCell(9, 3) + clickCell(10, 3) +
                         leaveWith("PAIR");
    // The right click matters for what follows: without it (9, 3) would complete the pair begun at
    // (8, 3), and (10, 3) would be left alone and block the done button.
    ASSERT_FALSE(run(script));
    LevelRecord r = stored();
    EXPECT_EQ(storedCell(r, 6, 3), 0);
    EXPECT_EQ(storedCell(r, 7, 3), 0);
    EXPECT_EQ(storedCell(r, 8, 3), EMPTY) << "taken back with the right button";
    EXPECT_EQ(storedCell(r, 9, 3), 0);
    EXPECT_EQ(storedCell(r, 10, 3), 0);
    // The one sound belongs to the second click on (6, 3). Taking a tile back makes none.
    EXPECT_EQ(errorSounds(heard), 1);
}

TEST_F(LayoutEditorTest, TheDoneButtonWantsAPassword) {
    // The run is stopped by quit while the hint still waits, because the hint can be checked on
    // the screen only before a key removes it.
    ASSERT_TRUE(run(clickItem(EDITOR_DONE) + thenQuit));
    EXPECT_TRUE(messageShown(PLACE_KEY_IN_PASSWORD.x, TEXT_KEY_IN_PASSWORD));
    EXPECT_EQ(pointerState.requestedX, editorItem(EDITOR_PASSWORD).pointX)
        << "the pointer glided to the password button";
    EXPECT_EQ(pointerState.requestedY, editorItem(EDITOR_PASSWORD).pointY);
    EXPECT_EQ(std::memcmp(stored().password, "????", 4), 0) << "nothing written yet";
}

TEST_F(LayoutEditorTest, AfterTheHintAPasswordLetsTheEditorGo) {
    // The hint goes at a key; Enter then acts on the password button, which
    // the hint selected.
    std::string script = clickItem(EDITOR_DONE) + "wait 1500\nkey space\n" + key("enter") + typedKeys("ab12") +
                         clickItem(EDITOR_DONE);
    // The second click on the done button ends the run, as there is now a password.
    ASSERT_FALSE(run(script));
    // The letters are typed in lower case and stored in upper case.
    EXPECT_EQ(std::memcmp(stored().password, "AB12", 4), 0);
    EXPECT_TRUE(screenShows(PANEL_PASSWORD_FIELD_X, PANEL_PASSWORD_FIELD_Y, "AB12", 223, 0));
}

TEST_F(LayoutEditorTest, TimeAndCountButtons) {
    std::string script = clickItem(EDITOR_TIME) + typedKeys("350\n") +  // 350
                         clickItem(EDITOR_TIME) + typedKeys("0\n") +    // 0 keeps the time
                         clickItem(EDITOR_TIME) + key("esc") +      // so does Esc
                         clickTimes(EDITOR_FIRST_COUNT, 4) +        // back to 1
                         clickTimes(EDITOR_FIRST_COUNT + 1, 1) +    // 2 -> 3
                         clickTimes(EDITOR_FIRST_COUNT + 2, 1) +    // 3 -> 0
                         clickTimes(EDITOR_LAST_COUNT, 2) +         // 0 -> 2
                         leaveWith("TIME");
    // The counts run from 0 to 3 and then start again: four clicks take 1 through 2, 3 and 0 back
    // to 1.
    ASSERT_FALSE(run(script));
    LevelRecord r = stored();
    // The time typed first has to outlast both later visits to the field, the 0 and the Esc.
    EXPECT_EQ(r.timeLimit, 350);
    EXPECT_EQ(r.powerUpCounts[0], 1);
    EXPECT_EQ(r.powerUpCounts[1], 3);
    EXPECT_EQ(r.powerUpCounts[2], 0);
    EXPECT_EQ(r.powerUpCounts[3], 2);
    EXPECT_TRUE(screenShows(PANEL_TIME_FIELD_X, PANEL_TIME_FIELD_Y, "0350", 223, 0));
}

TEST_F(LayoutEditorTest, TileButtonsChooseWhatIsPlaced) {
    // Each run begins with tile 0. The row buttons step by 9 and the single ones by 1, with the
    // wrap of 46 codes: the back row gives 0 - 9 + 46 = 37, two rows forward give 18. The first
    // special tile is code 42, so a row further is 51 - 46 = 5. In the last case the face button
    // goes to 0 whatever was chosen before, and one step makes 1.
    struct Case {
        std::vector<int> buttons;
        int tile;
    } cases[] = {
        {{EDITOR_TILE_BACK_ROW}, 37},
        {{EDITOR_TILE_NEXT_ROW, EDITOR_TILE_NEXT_ROW}, 18},
        {{EDITOR_TILE_PREVIOUS}, WALL},
        {{EDITOR_TILE_FIRST_SPECIAL, EDITOR_TILE_NEXT}, GATE_MEDIUM},
        {{EDITOR_TILE_FIRST_SPECIAL, EDITOR_TILE_NEXT_ROW}, 5},
        {{EDITOR_TILE_NEXT_ROW, EDITOR_TILE_FIRST_FACE, EDITOR_TILE_NEXT}, 1},
    };
    for (const Case& c : cases) {
        std::string script;
        for (int button : c.buttons) script += clickItem(button);
        // Two cells are filled because a lone tile would keep the done button from working.
        script += clickCell(12, 5) + clickCell(12, 6) + leaveWith("TILE");
        ASSERT_FALSE(run(script));
        LevelRecord r = stored();
        EXPECT_EQ(storedCell(r, 12, 5), c.tile);
        EXPECT_EQ(storedCell(r, 12, 6), c.tile);
        // The board in memory lives on into the next case. Without clearing, both cells would be
        // occupied there and the placing refused.
        setCell(12, 5, EMPTY);
        setCell(12, 6, EMPTY);
    }
}

TEST_F(LayoutEditorTest, TheTileButtonsDoNothingInTheOtherTools) {
    // Three clicks on the tool button go from placing to deleting, to moving and back to placing.
    // The tile button is pressed once in each of the two tools between.
    std::string script = clickItem(EDITOR_NEXT_TOOL) + clickItem(EDITOR_TILE_NEXT) + clickItem(EDITOR_NEXT_TOOL) +
                         clickItem(EDITOR_TILE_NEXT) + clickItem(EDITOR_NEXT_TOOL) + clickCell(12, 5) +
                         clickCell(12, 6) + leaveWith("TOOL");
    ASSERT_FALSE(run(script));
    // Had either press counted, the tile placed here would be 1 or 2.
    EXPECT_EQ(storedCell(stored(), 12, 5), 0);
}

TEST_F(LayoutEditorTest, TheDeleteToolRemovesPairsOfOneKind) {
    std::string script = clickItem(EDITOR_NEXT_TOOL) +
                         clickCell(0, 0) +    // A (kind 5): "2ND"
                         clickCell(3, 0) +    // C is kind 7: refused
                         clickCell(6, 6) +    // empty: refused
                         clickItem(EDITOR_NEXT_TOOL) +  // ignored while pending
                         clickCell(1, 0) + thenQuit;    // B: the pair is gone, "1ST"
    // Ends with quit while the editor is open, so the result is read from the board in memory with
    // cell() and not from the file.
    ASSERT_TRUE(run(script));
    EXPECT_EQ(cell(0, 0), EMPTY);
    EXPECT_EQ(cell(1, 0), EMPTY);
    EXPECT_EQ(cell(3, 0), 7);
    // One for the tile of the other kind and one for the empty cell. The tool button ignored while
    // a tile is pending makes no sound.
    EXPECT_EQ(errorSounds(heard), 2);
    EXPECT_EQ(editorState.tool, TOOL_DELETE);
    // The refused clicks did not end the wait for a second tile of kind 5; removing B did, and the
    // panel is back at the first.
    EXPECT_FALSE(editorState.pending);
    EXPECT_TRUE(screenShows(8, 155, "DEL", 223, 0));
    EXPECT_TRUE(screenShows(8, 165, "1ST", 223, 0));
}

TEST_F(LayoutEditorTest, TheDeleteToolShowsTheSecondTile) {
    // Stops after one removal, the state in which the editor waits for the partner.
    ASSERT_TRUE(run(clickItem(EDITOR_NEXT_TOOL) + clickCell(3, 0) + thenQuit));
    EXPECT_TRUE(screenShows(8, 165, "2ND", 223, 0));
    EXPECT_TRUE(editorState.pending);
}

TEST_F(LayoutEditorTest, EscAndDelPutBackALoneRemovedTile) {
    // Kind 9 is on the board once: without the way back nothing but a tile
    // of kind 9 would be accepted any more.
    setCell(8, 4, 9);
    // The tile is removed twice, put back once by each key. Each time the editor must be out of
    // its waiting state, or the next step would be refused or ignored.
    std::string script = clickItem(EDITOR_NEXT_TOOL) + clickCell(8, 4) + key("esc") + clickCell(8, 4) + key("del") +
                         clickItem(EDITOR_NEXT_TOOL) +  // works again: the move tool
                         leaveWith("LONE");
    ASSERT_FALSE(run(script));
    EXPECT_EQ(storedCell(stored(), 8, 4), 9);
    // The tool button was pressed twice in all. If the second press had still met a pending tile,
    // the tool would be the delete tool.
    EXPECT_EQ(editorState.tool, TOOL_MOVE);
    EXPECT_FALSE(editorState.pending);
}

TEST_F(LayoutEditorTest, TheMoveTool) {
    // Two presses of the tool button lead from placing over deleting to moving.
    std::string script = clickItem(EDITOR_NEXT_TOOL) + clickItem(EDITOR_NEXT_TOOL) +
                         clickCell(0, 0) + clickCell(0, 0) +  // picked and put down again
                         clickCell(0, 0) + clickCell(1, 0) +  // B is occupied: refused, A stays picked
                         clickCell(5, 5) +                    // A moves to (5, 5)
                         clickCell(6, 6) +                    // nothing there: refused
                         leaveWith("MOVE");
    ASSERT_FALSE(run(script));
    LevelRecord r = stored();
    EXPECT_EQ(storedCell(r, 0, 0), EMPTY);
    // The refused move onto B left B alone and A still picked, so the click on (5, 5) could finish
    // the move.
    EXPECT_EQ(storedCell(r, 1, 0), 5);
    EXPECT_EQ(storedCell(r, 5, 5), 5);
    // One for the occupied target and one for picking up from an empty cell. Putting a tile down
    // where it came from is accepted without a sound.
    EXPECT_EQ(errorSounds(heard), 2);
    EXPECT_TRUE(screenShows(7, 160, "MOV", 223, 0));
}

TEST_F(LayoutEditorTest, ReadLevelCopiesOnlyTheTiles) {
    std::vector<uint8_t> file = readBytes(folder / "RESOURCE.LVL");
    // Taken from the file before the first run, as the layout the copy has to match.
    LevelRecord level28 = recordOf(file, 28);
    struct Case {
        const char* what;
        std::string answer;
        bool copied;
    } cases[] = {
        {"Enter alone", "\n", false},
        {"a level that does not exist", "99\n", false},
        {"level 28", "28\n", true},
    };
    // The board carries over from run to run, so the two answers that copy nothing come first:
    // once level 28 has been copied, the tiles they check for would be gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(run(clickItem(EDITOR_READ_LEVEL) + typedKeys(c.answer, 200) + leaveWith("READ")));
        LevelRecord r = stored();
        if (c.copied) {
            EXPECT_EQ(std::memcmp(r.layout, level28.layout, BOARD_CELLS), 0);
        } else {
            // These are the tiles and the empty cell from SetUp, still in place after an answer
            // that was not accepted.
            EXPECT_EQ(storedCell(r, 0, 0), 5);
            EXPECT_EQ(storedCell(r, 4, 0), 7);
            EXPECT_EQ(storedCell(r, 6, 6), EMPTY);
        }
        // The time and count from SetUp stay in every case, also where the tiles were replaced,
        // and the password is the one typed before leaving.
        EXPECT_EQ(r.timeLimit, 200);
        EXPECT_EQ(r.powerUpCounts[2], 3);
        EXPECT_EQ(std::memcmp(r.password, "READ", 4), 0);
    }
}

TEST_F(LayoutEditorTest, ClearThenLeave) {
    std::string script = clickItem(EDITOR_CLEAR) + "wait 300\nkey y\n" + leaveWith("NEW1");
    // Clearing is confirmed with y and changes what is in memory; the record checked below was
    // written on leaving.
    ASSERT_FALSE(run(script));
    LevelRecord r = stored();
    // The cleared level keeps its place in the file. Time 100 and four counts of 3 are the values
    // of an empty level, not those of SetUp.
    EXPECT_EQ(r.number, EDITED);
    EXPECT_EQ(r.timeLimit, 100);
    for (int16_t count : r.powerUpCounts) EXPECT_EQ(count, 3);
    for (int i = 0; i < BOARD_CELLS; i++) ASSERT_EQ(r.layout[i], EMPTY) << i;
    EXPECT_EQ(std::memcmp(r.password, "NEW1", 4), 0);
    EXPECT_TRUE(screenShows(PANEL_TIME_FIELD_X, PANEL_TIME_FIELD_Y, "0100", 223, 0))
        << "the time field shows the cleared time";
}

TEST_F(LayoutEditorTest, ClearAnsweredNoKeepsEverything) {
    // After n the run continues to a normal exit, so the record is written again, with its old
    // time and tiles.
    ASSERT_FALSE(run(clickItem(EDITOR_CLEAR) + "wait 300\nkey n\n" + leaveWith("KEEP")));
    LevelRecord r = stored();
    EXPECT_EQ(r.timeLimit, 200);
    EXPECT_EQ(storedCell(r, 3, 0), 7);
}

TEST_F(LayoutEditorTest, NothingIsWrittenBeforeLeaving) {
    std::vector<uint8_t> before = readBytes(folder / "RESOURCE.LVL");
    // The pair is complete and a password is given, so nothing stands in the way of leaving. That
    // the file is still the same is then due only to the done button not having been pressed.
    ASSERT_TRUE(run(clickCell(6, 3) + clickCell(7, 3) + clickItem(EDITOR_PASSWORD) + typedKeys("WAIT") + thenQuit));
    EXPECT_EQ(readBytes(folder / "RESOURCE.LVL"), before);
}

TEST_F(LayoutEditorTest, AFailedWriteIsReported) {
    // With no room at all the write fails. The password is typed first, since otherwise the done
    // button would stop at the password hint and never try to write.
    dosSetWriteLimit(0);
    ASSERT_TRUE(run(clickItem(EDITOR_PASSWORD) + typedKeys("FULL") + clickItem(EDITOR_DONE) + thenQuit));
    EXPECT_TRUE(messageShown(PLACE_ERROR_WRITING_LEVEL.x, TEXT_ERROR_WRITING_LEVEL));
}

// F2 switches the speaker sounds with its tone; F1 is no hot key here.
TEST_F(LayoutEditorTest, OfTheMusicAndSoundKeysOnlyTheSoundKeyWorks) {
    // Starts from off, so that F1 acting as a switch would show as a change.
    musicOn = 0;
    ASSERT_TRUE(run(key("f1") + key("f2") + thenQuit));
    EXPECT_EQ(musicOn, 0);
    EXPECT_EQ(soundOn, 0);
    EXPECT_EQ(tonesOf(heard, 600), 1);
    // The switch is a global that outlives the test, so it is put back for the tests after this
    // one.
    soundOn = 1;
}

TEST_F(LayoutEditorTest, KeyboardOnly) {
    // From the time button: Down to the password, Enter, the code; then to
    // the board: Right from an item is cell 3, Space places tile 0 there,
    // Down and Space its pair; Down from 93 .. to the done button.
    std::string script = key("down") + key("enter") + typedKeys("KEYS") + key("right") + key("space") + key("down") +
                         key("space") + key("left") + key("down") + key("down") + key("down") + key("down") +
                         key("down") + key("down") + key("down") + key("enter");
    // Down on the done button stays there, so the row of Down presses only has to be long enough
    // to reach it before Enter.
    ASSERT_FALSE(run(script));
    LevelRecord r = stored();
    EXPECT_EQ(storedCell(r, 0, 3), 0);
    EXPECT_EQ(storedCell(r, 0, 4), 0);
    EXPECT_EQ(std::memcmp(r.password, "KEYS", 4), 0);
}

}  // namespace
