// Start-up's pieces: the command-line words, the display configuration,
// the picture bands, and the start-ups that fail or go on without a mouse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/play_mode.h"
#include "input/input.h"
#include "input/keyboard_hook.h"
#include "input/pointer.h"
#include "levels/level_manager.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "resources/backdrop.h"
#include "resources/picture_viewer.h"
#include "shell/startup.h"
#include "ui/dialog.h"
#include "ui/scratch_buffer.h"
#include "ui/screen_driver.h"

#include "support/scratch_folder.h"
#include "support/screen_checks.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;

// The message both failing start-ups leave in text row 0. It is 38 characters long, which the
// blank-rest check below works from.
const std::string RESOURCE_MESSAGE = "Not enough file or *.Z file error.....";

// Runs each test in a fresh empty directory.
class StartupTest : public ScratchFolderTest {
protected:
    // If the folder cannot be entered, this returns at once and the test body is skipped, so no
    // test writes its files into the directory the runner was started from.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_startup_"));
        startHeadlessHost();
    }
    // The host, the hook, the bands, the pointer and the mouse flags belong to the whole process,
    // not to the fixture. They are put back here so that a test that failed halfway does not
    // change the next one. The folder is left last.
    void TearDown() override {
        stopHeadlessHost();
        hookKeyboard(1);
        releasePictureBands();
        resetPointer();
        mousePresent = 0;
        setMouseAttached(true);
        leaveScratchFolder();
    }

    static std::string textRow(int row, int length) {
        std::string text;
        for (int column = 0; column < length; column++) text += static_cast<char>(textCharAt(row, column));
        return text;
    }
};

// A word counts by its beginning and in one case throughout: "kidney" and "KID" choose mode 1,
// "Kid" does not, and "bab" is too short for mode 2. "Fox" is matched in just that spelling and
// unlocks the levels instead of choosing a mode. Two words together are ignored, even when both
// are known.
TEST_F(StartupTest, CommandLineWord) {
    struct Case {
        std::vector<std::string> arguments;
        int16_t playMode, lastLockedLevel;
    } cases[] = {
        {{}, 0, 27},
        {{"kid", "baby"}, 0, 27},
        {{"kid"}, 1, 27},
        {{"KID"}, 1, 27},
        {{"kidney"}, 1, 27},
        {{"Kid"}, 0, 27},
        {{"kId"}, 0, 27},
        {{"baby"}, 2, 27},
        {{"BABY"}, 2, 27},
        {{"bab"}, 0, 27},
        {{"Baby"}, 0, 27},
        {{" kid"}, 0, 27},
        {{"/kid"}, 0, 27},
        {{"owl"}, 3, 27},
        {{"OWL"}, 3, 27},
        {{"owlet"}, 3, 27},
        {{"Owl"}, 0, 27},
        {{"Fox"}, 0, 0},
        {{"Foxes"}, 0, 0},
        {{"fox"}, 0, 27},
        {{"FOX"}, 0, 27},
        {{""}, 0, 27},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"pairpix"};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        // The pointers stay valid because `words` no longer grows from here on.
        for (std::string& word : words) argv.push_back(word.data());
        // Like the argument list of a real main, the list ends in a null that the count leaves
        // out.
        argv.push_back(nullptr);
        // No case expects 9, so a value that readCommandLine fails to write shows up, also for
        // words it does not know.
        playMode = static_cast<PlayMode>(9);
        lastLockedLevel = 9;
        readCommandLine(static_cast<int>(words.size()), argv.data());
        // The count in the message tells the "kid" case from the "kid", "baby" case, whose first
        // words are equal.
        std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(playMode, c.playMode) << shown << " of " << c.arguments.size();
        EXPECT_EQ(lastLockedLevel, c.lastLockedLevel) << shown << " of " << c.arguments.size();
    }
}

