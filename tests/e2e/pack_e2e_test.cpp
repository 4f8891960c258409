// The real program, headless, with level packs: a pack named on the command
// line is installed and played in its own folder, where its game leaves its
// own table of scores, while the player's folder stays exactly as it was; an
// installed pack is played again by name and listed; a pack that fails its
// checks is refused with the reason, nothing is installed and the game
// starts in the player's folder as usual; a pack dropped
// on the window at the menu is played once the player says yes; a pack that
// another game plays is neither played a second time nor replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/folder_lock.h"
#include "sdl/run_program.h"

#include "support/pack_fixture.h"
#include "support/scratch_folder.h"

namespace {

using namespace pack_fixture;

// Through the title to the menu, PLAY GAME, a level of one unit of time
// lost, the table, back at the menu, quit.
constexpr const char* TO_THE_MENU = "wait 3000\nkey space\nwait 2000\nkey space\nwait 1500\n";
constexpr const char* LOSE_A_GAME = "key enter\nwait 12000\nkey space\nwait 3000\n";

class PackEndToEnd : public ScratchFolderTest {
protected:
    void SetUp() override {
        fs::path data = PAIRPIX_DATA_DIR;
        if (!fs::exists(data / "RESOURCE.Z")) GTEST_SKIP() << "no generated RESOURCE.Z in " << data;
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_pack_e2e_"));
        // The player's own folder, already played in: levels, pictures, scores.
        fs::copy(data, folder / "home", fs::copy_options::recursive);
        writeBytes(folder / "home" / "RESOURCE.HI", Bytes(380, 0xFF));
        std::vector<ZipItem> items = {item("RESOURCE.LVL", levelFileBytes(2, 1)), item("PACK.TXT", packText("Kitchen tiles")),
                                      item("PICTURES/1.Z", picture(320, 200, 7))};
        ASSERT_TRUE(writeZip(folder / "Kitchen.pairpix", items));
        playerBefore = snapshot(folder / "home");
    }
    void TearDown() override { leaveScratchFolder(); }

    ProgramResult run(const std::vector<std::string>& arguments, const std::string& script) {
        {
            std::ofstream out(folder / "script.txt");
            out << script;
        }
        return runProgram(PAIRPIX_BIN, arguments,
                          {{"PAIRPIX_VIDEO", "headless"},
                           {"PAIRPIX_SCRIPT", (folder / "script.txt").string()},
                           {"PAIRPIX_TIME_LIMIT", "120"},
                           {"PAIRPIX_HOME", "home"}},  // named from the folder it was started in
                          folder.string(), 60.0);
    }

    static void expectCleanEnd(const ProgramResult& result) {
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.errors;
        EXPECT_EQ(result.status, 0) << result.errors;
    }

    Snapshot playerFolderNow() { return snapshot(folder / "home", {"packs"}); }
    Snapshot packFolderNow() { return snapshot(folder / "home" / "packs"); }

