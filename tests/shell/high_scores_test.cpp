// The "TOP 20" table: its file, its cells on the screen, placing a new score
// with the name entry, and saving that never loses the old file.
#include "shell/high_scores.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "input/input.h"
#include "input/pointer.h"
#include "platform/dos_file.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "shell/shell_test_support.h"
#include "support/screen_checks.h"
#include "ui/bitmap.h"
#include "ui/dialog.h"
#include "ui/screen_driver.h"

namespace {

using namespace shell_test;

// Checks the score table by setting up the global highScores, calling the code under test, and
// comparing memory, screen cells and file bytes with expectations built separately here. fileBytes
// gives the expected file image, while tableScores and tableNames take snapshots of the live
// table. The fixture puts each test in its own working directory with the default table, because
// both the table and the file names are shared state. Tests that enter a name queue their keys or
// script first, since the entry call does not return until it has its input.
constexpr uint8_t SECOND = 123;

// The 380 bytes of a table written out by hand: little-endian scores, then
// the names of 15 bytes each.
std::vector<uint8_t> fileBytes(const std::vector<int32_t>& scores, const std::vector<std::string>& names) {
    // 380 is 20 scores of 4 bytes (0 to 79) followed by 20 names of 15 bytes (80 to 379). Starting
    // from zeros pads short names. Both vectors must hold at least 20 entries.
    std::vector<uint8_t> bytes(380, 0);
    for (size_t i = 0; i < 20; i++) {
        // The unsigned cast makes the shifts plain byte extraction for negative scores too: -1
        // becomes four bytes of 255.
        uint32_t v = static_cast<uint32_t>(scores[i]);
        for (int b = 0; b < 4; b++) bytes[4 * i + b] = static_cast<uint8_t>(v >> (8 * b));
        std::memcpy(&bytes[80 + 15 * i], names[i].data(), std::min<size_t>(names[i].size(), 15));
    }
    return bytes;
}

// Runs from 50000 down to 2500 in steps of 2500, so entry 2 is 45000 and entry 19 is 2500.
std::vector<int32_t> defaultScores() {
    std::vector<int32_t> scores;
    for (int i = 0; i < 20; i++) scores.push_back(50000 - 2500 * i);
    return scores;
}

std::vector<std::string> tableNames() {
    std::vector<std::string> names;
    // The explicit length keeps all 15 bytes, including zeros, so comparing two snapshots also
    // catches changes behind the end of a name.
    for (int i = 0; i < 20; i++) names.emplace_back(highScores.names[i], 15);
    return names;
}

std::vector<int32_t> tableScores() { return std::vector<int32_t>(highScores.scores, highScores.scores + 20); }

class HighScoreTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        startHeadlessHost();
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_scores_"));
        clearKeyboard();
        setVideoMode(99, 0);
        resetPointer();
        mousePresent = 0;
        setDefaultHighScores();
    }
    void TearDown() override {
        dosSetWriteLimit(-1);
        clearScript();
        clearKeyboard();
        setDefaultHighScores();
        leaveScratchFolder();
        stopHeadlessHost();
    }
};

TEST_F(HighScoreTest, DefaultsAreOurOwnShortNamesAndDescendingScores) {
    std::vector<std::string> seen;
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(highScores.scores[i], 50000 - 2500 * i);
        // The bounded length matters because a name may fill all 15 bytes with no terminating
        // zero.
        size_t length = strnlen(highScores.names[i], 15);
        EXPECT_GE(length, 1u) << i;
        EXPECT_LE(length, 13u) << i;
        for (size_t b = length; b < 15; b++) EXPECT_EQ(highScores.names[i][b], 0) << i;
        seen.emplace_back(highScores.names[i]);
    }
    // std::unique only finds equal neighbours, so the names must be sorted first for every repeat
    // to show.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "names repeat";
}

