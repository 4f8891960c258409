// The real program, headless, against the generated data: the title ends at
// a key, the menu comes up, and the program ends with status 0 both through
// the quit item and when the window is closed in the middle of the menu.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sdl/run_program.h"

namespace {

namespace fs = std::filesystem;

std::vector<char> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ShellEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        fs::path data = PAIRPIX_DATA_DIR;
        if (!fs::exists(data / "RESOURCE.Z")) GTEST_SKIP() << "no generated RESOURCE.Z in " << data;
        directory = fs::temp_directory_path() /
                    ("pairpix_shell_e2e_" + std::to_string(getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        fs::create_directories(directory);
        fs::copy(data, directory, fs::copy_options::recursive);
    }
    void TearDown() override {
        if (!directory.empty()) fs::remove_all(directory);
    }

    ProgramResult run(const std::string& script) {
        {
            std::ofstream out(directory / "script.txt");
            out << script;
        }
        return runProgram(PAIRPIX_BIN, {},
                          {{"PAIRPIX_VIDEO", "headless"},
                           {"PAIRPIX_SCRIPT", (directory / "script.txt").string()},
                           {"PAIRPIX_TIME_LIMIT", "120"}},
                          directory.string(), 60.0);
    }

    static void expectCleanEnd(const ProgramResult& result) {
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.errors;
        EXPECT_EQ(result.status, 0) << result.errors;
    }

    fs::path directory;
};

// The shot after the quit item is never taken: the program ended there and
// not at the time limit.
TEST_F(ShellEndToEnd, TitleEndsAtAKeyAndTheQuitItemEndsTheProgram) {
    ProgramResult result = run(
        "wait 3000\nshot title.png\nkey space\nwait 2000\nkey space\nwait 1500\nshot menu.png\n"
        "key down\nwait 200\nkey down\nwait 200\nkey enter\nwait 5000\nshot after.png\n");
    expectCleanEnd(result);
    ASSERT_TRUE(fs::exists(directory / "title.png"));
    ASSERT_TRUE(fs::exists(directory / "menu.png"));
    EXPECT_NE(fileBytes(directory / "title.png"), fileBytes(directory / "menu.png"));
    EXPECT_FALSE(fs::exists(directory / "after.png"));
    EXPECT_TRUE(fs::exists(directory / "RESOURCE.LVL"));  // open while the menu ran
}

TEST_F(ShellEndToEnd, ClosingTheWindowInTheMenuEndsCleanly) {
    bool hadLevels = fs::exists(directory / "RESOURCE.LVL");
    std::vector<char> levels = hadLevels ? fileBytes(directory / "RESOURCE.LVL") : std::vector<char>();
    ProgramResult result = run("wait 3000\nkey space\nwait 2000\nkey space\nwait 1500\nshot menu.png\nkey down\nwait 100\nquit\n"
                               "wait 5000\nshot after.png\n");
    expectCleanEnd(result);
    EXPECT_TRUE(fs::exists(directory / "menu.png"));
    EXPECT_FALSE(fs::exists(directory / "after.png"));
    if (hadLevels) {
        EXPECT_EQ(fileBytes(directory / "RESOURCE.LVL"), levels);
    }
    EXPECT_FALSE(fs::exists(directory / "RESOURCE.HI"));  // no game ended
}

}  // namespace
