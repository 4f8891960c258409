// A scripted headless session of the real program recorded with
// PAIRPIX_RECORD and played back from the recording in a fresh copy of the
// data: the same sound sample for sample, the same screens, the same files,
// and the playback records the same file again. The first run's seed and
// clock come from the environment, which the playback does not have: it
// takes them from the recording.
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

std::string fileText(const fs::path& path) {
    std::vector<char> bytes = fileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Whether any 16-bit sample after the 44-byte header is not silence.
bool hasSound(const std::vector<char>& wav) {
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

class RecordedSession : public ::testing::Test {
protected:
    void SetUp() override {
        fs::path data = PAIRPIX_DATA_DIR;
        if (!fs::exists(data / "RESOURCE.Z")) GTEST_SKIP() << "no generated RESOURCE.Z in " << data;
        std::string pattern = (fs::temp_directory_path() / "pairpix-recorded-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        for (const char* name : {"first", "second"}) {
            fs::create_directories(root / name);
            fs::copy(data, root / name, fs::copy_options::recursive);
        }
    }
    void TearDown() override {
        if (!root.empty()) fs::remove_all(root);
    }

    ProgramResult run(const std::string& folder, const EnvironmentSettings& settings) {
        EnvironmentSettings environment = {{"PAIRPIX_VIDEO", "headless"}, {"PAIRPIX_TIME_LIMIT", "120"}};
        environment.insert(environment.end(), settings.begin(), settings.end());
        return runProgram(PAIRPIX_BIN, {}, environment, (root / folder).string(), 120.0);
    }

    static void expectCleanEnd(const ProgramResult& result) {
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.errors;
        EXPECT_EQ(result.status, 0) << result.errors;
    }

    fs::path root;
};

TEST_F(RecordedSession, PlayingTheRecordingBackGivesTheSameSoundScreensAndFiles) {
    std::ofstream(root / "session.script") << SESSION;
    expectCleanEnd(run("first", {{"PAIRPIX_SCRIPT", (root / "session.script").string()},
                                 {"PAIRPIX_RECORD", (root / "first.script").string()},
                                 {"PAIRPIX_WAV", (root / "first.wav").string()},
                                 {"PAIRPIX_SEED", "4242"},
                                 {"PAIRPIX_CLOCK", "23:59:30"}}));
    std::string recording = fileText(root / "first.script");
    ASSERT_NE(recording.find("clock 23:59:30\n"), std::string::npos) << recording;
    ASSERT_NE(recording.find("seed 4242\n"), std::string::npos) << recording;

    expectCleanEnd(run("second", {{"PAIRPIX_SCRIPT", (root / "first.script").string()},
                                  {"PAIRPIX_RECORD", (root / "second.script").string()},
                                  {"PAIRPIX_WAV", (root / "second.wav").string()}}));

    std::vector<char> firstSound = fileBytes(root / "first.wav");
    EXPECT_TRUE(hasSound(firstSound));
    EXPECT_GT(firstSound.size(), 44u + 2u * 44100u * 15u) << "shorter than the session";
    EXPECT_TRUE(fileBytes(root / "second.wav") == firstSound) << "the sound differs";
    for (const char* shot : SHOTS) {
        std::vector<char> first = fileBytes(root / "first" / shot);
        EXPECT_FALSE(first.empty()) << shot;
        EXPECT_TRUE(fileBytes(root / "second" / shot) == first) << shot << " differs";
    }
    EXPECT_NE(fileBytes(root / "first" / "play.png"), fileBytes(root / "first" / "pairs.png"));
    for (const char* file : {"RESOURCE.LVL", "RESOURCE.HI"}) {
        EXPECT_EQ(fs::exists(root / "first" / file), fs::exists(root / "second" / file)) << file;
        EXPECT_TRUE(fileBytes(root / "first" / file) == fileBytes(root / "second" / file)) << file;
    }
    EXPECT_EQ(fileText(root / "second.script"), recording);
}

// Started outside any game folder, the game plays in the player's folder;
// the recording named relative to where it was started lands there, and
// plays back from there the same way.
TEST_F(RecordedSession, ARelativeRecordingIsWrittenInTheFolderTheGameWasStartedIn) {
    fs::create_directories(root / "start");
    std::ofstream(root / "start" / "session.script") << "wait 2500\nkey space\nwait 1500\nshot "
                                                     << (root / "menu.png").string() << "\nquit\n";
    EnvironmentSettings settings = {{"PAIRPIX_HOME", (root / "player").string()},
                                    {"PAIRPIX_SCRIPT", "session.script"},
                                    {"PAIRPIX_RECORD", "session.record"}};
    expectCleanEnd(run("start", settings));
    std::string recording = fileText(root / "start" / "session.record");
    EXPECT_NE(recording.find("\nkey space\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("\nquit\n"), std::string::npos) << recording;
    EXPECT_FALSE(fs::exists(root / "player" / "session.record"));
    fs::rename(root / "menu.png", root / "recorded menu.png");

    settings[1].second = "session.record";
    settings[2].second = "played.record";
    expectCleanEnd(run("start", settings));
    EXPECT_EQ(fileText(root / "start" / "played.record"), recording);
    EXPECT_TRUE(fileBytes(root / "menu.png") == fileBytes(root / "recorded menu.png"));
}

}  // namespace
