// The level file on a scratch directory: record layout, loads with the play
// modes, insert and delete with their picture files, the password search,
// damaged files and writes that the disk cuts short.
#include "game/level_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/play_mode.h"
#include "input/input.h"
#include "platform/dos_file.h"
#include "platform/host.h"
#include "platform/mouse.h"
#include "sound/music.h"
#include "ui/scratch_buffer.h"

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Low byte first whatever the host's byte order. The cast to uint16_t makes the high byte come
// from the two's complement bits, so -2 is stored as FE FF and 0x1234 as 34 12.
void put16(Bytes& bytes, int16_t value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
}

// A 135-byte record written out field by field.
Bytes recordBytes(int16_t number, int16_t time, std::array<int16_t, 4> powerUps,
                  const int8_t* layout, const char* password, const uint8_t* reserved) {
    Bytes bytes;
    // The pushes fix the offsets that tests index directly: number at 0, time at 2, power-ups at 4
    // to 11, layout at 12 to 109, password at 110 to 113, reserved at 114 to 134.
    put16(bytes, number);
    put16(bytes, time);
    for (int16_t count : powerUps) put16(bytes, count);
    for (int i = 0; i < 98; ++i) bytes.push_back(static_cast<uint8_t>(layout[i]));
    // Four characters and no terminator; a password literal's closing zero does not reach the
    // file.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(password[i]));
    for (int i = 0; i < 21; ++i) bytes.push_back(reserved[i]);
    return bytes;
}

// A record whose layout and reserved bytes all hold `fill`.
Bytes plainRecord(int16_t number, int16_t time, const char* password, int8_t fill = 7) {
    int8_t layout[98];
    uint8_t reserved[21];
    std::memset(layout, fill, sizeof layout);
    std::memset(reserved, static_cast<uint8_t>(fill), sizeof reserved);
    return recordBytes(number, time, {1, 2, 3, 4}, layout, password, reserved);
}

// The two-byte header of a level file. Joined with records by concat it gives a whole file image;
// countBytes(0) alone is a file without levels.
Bytes countBytes(int16_t count) {
    Bytes bytes;
    put16(bytes, count);
    return bytes;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Level numbers start at 1, so record 3 begins at 2 + 135 * 2 = 272 and ends before 407. The file
// is read afresh on each call. A file too short for the whole record gives an empty result, which
// then compares unequal to an expected record.
Bytes storedRecord(int n) {
    Bytes file = readBytes("RESOURCE.LVL");
    size_t start = 2 + 135 * static_cast<size_t>(n - 1);
    if (file.size() < start + 135) return {};
    return Bytes(file.begin() + static_cast<long>(start), file.begin() + static_cast<long>(start + 135));
}

// The level count at the start of the file.
Bytes storedCount() {
    Bytes file = readBytes("RESOURCE.LVL");
    if (file.size() < 2) return file;
    return Bytes(file.begin(), file.begin() + 2);
}

// A missing file gets a marker text of its own, so it differs from an empty file; expectPicturesOf
// expects the same marker.
std::string pictureText(const std::string& hostName) {
    if (!fs::exists("PICTURES/" + hostName)) return "<none>";
    return readText("PICTURES/" + hostName);
}

// Needs the PICTURES folder, which SetUp creates.
void putPicture(const std::string& hostName, const std::string& text) {
    writeBytes("PICTURES/" + hostName, Bytes(text.begin(), text.end()));
}

// The level code works on global state (levelFile, board, gameState, currentPassword, playMode),
// so SetUp puts all of it into a known state and TearDown resets what could reach into the next
// test.
class LevelFileTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        startHeadlessHost();
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_levels_"));
        fs::create_directory("PICTURES");

        levelFile = {-1, 0};
        std::memset(&board, 0, sizeof board);
        // The power-up counts of 3 matter beyond the start: appendPlainLevel does not set them,
        // and expectRecordOf expects {3, 3, 3, 3} in every record it checks.
        gameState = {1, 9999, {3, 3, 3, 3}, 0, 0};
        // Five bytes, so the terminator is stored too. appendPlainLevel later copies only four
        // characters and relies on it still being there.
        std::memcpy(currentPassword, "    ", 5);
        std::memset(levelReservedBytes, 0, sizeof levelReservedBytes);
        std::fill(std::begin(cellTimers), std::end(cellTimers), int16_t{0});
        playMode = PLAY_NORMAL;
        musicOn = 0;
        mousePresent = 1;
        dosSetWriteLimit(-1);
    }

    // Runs even when a fatal assertion ended the test early, so a write limit or play mode left
    // set is undone here. The level file is closed before its folder is left.
    void TearDown() override {
        closeLevelFile();
        dosSetWriteLimit(-1);
        playMode = PLAY_NORMAL;
        musicOn = 0;
        musicAvailable = 0;
        songPlaying = 0;
        gameState.inPlay = 0;
        mousePresent = 0;
        leaveScratchFolder();
        stopHeadlessHost();
    }

    // Opens a level file holding exactly these bytes.
    void openFileWith(const Bytes& bytes) {
        // The bytes must be on disk before the open, which reads the count. A failed ASSERT in a
        // helper leaves only the helper, and the calling test goes on with its next line.
        writeBytes("RESOURCE.LVL", bytes);
        ASSERT_EQ(openLevelFile(), 0);
    }

    // Appends a level with its own password, time and a board filled with `fill`.
    void appendPlainLevel(const char* password, int16_t time, int8_t fill) {
        std::memset(board.cells, fill, sizeof board.cells);
        std::memcpy(currentPassword, password, 4);
        gameState.timeLeft = time;
        ASSERT_EQ(appendLevel(), 0);
    }

    // Level i + 1 gets password i, ten times its number as time and its number in all cells: level
    // 3 is "CCCC", 30 and cells of 3. The password table limits count to five.
    void appendLevels(int count) {
        const char* passwords[] = {"AAAA", "BBBB", "CCCC", "DDDD", "EEEE"};
        for (int i = 0; i < count; ++i)
            appendPlainLevel(passwords[i], static_cast<int16_t>(10 * (i + 1)), static_cast<int8_t>(i + 1));
    }

    // The text names the level the pair was made for, so after renames the contents still tell
    // where each file came from.
    void putPicturesOf(int n) {
        putPicture(std::to_string(n) + ".Z", "picture " + std::to_string(n));
        putPicture(std::to_string(n) + ".ZDX", "companion " + std::to_string(n));
    }

    // Picture n now holds the files made for level `from` (0: none).
    void expectPicturesOf(int n, int from) {
        std::string z = from ? "picture " + std::to_string(from) : "<none>";
        std::string zdx = from ? "companion " + std::to_string(from) : "<none>";
        EXPECT_EQ(pictureText(std::to_string(n) + ".Z"), z) << "picture of level " << n;
        EXPECT_EQ(pictureText(std::to_string(n) + ".ZDX"), zdx) << "companion of level " << n;
    }

    // Record n holds the level appended by appendLevels as number `original`.
    void expectRecordOf(int n, int original) {
        // Must match the table in appendLevels. Only the number follows the new position:
        // expectRecordOf(3, 2) wants number 3 with time 20, cells of 2 and password "BBBB".
        const char* passwords[] = {"AAAA", "BBBB", "CCCC", "DDDD", "EEEE"};
        int8_t layout[98];
        std::memset(layout, original, sizeof layout);
        uint8_t reserved[21] = {};
        Bytes expected = recordBytes(static_cast<int16_t>(n), static_cast<int16_t>(10 * original),
                                     {3, 3, 3, 3}, layout, passwords[original - 1], reserved);
        EXPECT_EQ(storedRecord(n), expected) << "record " << n;
    }

};

