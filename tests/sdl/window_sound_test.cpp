// What a player gets from the real window and the real sound device path:
// the game runs on SDL's X11 video driver in an X server of the test's own
// (Xvfb) and on SDL's disk audio driver, which writes what reaches the sound
// device into a file; the same script runs headless with its sound recorded.
// The title music and a level's song sound as loud as in the headless
// recording, the speaker effects are heard, and the screenshots the script
// takes are the headless run's.
//
// Skipped, with the reason, only where there is no X server to start.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sdl/run_program.h"
#include "sdl/x_server.h"

namespace {

namespace fs = std::filesystem;

constexpr int SAMPLE_RATE = 44100;
// Loudness of the window within this of the headless recording's.
constexpr double LOUDNESS_TOLERANCE_DB = 3.0;

// The session, on the script's clock: the title music (song 4) until the
// title is left at 3 s; the menu; level 1 from 7.5 s, whose song is still
// song 4; the password jump to level 2 ("GEMS" in the built-in levels) at
// 12.15 s, which plays song 0; at 18.3 s F1 switches the music off, and only
// the speaker is heard, the countdown ticking every unit of time.
//
// The window spends real time on what costs none headless (drawing, the
// backdrop), so its screens come later, never earlier. Each shot in play is
// taken about 0.85 s after the headless run's countdown last went down and
// just before it goes down again: the window's may come that much later
// and still show the same number.
const char* const SESSION_SCRIPT = R"(clock 12:00:00
seed 7
wait 3000
key space
wait 2500
key space
wait 2000
shot menu.png
key enter
wait 2850
shot level1.png
click 35 139
wait 600
key g
wait 300
key e
wait 300
key m
wait 300
key s
wait 300
key enter
wait 2700
shot level2.png
wait 3450
key f1
wait 4400
shot music_off.png
quit
)";

// The stretches compared, in seconds of the stream.
struct Stretch {
    const char* what;
    double from, to;
};
constexpr Stretch TITLE_MUSIC = {"the title music", 0.5, 2.9};
constexpr Stretch LEVEL_SONG = {"level 2's song", 14.0, 18.2};
constexpr Stretch SPEAKER_ONLY = {"the countdown's ticks with the music off", 19.0, 22.6};
// Music this quiet (RMS of 16-bit samples) is not heard as music.
constexpr double AUDIBLE_RMS = 300.0;
// A tick of the countdown: 1 ms of a 400 Hz square wave, measured over the
// loudest 10 ms; one more comes every unit of time (0.99 s).
constexpr double TICK_WINDOW = 0.010;
constexpr double SECONDS_BETWEEN_TICKS = 0.5;

const char* const SHOTS[] = {"menu.png", "level1.png", "level2.png", "music_off.png"};

// ---- Sound files ----------------------------------------------------------------