// The type is a little-endian 16-bit number: 2, 0 reads as 2 and 0, 1 as 256. Anything but 2 or 3
// comes out as 0, and so does a file of fewer than two bytes.
TEST_F(StartupTest, DisplayCardTypeFromTheConfigFile) {
    struct Case {
        std::vector<uint8_t> bytes;
        int16_t expected;
    } cases[] = {
        {{2, 0}, 2},
        {{3, 0, 9, 9}, 3},  // nothing beyond two bytes is read
        {{0, 0}, 0},
        {{7, 0}, 0},
        {{0xFF, 0xFF}, 0},  // -1
        {{0, 1}, 0},        // 256
        {{2}, 0},           // short
        {{}, 0},
    };
    for (const Case& c : cases) {
        writeBytes("RESOURCE.CFG", c.bytes);
        // No case expects 1, so a 0 afterwards was really written and is not left from before.
        displayCardType = 1;
        readDisplayConfig();
        EXPECT_EQ(displayCardType, c.expected) << c.bytes.size() << " bytes";
    }
    // The loop leaves an empty file behind; it has to go for the case of no file at all.
    fs::remove("RESOURCE.CFG");
    displayCardType = 1;
    readDisplayConfig();
    EXPECT_EQ(displayCardType, 0);
}

// Bands 0 and 1 are memory of their own, while bands 2 and 3 borrow the backdrop and scratch
// buffers. Writing to a band therefore overwrites what those buffers held.
TEST_F(StartupTest, PictureBands) {
    ASSERT_EQ(reservePictureBands(), 0);
    EXPECT_NE(pictureBands[0], nullptr);
    EXPECT_NE(pictureBands[1], nullptr);
    EXPECT_NE(pictureBands[0], pictureBands[1]);
    EXPECT_EQ(pictureBands[2], backdropBuffer);
    EXPECT_EQ(pictureBands[3], scratchBuffer);
    // Every band holds 64,000 bytes.
    for (uint8_t* band : pictureBands) {
        band[0] = 1;
        band[PICTURE_BAND_SIZE - 1] = 2;
    }
    releasePictureBands();
    EXPECT_EQ(pictureBands[0], nullptr);
}

