// Whole runs of the program in this process against the generated data:
// start-up, the menu, and the shutdown after the quit item or after the
// window was closed on some screen, with every file closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/level_file.h"
#include "input/input.h"
#include "input/pointer.h"
#include "platform/display.h"
#include "platform/dos_file.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "resources/picture_viewer.h"
#include "shell/high_scores.h"
#include "shell/shell_test_support.h"
#include "shell/startup.h"
#include "sound/music.h"

namespace {

using namespace shell_test;

class SessionTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        fs::path data = PAIRPIX_DATA_DIR;
        if (!fs::exists(data / "RESOURCE.Z")) GTEST_SKIP() << "no generated RESOURCE.Z in " << data;
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_session_"));
        fs::copy(data, folder, fs::copy_options::recursive);
    }
    void TearDown() override {
        unsetenv("PAIRPIX_SCRIPT");
        unsetenv("PAIRPIX_VIDEO");
        resetPointer();
        mousePresent = 0;
        setDefaultHighScores();
        leaveScratchFolder();
    }

    // Runs the program with the script; its status.
    static int runWith(const std::string& script) {
        writeBytes("script.txt", std::vector<uint8_t>(script.begin(), script.end()));
        setenv("PAIRPIX_VIDEO", "headless", 1);
        setenv("PAIRPIX_SCRIPT", "script.txt", 1);
        std::string program = "pairpix";
        char* argv[] = {program.data(), nullptr};
        testing::internal::CaptureStdout();
        int status = runHosted(1, argv, pairpixMain);
        testing::internal::GetCapturedStdout();
        return status;
    }

    // What the shutdown leaves: no file open, the hook gone, no music
    // driver, text mode.
    static void expectShutDown() {
        EXPECT_EQ(levelFile.handle, -1);
        int handle = dosOpen("RESOURCE.Z", DOS_READ);
        EXPECT_EQ(handle, 5) << "a file was left open";
        dosClose(handle);
        EXPECT_FALSE(keyboardHookInstalled());
        EXPECT_EQ(musicAvailable, 0);
        EXPECT_EQ(biosGetVideoMode(), 0x02);
        EXPECT_EQ(pictureBands[0], nullptr);
    }
};

TEST_F(SessionTest, TheQuitItemEndsTheRun) {
    EXPECT_EQ(runWith("wait 3000\nkey space\nwait 2000\nkey space\nwait 1500\nclick 200 175\nwait 5000\nshot after.png\n"), 0);
    expectShutDown();
    EXPECT_FALSE(fs::exists("after.png"));
    EXPECT_TRUE(fs::exists("RESOURCE.LVL"));
}

// The window closed on different screens: each run ends through the
// shutdown with status 0.
TEST_F(SessionTest, ClosingTheWindowOnAnyScreenEndsCleanly) {
    struct Case {
        const char* where;
        std::string script;
    } cases[] = {
        {"title", "wait 500\nquit\n"},
        {"menu", "wait 3000\nkey space\nwait 2000\nkey space\nwait 1500\nkey down\nwait 100\nquit\n"},
        {"boss screen", "wait 3000\nkey space\nwait 2000\nkey space\nwait 1500\nkey f10\nwait 300\nquit\n"},
        {"game", "wait 3000\nkey space\nwait 2000\nkey space\nwait 1500\nclick 200 100\nwait 3000\nquit\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(runWith(c.script + "wait 5000\nshot after.png\n"), 0);
        expectShutDown();
        EXPECT_FALSE(fs::exists("after.png"));
    }
}

// A level change killed halfway through its switch: the level file and a
// picture moved aside, their new copies not yet in place. The start undoes
// it before the level file is opened, and deletes what interrupted saves
// left behind.
TEST_F(SessionTest, TheStartUndoesAnInterruptedLevelChange) {
    std::vector<uint8_t> levels = readBytes("RESOURCE.LVL");
    std::vector<uint8_t> picture = readBytes("PICTURES/29.Z");
    ASSERT_FALSE(picture.empty());
    fs::rename("RESOURCE.LVL", "RESOURCE.LV~");
    fs::rename("PICTURES/29.Z", "PICTURES/29.Z~");
    writeBytes("RESOURCE.LV$", {1, 2, 3});
    writeBytes("PICTURES/29.Z$", {4, 5, 6});
    writeBytes("PICTURES/3.$$$", {7});
    writeBytes("RESOURCE.HI$", {8});
    std::string intent = "PAIRPIX LEVEL CHANGE\nRESOURCE.LVL 11\nPICTURES\\29.Z 11\nEND\n";
    writeBytes("RESOURCE.LVJ", std::vector<uint8_t>(intent.begin(), intent.end()));

    EXPECT_EQ(runWith("wait 3000\nkey space\nwait 2000\nkey space\nwait 1500\nquit\n"), 0);
    EXPECT_EQ(readBytes("RESOURCE.LVL"), levels);
    EXPECT_EQ(readBytes("PICTURES/29.Z"), picture);
    for (const char* left : {"RESOURCE.LVJ", "RESOURCE.LV~", "RESOURCE.LV$", "RESOURCE.HI$", "PICTURES/29.Z~",
                             "PICTURES/29.Z$", "PICTURES/3.$$$"})
        EXPECT_FALSE(fs::exists(left)) << left;
}

}  // namespace