// With a count of 0 there is no valid level number, so load, insert and delete answer -2, for a
// number out of range. The search merely finds nothing and answers 0, although the blanks equal
// the current password.
TEST_F(LevelFileTest, MissingFileIsCreatedEmptyAndLoadsNothing) {
    ASSERT_EQ(openLevelFile(), 0);
    EXPECT_EQ(readBytes("RESOURCE.LVL"), countBytes(0));
    EXPECT_EQ(levelFile.levelCount, 0);
    EXPECT_EQ(loadLevel(1), -2);
    EXPECT_EQ(loadLayout(1), -2);
    EXPECT_EQ(insertLevel(1), -2);
    EXPECT_EQ(deleteLevel(1), -2);
    EXPECT_EQ(findLevelByPassword("    "), 0);
}

TEST_F(LevelFileTest, ExistingFileGivesItsCount) {
    openFileWith(concat({countBytes(2), plainRecord(1, 50, "ONE1"), plainRecord(2, 60, "TWO2")}));
    EXPECT_EQ(levelFile.levelCount, 2);
    ASSERT_EQ(loadLevel(2), 0);
    EXPECT_EQ(gameState.level, 2);
    EXPECT_EQ(gameState.timeLeft, 60);
    EXPECT_STREQ(currentPassword, "TWO2");
}

TEST_F(LevelFileTest, WithoutAFileEveryOperationFails) {
    // Neither opened nor created: a folder stands where the file would be.
    fs::create_directory("RESOURCE.LVL");
    EXPECT_EQ(openLevelFile(), -1);
    EXPECT_EQ(levelFile.levelCount, 0);
    // The range is checked before the file: with a count of 0, level 1 cannot be loaded and gives
    // -2. Writing level 1 is in range, as one past the last, and so gets as far as the file and
    // fails with -1.
    EXPECT_EQ(loadLevel(1), -2);
    EXPECT_EQ(writeLevel(1), -1);
    EXPECT_EQ(appendLevel(), -1);
    EXPECT_EQ(findLevelByPassword("AAAA"), -1);
    EXPECT_EQ(levelFile.levelCount, 0);
}

