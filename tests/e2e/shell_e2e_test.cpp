// The real program, headless, against the generated data: the title ends at
// a key, the menu comes up, and the program ends with status 0 both through
// the quit item and when the window is closed in the middle of the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sdl/run_program.h"

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class ShellEndToEnd : public ScratchFolderTest {
protected:
    void SetUp() override {
        fs::path data = PAIRPIX_DATA_DIR;
        if (!fs::exists(data / "RESOURCE.Z")) GTEST_SKIP() << "no generated RESOURCE.Z in " << data;
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_shell_e2e_"));
        fs::copy(data, folder, fs::copy_options::recursive);
    }
    void TearDown() override { leaveScratchFolder(); }

    ProgramResult run(const std::string& script) {
        {
            std::ofstream out(folder / "script.txt");
            out << script;
        }
        return runProgram(PAIRPIX_BIN, {},
                          {{"PAIRPIX_VIDEO", "headless"},
                           {"PAIRPIX_SCRIPT", (folder / "script.txt").string()},
                           {"PAIRPIX_TIME_LIMIT", "120"}},
                          folder.string(), 60.0);
    }

    static void expectCleanEnd(const ProgramResult& result) {
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.errors;
        EXPECT_EQ(result.status, 0) << result.errors;
    }

};

// The shot after the quit item is never taken: the program ended there and
// not at the time limit.
TEST_F(ShellEndToEnd, TitleEndsAtAKeyAndTheQuitItemEndsTheProgram) {
    ProgramResult result = run(
        "wait 3000\nshot title.png\nkey space\nwait 2000\nkey space\nwait 1500\nshot menu.png\n"
        "key down\nwait 200\nkey down\nwait 200\nkey enter\nwait 5000\nshot after.png\n");
    expectCleanEnd(result);
    ASSERT_TRUE(fs::exists(folder / "title.png"));
    ASSERT_TRUE(fs::exists(folder / "menu.png"));
    EXPECT_NE(readBytes(folder / "title.png"), readBytes(folder / "menu.png"));
    EXPECT_FALSE(fs::exists(folder / "after.png"));
    EXPECT_TRUE(fs::exists(folder / "RESOURCE.LVL"));  // open while the menu ran
}

TEST_F(ShellEndToEnd, ClosingTheWindowInTheMenuEndsCleanly) {
    bool hadLevels = fs::exists(folder / "RESOURCE.LVL");
    std::vector<uint8_t> levels = hadLevels ? readBytes(folder / "RESOURCE.LVL") : std::vector<uint8_t>();
    ProgramResult result = run("wait 3000\nkey space\nwait 2000\nkey space\nwait 1500\nshot menu.png\nkey down\nwait 100\nquit\n"
                               "wait 5000\nshot after.png\n");
    expectCleanEnd(result);
    EXPECT_TRUE(fs::exists(folder / "menu.png"));
    EXPECT_FALSE(fs::exists(folder / "after.png"));
    if (hadLevels) {
        EXPECT_EQ(readBytes(folder / "RESOURCE.LVL"), levels);
    }
    EXPECT_FALSE(fs::exists(folder / "RESOURCE.HI"));  // no game ended
}

}  // namespace
