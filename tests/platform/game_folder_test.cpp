// Finding the built-in data and the player's folder, and filling the one
// from the other: the player's files kept, only whole copies left behind
// however the filling is cut short.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/game_folder.h"

#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs the search for the built-in data, the choice of the player's folder and the filling of the
// one from the other against real files in a scratch folder. The fixture builds a small shipped
// set and saves the environment variables that steer the search; the tests prepare the player's
// side, fill it and compare snapshots of the two trees. Interrupted fills run in a forked child,
// so that a size limit or a kill strikes the child while the test process goes on to inspect what
// is left. A test may change the saved variables freely, since TearDown puts them back.
void writeHostFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every entry under `folder` (links not followed), relative, with its contents
// ("<dir>" or "<link>" for those).
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        std::string relative = fs::relative(it->path(), folder).string();
        // The link test has to come first: is_directory() follows links, so a link to a folder
        // would be recorded as "<dir>", and a dangling link would fall through to readText.
        if (it->is_symlink()) entries[relative] = "<link>";
        else if (it->is_directory()) entries[relative] = "<dir>";
        else entries[relative] = readText(it->path());
    }
    return entries;
}

// A null value removes the variable, while "" leaves it set but empty. The environment cases below
// need both, and so does putting the old state back.
void setOrClear(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

class GameFolderTest : public ScratchFolderTest {
protected:
    // Builds the shipped set but not the player's folder, nor its parent `home`, so that a first
    // fill has to make both. If the scratch folder cannot be entered, SetUp ends at once with
    // `saved` still empty, and TearDown then has no variable to restore.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_folder_"));
        shipped = folder / "share" / "pairpix";
        player = folder / "home" / "pairpix";
        writeHostFile(shipped / "RESOURCE.Z", "graphics v2");
        writeHostFile(shipped / "RESOURCE.MUS", "music v2");
        writeHostFile(shipped / "RESOURCE.LVL", "shipped levels");
        writeHostFile(shipped / "RESOURCE.HI", "shipped scores");
        writeHostFile(shipped / "RESOURCE.CFG", "shipped display");
        for (int n = 1; n <= 6; n++) {
            writeHostFile(shipped / "PICTURES" / (std::to_string(n) + ".Z"), "picture " + std::to_string(n));
        }
        // A picture larger than one copy chunk.
        writeHostFile(shipped / "PICTURES" / "7.Z", std::string(300000, 'p'));
        for (const char* name : {"PAIRPIX_DATA", "PAIRPIX_HOME", "XDG_DATA_HOME", "HOME"}) {
            const char* value = getenv(name);
            // `saved` holds "" both for an unset variable and for an empty one; the entry of
            // `wasSet` at the same index tells them apart. The two must grow together.
            saved.emplace_back(name, value ? value : "");
            wasSet.push_back(value != nullptr);
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < saved.size(); i++) {
            setOrClear(saved[i].first.c_str(), wasSet[i] ? saved[i].second.c_str() : nullptr);
        }
        leaveScratchFolder();
    }
    int fill(FolderFillReport* report = nullptr) {
        return fillPlayerFolder(shipped.string(), player.string(), report);
    }
    // Looks through the subfolders too, because a picture's temporary copy lies beside the
    // picture, as in `PICTURES/.pairpix-copy-7.Z`.
    std::vector<std::string> temporaries() {
        std::vector<std::string> found;
        for (const auto& [name, contents] : snapshot(player)) {
            if (name.find(".pairpix-copy-") != std::string::npos) found.push_back(name);
        }
        return found;
    }
    fs::path shipped, player;
    std::vector<std::pair<std::string, std::string>> saved;
    std::vector<bool> wasSet;
};

TEST_F(GameFolderTest, AFirstStartCopiesTheWholeSetAndASecondChangesNothing) {
    FolderFillReport report;
    ASSERT_EQ(fill(&report), GAME_FOLDER_OK);
    // Five RESOURCE files and seven pictures make 12; the PICTURES folder itself is not counted.
    EXPECT_EQ(report.copied, 12);
    EXPECT_EQ(report.failed, 0);
    EXPECT_EQ(snapshot(player), snapshot(shipped));
    // The new folder is open to its owner alone, mode 0700: any group or other bit would make the
    // masked value differ.
    EXPECT_EQ(fs::status(player).permissions() & fs::perms::all, fs::perms::owner_all);

    // The same report goes in again with 12 still in `copied`, so the fill has to start its counts
    // afresh for the zero below to hold.
    ASSERT_EQ(fill(&report), GAME_FOLDER_OK);
    EXPECT_EQ(report.copied, 0);
    EXPECT_EQ(report.refreshed, 0);
    EXPECT_EQ(report.kept, 12);
    EXPECT_EQ(snapshot(player), snapshot(shipped));
}