TEST_F(LevelFileTest, AppendStoresTheRecordByteForByteAndLoadRestoresIt) {
    ASSERT_EQ(openLevelFile(), 0);
    int8_t layout[98];
    // Runs from -100 up to 191, wrapping to negative values past 127. All 98 bytes differ, so a
    // shifted or swapped byte shows in the comparison.
    for (int i = 0; i < 98; ++i) layout[i] = static_cast<int8_t>(i * 3 - 100);
    uint8_t reserved[21];
    for (int i = 0; i < 21; ++i) reserved[i] = static_cast<uint8_t>(200 + i);
    std::memcpy(board.cells, layout, 98);
    std::memcpy(levelReservedBytes, reserved, 21);
    std::memcpy(currentPassword, "AbC1", 5);
    gameState.level = 77;  // the record gets its position, not this
    // Below the cap of 9999, and the play mode is normal, so the load must give back exactly this
    // value.
    gameState.timeLeft = 1234;
    int16_t powerUps[4] = {1, -2, 300, 4};
    std::memcpy(gameState.powerUps, powerUps, sizeof powerUps);

    ASSERT_EQ(appendLevel(), 0);
    Bytes expected = recordBytes(1, 1234, {1, -2, 300, 4}, layout, "AbC1", reserved);
    ASSERT_EQ(expected.size(), 135u);
    EXPECT_EQ(readBytes("RESOURCE.LVL"), concat({countBytes(1), expected}));
    EXPECT_EQ(levelFile.levelCount, 1);

    // Spoil every part of the state, then load the level back.
    std::memset(&board, 0x11, sizeof board);
    std::memset(levelReservedBytes, 0x22, sizeof levelReservedBytes);
    std::memcpy(currentPassword, "zzzz", 5);
    gameState.level = 9;
    gameState.timeLeft = 1;
    std::fill(std::begin(gameState.powerUps), std::end(gameState.powerUps), int16_t{0});
    std::fill(std::begin(cellTimers), std::end(cellTimers), int16_t{-4});
    // Ranges other than those a load sets, so the checks at the end show that loadLevel itself
    // widens them to 318 * 8 = 2544 and 198 * 8 = 1584.
    mouseSetRangeX(0, 639);
    mouseSetRangeY(0, 199);

    ASSERT_EQ(loadLevel(1), 0);
    EXPECT_EQ(gameState.level, 1);
    EXPECT_EQ(gameState.timeLeft, 1234);
    EXPECT_EQ(std::memcmp(gameState.powerUps, powerUps, sizeof powerUps), 0);
    EXPECT_EQ(std::memcmp(board.cells, layout, 98), 0);
    EXPECT_EQ(std::memcmp(levelReservedBytes, reserved, 21), 0);
    EXPECT_STREQ(currentPassword, "AbC1");
    for (int16_t timer : cellTimers) EXPECT_EQ(timer, 0);
    MouseDriverState mouse = mouseDriverState();
    EXPECT_EQ(mouse.minX, 0);
    EXPECT_EQ(mouse.maxX, 318 * 8);
    EXPECT_EQ(mouse.minY, 0);
    EXPECT_EQ(mouse.maxY, 198 * 8);
}

// The values sit in the last element of each numeric array, where a wrong length or offset shows:
// powerUpCounts[3] = 0x0102 must land as 02 01 at offsets 10 and 11, and reserved[20] in the
// record's last byte, 134.
TEST_F(LevelFileTest, RecordCodecMatchesTheFileLayout) {
    LevelRecord record{};
    record.number = -2;
    record.timeLimit = 0x1234;
    record.powerUpCounts[3] = 0x0102;
    record.layout[97] = -1;
    std::memcpy(record.password, "WXYZ", 4);
    record.reserved[20] = 0xAB;
    uint8_t bytes[LEVEL_RECORD_SIZE];
    encodeLevelRecord(record, bytes);
    int8_t layout[98] = {};
    layout[97] = -1;
    uint8_t reserved[21] = {};
    reserved[20] = 0xAB;
    EXPECT_EQ(Bytes(bytes, bytes + 135), recordBytes(-2, 0x1234, {0, 0, 0, 0x0102}, layout, "WXYZ", reserved));

    LevelRecord back{};
    decodeLevelRecord(bytes, &back);
    EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0);
}

TEST_F(LevelFileTest, WriteLevelRangesAndExtension) {
    ASSERT_EQ(openLevelFile(), 0);
    appendLevels(2);
    // Writing accepts 1 up to one past the count, loading only 1 up to the count. With two levels,
    // 3 can therefore be written but not loaded.
    EXPECT_EQ(writeLevel(0), -2);
    EXPECT_EQ(writeLevel(-5), -2);
    EXPECT_EQ(loadLevel(0), -2);
    EXPECT_EQ(loadLevel(3), -2);
    EXPECT_EQ(loadLayout(3), -2);

    // One past the last level extends the file without counting the record.
    gameState.timeLeft = 77;
    ASSERT_EQ(writeLevel(3), 0);
    EXPECT_EQ(readBytes("RESOURCE.LVL").size(), 2u + 3 * 135);
    EXPECT_EQ(levelFile.levelCount, 2);
    // Byte 0 is the low byte of the number and byte 2 that of the time; both values are below 256,
    // so one byte is enough to check.
    EXPECT_EQ(storedRecord(3)[0], 3);
    EXPECT_EQ(storedRecord(3)[2], 77);

    ASSERT_EQ(writeLevel(1), 0);  // overwrites in place
    EXPECT_EQ(storedRecord(1)[2], 77);
}

