// Writes that the disk cuts short: the file layer is told to fail the next
// write at once or to stop after N bytes, as a full disk does. Saving the
// "TOP 20" table, writing a level and converting a picture then either
// succeed or leave the earlier file exactly as it was, with no temporary
// file left behind. (The messages the player sees for the level and the
// picture, "ERROR WRITING LEVEL", "ERROR CREATING LEVEL" and "CONVERSION
// ERROR", are checked with the screens that show them in test_levels.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/level_file.h"
#include "import/conversion.h"
#include "import/picture_builders.h"
#include "platform/dos_file.h"
#include "platform/host.h"
#include "shell/high_scores.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;


// The names in the directory other than the given ones (temporary copies
// left behind show here).
std::vector<std::string> strayFiles(const fs::path& directory, const std::vector<std::string>& expected) {
    std::vector<std::string> stray;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        if (!entry.is_regular_file()) continue;
        std::string name = fs::relative(entry.path(), directory).string();
        bool known = false;
        for (const std::string& e : expected) known = known || e == name;
        if (!known) stray.push_back(name);
    }
    return stray;
}

// Limits in bytes: the next write fails at once, one byte, a part, all but one.
std::vector<int64_t> cutsWithin(int64_t size) { return {0, 1, 2, size / 2, size - 1}; }

class FailedWrites : public ScratchFolderTest {
protected:
    void SetUp() override {
        startHeadlessHost();
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_failed_writes_"));
        fs::create_directories("PICTURES");
    }
    void TearDown() override {
        dosSetWriteLimit(-1);
        dosSetChangeHook(nullptr);
        closeLevelFile();
        levelFile.levelCount = 0;
        setDefaultHighScores();
        leaveScratchFolder();
        stopHeadlessHost();
    }
};

TEST_F(FailedWrites, TopTwentyTableIsSavedWholeOrNotAtAll) {
    setDefaultHighScores();
    ASSERT_EQ(saveHighScores(HIGH_SCORE_FILE), 0);
    Bytes before = readBytes(HIGH_SCORE_FILE);
    ASSERT_EQ(before.size(), static_cast<size_t>(HIGH_SCORE_FILE_SIZE));

    highScores.scores[0] = 99999;
    std::memcpy(highScores.names[0], "FULL DISK", 10);
    for (int64_t limit : cutsWithin(HIGH_SCORE_FILE_SIZE)) {
        SCOPED_TRACE("write limit " + std::to_string(limit));
        dosSetWriteLimit(limit);
        EXPECT_EQ(saveHighScores(HIGH_SCORE_FILE), -1);
        dosSetWriteLimit(-1);
        EXPECT_EQ(readBytes(HIGH_SCORE_FILE), before);
        EXPECT_TRUE(strayFiles(".", {HIGH_SCORE_FILE}).empty());
    }
    // Exactly enough room: the new table in its 380 bytes.
    dosSetWriteLimit(HIGH_SCORE_FILE_SIZE);
    EXPECT_EQ(saveHighScores(HIGH_SCORE_FILE), 0);
    dosSetWriteLimit(-1);
    uint8_t expected[HIGH_SCORE_FILE_SIZE];
    encodeHighScores(highScores, expected);
    EXPECT_EQ(readBytes(HIGH_SCORE_FILE), Bytes(expected, expected + HIGH_SCORE_FILE_SIZE));
}

// A level file of `count` levels; level n's board holds n % 42 everywhere.
void makeLevelFile(int count) {
    dosSetWriteLimit(-1);
    ASSERT_EQ(openLevelFile(), 0);
    for (int n = 1; n <= count; n++) {
        std::memset(board.cells, n % ORDINARY_TILE_KINDS, BOARD_CELLS);
        gameState.timeLeft = static_cast<int16_t>(100 + n);
        std::memcpy(currentPassword, "LVLX", 5);
        ASSERT_EQ(appendLevel(), 0);
    }
}

TEST_F(FailedWrites, LevelIsWrittenWholeOrTheFileStaysAsItWas) {
    makeLevelFile(3);
    Bytes before = readBytes("RESOURCE.LVL");
    std::memset(board.cells, 41, BOARD_CELLS);
    std::memcpy(currentPassword, "EDIT", 5);
    for (int64_t limit : cutsWithin(LEVEL_RECORD_SIZE)) {
        SCOPED_TRACE("write limit " + std::to_string(limit));
        dosSetWriteLimit(limit);
        EXPECT_EQ(writeLevel(2), LEVEL_IO_FAILED);
        dosSetWriteLimit(-1);
        EXPECT_EQ(readBytes("RESOURCE.LVL"), before);
        EXPECT_EQ(levelFile.levelCount, 3);
        EXPECT_TRUE(strayFiles(".", {"RESOURCE.LVL"}).empty());
    }
    EXPECT_EQ(writeLevel(2), LEVEL_OK);
    ASSERT_EQ(loadLayout(2), LEVEL_OK);
    EXPECT_EQ(board.cells[0], 41);
    ASSERT_EQ(loadLayout(3), LEVEL_OK);
    EXPECT_EQ(board.cells[0], 3);
}

