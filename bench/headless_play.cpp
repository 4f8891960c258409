// What a headless scripted run of the game costs: the game itself, run from
// a copy of the build's data set with an input script that goes from the
// title into a game and clicks on the board for the whole run.
//  - speed: 10 minutes of game time with the FM chip installed (the music
//    plays, its register writes and timers run, nothing is synthesised), as
//    times faster than real time, beside the same run without the chip
//    (PAIRPIX_FM=0) as the anchor; the target is 5,000 times real time;
//  - recording: the peak memory of runs with PAIRPIX_WAV of 5 and of 30
//    minutes, beside a 30 minute run without a recording as the anchor: a
//    recording streamed to its file keeps the peak flat (both ratios near 1).
// Each figure is the median of ROUNDS runs made in turns; processor time
// and peak memory are the child's, from the operating system.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int ROUNDS = 3;
constexpr int PLAY_SECONDS = 600;
constexpr int SHORT_RECORDING_SECONDS = 300;
constexpr int LONG_RECORDING_SECONDS = 1800;
constexpr double TARGET_TIMES_REAL_TIME = 5000;

struct RunCost {
    bool ok = false;
    double processorSeconds = 0;
    double peakMebibytes = 0;
};

// Title, menu, a game, then rounds of clicks on the board until the time
// limit ends the run.
std::string playScript(int seconds) {
    std::string script = "wait 3000\nkey space\nwait 2000\nkey space\nwait 1500\nkey enter\nwait 2000\n";
    const int points[][2] = {{120, 60}, {150, 60}, {120, 90}, {240, 140}, {210, 60}, {90, 150},
                             {250, 60}, {230, 90}, {130, 140}, {100, 120}, {260, 150}, {180, 100}};
    for (int elapsed = 9; elapsed < seconds;) {
        for (const auto& point : points) {
            script += "click " + std::to_string(point[0]) + " " + std::to_string(point[1]) + "\nwait 700\n";
        }
        script += "key enter\nwait 1000\n";
        elapsed += 10;
    }
    return script;
}

RunCost runGame(const fs::path& folder, int seconds, bool chip, bool record) {
    fs::path game = folder / "game";
    fs::remove_all(game);
    fs::copy(PAIRPIX_BUILD_DIR "/data", game, fs::copy_options::recursive);
    std::ofstream(folder / "script.txt") << playScript(seconds);
    std::vector<std::string> settings = {"PAIRPIX_VIDEO=headless", "PAIRPIX_SCRIPT=" + (folder / "script.txt").string(),
                                         "PAIRPIX_TIME_LIMIT=" + std::to_string(seconds)};
    if (!chip) settings.push_back("PAIRPIX_FM=0");
    if (record) settings.push_back("PAIRPIX_WAV=" + (folder / "run.wav").string());
    std::vector<char*> environment;
    for (std::string& setting : settings) environment.push_back(setting.data());
    for (char** entry = environ; *entry; ++entry) {
        if (std::string(*entry).rfind("PAIRPIX_", 0) != 0) environment.push_back(*entry);
    }
    environment.push_back(nullptr);
    std::string program = PAIRPIX_BUILD_DIR "/pairpix";
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, game.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    RunCost cost;
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environment.data()) == 0) {
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        cost.processorSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                                usage.ru_stime.tv_usec / 1e6;
        cost.peakMebibytes = usage.ru_maxrss / 1024.0;
    }
    posix_spawn_file_actions_destroy(&actions);
    fs::remove(folder / "run.wav");
    return cost;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

bool allRan(const std::vector<RunCost>& runs) {
    return std::all_of(runs.begin(), runs.end(), [](const RunCost& run) { return run.ok; });
}

void measureSpeed(const fs::path& folder) {
    std::vector<double> withChip, withoutChip, ratios;
    for (int round = 0; round < ROUNDS; ++round) {
        RunCost chip = runGame(folder, PLAY_SECONDS, true, false);
        RunCost anchor = runGame(folder, PLAY_SECONDS, false, false);
        if (!allRan({chip, anchor})) {
            std::printf("a run of the game failed\n");
            return;
        }
        withChip.push_back(PLAY_SECONDS / chip.processorSeconds);
        withoutChip.push_back(PLAY_SECONDS / anchor.processorSeconds);
        ratios.push_back(anchor.processorSeconds / chip.processorSeconds);
    }
    std::printf("scripted play, %d s of game time: with the FM chip %.0f x real time (target %.0f x), "
                "without it (anchor) %.0f x: %.2f of the anchor's speed\n",
                PLAY_SECONDS, median(withChip), TARGET_TIMES_REAL_TIME, median(withoutChip), median(ratios));
}

void measureRecordingMemory(const fs::path& folder) {
    std::vector<double> shortPeaks, longPeaks, anchorPeaks, growth, overAnchor;
    for (int round = 0; round < ROUNDS; ++round) {
        RunCost shortRun = runGame(folder, SHORT_RECORDING_SECONDS, true, true);
        RunCost longRun = runGame(folder, LONG_RECORDING_SECONDS, true, true);
        RunCost anchor = runGame(folder, LONG_RECORDING_SECONDS, true, false);
        if (!allRan({shortRun, longRun, anchor})) {
            std::printf("a run of the game failed\n");
            return;
        }
        shortPeaks.push_back(shortRun.peakMebibytes);
        longPeaks.push_back(longRun.peakMebibytes);
        anchorPeaks.push_back(anchor.peakMebibytes);
        growth.push_back(longRun.peakMebibytes / shortRun.peakMebibytes);
        overAnchor.push_back(longRun.peakMebibytes / anchor.peakMebibytes);
    }
    std::printf("peak memory with PAIRPIX_WAV: %.1f MiB for %d s, %.1f MiB for %d s (%.2f times the shorter); "
                "without a recording (anchor) %.1f MiB: %.2f times the anchor\n",
                median(shortPeaks), SHORT_RECORDING_SECONDS, median(longPeaks), LONG_RECORDING_SECONDS, median(growth),
                median(anchorPeaks), median(overAnchor));
}

}  // namespace

int main() {
    if (!fs::exists(PAIRPIX_BUILD_DIR "/pairpix") || !fs::exists(PAIRPIX_BUILD_DIR "/data/RESOURCE.MUS")) {
        std::printf("build the game and its data first (make build)\n");
        return 0;
    }
    fs::path folder = fs::temp_directory_path() / ("pairpix_bench_headless_" + std::to_string(getpid()));
    fs::create_directories(folder);
    measureSpeed(folder);
    measureRecordingMemory(folder);
    fs::remove_all(folder);
    return 0;
}