TEST_F(StartupTest, MissingResourcesEndInTextModeWithTheHookRemoved) {
    // Another mode first, so that the text mode found below must come from failForResources.
    setVideoMode(99, 0);
    hookKeyboard(0);
    int status = -1;
    // Under the test host the program's end arrives as an exception, which carries the exit
    // status. Without one, status stays -1 and the check fails.
    try {
        failForResources();
    } catch (const ProgramExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(biosGetVideoMode(), 0x02);
    int length = static_cast<int>(RESOURCE_MESSAGE.size());
    EXPECT_EQ(textRow(0, length), RESOURCE_MESSAGE);
    // The remaining 80 - 38 = 42 columns must be blank, so nothing of an earlier screen shows
    // behind the message.
    EXPECT_EQ(textRow(0, 80).substr(length), std::string(80 - length, ' '));
    EXPECT_FALSE(keyboardHookInstalled());
}

TEST_F(StartupTest, WholeStartUpWithoutResourceFileFailsWithStatusOne) {
    stopHeadlessHost();  // the run brings its own host
    // Makes runHosted choose the headless backend, so the run needs no window.
    setenv("PAIRPIX_VIDEO", "headless", 1);
    // The scratch folder gets the configuration but no resource file, so the run passes the early
    // steps and then fails. The checks below show how far it came.
    writeBytes("RESOURCE.CFG", {2, 0});
    std::string program = "pairpix", word = "KIDS";
    char* argv[] = {program.data(), word.data(), nullptr};
    int status = runHosted(2, argv, pairpixMain);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(playMode, 1);
    EXPECT_EQ(lastLockedLevel, 27);
    EXPECT_EQ(displayCardType, 2);
    EXPECT_EQ(textRow(0, static_cast<int>(RESOURCE_MESSAGE.size())), RESOURCE_MESSAGE);
    EXPECT_EQ(screenDriver.modeIndex, 99);
    EXPECT_FALSE(keyboardHookInstalled());
    // The mouse was set up on the way: one mickey a pixel, the usual range.
    EXPECT_NE(mousePresent, 0);
    MouseDriverState driver = mouseDriverState();
    EXPECT_EQ(driver.mickeyX, 1);
    EXPECT_EQ(driver.mickeyY, 1);
    EXPECT_EQ(driver.maxX, 318 * 8);
    EXPECT_EQ(driver.maxY, 198 * 8);
    EXPECT_EQ(pictureBands[0], nullptr);  // given back on the way out
    // TearDown stops a host, and the run has used up its own.
    startHeadlessHost();
}

TEST_F(StartupTest, StartUpGoesOnWithoutAMouse) {
    stopHeadlessHost();
    setenv("PAIRPIX_VIDEO", "headless", 1);
    setMouseAttached(false);
    // A narrow range beforehand: the 639 found later proves that the driver was reset.
    mouseSetRangeX(0, 100);
    std::string program = "pairpix";
    char* argv[] = {program.data(), nullptr};
    // Status 1 is again the missing resource file; the missing mouse alone did not end the run.
    EXPECT_EQ(runHosted(1, argv, pairpixMain), 1);
    EXPECT_EQ(mousePresent, 0);
    MouseDriverState driver = mouseDriverState();
    EXPECT_EQ(driver.maxX, 639);  // as the reset left it: no range was set
    EXPECT_EQ(driver.mickeyX, 8);
    startHeadlessHost();
}

// Runs the start-up's recovery under the script; true when the script's
// quit ended it (the screen then shows what was waiting).
bool recoverUnder(const std::string& script) {
    // The script goes in first, because a message box inside the recovery waits for the input it
    // brings.
    installScriptFromNow(script);
    try {
        recoverInterruptedSaves();
    } catch (const HostQuit&) {
        return true;
    }
    return false;
}

// A change whose intent cannot be read is set aside and told at start-up
// in the game's own message boxes, one after the other; the next start has
// nothing to tell.
TEST_F(StartupTest, AChangeThatCouldNotBeFinishedIsToldOnce) {
    stopHeadlessHost();
    startGraphicsTestHost();
    // An empty directory of this name is a change without a readable intent.
    fs::create_directory("RESOURCE.LVJ");
    std::string first = "A CHANGE OF THE LEVELS COULD NOT BE FINISHED";
    std::string second = "ITS FILES ARE KEPT IN KEPT1";
    auto centred = [](const std::string& text) { return (SCREEN_WIDTH - messageWidth(int(text.size()))) / 2; };
    // The quit comes while the first box still waits, so that box is what the screen shows.
    ASSERT_TRUE(recoverUnder("wait 500\nquit\n"));
    EXPECT_TRUE(messageShown(centred(first), first.c_str()));
    EXPECT_TRUE(fs::is_directory("KEPT1/RESOURCE.LVJ"));
    stopGraphicsTestHost();
    startGraphicsTestHost();
    // With KEPT1 gone, the next change set aside gets the same number, which the second message
    // names.
    fs::remove_all("KEPT1");
    fs::create_directory("RESOURCE.LVJ");
    // Space closes the first box, and the quit then finds the second one waiting.
    ASSERT_TRUE(recoverUnder("wait 500\nkey space\nwait 500\nquit\n"));
    EXPECT_TRUE(messageShown(centred(second), second.c_str()));
    stopGraphicsTestHost();
    startGraphicsTestHost();
    // The recovery returns before the quit is due, since no box holds it up.
    EXPECT_FALSE(recoverUnder("wait 500\nquit\n")) << "the second start says nothing";
    EXPECT_FALSE(fs::exists("KEPT2"));
    stopGraphicsTestHost();
    startHeadlessHost();
}

}  // namespace