// A new level at the end: the count, 2 bytes in place, is the step that
// makes it count. Cut after the record and one byte of the count, the file
// must still say 255 (a half-written count would read 0, every level gone).
TEST_F(FailedWrites, AppendedLevelCountsOnlyWhenWholeAndTheCountNeverTears) {
    makeLevelFile(255);
    Bytes before = readBytes("RESOURCE.LVL");
    size_t counted = 2 + 255 * static_cast<size_t>(LEVEL_RECORD_SIZE);
    for (int64_t limit : {0, 1, 100, LEVEL_RECORD_SIZE, LEVEL_RECORD_SIZE + 1}) {
        SCOPED_TRACE("write limit " + std::to_string(limit));
        dosSetWriteLimit(limit);
        EXPECT_EQ(appendLevel(), LEVEL_IO_FAILED);
        dosSetWriteLimit(-1);
        Bytes after = readBytes("RESOURCE.LVL");
        ASSERT_GE(after.size(), counted);
        EXPECT_EQ(Bytes(after.begin(), after.begin() + static_cast<long>(counted)),
                  Bytes(before.begin(), before.begin() + static_cast<long>(counted)));
        EXPECT_EQ(levelFile.levelCount, 255);
    }
    EXPECT_EQ(appendLevel(), LEVEL_OK);
    EXPECT_EQ(levelFile.levelCount, 256);
    Bytes after = readBytes("RESOURCE.LVL");
    EXPECT_EQ(after[0] | after[1] << 8, 256);
}

// Each save puts its new copy on the disk before the rename that makes it
// the file: the flush comes first, and a flush that fails keeps the old file.
TEST_F(FailedWrites, EverySaveIsOnTheDiskBeforeItsRename) {
    makeLevelFile(2);
    writeBytes("NEW.PUT", import_test::rawBytes(4, 2, Bytes(8, 5)));
    writeBytes("PICTURES/5.Z", {'o', 'l', 'd'});
    setDefaultHighScores();
    ASSERT_EQ(saveHighScores(HIGH_SCORE_FILE), 0);
    struct Case {
        const char* what;
        const char* file;
        bool (*save)();
    } cases[] = {
        {"the table", HIGH_SCORE_FILE, [] { return saveHighScores(HIGH_SCORE_FILE) == 0; }},
        {"a level", "RESOURCE.LVL", [] { return writeLevel(2) == LEVEL_OK; }},
        {"a new level", "RESOURCE.LVL", [] { return appendLevel() == LEVEL_OK; }},
        {"a picture", "PICTURES/5.Z", [] { return convertPicture("NEW.PUT", "PICTURES\\5.Z") == 0; }},
    };
    static std::vector<DosChange> seen;
    static bool refuseFlush;
    dosSetChangeHook([](DosChange change) {
        seen.push_back(change);
        return !(refuseFlush && change == DOS_CHANGE_FLUSH);
    });
    for (const Case& c : cases) {
        for (bool refused : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (refused ? ", flush refused" : ""));
            refuseFlush = refused;
            seen.clear();
            Bytes before = readBytes(c.file);
            int16_t count = levelFile.levelCount;
            EXPECT_EQ(c.save(), !refused);
            auto flush = std::find(seen.begin(), seen.end(), DOS_CHANGE_FLUSH);
            ASSERT_NE(flush, seen.end());
            EXPECT_EQ(std::find(seen.begin(), flush, DOS_CHANGE_RENAME), flush) << "renamed before the flush";
            if (refused) {
                EXPECT_EQ(readBytes(c.file), before);
                EXPECT_EQ(levelFile.levelCount, count);
            }
            EXPECT_TRUE(strayFiles(".", {HIGH_SCORE_FILE, "RESOURCE.LVL", "NEW.PUT", "PICTURES/5.Z"}).empty());
        }
    }
    dosSetChangeHook(nullptr);
}

TEST_F(FailedWrites, ConvertedPictureReplacesTheOldOneOnlyWhenComplete) {
    using namespace import_test;
    BmpPicture bmp;
    bmp.width = 40;
    bmp.height = 30;
    bmp.palette = ramp(768, 3);
    bmp.rows = ramp(40 * 30, 1, 7);
    writeBytes("NEW.BMP", bmpBytes(bmp));
    Bytes old = {'o', 'l', 'd', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    writeBytes("PICTURES/5.Z", old);

    // The container holds a header, the palette and 1200 pixels: over 1900 bytes.
    for (int64_t limit : {0, 1, 16, 700, 1900}) {
        SCOPED_TRACE("write limit " + std::to_string(limit));
        dosSetWriteLimit(limit);
        EXPECT_EQ(convertPicture("NEW.BMP", "PICTURES\\5.Z"), -1);
        dosSetWriteLimit(-1);
        EXPECT_EQ(readBytes("PICTURES/5.Z"), old);
        EXPECT_TRUE(strayFiles(".", {"NEW.BMP", "PICTURES/5.Z"}).empty());
    }
    EXPECT_EQ(convertPicture("NEW.BMP", "PICTURES\\5.Z"), 0);
    Bytes converted = readBytes("PICTURES/5.Z");
    EXPECT_NE(converted, old);
    EXPECT_GT(converted.size(), 1900u);
}

}  // namespace
