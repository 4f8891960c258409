// A scripted headless session of the real program recorded with
// PAIRPIX_RECORD and played back from the recording in a fresh copy of the
// data: the same sound sample for sample, the same screens, the same files,
// and the playback records the same file again. The first run's seed and
// clock come from the environment, which the playback does not have: it
// takes them from the recording.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sdl/run_program.h"

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Whether any 16-bit sample after the 44-byte header is not silence.
bool hasSound(const std::vector<uint8_t>& wav) {
    for (size_t i = 44; i + 1 < wav.size(); i += 2) {
        if (wav[i] != 0 || wav[i + 1] != 0) return true;
    }
    return false;
}

const char* const SHOTS[] = {"title.png", "menu.png", "play.png", "pairs.png", "back.png"};

// Title and its music, the menu, a game with the auto-pairs and buy-time
// buttons, clicks on the board, back to the menu by Esc, and the quit item.
const char* const SESSION =
    "wait 2500\nshot title.png\nkey space\nwait 2000\nkey space\nwait 1500\nshot menu.png\n"
    "key enter\nwait 3000\nshot play.png\n"
    "key f5\nwait 2500\nclick 60 40\nwait 700\nclick 84 40\nwait 900\nmove 150 100\nwait 300\n"
    "key f7\nwait 2500\nshot pairs.png\nkey right\nkey right\nkey enter\nwait 800\n"
    "key esc\nwait 2500\nshot back.png\nkey down\nwait 200\nkey down\nwait 200\nkey enter\nwait 5000\n";

class RecordedSession : public ScratchFolderTest {
protected:
    void SetUp() override {
        fs::path data = PAIRPIX_DATA_DIR;
        if (!fs::exists(data / "RESOURCE.Z")) GTEST_SKIP() << "no generated RESOURCE.Z in " << data;
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix-recorded-"));
        for (const char* name : {"first", "second"}) {
            fs::create_directories(folder / name);
            fs::copy(data, folder / name, fs::copy_options::recursive);
        }
    }
    void TearDown() override { leaveScratchFolder(); }

    // The program started in the named folder below the scratch folder.
    ProgramResult run(const std::string& name, const EnvironmentSettings& settings) {
        EnvironmentSettings environment = {{"PAIRPIX_VIDEO", "headless"}, {"PAIRPIX_TIME_LIMIT", "120"}};
        environment.insert(environment.end(), settings.begin(), settings.end());
        return runProgram(PAIRPIX_BIN, {}, environment, (folder / name).string(), 120.0);
    }

    static void expectCleanEnd(const ProgramResult& result) {
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.errors;
        EXPECT_EQ(result.status, 0) << result.errors;
    }
};

TEST_F(RecordedSession, PlayingTheRecordingBackGivesTheSameSoundScreensAndFiles) {
    std::ofstream(folder / "session.script") << SESSION;
    expectCleanEnd(run("first", {{"PAIRPIX_SCRIPT", (folder / "session.script").string()},
                                 {"PAIRPIX_RECORD", (folder / "first.script").string()},
                                 {"PAIRPIX_WAV", (folder / "first.wav").string()},
                                 {"PAIRPIX_SEED", "4242"},
                                 {"PAIRPIX_CLOCK", "23:59:30"}}));
    std::string recording = readText(folder / "first.script");
    ASSERT_NE(recording.find("clock 23:59:30\n"), std::string::npos) << recording;
    ASSERT_NE(recording.find("seed 4242\n"), std::string::npos) << recording;

    expectCleanEnd(run("second", {{"PAIRPIX_SCRIPT", (folder / "first.script").string()},
                                  {"PAIRPIX_RECORD", (folder / "second.script").string()},
                                  {"PAIRPIX_WAV", (folder / "second.wav").string()}}));

    std::vector<uint8_t> firstSound = readBytes(folder / "first.wav");
    EXPECT_TRUE(hasSound(firstSound));
    EXPECT_GT(firstSound.size(), 44u + 2u * 44100u * 15u) << "shorter than the session";
    EXPECT_TRUE(readBytes(folder / "second.wav") == firstSound) << "the sound differs";
    for (const char* shot : SHOTS) {
        std::vector<uint8_t> first = readBytes(folder / "first" / shot);
        EXPECT_FALSE(first.empty()) << shot;
        EXPECT_TRUE(readBytes(folder / "second" / shot) == first) << shot << " differs";
    }
    EXPECT_NE(readBytes(folder / "first" / "play.png"), readBytes(folder / "first" / "pairs.png"));
    for (const char* file : {"RESOURCE.LVL", "RESOURCE.HI"}) {
        EXPECT_EQ(fs::exists(folder / "first" / file), fs::exists(folder / "second" / file)) << file;
        EXPECT_TRUE(readBytes(folder / "first" / file) == readBytes(folder / "second" / file)) << file;
    }
    EXPECT_EQ(readText(folder / "second.script"), recording);
}

// Started outside any game folder, the game plays in the player's folder;
// the recording named relative to where it was started lands there, and
// plays back from there the same way.
TEST_F(RecordedSession, ARelativeRecordingIsWrittenInTheFolderTheGameWasStartedIn) {
    fs::create_directories(folder / "start");
    std::ofstream(folder / "start" / "session.script") << "wait 2500\nkey space\nwait 1500\nshot "
                                                       << (folder / "menu.png").string() << "\nquit\n";
    EnvironmentSettings settings = {{"PAIRPIX_HOME", (folder / "player").string()},
                                    {"PAIRPIX_SCRIPT", "session.script"},
                                    {"PAIRPIX_RECORD", "session.record"}};
    expectCleanEnd(run("start", settings));
    std::string recording = readText(folder / "start" / "session.record");
    EXPECT_NE(recording.find("\nkey space\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("\nquit\n"), std::string::npos) << recording;
    EXPECT_FALSE(fs::exists(folder / "player" / "session.record"));
    fs::rename(folder / "menu.png", folder / "recorded menu.png");

    settings[1].second = "session.record";
    settings[2].second = "played.record";
    expectCleanEnd(run("start", settings));
    EXPECT_EQ(readText(folder / "start" / "played.record"), recording);
    EXPECT_TRUE(readBytes(folder / "menu.png") == readBytes(folder / "recorded menu.png"));
}

}  // namespace