TEST_F(LevelFileTest, LoadLayoutChangesOnlyTheBoard) {
    ASSERT_EQ(openLevelFile(), 0);
    appendLevels(2);
    ASSERT_EQ(loadLevel(1), 0);
    // Both stored records hold 0 here, so 99 survives only if loadLayout leaves the reserved bytes
    // alone. Likewise level 2's time of 20 and password "BBBB" would show if more than the cells
    // were copied.
    levelReservedBytes[0] = 99;
    ASSERT_EQ(loadLayout(2), 0);
    for (int8_t cell : board.cells) EXPECT_EQ(cell, 2);
    EXPECT_EQ(gameState.level, 1);
    EXPECT_EQ(gameState.timeLeft, 10);
    EXPECT_STREQ(currentPassword, "AAAA");
    EXPECT_EQ(levelReservedBytes[0], 99);
}

TEST_F(LevelFileTest, StoredNumberMismatch) {
    openFileWith(concat({countBytes(2), plainRecord(1, 50, "ONE1"), plainRecord(5, 60, "TWO2")}));
    ASSERT_EQ(loadLevel(1), 0);
    // -3 means that the number stored in the record, 5, is not its position, 2. The level in
    // gameState is already overwritten by then, so after this result it must not be taken for the
    // level in play.
    EXPECT_EQ(loadLevel(2), -3);
    EXPECT_EQ(gameState.level, 5);  // the stored value; nothing else changed
    EXPECT_EQ(gameState.timeLeft, 50);
    EXPECT_STREQ(currentPassword, "ONE1");
}

// One row: the mode as a number, the time in the file, and what the state must hold after the
// load.
struct PlayModeCase {
    int16_t mode;
    int16_t storedTime;
    int16_t expectedTime;
    std::array<int16_t, 4> expectedPowerUps;
};

// Joins the level file fixture with a parameter, so each row runs with its own scratch folder and
// fresh state.
class PlayModeTest : public LevelFileTest, public ::testing::WithParamInterface<PlayModeCase> {};

// Mode 0 takes the stored time, mode 1 doubles it and mode 2 takes it four times, each capped at
// 9999. Mode 3 ignores the stored values and gives 9999 with three of each power-up.
TEST_P(PlayModeTest, LoadAppliesTheModeAndTheCap) {
    const PlayModeCase& c = GetParam();
    int8_t layout[98] = {};
    uint8_t reserved[21] = {};
    openFileWith(concat({countBytes(1), recordBytes(1, c.storedTime, {0, 1, 7, 9}, layout, "PASS", reserved)}));
    playMode = static_cast<PlayMode>(c.mode);
    ASSERT_EQ(loadLevel(1), 0);
    EXPECT_EQ(gameState.timeLeft, c.expectedTime);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gameState.powerUps[i], c.expectedPowerUps[i]) << i;
}

// The same counts the test writes into its record; change both together. Modes 0 to 2 must leave
// them as they are, even the 7 and 9 above the full count of 3.
constexpr std::array<int16_t, 4> STORED_POWER_UPS = {0, 1, 7, 9};
constexpr std::array<int16_t, 4> FULL_POWER_UPS = {3, 3, 3, 3};

// The rows sit on both sides of the cap: 4999 * 2 = 9998 stays, 5000 * 2 = 10000 becomes 9999. The
// large times guard against overflow: 20000 * 2 = 40000 does not fit 16 bits and would turn into
// -25536, so the product has to be capped before it is narrowed.
INSTANTIATE_TEST_SUITE_P(
    Modes, PlayModeTest,
    ::testing::Values(PlayModeCase{0, 500, 500, STORED_POWER_UPS}, PlayModeCase{0, 9999, 9999, STORED_POWER_UPS},
                      PlayModeCase{0, 12000, 9999, STORED_POWER_UPS},
                      PlayModeCase{1, 4999, 9998, STORED_POWER_UPS}, PlayModeCase{1, 5000, 9999, STORED_POWER_UPS},
                      PlayModeCase{1, 20000, 9999, STORED_POWER_UPS},
                      PlayModeCase{2, 2499, 9996, STORED_POWER_UPS}, PlayModeCase{2, 2500, 9999, STORED_POWER_UPS},
                      PlayModeCase{2, 30000, 9999, STORED_POWER_UPS},
                      PlayModeCase{3, 10, 9999, FULL_POWER_UPS}, PlayModeCase{3, 32000, 9999, FULL_POWER_UPS}));

