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

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/level_change.h"
#include "game/level_file.h"
#include "import/conversion.h"
#include "import/picture_builders.h"
#include "platform/dos_file.h"
#include "platform/folder_lock.h"
#include "platform/game_folder.h"
#include "platform/host.h"
#include "shell/high_scores.h"
#include "shell/startup.h"
#include "sdl/run_program.h"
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

// The start first fills the player's folder from the built-in data set.
// While a killed change's intent is there, the names it had freed are its
// own: the fill adds none of the player's files, and the player's own
// come back whole.
TEST_F(LevelChanges, AKilledChangeIsUndoneWithTheFolderFillKeptOffItsNames) {
    char pattern[] = "/tmp/pairpix_shipped_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path shipped = pattern;
    fs::create_directories(shipped / "PICTURES");
    writeBytes(shipped / "RESOURCE.LVL", text("shipped levels"));
    writeBytes(shipped / "RESOURCE.MUS", text("shipped songs"));
    for (int n = 1; n <= LEVELS + 2; n++) writeBytes(shipped / "PICTURES" / (std::to_string(n) + ".Z"), text("shipped"));
    int namesFreed = 0;
    for (const Change& change : {CHANGES[1], CHANGES[4]}) {
        prepare(change, false);
        for (int k = 0; k < steps; k++) {
            SCOPED_TRACE(std::string(change.what) + ", killed before step " + std::to_string(k));
            for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
            makeLevelSet(".");
            ASSERT_FALSE(runKilledAt(k, [&] { openAndRun(change); }));
            if (!fs::exists(LEVEL_CHANGE_INTENT_FILE)) continue;
            for (const auto& [name, bytes] : before) namesFreed += fs::exists(name) ? 0 : 1;
            FolderFillReport report;
            ASSERT_EQ(fillPlayerFolder(shipped.string(), folder.string(), &report), GAME_FOLDER_OK);
            EXPECT_EQ(report.copied, 1) << "only the songs";
            Snapshot seen = restart();
            seen.erase("RESOURCE.MUS");
            EXPECT_EQ(seen, before) << describe(seen);
            EXPECT_FALSE(fs::exists(LEVEL_CHANGE_INTENT_FILE));
            fs::remove("RESOURCE.MUS");
        }
    }
    fs::remove_all(shipped);
    EXPECT_GT(namesFreed, 0) << "no kill ever freed a name of the level set";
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

// With no change pending, a copy goes only where it is no file's last
// bytes: the level file's copies when the level file is whole, a picture's
// old copy beside its picture; the table's new copy, new
// copies of pictures (second names of pictures still there) and import
// files always. A second start finds nothing more to do.
TEST_F(LevelChanges, StaleCopiesGoOnlyWhereTheFileTheyStandForIsWhole) {
    struct Case {
        const char* what;
        Bytes levels;
        bool levelCopiesGo;
    };
    Bytes whole = levelFileBytes();
    Case cases[] = {
        {"whole level file", whole, true},
        {"level file cut short", Bytes(whole.begin(), whole.begin() + 300), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        makeLevelSet(".");
        writeBytes("RESOURCE.LVL", c.levels);
        Snapshot kept = snapshot(".");
        for (const char* name : {"PICTURES/1.Z$", "PICTURES/2.ZD~", "PICTURES/7.$$$", "PICTURES/4.ZD$", "RESOURCE.HI$"})
            writeBytes(name, text(std::string("stale ") + name));
        for (const char* name : {"PICTURES/3.Z~", "PICTURES/NOTES.Z~"}) {
            writeBytes(name, text(std::string("last bytes of ") + name));
            kept[name] = text(std::string("last bytes of ") + name);
        }
        for (const char* name : {"RESOURCE.LV$", "RESOURCE.LV~"}) {
            writeBytes(name, text(name));
            if (!c.levelCopiesGo) kept[name] = text(name);
        }
        EXPECT_EQ(restart(), kept);
        EXPECT_EQ(restart(), kept);
    }
}

// ---- Intents that do not match ----

// Every file before a start, and what the start left: the level set as
// before or as after the change, with nothing set aside; or the change set
// aside, with every file still there under its name or in the folder it
// was set aside in, and the player told.
void expectNothingLost(const Snapshot& killed, const Snapshot& seen, int recovered, const Snapshot& before,
                       const Snapshot& after) {
    bool keptAside = recovered == LEVEL_CHANGE_KEPT;
    if (!keptAside) {
        EXPECT_TRUE(seen == before || seen == after) << "recovered " << recovered << ": " << describe(seen);
        return;
    }
    std::string kept = std::string(keptChangeFolder()) + "/";
    EXPECT_TRUE(fs::exists(fs::symlink_status(kept + LEVEL_CHANGE_INTENT_FILE)) ||
                fs::exists(fs::symlink_status(kept + LEVEL_CHANGE_DONE_FILE)));
    for (const auto& [name, bytes] : killed) {
        auto at = seen.find(name);
        auto aside = seen.find(kept + name);
        bool there = (at != seen.end() && at->second == bytes) || (aside != seen.end() && aside->second == bytes);
        EXPECT_TRUE(there) << name << " is lost; seen " << describe(seen);
    }
}

using Damage = std::function<void()>;

std::string intentOnDisk() { return readText(LEVEL_CHANGE_INTENT_FILE); }

void replaceIntent(const std::string& intent) {
    fs::remove_all(LEVEL_CHANGE_INTENT_FILE);
    writeBytes(LEVEL_CHANGE_INTENT_FILE, text(intent));
}

// The intent in the first format: names and flags, no checksums.
std::string firstFormat(const std::string& intent) {
    std::string out = "PAIRPIX LEVEL CHANGE\n";
    std::istringstream lines(intent);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (line == "END") break;
        size_t space = line.find(' ');
        out += line.substr(0, space + 3) + "\n";
    }
    return out + "END\n";
}

const std::pair<const char*, Damage> DAMAGES[] = {
    {"cut by one byte", [] { std::string t = intentOnDisk(); replaceIntent(t.substr(0, t.size() - 1)); }},
    {"a flag changed", [] { std::string t = intentOnDisk(); t[t.find(' ', t.find('\n')) + 1] ^= 1; replaceIntent(t); }},
    {"a checksum changed", [] { std::string t = intentOnDisk(); size_t at = t.find(' ', t.find(' ', t.find(' ', t.find('\n')) + 1) + 1) + 1; t[at] = t[at] == 'a' ? 'b' : 'a'; replaceIntent(t); }},
    {"a foreign name", [] { std::string t = intentOnDisk(); t.replace(t.find('\n') + 1, 12, "PICTURES\\..\\X"); replaceIntent(t); }},
    {"stale, of another level set", [] { replaceIntent("PAIRPIX LEVEL CHANGE 2\nRESOURCE.LVL 11 999 00000000 1134 00000000\nEND\n"); }},
    {"empty", [] { replaceIntent(""); }},
    {"a folder", [] { fs::remove(LEVEL_CHANGE_INTENT_FILE); fs::create_directory(LEVEL_CHANGE_INTENT_FILE); }},
    {"a pipe", [] { fs::remove(LEVEL_CHANGE_INTENT_FILE); ASSERT_EQ(mkfifo(LEVEL_CHANGE_INTENT_FILE, 0600), 0); }},
    {"a dangling link", [] { fs::remove(LEVEL_CHANGE_INTENT_FILE); fs::create_symlink("gone", LEVEL_CHANGE_INTENT_FILE); }},
    {"beside a record of a made change", [] { writeBytes(LEVEL_CHANGE_DONE_FILE, text(intentOnDisk())); }},
    {"in the first format", [] { replaceIntent(firstFormat(intentOnDisk())); }},
    {"in the first format, a new copy gone", [] {
         replaceIntent(firstFormat(intentOnDisk()));
         for (const char* copy : {"PICTURES/5.Z$", "PICTURES/4.Z$", "RESOURCE.LV$"}) fs::remove(copy);
     }},
    {"as written", [] {}},
};

// A real change killed at every step, its intent damaged, made stale or
// foreign, or put in the first format: the start loses nothing, and where
// it cannot finish the change it says so; the start after it finds
// nothing to do.
TEST_F(LevelChanges, IntentsThatDoNotMatchTheDiskAreSetAsideAndNothingIsLost) {
    int setAside = 0, recovered = 0;
    for (const Change& change : {CHANGES[1], CHANGES[4]}) {  // insert at 3, delete 2
        prepare(change, false);
        for (int k = 0; k < steps; k++) {
            for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
            makeLevelSet(".");
            ASSERT_FALSE(runKilledAt(k, [&] { openAndRun(change); }));
            if (!fs::exists(LEVEL_CHANGE_INTENT_FILE)) continue;
            Snapshot killed = snapshot(".", LEVEL_CHANGE_INTENT_FILE);
            std::string intent = intentOnDisk();
            for (const auto& [what, damage] : DAMAGES) {
                SCOPED_TRACE(std::string(change.what) + ", killed before step " + std::to_string(k) + ", intent " + what);
                for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
                for (const auto& [name, bytes] : killed) {
                    fs::create_directories(fs::path(name).parent_path().empty() ? "." : fs::path(name).parent_path());
                    writeBytes(name, bytes);
                }
                writeBytes(LEVEL_CHANGE_INTENT_FILE, text(intent));
                damage();
                Snapshot damaged = snapshot(".", LEVEL_CHANGE_INTENT_FILE);
                int result = recoverLevelChange();
                ASSERT_GE(result, 0);
                removeStaleCopies();
                Snapshot seen = snapshot(".");
                expectNothingLost(damaged, seen, result, before, after);
                (result == LEVEL_CHANGE_KEPT ? setAside : recovered)++;
                EXPECT_EQ(recoverLevelChange(), 0) << "a second start has nothing to do";
                removeStaleCopies();
                EXPECT_EQ(snapshot("."), seen);
            }
        }
    }
    EXPECT_GT(setAside, 0);
    EXPECT_GT(recovered, 0);
}

// A record of a made change whose old copies were left: they go once the
// new files are proven in place; a record that does not match the files
// is set aside with them.
TEST_F(LevelChanges, ARecordOfAMadeChangeClearsOnlyProvenOldCopies) {
    prepare(CHANGES[1], false);  // insert at 3
    int proven = 0;
    for (int k = 0; k < steps; k++) {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        makeLevelSet(".");
        ASSERT_FALSE(runKilledAt(k, [&] { openAndRun(CHANGES[1]); }));
        if (!fs::exists(LEVEL_CHANGE_DONE_FILE)) continue;
        SCOPED_TRACE("killed before step " + std::to_string(k));
        Snapshot killed = snapshot(".");
        EXPECT_EQ(recoverLevelChange(), 0);
        removeStaleCopies();
        EXPECT_EQ(snapshot("."), after);
        proven++;
        for (const auto& [name, bytes] : killed) writeBytes(name, bytes);
        writeBytes("RESOURCE.LVL", text("levels of another set"));
        killed["RESOURCE.LVL"] = text("levels of another set");
        killed.erase(LEVEL_CHANGE_DONE_FILE);
        int result = recoverLevelChange();
        EXPECT_EQ(result, LEVEL_CHANGE_KEPT);
        expectNothingLost(killed, snapshot("."), result, before, after);
        fs::remove_all(keptChangeFolder());
    }
    EXPECT_GT(proven, 0) << "no kill fell between the record and its clearing";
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

// ---- Links ----

// A PICTURES linked elsewhere is read, never changed: an insert or delete
// that would move its pictures and an import into it fail and leave every
// file as it was, and no start clears copies there. Links planted at the
// names of copies are removed, never written through, and never read as a
// copy by a recovery.
TEST_F(LevelChanges, LinksAreNeverWrittenThroughNorFollowed) {
    char pattern[] = "/tmp/pairpix_outside_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path outside = pattern;
    makeLevelSet(outside);
    writeBytes(outside / "PICTURES" / "1.Z$", text("a stale copy"));
    writeBytes(outside / "VICTIM", levelFileBytes());
    writeBytes("PIC.PUT", import_test::rawBytes(8, 8, Bytes(64, 7)));
    makeLevelSet(".");
    fs::remove_all("PICTURES");
    fs::create_directory_symlink(outside / "PICTURES", "PICTURES");
    Snapshot elsewhere = snapshot(outside), here = snapshot(".");
    EXPECT_EQ(openAndRun(CHANGES[1]), LEVEL_IO_FAILED);
    EXPECT_EQ(openAndRun(CHANGES[4]), LEVEL_IO_FAILED);
    EXPECT_NE(convertPictureWithCode("PIC.PUT", "PICTURES\\3.Z"), CONVERTED);
    restart();
    EXPECT_EQ(snapshot(outside), elsewhere);
    EXPECT_EQ(snapshot("."), here);

    // Links planted at the names of copies an insert makes and clears.
    fs::remove("PICTURES");
    prepare(CHANGES[1], false);  // insert at 3
    fs::create_symlink(outside / "VICTIM", "RESOURCE.LV$");
    fs::create_symlink(outside / "PICTURES" / "4.Z", "PICTURES/4.Z~");
    fs::create_symlink(outside / "PICTURES" / "5.Z", "PICTURES/5.Z$");
    EXPECT_EQ(openAndRun(CHANGES[1]), LEVEL_OK);
    EXPECT_EQ(snapshot("."), after);
    EXPECT_EQ(snapshot(outside), elsewhere);

    // A killed insert whose old copy of the level file was swapped for a
    // link to the same bytes: the recovery does not take it for the copy.
    for (int k = steps - 1; k > 0; k--) {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        makeLevelSet(".");
        ASSERT_FALSE(runKilledAt(k, [&] { openAndRun(CHANGES[1]); }));
        if (fs::exists(LEVEL_CHANGE_INTENT_FILE) && fs::exists("RESOURCE.LV~")) break;
    }
    ASSERT_TRUE(fs::exists("RESOURCE.LV~"));
    writeBytes(outside / "VICTIM", readBytes("RESOURCE.LV~"));
    elsewhere = snapshot(outside);
    fs::remove("RESOURCE.LV~");
    fs::create_symlink(outside / "VICTIM", "RESOURCE.LV~");
    int result = recoverLevelChange();
    ASSERT_GE(result, 0);
    removeStaleCopies();
    Snapshot seen = snapshot(".");
    EXPECT_TRUE(result == LEVEL_CHANGE_KEPT || seen == after) << "undone through the link: " << describe(seen);
    EXPECT_FALSE(fs::is_symlink("RESOURCE.LVL"));
    EXPECT_EQ(snapshot(outside), elsewhere);
    fs::remove_all(outside);
}

// ---- Two games on one folder ----

#ifdef PAIRPIX_BIN

constexpr const char* QUIT_SCRIPT = "wait 500\nquit\n";

EnvironmentSettings gameSettings(const fs::path& folder, const fs::path& script) {
    return {{"PAIRPIX_VIDEO", "headless"}, {"PAIRPIX_HOME", folder.string()}, {"PAIRPIX_SCRIPT", script.string()},
            {"PAIRPIX_TIME_LIMIT", "5"}};
}

// A second game started on the folder: refused, saying why, with nothing
// in the folder touched.
void expectSecondGameRefused(const fs::path& folder, const fs::path& script) {
    Snapshot held = snapshot(folder);
    ProgramResult second = runProgram(PAIRPIX_BIN, {}, gameSettings(folder, script), "/", 60.0);
    ASSERT_TRUE(second.exited) << second.errors;
    EXPECT_EQ(second.status, 1) << second.errors;
    EXPECT_NE(second.errors.find("already running in " + folder.string()), std::string::npos) << second.errors;
    EXPECT_EQ(snapshot(folder), held) << "the second game touched the folder";
}

fs::path secondScript;
fs::path heldFolder;
int secondGamesRefused = 0;

bool secondGameAtEveryStep(DosChange) {
    expectSecondGameRefused(heldFolder, secondScript);
    secondGamesRefused++;
    return true;
}

// A game holding the folder at every step of its insert, delete, save and
// start-up recovery: a second game started at that moment is refused and
// touches nothing, and the first finishes as if alone.
TEST_F(LevelChanges, ASecondGameIsRefusedAtEveryStepOfTheFirstOnesChanges) {
    secondScript = folder / "QUIT.TXT";
    heldFolder = folder;
    auto save = [](int n) {
        if (loadLevel(n) != LEVEL_OK) return -1;
        board.cells[0] = 9;
        return writeLevel(n);
    };
    const Change work[] = {CHANGES[1], CHANGES[4], {"save 2", save, 2}};
    for (const Change& change : work) {
        SCOPED_TRACE(change.what);
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        makeLevelSet(".");
        writeBytes(secondScript, text(QUIT_SCRIPT));
        Snapshot alone;
        ASSERT_EQ(openAndRun(change), LEVEL_OK);
        alone = snapshot(".");
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        makeLevelSet(".");
        writeBytes(secondScript, text(QUIT_SCRIPT));
        ASSERT_EQ(lockGameFolder(folder.string()), FOLDER_LOCK_TAKEN);
        secondGamesRefused = 0;
        dosSetChangeHook(secondGameAtEveryStep);
        EXPECT_EQ(openAndRun(change), LEVEL_OK);
        dosSetChangeHook(nullptr);
        EXPECT_GT(secondGamesRefused, 3);
        EXPECT_EQ(snapshot("."), alone);
        unlockGameFolder();
    }

    // The start-up's undoing of an insert killed at its last step before
    // it is made.
    prepare(CHANGES[1], false);
    for (int k = steps - 1; k > 0 && !fs::exists(LEVEL_CHANGE_INTENT_FILE); k--) {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        makeLevelSet(".");
        ASSERT_FALSE(runKilledAt(k, [&] { openAndRun(CHANGES[1]); }));
    }
    ASSERT_TRUE(fs::exists(LEVEL_CHANGE_INTENT_FILE));
    writeBytes(secondScript, text(QUIT_SCRIPT));
    ASSERT_EQ(lockGameFolder(folder.string()), FOLDER_LOCK_TAKEN);
    secondGamesRefused = 0;
    dosSetChangeHook(secondGameAtEveryStep);
    recoverInterruptedSaves();
    dosSetChangeHook(nullptr);
    unlockGameFolder();
    EXPECT_GT(secondGamesRefused, 3);
    fs::remove(secondScript);
    EXPECT_EQ(snapshot("."), before);
}

// Starts the game with its sound going to `wav` (a pipe: the game waits
// there, holding its folder, until the pipe is read).
pid_t startGame(const fs::path& folder, const fs::path& script, const fs::path& wav) {
    pid_t child = fork();
    if (child != 0) return child;
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    for (const auto& [name, value] : gameSettings(folder, script)) setenv(name.c_str(), value.c_str(), 1);
    setenv("PAIRPIX_WAV", wav.c_str(), 1);
    execl(PAIRPIX_BIN, PAIRPIX_BIN, static_cast<char*>(nullptr));
    _exit(127);
}

// Reads the pipes until the game `pid` ends; its exit status.
int drainUntilEnd(pid_t pid, const std::vector<fs::path>& pipes) {
    std::vector<int> fds;
    for (const fs::path& pipe : pipes) fds.push_back(open(pipe.c_str(), O_RDONLY | O_NONBLOCK));
    int status = 0;
    char buffer[65536];
    while (waitpid(pid, &status, WNOHANG) == 0) {
        for (int fd : fds) {
            while (read(fd, buffer, sizeof buffer) > 0) {
            }
        }
        usleep(1000);
    }
    for (int fd : fds) close(fd);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two games started together on an empty player's folder: one plays, the
// other is refused; the folder is as one game alone leaves it. A game
// killed while it holds the folder locks nobody out.
TEST_F(LevelChanges, OfTwoGamesStartedTogetherOnePlaysAndAKilledOneLocksNobodyOut) {
    fs::path script = folder / "QUIT.TXT";
    writeBytes(script, text(QUIT_SCRIPT));
    fs::path player = folder / "player";
    ProgramResult alone = runProgram(PAIRPIX_BIN, {}, gameSettings(player, script), "/", 60.0);
    ASSERT_EQ(alone.status, 0) << alone.errors;
    Snapshot aloneLeft = snapshot(player);
    fs::path wavs[] = {folder / "a.wav", folder / "b.wav"};
    for (const fs::path& wav : wavs) ASSERT_EQ(mkfifo(wav.c_str(), 0600), 0);
    for (int round = 0; round < 10; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(player);
        pid_t games[] = {startGame(player, script, wavs[0]), startGame(player, script, wavs[1])};
        int status = 0;
        pid_t first = wait(&status);
        ASSERT_TRUE(first == games[0] || first == games[1]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "the first to end is the one refused";
        pid_t other = first == games[0] ? games[1] : games[0];
        EXPECT_EQ(drainUntilEnd(other, {wavs[0], wavs[1]}), 0);
        EXPECT_EQ(snapshot(player), aloneLeft);
    }
    pid_t held = startGame(player, script, wavs[0]);
    usleep(200000);
    ASSERT_EQ(waitpid(held, nullptr, WNOHANG), 0) << "the game waits at its sound";
    expectSecondGameRefused(player, script);
    kill(held, SIGKILL);
    waitpid(held, nullptr, 0);
    ProgramResult after = runProgram(PAIRPIX_BIN, {}, gameSettings(player, script), "/", 60.0);
    EXPECT_EQ(after.status, 0) << after.errors;
}

// The picture tools write into a player's folder only while no game plays
// there.
TEST_F(LevelChanges, ThePictureToolsAreRefusedInAFolderAGameHolds) {
    makeLevelSet(".");
    writeBytes("PIC.PUT", import_test::rawBytes(8, 8, Bytes(64, 7)));
    writeBytes("IN.PNG", import_test::encodedWithStb(false, 4, 4, 3, Bytes(48, 99)));
    std::string tools = std::string(PAIRPIX_BUILD_DIR) + "/tools/";
    std::string png = "IN.PNG";
    struct Call {
        std::string tool;
        std::vector<std::string> arguments;
    } calls[] = {
        {tools + "import/pairpix-import", {"PIC.PUT", "PICTURES/3.Z"}},
        {tools + "zar/pairpix-zar", {"picture", png, "PICTURES/3.Z"}},
        {tools + "zar/pairpix-zar", {"pack", (folder / "PICTURES" / "3.Z").string(), png}},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.tool + " " + call.arguments.back());
        fs::remove("PICTURES/3.Z");
        Snapshot held = snapshot(".");
        ASSERT_EQ(lockGameFolder(folder.string()), FOLDER_LOCK_TAKEN);
        ProgramResult refused = runProgram(call.tool, call.arguments, {}, folder.string(), 60.0);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.errors.find("already running in "), std::string::npos) << refused.errors;
        EXPECT_EQ(snapshot("."), held);
        unlockGameFolder();
        ProgramResult made = runProgram(call.tool, call.arguments, {}, folder.string(), 60.0);
        EXPECT_EQ(made.status, 0) << made.errors;
        EXPECT_TRUE(fs::exists("PICTURES/3.Z"));
    }
}

#endif  // PAIRPIX_BIN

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
