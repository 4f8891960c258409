// The level manager driven through the headless host on a copy of the
// generated data: scripted keys and clicks, then the screen, the level state,
// "RESOURCE.LVL" and the picture files afterwards. A run that has to be
// looked at while a dialog waits ends with the script's "quit".
#include "levels/level_manager.h"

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
#include "game/play_mode.h"
#include "import/picture_builders.h"
#include "input/input.h"
#include "input/pointer.h"
#include "levels/layout_editor.h"
#include "levels/panel_layout.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/dos_file.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "platform/speaker.h"
#include "resources/backdrop.h"
#include "resources/z_archive.h"
#include "shell/main_menu.h"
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

// The file begins with the count as a signed 16-bit number, low byte first: bytes 31 and 0 give
// 31. Content too short to hold it gives -1, which no valid count equals.
int storedCount(const std::vector<uint8_t>& file) { return file.size() < 2 ? -1 : int16_t(file[0] | file[1] << 8); }

// Looks at the screen, so it has to be called before restartHost() replaces the host.
bool hintShown() { return messageShown(PLACE_SELECT_LEVEL_AFTER.x, TEXT_SELECT_LEVEL_AFTER); }

// Script pieces: a click on an item's pointer point, and the number field.
std::string clickItem(int item) {
    // Takes the point from the manager, so the scripts follow the items.
    int x = 0, y = 0;
    managerSelectionPoint(item, &x, &y);
    return "wait 300\nclick " + std::to_string(x) + " " + std::to_string(y) + "\n";
}
// The newline stands for Enter and ends the number, so fewer than four digits are enough.
std::string chooseLevel(const std::string& digits) { return clickItem(MANAGER_LEVEL_FIELD) + typedKeys(digits + "\n"); }
// Built once at program start, before a fixture or host exists; managerSelectionPoint() has to
// work without them.
const std::string back = clickItem(MANAGER_BACK);
// The layout editor has items and points of its own, so scripts that go on into it need this
// second form.
std::string clickEditorItem(int item) {
    int x = 0, y = 0;
    editorSelectionPoint(item, &x, &y);
    return "wait 300\nclick " + std::to_string(x) + " " + std::to_string(y) + "\n";
}
// The wait gives a dialog time to appear before the quit freezes the run for inspection.
const std::string thenQuit = "wait 1500\nquit\n";

// Each test works on its own generated folder with 30 levels. It runs a script through run(), then
// compares the file, the pictures and the screen with the state kept in `original`.
class LevelManagerTest : public LevelScreenTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startWithGeneratedLevels("pairpix_manager_"));
        // Taken before any script runs; tests that must not write compare the whole file with it,
        // byte for byte.
        original = readBytes("RESOURCE.LVL");
    }
    void TearDown() override {
        stopLevelScreen();
    }

    // A fresh host for the next run of a table (a quit ends a host's runs).
    static void restartHost() {
        // The old host has to go before the new one starts. Screen checks belong before this call,
        // because they need what the ended run left.
        stopHeadlessHost();
        startGraphicsTestHost();
    }

    // Runs the manager with the script; true when it ended by the script's
    // quit (the screen then shows what was waiting), false when it returned.
    bool run(const std::string& text, void (*screen)() = runLevelManager) {
        // The screen to run is a parameter so that a script can also start from the main menu.
        // Installing the script and clearing the speaker come first, as the call below returns
        // only when the screen is left or the script quits.
        installScriptFromNow(text);
        clearSpeaker();
        try {
            screen();
        } catch (const HostQuit&) {
            return true;
        }
        return false;
    }

    // Read from the disk at each call, so it shows what was really written and not the manager's
    // own copy.
    std::vector<uint8_t> levelFileBytes() { return readBytes(folder / "RESOURCE.LVL"); }
    // Pictures are named after their level, 28.Z for level 28. That is why inserting and deleting
    // levels has to rename them as well.
    std::vector<uint8_t> picture(int n) { return readBytes(folder / "PICTURES" / (std::to_string(n) + ".Z")); }
    bool pictureExists(int n) { return fs::exists(folder / "PICTURES" / (std::to_string(n) + ".Z")); }

    std::vector<uint8_t> original;
};