TEST_F(LevelFileTest, AppendAfterDeletingTheLastLevelReusesItsPlace) {
    ASSERT_EQ(openLevelFile(), 0);
    appendLevels(3);
    // Deleting the last level moves no record; it only lowers the count, and the old third record
    // stays behind the counted ones.
    ASSERT_EQ(deleteLevel(3), 0);
    EXPECT_EQ(levelFile.levelCount, 2);
    Bytes file = readBytes("RESOURCE.LVL");
    EXPECT_EQ(file.size(), 2u + 3 * 135);  // not shortened
    EXPECT_EQ(storedCount(), countBytes(2));
    EXPECT_EQ(deleteLevel(3), -2);

    appendPlainLevel("NEW!", 5, 9);
    file = readBytes("RESOURCE.LVL");
    EXPECT_EQ(file.size(), 2u + 3 * 135);
    EXPECT_EQ(storedCount(), countBytes(3));
    // Offset 110 is the first password character (12 + 98). The new level was written over the
    // stale record at 272 instead of behind it.
    EXPECT_EQ(storedRecord(3)[110], 'N');
}

TEST_F(LevelFileTest, InsertMovesLevelsAndPicturesUp) {
    ASSERT_EQ(openLevelFile(), 0);
    appendLevels(3);
    for (int n = 1; n <= 3; ++n) putPicturesOf(n);
    // It stands where level 3's picture has to go, so the rename must replace it; otherwise level
    // 4 would show a stranger's picture.
    putPicture("4.Z", "left behind");  // belongs to no level

    EXPECT_EQ(insertLevel(4), -2);  // behind the last level: that is append
    EXPECT_EQ(insertLevel(0), -2);
    ASSERT_EQ(insertLevel(2), 0);

    EXPECT_EQ(levelFile.levelCount, 4);
    EXPECT_EQ(readBytes("RESOURCE.LVL").size(), 2u + 4 * 135);
    EXPECT_EQ(storedCount(), countBytes(4));
    expectRecordOf(1, 1);
    expectRecordOf(3, 2);
    expectRecordOf(4, 3);
    // The new level: empty board, time 100, counts 3, the password of the level
    // that was at its place, and that level's spare and reserved bytes.
    int8_t layout[98];
    std::memset(layout, -1, 91);
    // The seven bytes behind the 91 cells still hold 2, the fill appendLevels gave the former
    // level 2.
    std::memset(layout + 91, 2, 7);
    uint8_t reserved[21] = {};
    // Records 2 and 3 now both hold "BBBB". As the password search takes the lower of two, that
    // password leads to the new level until one of them is changed.
    EXPECT_EQ(storedRecord(2), recordBytes(2, 100, {3, 3, 3, 3}, layout, "BBBB", reserved));
    EXPECT_EQ(gameState.level, 2);
    EXPECT_EQ(gameState.timeLeft, 100);

    expectPicturesOf(1, 1);
    expectPicturesOf(2, 0);
    expectPicturesOf(3, 2);
    expectPicturesOf(4, 3);
}

TEST_F(LevelFileTest, DeleteMovesLevelsAndPicturesDown) {
    ASSERT_EQ(openLevelFile(), 0);
    appendLevels(4);
    for (int n = 1; n <= 4; ++n) putPicturesOf(n);
    EXPECT_EQ(deleteLevel(0), -2);
    EXPECT_EQ(deleteLevel(5), -2);

    ASSERT_EQ(deleteLevel(2), 0);
    EXPECT_EQ(levelFile.levelCount, 3);
    Bytes file = readBytes("RESOURCE.LVL");
    EXPECT_EQ(file.size(), 2u + 4 * 135);
    EXPECT_EQ(storedCount(), countBytes(3));
    expectRecordOf(1, 1);
    expectRecordOf(2, 3);
    expectRecordOf(3, 4);
    // The state holds the former last level under its former number.
    EXPECT_EQ(gameState.level, 4);
    EXPECT_STREQ(currentPassword, "DDDD");

    expectPicturesOf(1, 1);
    expectPicturesOf(2, 3);
    expectPicturesOf(3, 4);
    expectPicturesOf(4, 0);
}

TEST_F(LevelFileTest, MovingLevelsKeepsTheirStoredValuesWhateverThePlayMode) {
    ASSERT_EQ(openLevelFile(), 0);
    appendLevels(3);
    // Since records move through the game state, applying the play mode on the way would save its
    // changes: level 3's time of 30 would become 9999 here and 60 in the doubling mode. Each
    // insert is undone by a delete at the same place, so all three records must end as they began.
    playMode = PLAY_ALL_TIME;
    ASSERT_EQ(insertLevel(1), 0);
    ASSERT_EQ(deleteLevel(1), 0);
    playMode = PLAY_DOUBLE_TIME;
    ASSERT_EQ(insertLevel(2), 0);
    ASSERT_EQ(deleteLevel(2), 0);
    for (int n = 1; n <= 3; ++n) expectRecordOf(n, n);
}