TEST_F(GameFolderTest, ThePlayersFilesAreKeptWhateverTheCaseOfTheirNames) {
    writeHostFile(player / "resource.lvl", "my levels");
    writeHostFile(player / "Resource.Hi", "my scores");
    writeHostFile(player / "RESOURCE.CFG", "2");
    // The folder's own name differs in case as well, so missing pictures must go into `pictures`
    // and not into a second folder `PICTURES`.
    writeHostFile(player / "pictures" / "5.z", "my picture");
    writeHostFile(player / "pictures" / "28.Z", "my level's picture");
    ASSERT_EQ(fill(), GAME_FOLDER_OK);

    auto after = snapshot(player);
    EXPECT_EQ(after["resource.lvl"], "my levels");
    EXPECT_EQ(after["Resource.Hi"], "my scores");
    EXPECT_EQ(after["RESOURCE.CFG"], "2");
    EXPECT_EQ(after["pictures/5.z"], "my picture");
    EXPECT_EQ(after["pictures/28.Z"], "my level's picture");
    EXPECT_EQ(after["pictures/4.Z"], "picture 4");  // the missing ones join the player's folder
    EXPECT_EQ(after["RESOURCE.Z"], "graphics v2");
    // These names are checked with count() because operator[] would insert an empty entry for a
    // missing one. None of them has been indexed above, so a count of 0 does mean that the file is
    // absent.
    for (const char* beside : {"RESOURCE.LVL", "RESOURCE.HI", "PICTURES", "pictures/5.Z"}) {
        EXPECT_EQ(after.count(beside), 0u) << beside << " was made beside the player's own";
    }
}

TEST_F(GameFolderTest, FixedGraphicsAndMusicAreBroughtUpToDate) {
    // One file is out of date under a lower-case name and the other is already identical, so just
    // one refresh is expected.
    writeHostFile(player / "resource.z", "graphics v1");
    writeHostFile(player / "RESOURCE.MUS", "music v2");
    fs::path music = player / "RESOURCE.MUS";
    struct stat before;
    ASSERT_EQ(stat(music.c_str(), &before), 0);

    FolderFillReport report;
    ASSERT_EQ(fill(&report), GAME_FOLDER_OK);
    EXPECT_EQ(report.refreshed, 1);
    EXPECT_EQ(readText(player / "resource.z"), "graphics v2");
    // Where the file system ignores case, RESOURCE.Z exists as another spelling of resource.z. The
    // check therefore fails only when the two names lead to different files.
    EXPECT_FALSE(fs::exists(player / "RESOURCE.Z") && !fs::equivalent(player / "RESOURCE.Z", player / "resource.z"));
    struct stat after;
    ASSERT_EQ(stat(music.c_str(), &after), 0);
    // A fresh copy renamed over the old file would have the same contents but another inode, which
    // comparing the text could not show.
    EXPECT_EQ(after.st_ino, before.st_ino) << "an identical file is left alone";
}

TEST_F(GameFolderTest, NothingIsWrittenThroughALink) {
    fs::path outside = folder / "outside";
    writeHostFile(outside / "scores", "elsewhere scores");
    writeHostFile(outside / "graphics", "elsewhere graphics");
    writeHostFile(outside / "planted", "must stay");
    fs::create_directories(outside / "pictures");
    fs::create_directories(player);
    fs::create_symlink(outside / "scores", player / "RESOURCE.HI");
    fs::create_symlink(outside / "graphics", player / "RESOURCE.Z");
    fs::create_symlink(outside / "pictures", player / "PICTURES");
    // A stale temporary name planted as a link to another file.
    fs::create_symlink(outside / "planted", player / ".pairpix-copy-RESOURCE.LVL");
    fs::create_symlink(outside / "missing", player / "RESOURCE.CFG");  // a dangling one counts as there

    ASSERT_EQ(fill(), GAME_FOLDER_OK);
    EXPECT_EQ(readText(outside / "scores"), "elsewhere scores");
    EXPECT_EQ(readText(outside / "graphics"), "elsewhere graphics");
    EXPECT_EQ(readText(outside / "planted"), "must stay");
    EXPECT_TRUE(fs::is_empty(outside / "pictures"));
    // Opening the dangling link for writing would have created its target, so a missing target
    // shows that nothing went through it.
    EXPECT_FALSE(fs::exists(outside / "missing"));
    for (const char* link : {"RESOURCE.HI", "RESOURCE.Z", "PICTURES", "RESOURCE.CFG"}) {
        EXPECT_TRUE(fs::is_symlink(player / link)) << link;
    }
    // The levels still arrive although their temporary name was taken by a link: the fill has to
    // get past that link without writing to its target.
    EXPECT_EQ(readText(player / "RESOURCE.LVL"), "shipped levels");
    EXPECT_TRUE(temporaries().empty());
}

