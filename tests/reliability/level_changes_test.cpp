// Inserting and deleting a level changes the level file and a run of
// picture files. Whatever step fails (a write the disk cuts, a rename or a
// delete refused) and wherever the program is killed, the next start must
// show the level set exactly as before the change or exactly as after it,
// and a reported failure must mean "as before". The steps are counted
// through the file layer's change hook; each is failed in turn, and each is
// made the point where a forked child dies. A real full disk on a small
// tmpfs (for the levels, the table and a picture) closes the list where the
// machine allows mounting one.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/level_change.h"
#include "game/level_file.h"
#include "import/conversion.h"
#include "import/picture_builders.h"
#include "platform/dos_file.h"
#include "platform/game_folder.h"
#include "platform/host.h"
#include "shell/high_scores.h"
#include "shell/startup.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
// Every file below the folder by its relative path: what a start would see.
using Snapshot = std::map<std::string, Bytes>;


Snapshot snapshot(const fs::path& folder, const std::string& leaveOut = "") {
    Snapshot files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::string name = fs::relative(entry.path(), folder).string();
        if (name != leaveOut) files[name] = readBytes(entry.path());
    }
    return files;
}

std::string describe(const Snapshot& files) {
    std::string text;
    for (const auto& [name, bytes] : files) text += name + "(" + std::to_string(bytes.size()) + ") ";
    return text;
}

// ---- The level set of every case ----
//
// Five levels; level n's record is filled with n. Pictures: 1..5 have a
// ".Z", 2 and 4 a ".ZDX" too, 3 has none, and a "6.Z" belongs to no level.
constexpr int LEVELS = 5;