TEST_F(LevelFileTest, PictureFilesAreRenamedAndDeleted) {
    putPicturesOf(5);
    // One call moves both files of a level, the .Z and its .ZDX companion.
    renameLevelPictures(5, 6);
    expectPicturesOf(5, 0);
    expectPicturesOf(6, 5);
    renameLevelPictures(8, 9);  // nothing there: ignored
    expectPicturesOf(9, 0);
    deleteLevelPictures(6);
    expectPicturesOf(6, 0);
    deleteLevelPictures(6);  // already gone: ignored
}

TEST_F(LevelFileTest, ClearLayoutKeepsPasswordSpareAndReservedBytes) {
    std::memset(board.cells, 4, sizeof board.cells);
    std::memcpy(currentPassword, "KEEP", 5);
    levelReservedBytes[3] = 42;
    gameState.timeLeft = 555;
    clearLayout();
    // Only the 91 cells of the board are emptied, with -1 for an empty cell; the seven bytes after
    // them belong to the record but not to the board.
    for (int i = 0; i < 91; ++i) EXPECT_EQ(board.cells[i], -1) << i;
    for (int i = 91; i < 98; ++i) EXPECT_EQ(board.cells[i], 4) << i;
    for (int16_t count : gameState.powerUps) EXPECT_EQ(count, 3);
    EXPECT_EQ(gameState.timeLeft, 100);
    EXPECT_STREQ(currentPassword, "KEEP");
    EXPECT_EQ(levelReservedBytes[3], 42);
}

TEST_F(LevelFileTest, PasswordSearch) {
    openFileWith(concat({countBytes(4), plainRecord(1, 10, "AAAA"), plainRecord(2, 20, "BBBB"),
                         plainRecord(3, 30, "BBBB"), plainRecord(4, 40, "CCCC")}));
    ASSERT_EQ(loadLevel(1), 0);

    // The search answers 1 when it loaded a level, 0 when there was nothing to load and -1 when no
    // file is open.
    EXPECT_EQ(findLevelByPassword("BBBB"), 1);  // the lower of two wins
    EXPECT_EQ(gameState.level, 2);
    EXPECT_EQ(gameState.timeLeft, 20);

    // A marker: record 2 stores 20, so a reload would show. The search also does not go on to
    // level 3, which has the same password.
    gameState.timeLeft = 3;
    EXPECT_EQ(findLevelByPassword("BBBB"), 0);  // the current level: nothing loaded
    EXPECT_EQ(gameState.timeLeft, 3);
    EXPECT_EQ(findLevelByPassword("bbbb"), 0);  // case matters
    EXPECT_EQ(findLevelByPassword("ZZZZ"), 0);
    EXPECT_EQ(gameState.level, 2);

    EXPECT_EQ(findLevelByPassword("CCCC"), 1);
    EXPECT_EQ(gameState.level, 4);
}

TEST_F(LevelFileTest, DamagedFilesAreHandled) {
    // The count promises five levels; the third is cut off after 50 bytes.
    Bytes third = plainRecord(3, 30, "QQQQ", 5);
    // The cut falls inside the layout, which ends at offset 110, so the record has no password
    // either.
    third.resize(50);
    openFileWith(concat({countBytes(5), plainRecord(1, 10, "AAAA", 1), plainRecord(2, 20, "BBBB", 2), third}));
    EXPECT_EQ(levelFile.levelCount, 5);
    ASSERT_EQ(loadLevel(2), 0);

    // A record cut short, and records the count promises but the file ends
    // before: each is an error, and the state stays as the last load left it.
    gameState.timeLeft = 77;
    for (int n : {3, 4, 5}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(loadLevel(n), -1);
        EXPECT_EQ(gameState.level, 2);
        EXPECT_EQ(gameState.timeLeft, 77);
        for (int8_t cell : board.cells) EXPECT_EQ(cell, 2);
        EXPECT_STREQ(currentPassword, "BBBB");
        EXPECT_EQ(loadLayout(n), -1);
        for (int8_t cell : board.cells) EXPECT_EQ(cell, 2);
    }

    // Moving levels that are not there changes nothing.
    Bytes before = readBytes("RESOURCE.LVL");
    EXPECT_EQ(insertLevel(2), -1);
    // Record 2 can be read and would be the first to move down over record 1. The unchanged file
    // shows that no half-done move is left behind when a later record is missing.
    EXPECT_EQ(deleteLevel(1), -1);
    EXPECT_EQ(levelFile.levelCount, 5);
    EXPECT_EQ(readBytes("RESOURCE.LVL"), before);
}