// ---- Rules without the screen -------------------------------------------------------

TEST(LevelManagerRules, ArrowKeysMoveTheSelection) {
    // The bare 3 is the cell in column 0, row 3, where Right enters the board from the items. The
    // last row shows that a key that is no arrow leaves the selection alone.
    struct Case {
        int from, key, to;
    } cases[] = {
        {cellIndex(0, 3), KEY_LEFT, MANAGER_CREATE},  // Left from column 0: the create button
        {cellIndex(0, 0), KEY_LEFT, MANAGER_CREATE},
        {cellIndex(5, 3), KEY_LEFT, cellIndex(4, 3)},
        {cellIndex(5, 3), KEY_RIGHT, cellIndex(6, 3)},
        {cellIndex(12, 3), KEY_RIGHT, cellIndex(12, 3)},  // stays at column 12
        {cellIndex(4, 0), KEY_UP, cellIndex(4, 0)},
        {cellIndex(4, 1), KEY_UP, cellIndex(4, 0)},
        {cellIndex(4, 6), KEY_DOWN, cellIndex(4, 6)},
        {cellIndex(4, 5), KEY_DOWN, cellIndex(4, 6)},
        {MANAGER_LEVEL_FIELD, KEY_RIGHT, 3}, {MANAGER_BACK, KEY_RIGHT, 3}, {MANAGER_INACTIVE, KEY_RIGHT, 3},
        {MANAGER_CREATE, KEY_UP, MANAGER_LEVEL_FIELD}, {MANAGER_LEVEL_FIELD, KEY_UP, MANAGER_LEVEL_FIELD},
        {MANAGER_INACTIVE, KEY_UP, MANAGER_INACTIVE}, {MANAGER_INACTIVE, KEY_DOWN, MANAGER_LEVEL_FIELD},
        {MANAGER_DELETE, KEY_DOWN, MANAGER_BACK}, {MANAGER_BACK, KEY_DOWN, MANAGER_BACK},
        {MANAGER_EDIT, KEY_LEFT, MANAGER_EDIT}, {MANAGER_EDIT, KEY_ENTER, MANAGER_EDIT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(managerSelectionAfterKey(c.from, c.key), c.to) << "from " << c.from << " key " << c.key;
}

TEST(LevelManagerRules, ClicksHitItemsAndCellsWithExclusiveBounds) {
    // The pairs of rows sit on either side of an edge. For the level field at height 20, x = 39
    // hits while 35 and 42 miss; the create button takes y = 132 but not 133. On the board 311
    // still belongs to cell 90, the last one, and 312 to nothing. A miss is -1, since 0 is a cell.
    struct Case {
        int x, y, item;
    } cases[] = {
        {39, 20, MANAGER_LEVEL_FIELD}, {36, 15, MANAGER_LEVEL_FIELD}, {35, 20, -1}, {42, 20, -1},
        {3, 123, MANAGER_CREATE}, {40, 132, MANAGER_CREATE}, {2, 127, -1}, {30, 133, -1},
        {30, 142, MANAGER_EDIT}, {30, 156, MANAGER_INSERT}, {30, 170, MANAGER_DELETE}, {30, 188, MANAGER_BACK},
        {5, 20, MANAGER_INACTIVE}, {20, 100, -1}, {53, 10, 0}, {311, 190, 90}, {312, 100, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(managerItemAt(c.x, c.y), c.item) << c.x << "," << c.y;
}

TEST(LevelManagerRules, LevelQuestionHasFourDigits) {
    // Short numbers are filled up with zeros to four digits, and longer ones lose their tail:
    // 12345 shows as 1234. The text so keeps its length and fits the fixed buffer below.
    struct Case {
        const char* prefix;
        int number;
        const char* text;
    } cases[] = {
        {"CREAT LEVEL ", 41, "CREAT LEVEL 0041 ?    "},
        {"INSERT LEVEL ", 0, "INSERT LEVEL 0000 ?    "},
        {"DELETE LEVEL ", 9999, "DELETE LEVEL 9999 ?    "},
        {"CREAT LEVEL ", 12345, "CREAT LEVEL 1234 ?    "},  // the first four digits
        {"CREAT LEVEL ", 32767, "CREAT LEVEL 3276 ?    "},
    };
    for (const Case& c : cases) {
        char text[LEVEL_QUESTION_SIZE];
        levelQuestion(c.prefix, c.number, text);
        EXPECT_STREQ(text, c.text);
    }
}

// ---- Scripted runs ------------------------------------------------------------------

TEST_F(LevelManagerTest, EnteringShowsAnEmptyUnnumberedLevel) {
    // Leaving at once shows what entering alone has set up: level 0, which stands for no level,
    // with time 0, the placeholder password and no tiles.
    ASSERT_FALSE(run(back));
    EXPECT_EQ(gameState.level, 0);
    EXPECT_EQ(gameState.timeLeft, 0);
    EXPECT_STREQ(currentPassword, "????");
    for (int cell = 0; cell < BOARD_CELLS; cell++) ASSERT_EQ(board.cells[cell], EMPTY) << cell;
    EXPECT_TRUE(screenShows(PANEL_LEVEL_FIELD_X, PANEL_LEVEL_FIELD_Y, "0000", 223, 0)) << "level number";
    EXPECT_TRUE(screenShows(PANEL_TIME_FIELD_X, PANEL_TIME_FIELD_Y, "0000", 223, 0)) << "time allowance";
    EXPECT_TRUE(screenShows(PANEL_PASSWORD_FIELD_X, PANEL_PASSWORD_FIELD_Y, "????", 223, 0)) << "password";
    EXPECT_EQ(levelFileBytes(), original) << "nothing is written";
}

TEST_F(LevelManagerTest, TheLockedLevelsAndTheNumberField) {
    // The lock includes its own number: with 27, level 27 brings the hint and 28 loads. With 0,
    // the number 0 is still caught and 1 is free. The check comes before the count, so 99 passes
    // it and is then dropped without a hint because only 30 levels exist. Edit, insert and delete
    // act on the current level, which is 0 here and so always under the lock.
    struct Case {
        const char* what;
        int lock;
        std::string script;
        bool hint;
        int level;
    } cases[] = {
        {"27 is locked", 27, chooseLevel("27"), true, 0},
        {"28 loads", 27, chooseLevel("28"), false, 28},
        {"a number above the count changes nothing", 27, chooseLevel("99"), false, 0},
        {"Esc is below the lock", 27, clickItem(MANAGER_LEVEL_FIELD) + "wait 400\nkey esc\n", true, 0},
        {"with the lock at 0, 0 still shows the hint", 0, chooseLevel("0"), true, 0},
        {"with the lock at 0, level 1 loads", 0, chooseLevel("1"), false, 1},
        {"edit on no level", 27, clickItem(MANAGER_EDIT), true, 0},
        {"insert before a locked level", 27, clickItem(MANAGER_INSERT), true, 0},
        {"delete a locked level", 27, clickItem(MANAGER_DELETE), true, 0},
    };
    std::vector<uint8_t> file = levelFileBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each case, because it is a global that keeps its value from the case before.
        lastLockedLevel = static_cast<int16_t>(c.lock);
        // The hint waits for a key or a click: the run ends there.
        ASSERT_TRUE(run(c.script + thenQuit));
        EXPECT_EQ(hintShown(), c.hint);
        EXPECT_EQ(gameState.level, c.level);
        // Four digits and the terminating zero.
        char digits[5];
        std::snprintf(digits, sizeof digits, "%04d", c.level);
        EXPECT_TRUE(screenShows(PANEL_LEVEL_FIELD_X, PANEL_LEVEL_FIELD_Y, digits, 223, 0))
            << "the number field shows the level";
        if (c.hint) {
            EXPECT_EQ(pointerState.requestedX, managerItem(MANAGER_LEVEL_FIELD).pointX)
                << "the pointer glided to the number field";
            EXPECT_EQ(pointerState.requestedY, managerItem(MANAGER_LEVEL_FIELD).pointY);
        }
        // Level 0 has no record in the file, so only a loaded level is compared with its own.
        if (c.level > 0) {
            LevelRecord record = recordOf(file, c.level);
            EXPECT_EQ(gameState.timeLeft, record.timeLimit);
            EXPECT_EQ(std::memcmp(board.cells, record.layout, BOARD_BYTES), 0);
            EXPECT_EQ(std::memcmp(currentPassword, record.password, 4), 0);
        }
        // Neither loading a level nor being refused may write.
        EXPECT_EQ(levelFileBytes(), file);
        // Has to be last in the loop: the checks above read the screen of the ended run.
        restartHost();
    }
}

// A level is edited as it is stored: the longer times and the extra
// power-ups of a play mode must not be written back with it.
TEST_F(LevelManagerTest, LevelsLoadAsStoredWhateverThePlayMode) {
    // The values as they are in the file, without what a play mode adds.
    LevelRecord stored28 = recordOf(original, 28);
    for (PlayMode mode : {PLAY_DOUBLE_TIME, PLAY_FOUR_TIMES, PLAY_ALL_TIME}) {
        SCOPED_TRACE(mode);
        // Goes through the modes that change the time. If one of them were applied on loading, the
        // time or the counts would differ from the record, and saving the level would make the
        // change permanent.
        playMode = mode;
        ASSERT_FALSE(run(chooseLevel("28") + back));
        EXPECT_EQ(gameState.timeLeft, stored28.timeLimit);
        EXPECT_TRUE(std::equal(std::begin(gameState.powerUps), std::end(gameState.powerUps), stored28.powerUpCounts));
        // The manager may not get its plain values by switching the mode for good.
        EXPECT_EQ(playMode, mode);
    }
}

// Esc, and a pad's B which stands for it, leave as the back button does.
TEST_F(LevelManagerTest, EscAndThePadsBLeaveTheManager) {
    for (const char* leave : {"wait 300\nkey esc\n", "wait 300\npad b\n"}) {
        SCOPED_TRACE(leave);
        // The quit behind it is a stop for the failing case: if the key did not leave, the run
        // would end with true instead of waiting on.
        EXPECT_FALSE(run(leave + thenQuit));
        EXPECT_EQ(levelFileBytes(), original);
        restartHost();
    }
}

TEST_F(LevelManagerTest, ArrowKeysPlaceThePointer) {
    // 92 -> Right: cell 3 -> Left from column 0: the create button.
    ASSERT_TRUE(run("wait 300\nkey right\nwait 300\nkey left\nwait 300\nquit\n"));
    // The pointer is sent to the selected item, so its requested position tells which item the
    // keys have reached.
    EXPECT_EQ(pointerState.requestedX, managerItem(MANAGER_CREATE).pointX);
    EXPECT_EQ(pointerState.requestedY, managerItem(MANAGER_CREATE).pointY);
}

// F2 switches the speaker sounds with its tone; F1 is no hot key here.
TEST_F(LevelManagerTest, OfTheMusicAndSoundKeysOnlyTheSoundKeyWorks) {
    musicOn = 0;
    ASSERT_TRUE(run("wait 300\nkey f1\nwait 300\nkey f2\n" + thenQuit));
    EXPECT_EQ(musicOn, 0);
    EXPECT_EQ(soundOn, 0);
    // run() emptied the speaker before starting, so this one tone comes from F2 alone.
    EXPECT_EQ(tonesOf(takeSpeakerChanges(), 600), 1);
    soundOn = 1;
}

TEST_F(LevelManagerTest, CreateAsksForTheNextNumber) {
    // Ten more behind the 30 generated levels make 40, so the next number is 41 and the question
    // shows two leading zeros.
    for (int i = 0; i < 10; i++) ASSERT_EQ(appendLevel(), LEVEL_OK);
    ASSERT_TRUE(run(clickItem(MANAGER_CREATE) + thenQuit));
    EXPECT_TRUE(messageShown(PLACE_CREATE_LEVEL.x, "CREAT LEVEL 0041 ?    "));
    // Asking alone adds nothing to the file.
    EXPECT_EQ(storedCount(levelFileBytes()), 40);
}

TEST_F(LevelManagerTest, CreateStoresTheLevelBeforeThePictureIsAskedFor) {
    for (int i = 0; i < 10; i++) ASSERT_EQ(appendLevel(), LEVEL_OK);
    // Quits while the second question, the one about the picture, is waiting. The level must
    // already be in the file by then, so that a user who stops here keeps it.
    ASSERT_TRUE(run(clickItem(MANAGER_CREATE) + "wait 300\nkey y\n" + thenQuit));
    EXPECT_TRUE(messageShown(PLACE_NEW_PICTURE.x, TEXT_NEW_PICTURE));
    std::vector<uint8_t> file = levelFileBytes();
    ASSERT_EQ(storedCount(file), 41);
    // The count in memory has to move with the one in the file, because later numbers are taken
    // from it.
    EXPECT_EQ(levelFile.levelCount, 41);
    LevelRecord record = recordOf(file, 41);
    EXPECT_EQ(record.number, 41);
    // A new level starts with time 100, four counts of 3, the placeholder password and an empty
    // board.
    EXPECT_EQ(record.timeLimit, 100);
    for (int16_t count : record.powerUpCounts) EXPECT_EQ(count, 3);
    EXPECT_EQ(std::memcmp(record.password, "????", 4), 0);
    for (int cell = 0; cell < BOARD_CELLS; cell++) EXPECT_EQ(record.layout[cell], EMPTY) << cell;
}

TEST_F(LevelManagerTest, AnsweringNoChangesNothing) {
    // The first no is given with no level chosen, since creating does not need one. Insert and
    // delete would only show the hint at that point, so level 28 is loaded before them.
    std::string script = clickItem(MANAGER_CREATE) + "wait 300\nkey n\n" + chooseLevel("28") +
                         clickItem(MANAGER_INSERT) + "wait 300\nkey n\n" + clickItem(MANAGER_DELETE) +
                         "wait 300\nkey n\n" + back;
    ASSERT_FALSE(run(script));
    EXPECT_EQ(levelFileBytes(), original);
    // The refusals also leave the chosen level as it was.
    EXPECT_EQ(gameState.level, 28);
}

TEST_F(LevelManagerTest, InsertShiftsTheLevelsAndTheirPictures) {
    // Read before the run, as the files are renamed by it.
    std::vector<uint8_t> picture28 = picture(28), picture30 = picture(30);
    // Without this a missing picture would compare equal to a missing picture below and prove
    // nothing.
    ASSERT_FALSE(picture28.empty());
    ASSERT_FALSE(run(chooseLevel("28") + clickItem(MANAGER_INSERT) + "wait 300\nkey y\n" + back));
    std::vector<uint8_t> file = levelFileBytes();
    ASSERT_EQ(storedCount(file), 31);
    LevelRecord inserted = recordOf(file, 28);
    LevelRecord old28 = recordOf(original, 28);
    EXPECT_EQ(inserted.number, 28);
    EXPECT_EQ(inserted.timeLimit, 100);
    for (int16_t count : inserted.powerUpCounts) EXPECT_EQ(count, 3);
    for (int cell = 0; cell < BOARD_CELLS; cell++) EXPECT_EQ(inserted.layout[cell], EMPTY) << cell;
    EXPECT_EQ(std::memcmp(inserted.password, old28.password, 4), 0) << "the password stays in memory";
    // Each old level is looked for one place higher: 28 in 29, up to 30 in 31. The number inside
    // the record must have been raised too, not just the place in the file.
    for (int n = 28; n <= 30; n++) {
        LevelRecord moved = recordOf(file, n + 1), before = recordOf(original, n);
        EXPECT_EQ(moved.number, n + 1);
        EXPECT_EQ(moved.timeLimit, before.timeLimit);
        EXPECT_EQ(std::memcmp(moved.layout, before.layout, BOARD_BYTES), 0) << n;
    }
    // The inserted level has no picture yet; its file name is free because 28.Z became 29.Z.
    EXPECT_FALSE(pictureExists(28));
    // The renaming has to start at the top, or 28.Z would replace 29.Z before that was moved.
    // Checking the first and the last picture shows that both ends arrived.
    EXPECT_EQ(picture(29), picture28);
    EXPECT_EQ(picture(31), picture30);
    EXPECT_EQ(gameState.level, 28);
    EXPECT_TRUE(screenShows(PANEL_TIME_FIELD_X, PANEL_TIME_FIELD_Y, "0100", 223, 0))
        << "the frame shows the inserted level";
}

TEST_F(LevelManagerTest, DeleteShiftsTheLevelsAndTheirPictures) {
    std::vector<uint8_t> picture29 = picture(29), picture30 = picture(30);
    ASSERT_FALSE(run(chooseLevel("28") + clickItem(MANAGER_DELETE) + "wait 300\nkey y\n" + back));
    std::vector<uint8_t> file = levelFileBytes();
    // The count alone says how many records are valid, so the last record may remain behind it.
    ASSERT_EQ(storedCount(file), 29);
    EXPECT_EQ(file.size(), original.size()) << "the file is not shortened";
    // Old 29 and 30 are expected in places 28 and 29, with their numbers lowered to match.
    for (int n = 28; n <= 29; n++) {
        LevelRecord moved = recordOf(file, n), before = recordOf(original, n + 1);
        EXPECT_EQ(moved.number, n);
        EXPECT_EQ(std::memcmp(moved.layout, before.layout, BOARD_BYTES), 0) << n;
        EXPECT_EQ(std::memcmp(moved.password, before.password, 4), 0) << n;
    }
    EXPECT_EQ(picture(28), picture29);
    EXPECT_EQ(picture(29), picture30);
    // Its content is now 29.Z, so no file may be left under the highest number.
    EXPECT_FALSE(pictureExists(30));
}

// Every failure message of the manager, each seen while it waits.
TEST_F(LevelManagerTest, FailuresAreReportedAndTheManagerGoesOn) {
    // Each case brings its own way to make a step fail: `prepare` damages the file or fills the
    // disk before the manager starts. The lambdas capture nothing and so convert to the plain
    // function pointer.
    struct Case {
        const char* what;
        std::string script;
        MessagePlace place;
        const char* text;
        void (*prepare)();
    } cases[] = {
        {"a record whose number is wrong", chooseLevel("29"), PLACE_ERROR_READING_LEVEL, TEXT_ERROR_READING_LEVEL,
         [] {
             // Level 29's stored number says 7.
             int handle = dosOpen("RESOURCE.LVL", DOS_READ_WRITE);
             // The number 7 as two bytes, low byte first.
             uint8_t seven[2] = {7, 0};
             // Skipping the count and 28 records leads to the start of record 29, where its number
             // is stored.
             dosSeek(handle, LEVEL_COUNT_SIZE + LEVEL_RECORD_SIZE * 28, DOS_SEEK_SET);
             dosWrite(handle, seven, 2);
             dosClose(handle);
         }},
        {"a full disk", clickItem(MANAGER_CREATE) + "wait 300\nkey y\n", PLACE_ERROR_CREATING_LEVEL,
         TEXT_ERROR_CREATING_LEVEL, [] { dosSetWriteLimit(0); }},
        // After deleting the last level the state holds a number behind the count.
        {"insert behind the count",
         chooseLevel("30") + clickItem(MANAGER_DELETE) + "wait 300\nkey y\n" + clickItem(MANAGER_INSERT) +
             "wait 300\nkey y\n",
         PLACE_INSERT_ERROR, TEXT_INSERT_ERROR, [] {}},
        {"delete behind the count",
         chooseLevel("30") + clickItem(MANAGER_DELETE) + "wait 300\nkey y\n" + clickItem(MANAGER_DELETE) +
             "wait 300\nkey y\n",
         PLACE_DELETE_ERROR, TEXT_DELETE_ERROR, [] {}},
        {"a picture that cannot be converted",
         chooseLevel("28") + clickItem(MANAGER_EDIT) + "wait 300\nkey y\n" + typedKeys("MISSING.GIF\n", 100),
         PLACE_CONVERSION_ERROR, TEXT_CONVERSION_ERROR, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is closed before it is replaced. A fresh copy is needed for each case because
        // the ones before may have deleted a level or changed a record.
        closeLevelFile();
        fs::copy_file(PAIRPIX_DATA_DIR "/RESOURCE.LVL", folder / "RESOURCE.LVL", fs::copy_options::overwrite_existing);
        c.prepare();
        // Cleared so that the count used in the run comes from opening the new file.
        levelFile.levelCount = 0;
        ASSERT_EQ(openLevelFile(), LEVEL_OK);
        ASSERT_TRUE(run(c.script + thenQuit));
        // Lifts the limit set by the full disk case; for the others it changes nothing.
        dosSetWriteLimit(-1);
        EXPECT_TRUE(messageShown(c.place.x, c.text));
        restartHost();
    }
}

// The case that used to lose a level: on a full disk, inserting in front of
// 28 or deleting 28 shows its error and leaves every level and picture as
// it was, and the level shown stays the one chosen.
TEST_F(LevelManagerTest, InsertAndDeleteErrorsMeanNothingChanged) {
    // Both actions are tried under the same limits, since both have to move records and pictures
    // and must do either all of it or none.
    struct Case {
        int item;
        MessagePlace place;
        const char* text;
    } cases[] = {{MANAGER_INSERT, PLACE_INSERT_ERROR, TEXT_INSERT_ERROR},
                 {MANAGER_DELETE, PLACE_DELETE_ERROR, TEXT_DELETE_ERROR}};
    std::vector<std::vector<uint8_t>> pictures;
    // Covers one picture below the changed level and the name 31, which an insert would create. A
    // file that does not exist is kept as empty bytes, so a picture that appears is noticed as
    // well as one that is lost.
    for (int n = 27; n <= 31; n++) pictures.push_back(pictureExists(n) ? picture(n) : std::vector<uint8_t>{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The limits stop the writing at different moments: at once, within the first bytes, and
        // after 2 bytes and 29 records. Even the last is too little, because a file after deleting
        // keeps the length of 30 records and one after inserting needs 31.
        for (int64_t room : {0, 100, 2 + 29 * LEVEL_RECORD_SIZE}) {
            SCOPED_TRACE(room);
            // Choosing the level writes nothing: the disk is full from the start.
            dosSetWriteLimit(room);
            bool quit = run(chooseLevel("28") + clickItem(c.item) + "wait 300\nkey y\n" + thenQuit);
            // Lifted before the assertion, which leaves the test when it fails and would otherwise
            // hand the limit on to the next one.
            dosSetWriteLimit(-1);
            ASSERT_TRUE(quit);
            EXPECT_TRUE(messageShown(c.place.x, c.text));
            EXPECT_EQ(levelFileBytes(), original);
            for (int n = 27; n <= 31; n++) {
                std::vector<uint8_t> now = pictureExists(n) ? picture(n) : std::vector<uint8_t>{};
                // The list starts with picture 27, so picture n is at n - 27.
                EXPECT_EQ(now, pictures[static_cast<size_t>(n - 27)]) << "picture " << n;
            }
            EXPECT_EQ(gameState.level, 28);
            restartHost();
        }
    }
}

TEST_F(LevelManagerTest, TheMessagesGoAwayAndTheManagerGoesOn) {
    // The hint goes at a key; the level field then still works.
    ASSERT_FALSE(run(chooseLevel("5") + "wait 1500\nkey space\n" + chooseLevel("29") + back));
    // Level 5 only brought the hint. That 29 is loaded shows that the key was used up by the hint
    // and the manager took input again.
    EXPECT_EQ(gameState.level, 29);
    EXPECT_FALSE(hintShown());
    EXPECT_TRUE(screenShows(PANEL_LEVEL_FIELD_X, PANEL_LEVEL_FIELD_Y, "0029", 223, 0));
}

TEST_F(LevelManagerTest, EditingALevelBehindTheCountIsRefused) {
    // Deleting the last level leaves its number in the state; editing it
    // would write a record no load finds.
    ASSERT_TRUE(run(chooseLevel("30") + clickItem(MANAGER_DELETE) + "wait 300\nkey y\n" +
                    clickItem(MANAGER_EDIT) + thenQuit));
    // The deleted level 30 is still the current number while the file holds 29, and the edit
    // button answers with the same hint as for a locked level.
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(storedCount(levelFileBytes()), 29);
}

// From the main menu: a new level with its picture, a pair of tiles, time,
// counts and password; then a game reaches it by its password and shows it
// over its picture.
TEST_F(LevelManagerTest, ALevelMadeFromTheMenuIsPlayable) {
    import_test::BmpPicture bmp;
    bmp.bitsPerPixel = 24;
    // With 3 bytes per pixel a row takes 3 * 64 = 192 bytes. That divides by 4, so the rows need
    // no filling bytes and the data is exactly 3 * 64 * 50 = 9600 bytes.
    bmp.width = 64;
    bmp.height = 50;
    bmp.rows = import_test::ramp(3 * 64 * 50, 0, 5);
    // The script types this name in lower case, so the import must also find it that way.
    writeBytes("SUNSET.BMP", import_test::bmpBytes(bmp));
    // Cells have no item number, so they need their own click step beside the two item functions.
    auto cellClick = [](int column, int row) {
        int x = 0, y = 0;
        pointerSpot(cellIndex(column, row), &x, &y);
        return "wait 300\nclick " + std::to_string(x) + " " + std::to_string(y) + "\n";
    };
    // One script runs through four screens: menu, manager, editor and game. The longer waits stand
    // where the screen changes, since a click that comes too early would meet the old one.
    std::string script = "wait 500\nclick 206 136\n" +                     // the menu's level manager
                         clickItem(MANAGER_CREATE) + "wait 300\nkey y\n" +  // level 31
                         "wait 300\nkey y\n" + typedKeys("sunset.bmp\n", 100) +  // its picture
                         "wait 1000\n" + cellClick(2, 3) + cellClick(9, 3) +   // a pair of tile 0
                         clickEditorItem(EDITOR_TIME) + typedKeys("500\n") +        // time 500
                         clickEditorItem(EDITOR_FIRST_COUNT) +                     // count 1: 3 -> 0
                         clickEditorItem(EDITOR_PASSWORD) + typedKeys("SUN1") +    // the password
                         clickEditorItem(EDITOR_DONE) +                            // done
                         back + "wait 1000\nclick 206 99\n" +                  // play
                         "wait 2000\nclick 35 139\n" + typedKeys("SUN1") +          // the password button
                         "wait 2000\nquit\n";
    // As start-up leaves it: the pointer may go over the whole screen.
    setPointerRange(0, SCREEN_WIDTH - 2, 0, SCREEN_HEIGHT - 2);
    // Started from the menu, so the manager and the game are entered the way a player does it. The
    // script ends inside the game, which keeps the state for the checks below.
    ASSERT_TRUE(run(script, mainMenu));
    std::vector<uint8_t> file = levelFileBytes();
    ASSERT_EQ(storedCount(file), 31);
    LevelRecord made = recordOf(file, 31);
    EXPECT_EQ(made.timeLimit, 500);
    // A new level has 3 of each, and one click takes 3 round to 0.
    EXPECT_EQ(made.powerUpCounts[0], 0);
    EXPECT_EQ(std::memcmp(made.password, "SUN1", 4), 0);
    EXPECT_EQ(made.layout[cellIndex(2, 3)], 0);
    EXPECT_EQ(made.layout[cellIndex(9, 3)], 0);
    ASSERT_TRUE(pictureExists(31));

    // The game was started normally and only the typed password can have brought it to level 31,
    // so the stored password is what is tested here.
    EXPECT_EQ(gameState.inPlay, 1);
    EXPECT_EQ(gameState.level, 31) << "the password led to the new level";
    EXPECT_EQ(board.cells[cellIndex(2, 3)], 0);
    // The size of the bitmap made above, 64 x 50, identifies the loaded picture as the converted
    // one.
    EXPECT_EQ(levelPictureHeader.width, 64) << "its picture is behind the board";
    EXPECT_EQ(levelPictureHeader.height, 50);
}

}  // namespace