Bytes levelFileBytes() {
    Bytes bytes = {LEVELS, 0};
    for (int n = 1; n <= LEVELS; n++) {
        Bytes record(LEVEL_RECORD_SIZE, static_cast<uint8_t>(n));
        record[0] = static_cast<uint8_t>(n);
        record[1] = 0;
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

Bytes text(const std::string& words) { return Bytes(words.begin(), words.end()); }

void makeLevelSet(const fs::path& folder) {
    fs::create_directories(folder / "PICTURES");
    writeBytes(folder / "RESOURCE.LVL", levelFileBytes());
    for (int n : {1, 2, 4, 5}) writeBytes(folder / "PICTURES" / (std::to_string(n) + ".Z"), text("picture " + std::to_string(n)));
    for (int n : {2, 4}) writeBytes(folder / "PICTURES" / (std::to_string(n) + ".ZDX"), text("companion " + std::to_string(n)));
    writeBytes(folder / "PICTURES" / "6.Z", text("belongs to no level"));
}

struct Change {
    const char* what;
    int (*operation)(int);
    int level;
};

const Change CHANGES[] = {
    {"insert at 1", insertLevel, 1}, {"insert at 3", insertLevel, 3}, {"insert at 5", insertLevel, 5},
    {"delete 1", deleteLevel, 1},    {"delete 2", deleteLevel, 2},    {"delete 5", deleteLevel, 5},
};

// ---- The change hook ----

struct HookPlan {
    int seen = 0;
    int failFrom = -1;       // the first change refused
    bool failOnlyOne = false;
    int killAt = -1;         // the change at which the process ends
    bool refuseLinks = false;
    bool refuseDeletes = false;
};
HookPlan hookPlan;

bool countingHook(DosChange change) {
    if (hookPlan.refuseLinks && change == DOS_CHANGE_LINK) return false;
    if (hookPlan.refuseDeletes && change == DOS_CHANGE_DELETE) return false;
    int index = hookPlan.seen++;
    if (index == hookPlan.killAt) _exit(9);
    if (hookPlan.failFrom < 0 || index < hookPlan.failFrom) return true;
    return hookPlan.failOnlyOne && index > hookPlan.failFrom;
}

int openAndRun(const Change& change) {
    levelFile.levelCount = 0;
    if (openLevelFile() != LEVEL_OK) return -100;
    int result = change.operation(change.level);
    closeLevelFile();
    return result;
}

class LevelChanges : public ScratchFolderTest {
protected:
    void SetUp() override {
        startHeadlessHost();
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_changes_"));
    }
    void TearDown() override {
        dosSetChangeHook(nullptr);
        dosSetWriteLimit(-1);
        closeLevelFile();
        levelFile.levelCount = 0;
        leaveScratchFolder();
        stopHeadlessHost();
    }

    // A fresh level set; the snapshots before and after a clean change.
    void prepare(const Change& change, bool refuseLinks) {
        fs::remove_all("RESOURCE.LVL");
        fs::remove_all("PICTURES");
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        makeLevelSet(".");
        before = snapshot(".");
        hookPlan = HookPlan{};
        hookPlan.refuseLinks = refuseLinks;
        dosSetChangeHook(countingHook);
        ASSERT_EQ(openAndRun(change), LEVEL_OK);
        dosSetChangeHook(nullptr);
        steps = hookPlan.seen;
        after = snapshot(".");
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        makeLevelSet(".");
    }

    // What the next start finds: an interrupted change undone, stale copies gone.
    Snapshot restart() {
        dosSetChangeHook(nullptr);
        closeLevelFile();
        recoverInterruptedSaves();
        return snapshot(".");
    }

    Snapshot before, after;
    int steps = 0;
};

TEST_F(LevelChanges, TheCleanChangesAreTheOnesTheLevelManagerExpects) {
    prepare(CHANGES[1], false);  // insert at 3
    EXPECT_EQ(after.count("PICTURES/4.Z"), 0u) << "level 3 had no picture: the one at 4 goes";
    EXPECT_EQ(after.at("PICTURES/5.Z"), before.at("PICTURES/4.Z"));
    EXPECT_EQ(after.at("PICTURES/5.ZDX"), before.at("PICTURES/4.ZDX"));
    EXPECT_EQ(after.at("PICTURES/6.Z"), before.at("PICTURES/5.Z"));
    EXPECT_EQ(after.count("PICTURES/3.Z"), 0u);
    EXPECT_EQ(after.at("RESOURCE.LVL").size(), 2u + 6 * LEVEL_RECORD_SIZE);
    EXPECT_EQ(after.size(), before.size() - 1);  // no copy or intent left

    prepare(CHANGES[4], false);  // delete 2
    EXPECT_EQ(after.count("PICTURES/2.Z"), 0u);  // level 3 had none
    EXPECT_EQ(after.count("PICTURES/2.ZDX"), 0u);
    EXPECT_EQ(after.at("PICTURES/3.Z"), before.at("PICTURES/4.Z"));
    EXPECT_EQ(after.at("PICTURES/3.ZDX"), before.at("PICTURES/4.ZDX"));
    EXPECT_EQ(after.at("PICTURES/4.Z"), before.at("PICTURES/5.Z"));
    EXPECT_EQ(after.count("PICTURES/5.Z"), 0u);
    EXPECT_EQ(after.at("PICTURES/6.Z"), before.at("PICTURES/6.Z"));
    EXPECT_EQ(after.at("RESOURCE.LVL").size(), before.at("RESOURCE.LVL").size());  // not shortened
}

// Each step refused in turn: alone (a passing fault) or with every step
// after it (a disk that stays full; undoing then fails too, and the next
// start does it). A failure reported means "as before", success "as after".
TEST_F(LevelChanges, AFailureAtAnyStepLeavesTheLevelSetAsBeforeOrAsAfter) {
    for (bool refuseLinks : {false, true}) {
        for (const Change& change : CHANGES) {
            prepare(change, refuseLinks);
            ASSERT_GT(steps, 8) << change.what;
            for (bool onlyOne : {true, false}) {
                for (int k = 0; k < steps; k++) {
                    SCOPED_TRACE(std::string(change.what) + (refuseLinks ? ", copies" : ", links") +
                                 (onlyOne ? ", step " : ", steps from ") + std::to_string(k));
                    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
                    makeLevelSet(".");
                    hookPlan = HookPlan{};
                    hookPlan.refuseLinks = refuseLinks;
                    hookPlan.failFrom = k;
                    hookPlan.failOnlyOne = onlyOne;
                    dosSetChangeHook(countingHook);
                    int result = openAndRun(change);
                    dosSetChangeHook(nullptr);
                    ASSERT_TRUE(result == LEVEL_OK || result == LEVEL_IO_FAILED) << result;
                    if (onlyOne && result != LEVEL_OK) {
                        // Undone at once: the level file reads as before.
                        EXPECT_EQ(readBytes("RESOURCE.LVL"), before.at("RESOURCE.LVL"));
                    }
                    Snapshot seen = restart();
                    const Snapshot& expected = result == LEVEL_OK ? after : before;
                    EXPECT_EQ(seen, expected) << "seen " << describe(seen) << "\nwanted " << describe(expected);
                }
            }
        }
    }
}

// The program killed before each step in turn (and not at all): the next
// start sees one of the two level sets, and which one depends only on
// whether the change got past the step that makes it.
TEST_F(LevelChanges, AKillAtAnyStepLeavesTheLevelSetAsBeforeOrAsAfter) {
    for (const Change& change : CHANGES) {
        prepare(change, false);
        int firstAfter = -1;
        for (int k = 0; k <= steps; k++) {
            SCOPED_TRACE(std::string(change.what) + ", killed before step " + std::to_string(k));
            for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
            makeLevelSet(".");
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                hookPlan = HookPlan{};
                hookPlan.killAt = k;
                dosSetChangeHook(countingHook);
                _exit(openAndRun(change) == LEVEL_OK ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), k < steps ? 9 : 0);
            Snapshot seen = restart();
            bool asBefore = seen == before, asAfter = seen == after;
            EXPECT_TRUE(asBefore || asAfter) << describe(seen);
            if (asAfter && firstAfter < 0) firstAfter = k;
            if (firstAfter >= 0) {
                EXPECT_TRUE(asAfter) << "once made, the change stays made";
            }
        }
        EXPECT_GT(firstAfter, steps / 2) << change.what;
    }
}

// Runs `work` in a child whose change hook ends it before change `killAt`
// (-1: never); whether the child got to its end.
bool runKilledAt(int killAt, const std::function<void()>& work) {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        hookPlan = HookPlan{};
        hookPlan.killAt = killAt;
        dosSetChangeHook(countingHook);
        work();
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
    return WEXITSTATUS(status) == 0;
}

// A start killed while it undoes an interrupted change, at each of its
// steps, or with one of its steps refused: the start after it still finds
// the level set as before.
TEST_F(LevelChanges, AKillOrAFailureDuringTheRecoveryIsRecoveredByTheNextStart) {
    for (const Change& change : {CHANGES[1], CHANGES[4]}) {  // insert at 3, delete 2
        prepare(change, false);
        int recoveriesCut = 0;
        for (bool killed : {true, false}) {
            for (int k = 0; k < steps; k++) {
                for (int j = 0;; j++) {
                    SCOPED_TRACE(std::string(change.what) + ", killed before step " + std::to_string(k) +
                                 (killed ? ", its recovery killed before step " : ", its recovery's step refused ") +
                                 std::to_string(j));
                    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
                    makeLevelSet(".");
                    ASSERT_FALSE(runKilledAt(k, [&] { openAndRun(change); }));
                    if (!fs::exists(LEVEL_CHANGE_INTENT_FILE)) break;  // nothing left to undo
                    bool completed;
                    if (killed) {
                        completed = runKilledAt(j, [] { recoverInterruptedSaves(); });
                    } else {
                        hookPlan = HookPlan{};
                        hookPlan.failFrom = j;
                        hookPlan.failOnlyOne = true;
                        dosSetChangeHook(countingHook);
                        recoverInterruptedSaves();
                        dosSetChangeHook(nullptr);
                        completed = hookPlan.seen <= j;  // the recovery never got to step j
                    }
                    Snapshot seen = restart();
                    EXPECT_EQ(seen, before) << describe(seen);
                    if (completed) break;
                    recoveriesCut++;
                }
            }
        }
        EXPECT_GT(recoveriesCut, 2 * steps) << "the recoveries had steps to cut";
    }
}

// A change whose undo failed as well (the disk refusing every step from
// one on), then a load and a save of a level in the same session once the
// disk takes writes again: the level file still reads as before the change,
// and the save, which first undoes the change, rewrites that file, not the
// one the failed change had put under its name.
TEST_F(LevelChanges, ASaveAfterAChangeThatCouldNotBeUndoneKeepsTheLevelSetAsBefore) {
    int undoneBySave = 0;
    for (const Change& change : {CHANGES[1], CHANGES[4]}) {  // insert at 3, delete 2
        prepare(change, false);
        levelFile.levelCount = 0;
        ASSERT_EQ(openLevelFile(), LEVEL_OK);
        ASSERT_EQ(loadLevel(1), LEVEL_OK);
        ASSERT_EQ(writeLevel(1), LEVEL_OK);
        closeLevelFile();
        ASSERT_EQ(snapshot("."), before) << "storing level 1 back as it was changes nothing";
        for (int k = 0; k < steps; k++) {
            SCOPED_TRACE(std::string(change.what) + ", steps refused from " + std::to_string(k));
            for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
            makeLevelSet(".");
            levelFile.levelCount = 0;
            ASSERT_EQ(openLevelFile(), LEVEL_OK);
            hookPlan = HookPlan{};
            hookPlan.failFrom = k;
            dosSetChangeHook(countingHook);
            int result = change.operation(change.level);
            dosSetChangeHook(nullptr);
            bool intentLeft = fs::exists(LEVEL_CHANGE_INTENT_FILE);
            // Level 1 stored back as it was (neither change moves it):
            // whether the save works or fails, the files must not change by it.
            ASSERT_EQ(loadLevel(1), LEVEL_OK);
            int saved = writeLevel(1);
            closeLevelFile();
            if (intentLeft && saved == LEVEL_OK) undoneBySave++;
            Snapshot seen = restart();
            const Snapshot& expected = result == LEVEL_OK ? after : before;
            EXPECT_EQ(seen, expected) << "seen " << describe(seen) << "\nwanted " << describe(expected);
        }
    }
    EXPECT_GT(undoneBySave, 0) << "no change was left for the save to undo";
}

// The start first fills the player's folder from the built-in data set:
// a name of the level set that a killed change had moved aside is then
// taken by the shipped file. The player's own files still come back, and
// the start after that finds nothing left to undo.
TEST_F(LevelChanges, AKilledChangeIsUndoneOverTheFilesTheFolderFillCopiedIn) {
    char pattern[] = "/tmp/pairpix_shipped_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path shipped = pattern;
    fs::create_directories(shipped / "PICTURES");
    writeBytes(shipped / "RESOURCE.LVL", text("shipped levels"));
    for (int n = 1; n <= LEVELS + 2; n++) writeBytes(shipped / "PICTURES" / (std::to_string(n) + ".Z"), text("shipped"));
    int filledOver = 0;
    for (const Change& change : {CHANGES[1], CHANGES[4]}) {
        prepare(change, false);
        for (int k = 0; k < steps; k++) {
            SCOPED_TRACE(std::string(change.what) + ", killed before step " + std::to_string(k));
            for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
            makeLevelSet(".");
            ASSERT_FALSE(runKilledAt(k, [&] { openAndRun(change); }));
            if (!fs::exists(LEVEL_CHANGE_INTENT_FILE)) continue;
            FolderFillReport report;
            ASSERT_EQ(fillPlayerFolder(shipped.string(), folder.string(), &report), GAME_FOLDER_OK);
            filledOver += report.copied;
            Snapshot seen = restart();
            for (const auto& [name, bytes] : before) EXPECT_TRUE(seen[name] == bytes) << name << " is not the player's";
            for (const auto& [name, bytes] : seen) {
                if (!before.count(name)) {
                    EXPECT_TRUE(bytes == text("shipped")) << name << " is not the shipped file";
                }
            }
            EXPECT_FALSE(fs::exists(LEVEL_CHANGE_INTENT_FILE));
        }
    }
    fs::remove_all(shipped);
    EXPECT_GT(filledOver, 0) << "the fill never found a name free";
}

// An old copy an earlier crash left under a moving file's name, which
// cannot be deleted: an undo would take it for the file, so the change
// stops before it starts.
TEST_F(LevelChanges, AnOldCopyThatStaysInTheWayStopsTheChange) {
    makeLevelSet(".");
    before = snapshot(".");
    writeBytes("PICTURES/4.Z~", text("left by a crash"));
    hookPlan = HookPlan{};
    hookPlan.refuseDeletes = true;
    dosSetChangeHook(countingHook);
    EXPECT_EQ(openAndRun(CHANGES[1]), LEVEL_IO_FAILED);  // insert at 3
    dosSetChangeHook(nullptr);
    EXPECT_EQ(readBytes("PICTURES/4.Z"), before.at("PICTURES/4.Z"));
    EXPECT_EQ(restart(), before);
}

// A second start after an undone change finds nothing more to do, and a
// damaged or foreign intent file never moves a file it does not own.
TEST_F(LevelChanges, IntentFilesThatAreCutOrForeignMoveNothing) {
    makeLevelSet(".");
    writeBytes("PICTURES/1.Z$", text("stale new copy"));
    writeBytes("PICTURES/2.ZD~", text("stale old copy"));
    writeBytes("PICTURES/7.$$$", text("stale import"));
    writeBytes("RESOURCE.LV$", text("stale level copy"));
    writeBytes("RESOURCE.HI$", text("stale scores"));
    writeBytes("PICTURES/NOTES.Z~", text("the player's own"));
    Snapshot clean = snapshot(".");
    for (const char* name : {"PICTURES/1.Z$", "PICTURES/2.ZD~", "PICTURES/7.$$$", "RESOURCE.LV$", "RESOURCE.HI$"})
        clean.erase(name);

    const char* intents[] = {
        "PAIRPIX LEVEL CHANGE\nRESOURCE.LVL 11\nPICTURES\\1.Z 1",           // cut short
        "PAIRPIX LEVEL CHANGE\nRESOURCE.LVL 11\nPICTURES\\..\\X 11\nEND\n",  // a name it may not touch
        "PAIRPIX LEVEL CHANGE\nRESOURCE.LVL 1x\nEND\n",
        "SOMETHING ELSE\nEND\n",
        "",
    };
    for (const char* intent : intents) {
        SCOPED_TRACE(intent);
        for (const auto& [name, bytes] : clean) writeBytes(name, bytes);
        writeBytes("PICTURES/1.Z$", text("stale new copy"));
        writeBytes(LEVEL_CHANGE_INTENT_FILE, text(intent));
        EXPECT_EQ(restart(), clean);
        EXPECT_EQ(restart(), clean);
    }
}

TEST(LevelChangeNames, CopiesOfEachFileHaveTheirOwnNames) {
    struct Case {
        const char* name;
        const char* newCopy;
        const char* oldCopy;
    } cases[] = {
        {"RESOURCE.LVL", "RESOURCE.LV$", "RESOURCE.LV~"},
        {"RESOURCE.HI", "RESOURCE.HI$", "RESOURCE.HI~"},
        {"PICTURES\\12.Z", "PICTURES\\12.Z$", "PICTURES\\12.Z~"},
        {"PICTURES\\12.ZDX", "PICTURES\\12.ZD$", "PICTURES\\12.ZD~"},
        {"PICTURES.D\\NAME", "PICTURES.D\\NAME$", "PICTURES.D\\NAME~"},
    };
    for (const Case& c : cases) {
        char copy[CHANGE_NAME_SIZE];
        newCopyName(c.name, copy);
        EXPECT_STREQ(copy, c.newCopy);
        oldCopyName(c.name, copy);
        EXPECT_STREQ(copy, c.oldCopy);
    }
    char copy[CHANGE_NAME_SIZE];
    newCopyName(std::string(CHANGE_NAME_SIZE, 'A').c_str(), copy);
    EXPECT_STREQ(copy, "");
}

// ---- A real full disk ----

class FullDisk : public LevelChanges {
protected:
    void SetUp() override {
        LevelChanges::SetUp();
        fs::create_directory("disk");
        if (mount("tmpfs", "disk", "tmpfs", 0, "size=256k") != 0) {
            mounted = false;
            GTEST_SKIP() << "a small tmpfs cannot be mounted here (mounting needs root)";
        }
        mounted = true;
    }
    void TearDown() override {
        closeLevelFile();
        dosCloseAll();
        fs::current_path(folder);
        if (mounted) umount("disk");
        LevelChanges::TearDown();
    }
    bool mounted = false;
};

// Fills the disk with `filler` until a write fails.
void fillDisk(const fs::path& filler) {
    std::ofstream out(filler, std::ios::binary);
    std::vector<char> block(1024, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) out.flush();
}

TEST_F(FullDisk, InsertAndDeleteOnAFullDiskFailWithNothingChangedUntilThereIsRoom) {
    for (const Change& change : {CHANGES[1], CHANGES[4]}) {
        SCOPED_TRACE(change.what);
        // The expected result, from the same change on the normal disk.
        fs::current_path(folder);
        fs::create_directory("plain");
        fs::current_path("plain");
        makeLevelSet(".");
        ASSERT_EQ(openAndRun(change), LEVEL_OK);
        Snapshot wanted = snapshot(".");
        fs::current_path(folder);
        fs::remove_all("plain");

        fs::current_path(folder / "disk");
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        makeLevelSet(".");
        Snapshot original = snapshot(".");
        fillDisk("FILLER");
        int failures = 0;
        for (int round = 0; round < 64; round++) {
            int result = openAndRun(change);
            Snapshot seen = restart();
            seen.erase("FILLER");
            if (result == LEVEL_OK) {
                EXPECT_EQ(seen, wanted);
                break;
            }
            failures++;
            EXPECT_EQ(seen, original) << "round " << round;
            fs::resize_file("FILLER", fs::file_size("FILLER") > 1024 ? fs::file_size("FILLER") - 1024 : 0);
        }
        EXPECT_GT(failures, 0) << "the disk was never full";
        EXPECT_LT(failures, 64) << "the change never went through";
    }
}

// The table and an imported picture on the full disk: both fail, the old
// files stay and no temporary file is left; with room again both are saved.
TEST_F(FullDisk, TheTableAndAPictureOnAFullDiskKeepTheOldFiles) {
    fs::current_path(folder / "disk");
    makeLevelSet(".");
    writeBytes("PIC.PUT", import_test::rawBytes(64, 64, Bytes(64 * 64, 7)));
    setDefaultHighScores();
    ASSERT_EQ(saveHighScores("RESOURCE.HI"), 0);
    Snapshot original = snapshot(".");
    fillDisk("FILLER");
    highScores.scores[0] = 99999;
    EXPECT_EQ(saveHighScores("RESOURCE.HI"), -1);
    EXPECT_EQ(convertPictureWithCode("PIC.PUT", "PICTURES\\4.Z"), CONVERSION_TARGET_UNWRITABLE);
    Snapshot seen = snapshot(".");
    seen.erase("FILLER");
    EXPECT_EQ(seen, original) << describe(seen);
    fs::remove("FILLER");
    EXPECT_EQ(saveHighScores("RESOURCE.HI"), 0);
    EXPECT_EQ(convertPictureWithCode("PIC.PUT", "PICTURES\\4.Z"), CONVERTED);
    EXPECT_NE(readBytes("PICTURES/4.Z"), original.at("PICTURES/4.Z"));
    setDefaultHighScores();
}

// A read-only disk: the levels play, every save fails and changes nothing,
// and the start-up recovery leaves the files alone.
TEST_F(FullDisk, OnAReadOnlyDiskTheLevelsPlayAndSavesFail) {
    fs::current_path(folder / "disk");
    makeLevelSet(".");
    writeBytes("PICTURES/3.Z$", text("a copy a crash left"));
    Snapshot original = snapshot(".");
    fs::current_path(folder);
    ASSERT_EQ(mount("tmpfs", "disk", "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    fs::current_path(folder / "disk");
    recoverInterruptedSaves();
    levelFile.levelCount = 0;
    ASSERT_EQ(openLevelFile(), LEVEL_OK);
    EXPECT_TRUE(levelFile.readOnly);
    EXPECT_EQ(levelFile.levelCount, LEVELS);
    ASSERT_EQ(loadLevel(4), LEVEL_OK);
    EXPECT_EQ(board.cells[0], 4);
    EXPECT_EQ(writeLevel(4), LEVEL_IO_FAILED);
    EXPECT_EQ(appendLevel(), LEVEL_IO_FAILED);
    EXPECT_EQ(insertLevel(2), LEVEL_IO_FAILED);
    EXPECT_EQ(deleteLevel(2), LEVEL_IO_FAILED);
    closeLevelFile();
    EXPECT_EQ(snapshot("."), original);
}

}  // namespace