TEST_F(HighScoreTest, DrawnTableCellsAndColours) {
    // A background of 77 makes overwritten pixels recognisable, both for cells that must be
    // blanked and for the surroundings that must stay.
    fillBox(0, 0, 319, 199, 77);
    std::memcpy(highScores.names[0], "ABCDEFGHIJKLMNO", 15);  // all 15 bytes used
    highScores.scores[0] = 1234567;                           // only six digits fit
    highScores.scores[1] = 0;
    std::memset(highScores.names[1], 0, 15);
    std::memcpy(highScores.names[1], "ZOE", 3);
    highScores.scores[9] = 42;
    for (int i = 15; i < 20; i++) highScores.scores[i] = -1;
    highScores.scores[17] = -77;  // any score below 0 is an empty entry
    drawHighScores();

    // Entry i is drawn on text row 4 + i: place in columns 8 and 9, dot in 10, name from 11 to 24,
    // a blank in 25 and the score right-aligned in 26 to 31.
    EXPECT_TRUE(cellsShow(8, 4, " 1", 7, SECOND));
    EXPECT_TRUE(cellsShow(10, 4, ".", 7, SECOND));
    EXPECT_TRUE(cellsShow(11, 4, "ABCDEFGHIJKLMN", 14, SECOND));
    EXPECT_TRUE(cellsShow(25, 4, " ", 7, SECOND));  // over the 15th name byte
    EXPECT_TRUE(cellsShow(26, 4, "234567", 2, SECOND));

    EXPECT_TRUE(cellsShow(8, 5, " 2.", 7, SECOND));
    EXPECT_TRUE(cellsShow(11, 5, "ZOE", 14, SECOND));
    EXPECT_TRUE(cellsShow(14, 5, "           ", 14, SECOND));  // zero bytes show blank
    EXPECT_TRUE(cellsShow(26, 5, "     0", 2, SECOND));
    EXPECT_TRUE(cellsShow(8, 13, "10", 7, SECOND));
    EXPECT_TRUE(cellsShow(26, 13, "    42", 2, SECOND));
    EXPECT_TRUE(cellsShow(26, 6, " 45000", 2, SECOND));
    EXPECT_TRUE(cellsShow(11, 6, std::string(highScores.names[2]), 14, SECOND));

    for (int i = 15; i < 20; i++) {
        SCOPED_TRACE(i);
        // Builds the two digits of the one-based place: i = 15 gives "16" and i = 19 gives "20".
        char place[3] = {static_cast<char>('0' + (i + 1) / 10), static_cast<char>('0' + (i + 1) % 10), 0};
        EXPECT_TRUE(cellsShow(8, 4 + i, place, 7, SECOND));
        // An empty entry keeps its number and dot, and the 21 blanks cover columns 11 to 31, so
        // neither a name nor the -1 or -77 shows.
        EXPECT_TRUE(cellsShow(10, 4 + i, "." + std::string(21, ' '), 7, SECOND));
    }
    // Nothing outside columns 8..31 of rows 4..23 is touched.
    for (int row : {3, 4, 23, 24})
        for (int column : {7, 32}) EXPECT_EQ(pixelAt(column * 8 + 3, row * 8 + 3), 77) << column << "," << row;
    // These two pixels touch the table directly: y = 31 is the last line above row 4, and y = 192
    // the first below row 23.
    EXPECT_EQ(pixelAt(8 * 8, 3 * 8 + 7), 77);
    EXPECT_EQ(pixelAt(8 * 8, 24 * 8), 77);
}

TEST_F(HighScoreTest, MissingFileIsCreatedWithTheTableInItsLayout) {
    loadHighScores("RESOURCE.HI");
    std::vector<uint8_t> written = readBytes("RESOURCE.HI");
    ASSERT_EQ(written.size(), 380u);
    EXPECT_EQ(written, fileBytes(defaultScores(), tableNames()));
    // The "$" name belongs to the new copy made while saving, and it must be gone once the save is
    // complete.
    EXPECT_FALSE(fs::exists("RESOURCE.HI$"));
    // The first name as bytes: the text, then zero bytes.
    EXPECT_EQ(written[80 + strnlen(highScores.names[0], 15)], 0);
    EXPECT_NE(written[80], 0);
}