    Snapshot playerBefore;
};

TEST_F(PackEndToEnd, APackOnTheCommandLineIsPlayedInItsOwnFolderWithItsOwnScores) {
    ProgramResult result =
        run({"Kitchen.pairpix"}, std::string(TO_THE_MENU) + LOSE_A_GAME + "shot " + (folder / "menu.png").string() + "\nquit\n");
    expectCleanEnd(result);
    EXPECT_TRUE(fs::exists(folder / "menu.png"));
    fs::path pack = folder / "home" / "packs" / "Kitchen";
    EXPECT_EQ(readBytes(pack / "RESOURCE.LVL"), levelFileBytes(2, 1));
    EXPECT_EQ(readBytes(pack / "RESOURCE.Z"), readBytes(fs::path(PAIRPIX_DATA_DIR) / "RESOURCE.Z"));
    EXPECT_EQ(fs::file_size(pack / "RESOURCE.HI"), 380u) << "the game ended in the pack's own table";
    EXPECT_FALSE(fs::exists(pack / "PICTURES" / "2.Z")) << "no built-in picture beside the pack's";
    Snapshot player = playerFolderNow();
    EXPECT_TRUE(player == playerBefore) << describe(player) << "\nwas " << describe(playerBefore);

    // Played again by name, and listed with its title.
    result = run({"--pack", "Kitchen"}, std::string(TO_THE_MENU) + "quit\n");
    expectCleanEnd(result);
    result = run({"--packs"}, "");
    expectCleanEnd(result);
    EXPECT_NE(result.output.find("Kitchen"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Kitchen tiles"), std::string::npos) << result.output;
    result = run({"--pack", "Pantry"}, "");
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.errors.find("no level pack \"Pantry\""), std::string::npos) << result.errors;
    EXPECT_TRUE(playerFolderNow() == playerBefore);
}

TEST_F(PackEndToEnd, APackThatFailsItsChecksIsRefusedWithTheReasonAndTheGameStartsAsUsual) {
    std::vector<ZipItem> items = {item("RESOURCE.LVL", levelFileBytes(2, 1)), item("PACK.TXT", packText("Bad")),
                                  item("../../../escaped", "x")};
    ASSERT_TRUE(writeZip(folder / "bad.pairpix", items));
    ProgramResult result = run({"bad.pairpix"}, std::string(TO_THE_MENU) + "shot " + (folder / "refused.png").string() +
                                                    "\nkey space\nwait 500\nshot " + (folder / "menu.png").string() +
                                                    "\nquit\n");
    expectCleanEnd(result);
    EXPECT_NE(result.errors.find("leaves the pack's folder"), std::string::npos) << result.errors;
    EXPECT_NE(readBytes(folder / "refused.png"), readBytes(folder / "menu.png")) << "the menu told of the refusal";
    EXPECT_TRUE(packFolderNow().size() <= 1) << describe(packFolderNow());  // at most the empty packs folder
    EXPECT_TRUE(playerFolderNow() == playerBefore);
    EXPECT_FALSE(fs::exists(folder / "escaped"));
}

TEST_F(PackEndToEnd, APackDroppedAtTheMenuIsPlayedOnceThePlayerSaysYes) {
    std::string drop = "drop " + (folder / "Kitchen.pairpix").string() + "\nwait 500\n";
    ProgramResult result = run({}, std::string(TO_THE_MENU) + drop + "shot " + (folder / "question.png").string() + "\nkey n\nwait 500\nquit\n");
    expectCleanEnd(result);
    EXPECT_TRUE(fs::exists(folder / "question.png"));
    EXPECT_TRUE(packFolderNow().empty()) << "no said no: " << describe(packFolderNow());

    std::string other = "drop " + (folder / "script.txt").string() + "\nwait 500\nkey space\nwait 500\n";
    result = run({}, std::string(TO_THE_MENU) + other + drop + "key y\nwait 1000\n" + LOSE_A_GAME + "quit\n");
    expectCleanEnd(result);
    fs::path pack = folder / "home" / "packs" / "Kitchen";
    EXPECT_EQ(readBytes(pack / "RESOURCE.LVL"), levelFileBytes(2, 1));
    EXPECT_EQ(fs::file_size(pack / "RESOURCE.HI"), 380u) << "the game after the drop was the pack's";
    Snapshot player = playerFolderNow();
    EXPECT_TRUE(player == playerBefore) << describe(player) << "\nwas " << describe(playerBefore);
}

TEST_F(PackEndToEnd, APackAnotherGamePlaysIsNeitherPlayedAgainNorReplaced) {
    expectCleanEnd(run({"Kitchen.pairpix"}, "quit\n"));
    fs::path pack = folder / "home" / "packs" / "Kitchen";
    Snapshot installed = packFolderNow();
    ASSERT_EQ(lockGameFolder(pack.string()), FOLDER_LOCK_TAKEN) << "this test stands for the game playing it";

    ProgramResult second = run({"--pack", "Kitchen"}, "quit\n");
    ASSERT_TRUE(second.exited);
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.errors.find("already running"), std::string::npos) << second.errors;

    ProgramResult reinstall = run({"Kitchen.pairpix"}, std::string(TO_THE_MENU) + "quit\n");
    expectCleanEnd(reinstall);
    EXPECT_NE(reinstall.errors.find("already running"), std::string::npos) << reinstall.errors;
    unlockGameFolder();
    EXPECT_TRUE(packFolderNow() == installed) << describe(packFolderNow());
    EXPECT_TRUE(playerFolderNow() == playerBefore);
}

}  // namespace
