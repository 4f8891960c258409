// The real program, headless, in a folder without its data: the welcome
// line, the message in text mode, status 1 and nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sdl/run_program.h"

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class StartupEndToEnd : public ScratchFolderTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_e2e_")); }
    void TearDown() override { leaveScratchFolder(); }
};

TEST_F(StartupEndToEnd, WithoutResourceFileTheProgramEndsWithStatusOne) {

    // The folder is the player's folder and the built-in data set at once, so
    // nothing is copied into it.
    ProgramResult result = runProgram(PAIRPIX_BIN, {},
                                      {{"PAIRPIX_VIDEO", "headless"},
                                       {"PAIRPIX_HOME", folder.string()},
                                       {"PAIRPIX_DATA", folder.string()}},
                                      folder.string(), 60.0);
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.errors;
    EXPECT_EQ(result.status, 1) << result.errors;
    // The welcome line, then the message in text mode with no line end of
    // its own: the line is ended as the program ends, for the shell's prompt.
    std::string message = "Not enough file or *.Z file error.....\n";
    EXPECT_NE(result.output.find("             ...WELCOME..."), std::string::npos) << result.output;
    ASSERT_GE(result.output.size(), message.size());
    EXPECT_EQ(result.output.substr(result.output.size() - message.size()), message) << result.output;
    // Nothing was written into the directory.
    EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