TEST_F(HighScoreTest, LoadTakesTheFileAndAShortFileOnlyItsWholeEntries) {
    std::vector<int32_t> scores;
    std::vector<std::string> names;
    for (int i = 0; i < 20; i++) {
        scores.push_back(i < 17 ? 900000 - 1000 * i : -1);
        names.push_back("player" + std::to_string(i));
    }
    std::vector<uint8_t> bytes = fileBytes(scores, names);
    writeBytes("resource.hi", bytes);  // found whatever the case
    loadHighScores("RESOURCE.HI");
    EXPECT_EQ(tableScores(), scores);
    EXPECT_EQ(std::string(highScores.names[19]), "player19");

    // 90 bytes: all scores, but not one whole name; then a half score.
    setDefaultHighScores();
    std::vector<std::string> defaults = tableNames();
    // The cut falls 10 bytes into the first name, and a partial name must not replace any of the
    // default.
    writeBytes("resource.hi", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 90));
    loadHighScores("RESOURCE.HI");
    EXPECT_EQ(tableScores(), scores);
    EXPECT_EQ(tableNames(), defaults);

    setDefaultHighScores();
    writeBytes("resource.hi", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10));
    loadHighScores("RESOURCE.HI");
    EXPECT_EQ(highScores.scores[1], scores[1]);
    EXPECT_EQ(highScores.scores[2], 45000);  // bytes 8..9 only: left alone
    EXPECT_EQ(readBytes("resource.hi").size(), 10u);  // loading writes nothing
}

TEST_F(HighScoreTest, FailedWriteLeavesTheOldFileAsItWas) {
    ASSERT_EQ(saveHighScores("RESOURCE.HI"), 0);
    std::vector<uint8_t> old = readBytes("RESOURCE.HI");
    // Memory has to differ from the file before the failing saves, or a write that slipped through
    // would go unnoticed.
    highScores.scores[0] = 77777;
    std::memcpy(highScores.names[0], "CHANGED", 8);
    // The limits stop the write before the first byte, after one byte, exactly between scores and
    // names, and one byte short of the full 380.
    for (int64_t limit : {0, 1, 80, 379}) {
        SCOPED_TRACE(limit);
        dosSetWriteLimit(limit);
        EXPECT_EQ(saveHighScores("RESOURCE.HI"), -1);
        dosSetWriteLimit(-1);
        EXPECT_EQ(readBytes("RESOURCE.HI"), old);
        EXPECT_FALSE(fs::exists("RESOURCE.HI$"));
    }
    ASSERT_EQ(saveHighScores("RESOURCE.HI"), 0);
    std::vector<uint8_t> now = readBytes("RESOURCE.HI");
    ASSERT_EQ(now.size(), 380u);
    EXPECT_EQ(now[0] | now[1] << 8 | now[2] << 16 | now[3] << 24, 77777);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&now[80])), "CHANGED");
}

TEST_F(HighScoreTest, UncreatableFileIsNoFailureOfTheTable) {
    // A directory occupying the name of the new copy makes creating that file fail.
    fs::create_directory("RESOURCE.HI$");  // the new copy cannot be made
    EXPECT_EQ(saveHighScores("RESOURCE.HI"), -1);
    EXPECT_FALSE(fs::exists("RESOURCE.HI"));
    // With no file present, loading tries to create one and fails in the same way, yet the table
    // in memory must remain usable.
    loadHighScores("RESOURCE.HI");
    EXPECT_EQ(tableScores(), defaultScores());
}

