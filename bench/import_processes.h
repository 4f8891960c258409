// The import benchmarks' common ground: each figure is a whole process of
// pairpix-import set against a whole process of another program doing the
// same work on the same file (decoding it and writing the picture to a file
// in the same folder), both started the same way (no shell) and timed from
// start to exit; the best of several runs of each, and their ratio.
#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_clock.h"

extern char** environ;

namespace import_bench {

inline bool hasCommand(const char* name) {
    std::string probe = std::string("command -v ") + name + " > /dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

inline std::string importTool() { return std::string(PAIRPIX_BUILD_DIR) + "/tools/import/pairpix-import"; }

// The import tool is built (make bench builds it with the game).
inline bool importToolBuilt(const char* bench) {
    if (access(importTool().c_str(), X_OK) == 0) return true;
    std::printf("%s: %s is not built; skipped\n", bench, importTool().c_str());
    return false;
}

// A program run to its end: true when it exits with status 0. Its standard
// output goes to `output` when one is named, else nowhere; its peak
// resident memory in KB to `peakKb`.
inline bool runProcess(const std::vector<std::string>& words, const std::string& output, long* peakKb) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const char* out = output.empty() ? "/dev/null" : output.c_str();
    posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return false;
    *peakKb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Run {
    std::vector<std::string> words;
    std::string output;
};

// The best wall time of `runs` runs in seconds, -1 when one fails; the
// largest peak memory of the runs in KB.
inline double bestOf(const Run& run, int runs, long* peakKb) {
    double best = 1e9;
    *peakKb = 0;
    for (int i = 0; i < runs; i++) {
        double start = wallSeconds();
        long peak = 0;
        if (!runProcess(run.words, run.output, &peak)) return -1;
        if (peak > *peakKb) *peakKb = peak;
        double elapsed = wallSeconds() - start;
        if (elapsed < best) best = elapsed;
    }
    return best;
}

// A folder of the benchmark's own, in memory where the host has one.
inline std::string makeFolder(const char* name) {
    std::string inMemory = std::string("/dev/shm/pairpix_bench_") + name + "_XXXXXX";
    std::string onDisk = std::string("/tmp/pairpix_bench_") + name + "_XXXXXX";
    for (std::string* pattern : {&inMemory, &onDisk}) {
        std::vector<char> buffer(pattern->begin(), pattern->end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data())) return std::string(buffer.data());
    }
    return "";
}

inline void removeFolder(const std::string& folder) { std::system(("rm -rf '" + folder + "'").c_str()); }

// Runs `work` in a child process of its own, so that the memory it takes
// (making the benchmark's files) is not counted as the peak of the
// programs started afterwards, which begin as copies of this one.
template <typename Work>
bool inChildProcess(Work work) {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) _exit(work() ? 0 : 1);
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Times both, prints them and the ratio (judged against the other program
// when `judged`); false when a run failed.
inline bool compare(const char* what, const Run& ours, const char* otherName, const Run& other, int runs,
                    bool judged = true) {
    long referencePeak = 0, minePeak = 0;
    double reference = bestOf(other, runs, &referencePeak);
    double mine = bestOf(ours, runs, &minePeak);
    if (reference < 0 || mine < 0) {
        std::printf("  %s: a run failed\n", what);
        return false;
    }
    std::printf("  %-24s pairpix-import %8.1f ms %6.1f MB, %s %8.1f ms %6.1f MB, ratio %5.2f (%s)\n", what,
                mine * 1000, minePeak / 1024.0, otherName, reference * 1000, referencePeak / 1024.0,
                mine / reference, !judged ? "for scale" : mine <= reference ? "no slower" : "SLOWER");
    return true;
}

}  // namespace import_bench