TEST_F(LevelFileTest, PasswordSearchEndsAtACutRecord) {
    // Record 2 ends after two of its password characters; the search buffer
    // still holds record 1's last two behind them.
    Bytes second = plainRecord(2, 20, "QQQQ");
    second.resize(LEVEL_PASSWORD_OFFSET + 2);
    openFileWith(concat({countBytes(2), plainRecord(1, 10, "AAAA"), second}));
    // The text the buffer would spell if the short read went unnoticed: "QQ" from record 2
    // followed by the "AA" left from record 1.
    EXPECT_EQ(findLevelByPassword("QQAA"), 0);
    EXPECT_EQ(gameState.level, 1);
    EXPECT_EQ(findLevelByPassword("QQQQ"), 0);
}

TEST_F(LevelFileTest, UnusableCountsAreNotTaken) {
    // A negative count is treated as no levels, and the next append writes record 1 and a proper
    // count over it.
    openFileWith(countBytes(-3));
    EXPECT_EQ(levelFile.levelCount, 0);
    appendLevels(1);
    EXPECT_EQ(storedCount(), countBytes(1));
    closeLevelFile();

    levelFile.levelCount = 0;
    // Taken as the low byte of a count, this would promise nine levels.
    openFileWith(Bytes{9});  // one byte: no count
    EXPECT_EQ(levelFile.levelCount, 0);
    closeLevelFile();

    // At the largest count no level can be added.
    openFileWith(countBytes(MAX_LEVEL_COUNT));
    EXPECT_EQ(appendLevel(), -1);
    EXPECT_EQ(levelFile.levelCount, MAX_LEVEL_COUNT);
    EXPECT_EQ(writeLevel(MAX_LEVEL_COUNT + 1), -2);
    EXPECT_EQ(readBytes("RESOURCE.LVL"), countBytes(MAX_LEVEL_COUNT));
}

TEST_F(LevelFileTest, ShortWritesAreReported) {
    ASSERT_EQ(openLevelFile(), 0);
    appendLevels(2);
    Bytes before = readBytes("RESOURCE.LVL");

    dosSetWriteLimit(0);
    EXPECT_EQ(writeLevel(1), -1);
    EXPECT_EQ(appendLevel(), -1);
    // Less than one record of 135 bytes, so the write begins but cannot finish.
    dosSetWriteLimit(100);
    EXPECT_EQ(writeLevel(3), -1);
    dosSetWriteLimit(135);  // the record fits, its count does not
    EXPECT_EQ(appendLevel(), -1);
    EXPECT_EQ(levelFile.levelCount, 2);
    dosSetWriteLimit(-1);
    Bytes after = readBytes("RESOURCE.LVL");
    EXPECT_EQ(storedCount(), countBytes(2));
    // Failed appends may leave bytes behind the counted records, so only the header and the two
    // records, 2 + 2 * 135 = 272 bytes, are compared.
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 2 + 2 * 135), Bytes(before.begin(), before.begin() + 2 + 2 * 135));
}

TEST_F(LevelFileTest, InsertAndDeleteStopAtAShortWrite) {
    ASSERT_EQ(openLevelFile(), 0);
    appendLevels(3);
    for (int n = 1; n <= 3; ++n) putPicturesOf(n);
    Bytes before = readBytes("RESOURCE.LVL");

    dosSetWriteLimit(0);
    EXPECT_EQ(insertLevel(1), -1);
    EXPECT_EQ(deleteLevel(1), -1);
    EXPECT_EQ(deleteLevel(3), -1);  // no picture moves, the file still must
    dosSetWriteLimit(-1);
    EXPECT_EQ(levelFile.levelCount, 3);
    EXPECT_EQ(readBytes("RESOURCE.LVL"), before);
    // Pictures are found by level number, so when the records stay, the pictures must stay too;
    // one renamed alone would show with the wrong level.
    for (int n = 1; n <= 3; ++n) expectPicturesOf(n, n);
    expectPicturesOf(4, 0);
}