// Where a final score lands and what moves; the player types "ZED".
TEST_F(HighScoreTest, PlacingAScore) {
    // A score must be strictly higher than a filled entry to displace it: 45000 equals entry 2 and
    // therefore lands at index 3. An empty entry accepts any score from 0 up.
    struct Case {
        const char* what;
        int emptyFrom;  // entries from here on are empty
        int32_t score;
        int place;      // -1: no place
    } cases[] = {
        {"2500 ties the last entry", 20, 2500, -1},
        {"2501 takes place 20", 20, 2501, 19},
        {"60000 takes place 1", 20, 60000, 0},
        {"a tie lands below", 20, 45000, 3},
        {"0 takes the first empty entry", 15, 0, 15},
        {"a lower score than all takes the empty entry", 15, 1, 15},
        {"a negative score never qualifies", 15, -5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the previous case, whose inserted score would otherwise shift the places expected
        // here.
        setDefaultHighScores();
        for (int i = c.emptyFrom; i < 20; i++) highScores.scores[i] = -1;
        std::vector<int32_t> scores = tableScores();
        std::vector<std::string> names = tableNames();
        clearKeyboard();
        clearSpeaker();
        if (c.place < 0) {
            // A score without a place still waits for one key, so it is queued beforehand; the
            // check after the call shows that it was consumed.
            enterKey(SCAN_SPACE, ' ');
            enterHighScore(c.score);
            EXPECT_FALSE(dosCharWaiting()) << "the key was waited for";
            EXPECT_EQ(tableScores(), scores);
            EXPECT_EQ(tableNames(), names);
            continue;
        }
        // A filled entry and those below it move down one and the last drops out. An empty entry
        // is simply overwritten, so nothing moves.
        if (scores[c.place] >= 0) {
            scores.insert(scores.begin() + c.place, c.score);
            // Duplicates the displaced name so that the new row starts with its bytes. The entry
            // rewrites only the first 14, and the 15th stays as it was.
            names.insert(names.begin() + c.place, names[c.place]);
            scores.pop_back();
            names.pop_back();
        } else {
            scores[c.place] = c.score;
        }
        names[c.place].replace(0, 14, "ZED           ");
        runScript(typingScript("ZED\n"));
        enterHighScore(c.score);
        EXPECT_EQ(tableScores(), scores);
        EXPECT_EQ(tableNames(), names);
        EXPECT_TRUE(cellsShow(11, 4 + c.place, "ZED", 14, SECOND));
    }
}

TEST_F(HighScoreTest, NewBestScoreLandsInTheFileByteForByte) {
    ASSERT_FALSE(fs::exists("RESOURCE.HI"));
    std::vector<std::string> names = tableNames();
    std::vector<int32_t> scores = defaultScores();
    scores.insert(scores.begin(), 61234);
    scores.pop_back();
    names.insert(names.begin(), std::string("ANNA K") + std::string(8, ' ') + '\0');
    names.pop_back();

    // Enter ends the name at 0.28 s; the table then stays until the space
    // at 1.28 s.
    double begin = hostSeconds();
    runScript(typingScript("ANNA K\n") + "wait 1000\nkey space\n");
    showTopTwenty(61234);
    EXPECT_GE(hostSeconds() - begin, 1.28);
    EXPECT_LT(hostSeconds() - begin, 1.4);
    EXPECT_FALSE(dosCharWaiting());
    std::vector<uint8_t> written = readBytes("RESOURCE.HI");
    EXPECT_EQ(written, fileBytes(scores, names));
    EXPECT_EQ(pointerVisible, 0);
    EXPECT_TRUE(cellsShow(17, 1, "TOP 20", 10, SECOND));
    EXPECT_TRUE(cellsShow(8, 4, " 1.", 7, SECOND));
    EXPECT_TRUE(cellsShow(11, 4, "ANNA K", 14, SECOND));
    EXPECT_TRUE(cellsShow(26, 4, " 61234", 2, SECOND));

    // The next game does not qualify: the file is written again, unchanged.
    setDefaultHighScores();  // memory is reloaded from the file
    enterKey(SCAN_ENTER, 13);
    showTopTwenty(2500);
    EXPECT_EQ(readBytes("RESOURCE.HI"), written);
}

TEST_F(HighScoreTest, FinishedTableGoesOnAtAClick) {
    initMouse();
    ASSERT_NE(mousePresent, 0);
    double begin = hostSeconds();
    runScript(typingScript("CY\n") + "wait 800\nclick 100 100\n");
    showTopTwenty(30000);
    EXPECT_GE(hostSeconds() - begin, 0.92);
    EXPECT_TRUE(cellsShow(11, 4 + 9, "CY", 14, SECOND));
}

// Closed while the name is typed, or while the finished table is shown.
TEST_F(HighScoreTest, ClosingTheWindowKeepsTheScoreAndTheName) {
    for (const char* typed : {"BO", "BO\n"}) {
        SCOPED_TRACE(typed);
        stopHeadlessHost();  // a quit ends the host for good
        startHeadlessHost();
        fs::remove("RESOURCE.HI");
        setDefaultHighScores();
        runScript(typingScript(typed) + "wait 40\nquit\n");
        EXPECT_THROW(showTopTwenty(30000), HostQuit);
        std::vector<uint8_t> written = readBytes("RESOURCE.HI");
        ASSERT_EQ(written.size(), 380u);
        int place = 9;  // below the 30000 of the defaults
        EXPECT_EQ(written[4 * place] | written[4 * place + 1] << 8, 30000);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(&written[80 + 15 * place]), 14), "BO            ");
    }
}