// Fills the player's folder in a child process whose files may grow to at
// most `limit` bytes, as on a nearly full disk; gives the fill's result.
int fillWithFileSizeLimit(const fs::path& shipped, const fs::path& player, rlim_t limit) {
    pid_t child = fork();
    if (child == 0) {
        // By default SIGXFSZ ends the process at the limit. Once it is ignored, the write fails
        // with an error instead, as on a full disk, and the fill can go on to report it.
        signal(SIGXFSZ, SIG_IGN);
        rlimit cap = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &cap);
        // _exit skips the exit handlers and stream buffers inherited from the test process, which
        // would otherwise run or be written a second time.
        _exit(-fillPlayerFolder(shipped.string(), player.string(), nullptr));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? -WEXITSTATUS(status) : 99;
}

TEST_F(GameFolderTest, AFullDiskLeavesNoCutFileAndTheNextStartCompletesTheSet) {
    // At 1000 bytes the small files fit and the 300000 bytes of 7.Z do not. The single copy
    // counted by the next fill shows that one failure did not keep the other files from being
    // copied.
    EXPECT_EQ(fillWithFileSizeLimit(shipped, player, 1000), GAME_FOLDER_COPY_FAILED);
    auto partial = snapshot(player);
    auto whole = snapshot(shipped);
    EXPECT_EQ(partial.count("PICTURES/7.Z"), 0u) << "a file the disk had no room for is absent, not cut";
    // A temporary copy would fail here as well, since its name is not in the shipped set.
    for (const auto& [name, contents] : partial) {
        ASSERT_EQ(whole.count(name), 1u) << name;
        EXPECT_EQ(contents, whole[name]) << name;
    }
    EXPECT_TRUE(temporaries().empty());

    FolderFillReport report;
    ASSERT_EQ(fill(&report), GAME_FOLDER_OK);
    EXPECT_EQ(report.copied, 1);
    EXPECT_EQ(snapshot(player), whole);
}

// What a kill in the middle of a copy leaves: the temporary copy, and no
// file under the real name. The next start copies the file whole and clears
// the leftovers, also where nothing was left to copy.
TEST_F(GameFolderTest, LeftoversOfACopyCutShortAreClearedOnTheNextStart) {
    ASSERT_EQ(fill(), GAME_FOLDER_OK);
    fs::remove(player / "PICTURES" / "7.Z");
    writeHostFile(player / "PICTURES" / ".pairpix-copy-7.Z", "ppp");
    // This leftover belongs to a file that is already complete, so clearing it cannot depend on
    // copying RESOURCE.Z again.
    writeHostFile(player / ".pairpix-copy-RESOURCE.Z", "graph");
    FolderFillReport report;
    ASSERT_EQ(fill(&report), GAME_FOLDER_OK);
    EXPECT_EQ(report.copied, 1);
    EXPECT_EQ(snapshot(player), snapshot(shipped));
}

// Kills the fill at a growing range of moments: whatever the moment, each
// file in the player's folder is the whole shipped file, and a last fill
// completes the set and leaves no temporary copy.
TEST_F(GameFolderTest, AKillAtAnyMomentLeavesOnlyWholeFiles) {
    // 12 MiB and 6 MiB make the copying last long enough for some of the delays to fall in the
    // middle of it.
    writeHostFile(shipped / "PICTURES" / "8.Z", std::string(12 << 20, 'q'));
    writeHostFile(shipped / "PICTURES" / "9.Z", std::string(6 << 20, 'r'));
    auto whole = snapshot(shipped);
    // The player's folder is not emptied between rounds, so each fill also starts from whatever
    // the kill before it left.
    for (useconds_t delay : {0u, 100u, 300u, 1000u, 2000u, 4000u, 8000u, 16000u, 32000u}) {
        pid_t child = fork();
        if (child == 0) {
            fillPlayerFolder(shipped.string(), player.string(), nullptr);
            _exit(0);
        }
        usleep(delay);
        kill(child, SIGKILL);
        // The child must be gone before the folder is read, or the snapshot could catch files
        // still changing.
        waitpid(child, nullptr, 0);
        // An early kill can come before the folder is made, and the directory iterator throws on a
        // missing folder.
        if (!fs::exists(player)) continue;
        for (const auto& [name, contents] : snapshot(player)) {
            if (name.find(".pairpix-copy-") != std::string::npos) continue;
            ASSERT_EQ(whole.count(name), 1u) << name;
            // Comparing the sizes first lets a cut file fail with two numbers rather than with
            // megabytes of text.
            ASSERT_EQ(contents.size(), whole[name].size()) << name << " after " << delay << " us";
            ASSERT_EQ(contents, whole[name]) << name;
        }
    }
    ASSERT_EQ(fill(), GAME_FOLDER_OK);
    EXPECT_EQ(snapshot(player), whole);
}