std::vector<int16_t> samplesOf(const std::string& bytes, size_t from) {
    std::vector<int16_t> samples((bytes.size() - std::min(from, bytes.size())) / 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data() + from, samples.size() * 2);
    return samples;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The samples of the headless recording: 16-bit mono WAV, its data chunk.
std::vector<int16_t> wavSamples(const fs::path& path) {
    std::string bytes = readAll(path);
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            return samplesOf(bytes.substr(0, std::min(bytes.size(), at + 8 + size_t(size))), at + 8);
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

double rmsOf(const std::vector<int16_t>& samples, const Stretch& stretch) {
    size_t from = size_t(stretch.from * SAMPLE_RATE), to = size_t(stretch.to * SAMPLE_RATE);
    if (to > samples.size() || from >= to) return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

// The ticks of a stretch: the loudness of the loudest 10 ms, and how many
// bursts at least half as loud come, apart from each other.
struct Ticks {
    double loudest = 0;
    int count = 0;
};

Ticks ticksOf(const std::vector<int16_t>& samples, const Stretch& stretch) {
    Ticks ticks;
    size_t window = size_t(TICK_WINDOW * SAMPLE_RATE), step = window / 4;
    std::vector<std::pair<double, double>> levels;  // (time, RMS)
    for (double from = stretch.from; from + TICK_WINDOW <= stretch.to; from += double(step) / SAMPLE_RATE) {
        double level = rmsOf(samples, {"", from, from + TICK_WINDOW});
        levels.push_back({from, level});
        ticks.loudest = std::max(ticks.loudest, level);
    }
    double lastTick = -1e9;
    for (const auto& [time, level] : levels) {
        if (level < ticks.loudest / 2 || time - lastTick < SECONDS_BETWEEN_TICKS) continue;
        ++ticks.count;
        lastTick = time;
    }
    return ticks;
}

double decibels(double rms, double reference) { return 20.0 * std::log10(rms / reference); }

// ---- The runs ----------------------------------------------------------------------

class WindowSoundAndPicture : public ::testing::Test {
protected:
    void SetUp() override {
        fs::path data = PAIRPIX_DATA_DIR;
        if (!fs::exists(data / "RESOURCE.Z")) GTEST_SKIP() << "no generated game data in " << data;
        std::string xvfb = findOnPath("Xvfb");
        if (xvfb.empty()) GTEST_SKIP() << "no X server here (Xvfb is not installed)";
        server = startXServer(xvfb, "1024x768x24");
        ASSERT_TRUE(server.failure.empty()) << server.failure;

        std::string pattern = (fs::temp_directory_path() / "pairpix-window-sound-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        std::ofstream(folder / "session.script") << SESSION_SCRIPT;
        for (const char* run : {"window", "headless"}) {
            fs::create_directories(folder / run);
            fs::copy(data, folder / run / "game", fs::copy_options::recursive);
        }
    }

    void TearDown() override {
        stopXServer(server);
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }

    // The game in run/game, which is both its data set and its player's
    // folder, with the session script and the settings.
    ProgramResult play(const std::string& run, EnvironmentSettings settings) {
        fs::path game = folder / run / "game";
        settings.push_back({"PAIRPIX_SCRIPT", (folder / "session.script").string()});
        settings.push_back({"PAIRPIX_HOME", game.string()});
        settings.push_back({"PAIRPIX_DATA", game.string()});
        settings.push_back({"PAIRPIX_TIME_LIMIT", "120"});
        return runProgram(PAIRPIX_BIN, {}, settings, game.string(), 150.0);
    }

    void expectEnded(const ProgramResult& result, const char* run) {
        ASSERT_TRUE(result.started) << run;
        ASSERT_FALSE(result.timedOut) << run << " did not end\n" << result.errors;
        ASSERT_TRUE(result.exited) << run << " ended by signal " << result.signal << "\n" << result.errors;
        ASSERT_EQ(result.status, 0) << run << "\n" << result.errors;
    }

    XServer server;
    fs::path folder;
};

TEST_F(WindowSoundAndPicture, TheWindowSoundsAndShowsWhatTheHeadlessRunDoes) {
    fs::path deviceFile = folder / "window" / "device.raw";
    ProgramResult window = play("window", {{"PAIRPIX_VIDEO", "sdl"},
                                           {"DISPLAY", server.display},
                                           {"SDL_VIDEODRIVER", "x11"},
                                           {"SDL_AUDIODRIVER", "disk"},
                                           {"SDL_DISKAUDIOFILE", deviceFile.string()},
                                           // The X and GL libraries keep allocations to the end.
                                           {"ASAN_OPTIONS", "detect_leaks=0"}});
    ASSERT_NO_FATAL_FAILURE(expectEnded(window, "the window run"));
    fs::path recording = folder / "headless" / "sound.wav";
    ProgramResult headless = play("headless", {{"PAIRPIX_VIDEO", "headless"}, {"PAIRPIX_WAV", recording.string()}});
    ASSERT_NO_FATAL_FAILURE(expectEnded(headless, "the headless run"));

    // The device file holds the stream from the device's opening at the
    // window's start, as long as the device stays open: something sounds
    // all along. (Closed after a silence and opened again, the file starts
    // afresh, and what came before is missing.)
    std::vector<int16_t> heard = samplesOf(readAll(deviceFile), 0);
    std::vector<int16_t> recorded = wavSamples(recording);
    ASSERT_GE(recorded.size(), size_t(SPEAKER_ONLY.to * SAMPLE_RATE)) << "the recording is too short";
    for (const Stretch& stretch : {TITLE_MUSIC, LEVEL_SONG}) {
        double inWindow = rmsOf(heard, stretch), inRecording = rmsOf(recorded, stretch);
        EXPECT_GT(inRecording, AUDIBLE_RMS) << stretch.what << " is not in the headless recording";
        EXPECT_GT(inWindow, AUDIBLE_RMS) << stretch.what << " is not heard in the window";
        if (inWindow > 0 && inRecording > 0) {
            EXPECT_LT(std::abs(decibels(inWindow, inRecording)), LOUDNESS_TOLERANCE_DB)
                << stretch.what << ": RMS " << inWindow << " in the window, " << inRecording << " headless";
        }
    }
    Ticks ticksInWindow = ticksOf(heard, SPEAKER_ONLY), ticksInRecording = ticksOf(recorded, SPEAKER_ONLY);
    EXPECT_GE(ticksInRecording.count, 3) << SPEAKER_ONLY.what << " are not in the headless recording";
    EXPECT_GE(ticksInWindow.count, 3) << SPEAKER_ONLY.what << ": " << ticksInWindow.count << " heard in the window";
    if (ticksInWindow.loudest > 0 && ticksInRecording.loudest > 0) {
        EXPECT_LT(std::abs(decibels(ticksInWindow.loudest, ticksInRecording.loudest)), LOUDNESS_TOLERANCE_DB)
            << SPEAKER_ONLY.what << ": the loudest 10 ms at RMS " << ticksInWindow.loudest << " in the window, "
            << ticksInRecording.loudest << " headless";
    }

    for (const char* shot : SHOTS) {
        std::string inWindow = readAll(folder / "window" / "game" / shot);
        std::string inHeadless = readAll(folder / "headless" / "game" / shot);
        EXPECT_FALSE(inHeadless.empty()) << shot << " was not taken headless";
        EXPECT_TRUE(inWindow == inHeadless) << shot << " differs from the headless run's";
    }
}

}  // namespace