// A table file that is there but does not open (a folder, a pipe, a link
// to nothing) is the player's: it is neither replaced by the default table
// nor overwritten by a save.
TEST_F(HighScoreTest, ATableFileThatDoesNotOpenIsKept) {
    struct Case {
        const char* what;
        void (*make)();
        bool (*stillThere)();
    } cases[] = {
        {"a folder", [] { fs::create_directory("RESOURCE.HI"); }, [] { return fs::is_directory("RESOURCE.HI"); }},
        {"a pipe", [] { ASSERT_EQ(mkfifo("RESOURCE.HI", 0600), 0); },
         [] { return fs::is_fifo(fs::symlink_status("RESOURCE.HI")); }},
        {"a link to nothing", [] { fs::create_symlink("GONE.HI", "RESOURCE.HI"); },
         [] { return fs::is_symlink(fs::symlink_status("RESOURCE.HI")) && !fs::exists("GONE.HI"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("RESOURCE.HI");
        c.make();
        loadHighScores("RESOURCE.HI");
        EXPECT_EQ(tableScores(), defaultScores());
        EXPECT_TRUE(highScoreFileKept);
        highScores.scores[0] = 99999;
        EXPECT_EQ(saveHighScores("RESOURCE.HI"), -1);
        EXPECT_TRUE(c.stillThere());
        EXPECT_FALSE(fs::exists(fs::symlink_status("RESOURCE.HI$")));
        setDefaultHighScores();
    }
    // Once the name is free again the table is made afresh.
    fs::remove_all("RESOURCE.HI");
    loadHighScores("RESOURCE.HI");
    EXPECT_FALSE(highScoreFileKept);
    EXPECT_EQ(readBytes("RESOURCE.HI").size(), 380u);
}

// A table reached through a link: read through it, and a save puts a file in
// the link's place instead of writing over what it points at. A link planted
// as the new copy's name is never written through either.
TEST_F(HighScoreTest, LinksAreReplacedNeverWrittenThrough) {
    std::vector<int32_t> scores(20, 1000);
    std::vector<std::string> names(20, "LINKED");
    std::vector<uint8_t> linked = fileBytes(scores, names);
    writeBytes("ELSEWHERE.DAT", linked);
    writeBytes("VICTIM.TXT", {'k', 'e', 'e', 'p'});
    fs::create_symlink("ELSEWHERE.DAT", "RESOURCE.HI");
    fs::create_symlink("VICTIM.TXT", "RESOURCE.HI$");
    loadHighScores("RESOURCE.HI");
    EXPECT_EQ(tableScores(), scores);
    highScores.scores[0] = 5000;
    ASSERT_EQ(saveHighScores("RESOURCE.HI"), 0);
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status("RESOURCE.HI")));
    std::vector<uint8_t> saved = readBytes("RESOURCE.HI");
    ASSERT_EQ(saved.size(), 380u);
    EXPECT_EQ(saved[0] | saved[1] << 8, 5000);
    EXPECT_EQ(readBytes("ELSEWHERE.DAT"), linked);
    EXPECT_EQ(readBytes("VICTIM.TXT"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(fs::exists(fs::symlink_status("RESOURCE.HI$")));
}

// A new score the disk has no room for is told, with the old file kept; a
// score that changes nothing has nothing to tell.
TEST_F(HighScoreTest, ANewScoreThatCannotBeSavedIsTold) {
    ASSERT_EQ(saveHighScores("RESOURCE.HI"), 0);
    std::vector<uint8_t> old = readBytes("RESOURCE.HI");
    dosSetWriteLimit(0);
    enterKey(SCAN_ENTER, 13);
    showTopTwenty(2500);  // below the table: it returns without a message
    EXPECT_FALSE(messageShown(PLACE_ERROR_SAVING_SCORES.x, TEXT_ERROR_SAVING_SCORES));

    runScript(typingScript("ANNA K\n") + "wait 200\nquit\n");
    EXPECT_THROW(showTopTwenty(61234), HostQuit);
    EXPECT_TRUE(messageShown(PLACE_ERROR_SAVING_SCORES.x, TEXT_ERROR_SAVING_SCORES));
    dosSetWriteLimit(-1);
    EXPECT_EQ(readBytes("RESOURCE.HI"), old);
    EXPECT_FALSE(fs::exists("RESOURCE.HI$"));
}

}  // namespace
