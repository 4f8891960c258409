// The real program, headless, playing a scripted game with music: the run
// without a recording (where the FM chip is not synthesised) shows exactly
// the frames of the run with one, and the recording holds the music.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sdl/run_program.h"

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Title, menu, a game with clicks on the board, the music switched off and
// on again, a shot every few seconds into the folder given.
std::string gameScript(const fs::path& shots) {
    std::string script = "wait 3000\nshot " + (shots / "0.png").string() +
                         "\nkey space\nwait 2000\nkey space\nwait 1500\nkey enter\nwait 2000\n";
    const int points[][2] = {{120, 60}, {150, 60}, {120, 90}, {240, 140}, {210, 60}, {90, 150},
                             {250, 60}, {230, 90}, {130, 140}, {100, 120}, {260, 150}, {180, 100}};
    int shot = 1;
    for (int round = 0; round < 3; ++round) {
        for (const auto& point : points) {
            script += "click " + std::to_string(point[0]) + " " + std::to_string(point[1]) + "\nwait 700\n";
        }
        if (round == 1) script += "key f1\nwait 1500\nkey f1\nwait 500\n";
        script += "shot " + (shots / (std::to_string(shot++) + ".png")).string() + "\n";
    }
    return script + "wait 4000\nshot " + (shots / (std::to_string(shot) + ".png")).string() + "\n";
}

class RecordingEndToEnd : public ScratchFolderTest {
protected:
    void SetUp() override {
        fs::path data = PAIRPIX_DATA_DIR;
        if (!fs::exists(data / "RESOURCE.MUS")) GTEST_SKIP() << "no generated data in " << data;
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_recording_e2e_"));
        for (const char* run : {"silent", "recorded"}) {
            fs::create_directories(folder / run / "shots");
            fs::copy(data, folder / run / "game", fs::copy_options::recursive);
        }
    }
    void TearDown() override { leaveScratchFolder(); }

    ProgramResult run(const std::string& name, bool record) {
        fs::path runFolder = folder / name;
        {
            std::ofstream out(runFolder / "script.txt");
            out << gameScript(runFolder / "shots");
        }
        EnvironmentSettings settings = {{"PAIRPIX_VIDEO", "headless"},
                                        {"PAIRPIX_SCRIPT", (runFolder / "script.txt").string()},
                                        {"PAIRPIX_TIME_LIMIT", "60"}};
        if (record) settings.push_back({"PAIRPIX_WAV", (runFolder / "run.wav").string()});
        return runProgram(PAIRPIX_BIN, {}, settings, (runFolder / "game").string(), 120.0);
    }
};

TEST_F(RecordingEndToEnd, ARunWithoutARecordingShowsTheSameFramesAsOneWith) {
    ProgramResult silent = run("silent", false);
    ProgramResult recorded = run("recorded", true);
    for (const ProgramResult* result : {&silent, &recorded}) {
        ASSERT_TRUE(result->exited) << "signal " << result->signal << "\n" << result->errors;
        EXPECT_EQ(result->status, 0) << result->errors;
    }
    int shots = 0;
    for (const auto& entry : fs::directory_iterator(folder / "recorded" / "shots")) {
        fs::path twin = folder / "silent" / "shots" / entry.path().filename();
        ASSERT_TRUE(fs::exists(twin)) << twin;
        EXPECT_TRUE(readText(entry.path()) == readText(twin)) << entry.path().filename();
        ++shots;
    }
    EXPECT_EQ(shots, 5);

    // The music was playing: the recording is loud for much of the time.
    std::string wav = readText(folder / "recorded" / "run.wav");
    ASSERT_GT(wav.size(), 44u + 2u * 44100 * 30);
    size_t loud = 0, samples = (wav.size() - 44) / 2;
    for (size_t i = 0; i < samples; ++i) {
        auto value = static_cast<int16_t>(uint8_t(wav[44 + 2 * i]) | uint8_t(wav[45 + 2 * i]) << 8);
        loud += std::abs(value) > 2000;
    }
    EXPECT_GT(loud, samples / 10);
}

}  // namespace