TEST_F(GameFolderTest, AFolderThatCannotBeMadeIsReported) {
    // With a plain file at `home`, the folder `home/pairpix` cannot be created beneath it.
    writeHostFile(folder / "home", "a file where the folder should be");
    EXPECT_EQ(fill(), GAME_FOLDER_NO_PLAYER_FOLDER);
}

TEST_F(GameFolderTest, TheBuiltInDataIsFoundBesideTheExecutableOrItsBinFolder) {
    // A value inherited from the shell would win over the search beside the executable, as the end
    // of this test shows.
    unsetenv("PAIRPIX_DATA");
    fs::path buildTree = folder / "build";
    writeHostFile(buildTree / "data" / "resource.z", "graphics");
    writeHostFile(folder / "usr" / "share" / "pairpix" / "RESOURCE.Z", "graphics");
    fs::create_directories(folder / "usr" / "bin");
    fs::create_directories(folder / "empty" / "bin");
    fs::create_directories(folder / "empty" / "share" / "pairpix");

    EXPECT_EQ(findBuiltInData((buildTree / "pairpix").string()), (buildTree / "data").string());
    // Compares the folders themselves and not their spelling, so a path that goes through `bin/..`
    // is accepted too.
    EXPECT_TRUE(fs::equivalent(findBuiltInData((folder / "usr" / "bin" / "pairpix").string()),
                               folder / "usr" / "share" / "pairpix"));
    EXPECT_EQ(findBuiltInData((folder / "empty" / "bin" / "pairpix").string()), "");
    EXPECT_EQ(findBuiltInData(""), "");

    setenv("PAIRPIX_DATA", shipped.c_str(), 1);
    EXPECT_EQ(findBuiltInData((buildTree / "pairpix").string()), shipped.string());
    // The build tree's own data would still be found without the variable, so "" shows that a
    // named folder is final and that the search does not fall back.
    setenv("PAIRPIX_DATA", (folder / "empty").c_str(), 1);
    EXPECT_EQ(findBuiltInData((buildTree / "pairpix").string()), "") << "a named folder without the set";
}

TEST_F(GameFolderTest, ThePlayersFolderFollowsTheEnvironment) {
    struct Case {
        const char* pairpixHome;
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    };
    // An empty or relative XDG_DATA_HOME counts as unset, PAIRPIX_HOME is taken as it stands with
    // no `pairpix` added, and with nothing set the result is empty.
    const Case cases[] = {
        {nullptr, "/data", "/home/ann", "/data/pairpix"},
        {nullptr, nullptr, "/home/ann", "/home/ann/.local/share/pairpix"},
        {nullptr, "", "/home/ann", "/home/ann/.local/share/pairpix"},
        {nullptr, "relative/data", "/home/ann", "/home/ann/.local/share/pairpix"},
        {"/games/mine", "/data", "/home/ann", "/games/mine"},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        setOrClear("PAIRPIX_HOME", c.pairpixHome);
        setOrClear("XDG_DATA_HOME", c.xdgDataHome);
        setOrClear("HOME", c.home);
        EXPECT_EQ(playerFolder(), c.expected)
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

TEST_F(GameFolderTest, AFolderWithAnyOfTheGamesFilesIsAGameFolder) {
    fs::create_directories(folder / "plain");
    writeHostFile(folder / "plain" / "notes.txt", "x");
    EXPECT_FALSE(isGameFolder((folder / "plain").string()));
    fs::create_directories(folder / "plain" / "Pictures");  // as in most home folders
    EXPECT_FALSE(isGameFolder((folder / "plain").string()));
    EXPECT_FALSE(isGameFolder((folder / "absent").string()));
    for (const char* name : {"resource.lvl", "RESOURCE.Z", "Resource.Hi", "RESOURCE.MUS", "resource.cfg"}) {
        // Each name gets a folder of its own, so a single file has to be enough, whatever its
        // case.
        fs::path gameFolder = folder / (std::string("game_") + name);
        writeHostFile(gameFolder / name, "x");
        EXPECT_TRUE(isGameFolder(gameFolder.string())) << name;
    }
}

}  // namespace