// A file (or a folder) the player made read-only still plays; every save
// then fails as a full disk does and changes nothing.
TEST_F(LevelFileTest, AReadOnlyFileIsPlayedAndEverySaveFails) {
    ASSERT_EQ(openLevelFile(), 0);
    appendLevels(3);
    closeLevelFile();
    Bytes before = readBytes("RESOURCE.LVL");
    for (const char* what : {"file", "folder"}) {
        SCOPED_TRACE(what);
        bool folder = std::string(what) == "folder";
        // The folder keeps its execute permission because without it the files inside could not be
        // reached at all.
        fs::permissions(folder ? "." : "RESOURCE.LVL", folder ? fs::perms::owner_read | fs::perms::owner_exec
                                                              : fs::perms::owner_read);
        // In this pass the file itself is writable and only the folder is not, yet the saves below
        // must still fail.
        if (folder) fs::permissions("RESOURCE.LVL", fs::perms::owner_read | fs::perms::owner_write);
        // For an ordinary user one of the two is closed in each pass. The folder is opened again
        // before the skip, since the skip leaves the test at once and TearDown still has to clear
        // the folder.
        if (access("RESOURCE.LVL", W_OK) == 0 && access(".", W_OK) == 0) {
            fs::permissions(".", fs::perms::owner_all);
            GTEST_SKIP() << "this user may write read-only files and folders (root); the read-only "
                            "disk test in test_reliability covers it";
        }
        // Forgets the count from the earlier open, so the 3 below must come from the file.
        levelFile = {-1, 0};
        ASSERT_EQ(openLevelFile(), 0);
        EXPECT_EQ(levelFile.levelCount, 3);
        ASSERT_EQ(loadLevel(2), 0);
        EXPECT_STREQ(currentPassword, "BBBB");
        EXPECT_EQ(writeLevel(2), -1);
        EXPECT_EQ(appendLevel(), -1);
        EXPECT_EQ(insertLevel(1), -1);
        EXPECT_EQ(deleteLevel(1), -1);
        EXPECT_EQ(levelFile.levelCount, 3);
        closeLevelFile();
        // Restored inside the loop, both for the next pass and so that the scratch folder can be
        // removed.
        fs::permissions(".", fs::perms::owner_all);
        fs::permissions("RESOURCE.LVL", fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(readBytes("RESOURCE.LVL"), before);
    }
}

// A level file that is there but does not open is not replaced by an
// empty one.
TEST_F(LevelFileTest, AFileThatDoesNotOpenIsNotMadeAfresh) {
    fs::create_directory("RESOURCE.LVL");
    EXPECT_EQ(openLevelFile(), -1);
    EXPECT_TRUE(fs::is_directory("RESOURCE.LVL"));
    fs::remove("RESOURCE.LVL");
    // A link to nothing fails to open just as a missing file does, but creating through it would
    // make ELSEWHERE.LVL.
    fs::create_symlink("ELSEWHERE.LVL", "RESOURCE.LVL");
    EXPECT_EQ(openLevelFile(), -1);
    EXPECT_FALSE(fs::exists("ELSEWHERE.LVL"));
    EXPECT_FALSE(fs::exists("RESOURCE.LV$"));
}

TEST_F(LevelFileTest, CreatingWithAFullDiskFails) {
    dosSetWriteLimit(0);
    EXPECT_EQ(openLevelFile(), -1);
    dosSetWriteLimit(-1);
    // There is room on the disk again, but the failed open left no file to append to.
    EXPECT_EQ(appendLevel(), -1);
}

class LevelSongTest : public LevelFileTest {
protected:
    // A music file whose five songs are filled with 1..5.
    void SetUp() override {
        // The base SetUp comes first: it makes the scratch folder the music file goes into, and it
        // switches off the music settings turned on below.
        LevelFileTest::SetUp();
        Bytes music;
        // resize fills only the bytes it adds, so each song's part holds its index plus one: song
        // 0 holds 1, song 4 holds 5.
        for (int song = 0; song < SONG_COUNT; ++song)
            music.resize(static_cast<size_t>(songTable[song].offset + songTable[song].length),
                         static_cast<uint8_t>(song + 1));
        writeBytes("RESOURCE.MUS", music);
        ASSERT_EQ(openLevelFile(), 0);
        appendLevels(2);
        musicAvailable = 1;
        musicOn = 1;
        gameState.inPlay = 1;
        songPlaying = 1;
        // No song is filled with 0, so any load into the buffer shows in its first byte.
        musicBuffer[0] = 0;
    }
};

TEST_F(LevelSongTest, LevelOneKeepsThePlayingSong) {
    ASSERT_EQ(loadLevel(1), 0);
    EXPECT_EQ(songPlaying, 1);
    EXPECT_EQ(musicBuffer[0], 0);  // nothing loaded over the playing song
}

TEST_F(LevelSongTest, OtherLevelsStartTheirSong) {
    ASSERT_EQ(loadLevel(2), 0);
    EXPECT_EQ(songPlaying, 1);
    EXPECT_EQ(musicBuffer[0], 1);  // song (2 + 3) mod 5 = 0
    songPlaying = 1;
    // Cleared because level 7 gets the same song as level 2, (7 + 3) mod 5 = 0; without this the
    // next check would pass on the earlier load.
    musicBuffer[0] = 0;
    EXPECT_EQ(loadLevel(7), -2);  // the song changes even for a level not there
    EXPECT_EQ(musicBuffer[0], 1 + songForLevel(7));
}

TEST_F(LevelSongTest, NoSongChangeOutsidePlayOrWithMusicOff) {
    // Each condition is switched off alone while the other holds, so either one must be enough to
    // keep the song.
    gameState.inPlay = 0;
    ASSERT_EQ(loadLevel(2), 0);
    EXPECT_EQ(musicBuffer[0], 0);
    gameState.inPlay = 1;
    musicOn = 0;
    ASSERT_EQ(loadLevel(2), 0);
    EXPECT_EQ(musicBuffer[0], 0);
    EXPECT_EQ(songPlaying, 1);
}

}  // namespace
