// The headless backend: no window and no sound device. Its clock is virtual
// and moves only through the program's waits and polls, so that a run is
// fast and the same every time. What the speaker (and any other audio
// source) plays can be written to a WAV file.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/audio.h"
#include "platform/fm_chip.h"
#include "platform/host.h"
#include "platform/image_file.h"
#include "platform/script.h"
#include "platform/wake.h"
#include "platform/wav_stream.h"

namespace {

constexpr int64_t NANOSECONDS_PER_SECOND = 1000000000;
constexpr int64_t WAIT_STEP = 10000000;  // 10 ms
constexpr int64_t NO_TIME = std::numeric_limits<int64_t>::max();
// Longest single wait taken at its word (a year): longer ones are cut.
constexpr double LONGEST_WAIT = 365.0 * 86400.0;
constexpr double DEFAULT_START_OF_DAY = 12 * 3600.0;
constexpr double DEFAULT_TIME_LIMIT = 600.0;
constexpr uint32_t DEFAULT_SEED = 1;
// Virtual seconds the program has to end after a quit before it is stopped.
constexpr double QUIT_GRACE = 60.0;
constexpr int STATUS_STOPPED = 3;
constexpr int RECORD_CHUNK = 4096;

int64_t toNanoseconds(double seconds) {
    return std::llround(std::min(seconds, LONGEST_WAIT) * NANOSECONDS_PER_SECOND);
}

void warnSetting(const char* name, const std::string& value, const char* used) {
    std::fprintf(stderr, "pairpix: %s=%s is not valid; using %s\n", name, value.c_str(), used);
}

bool parseTwoDigits(const std::string& text, size_t at, int maximum, int& out) {
    if (at + 2 > text.size()) return false;
    char high = text[at];
    char low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9') return false;
    out = (high - '0') * 10 + (low - '0');
    return out <= maximum;
}

// PAIRPIX_CLOCK: HH:MM:SS.
double startOfDayFromEnvironment() {
    std::string text = hostEnv("PAIRPIX_CLOCK");
    if (text.empty()) return DEFAULT_START_OF_DAY;
    int hours = 0, minutes = 0, seconds = 0;
    bool valid = text.size() == 8 && text[2] == ':' && text[5] == ':' &&
                 parseTwoDigits(text, 0, 23, hours) && parseTwoDigits(text, 3, 59, minutes) &&
                 parseTwoDigits(text, 6, 59, seconds);
    if (!valid) {
        warnSetting("PAIRPIX_CLOCK", text, "12:00:00");
        return DEFAULT_START_OF_DAY;
    }
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

double timeLimitFromEnvironment() {
    std::string text = hostEnv("PAIRPIX_TIME_LIMIT");
    if (text.empty()) return DEFAULT_TIME_LIMIT;
    char* end = nullptr;
    double seconds = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !(seconds > 0) || !std::isfinite(seconds)) {
        warnSetting("PAIRPIX_TIME_LIMIT", text, "600");
        return DEFAULT_TIME_LIMIT;
    }
    return seconds;
}

uint32_t seedFromEnvironment() {
    std::string text = hostEnv("PAIRPIX_SEED");
    if (text.empty()) return DEFAULT_SEED;
    char* end = nullptr;
    errno = 0;
    unsigned long long seed = std::strtoull(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || seed > 0xFFFFFFFFull || text[0] == '-') {
        warnSetting("PAIRPIX_SEED", text, "1");
        return DEFAULT_SEED;
    }
    return static_cast<uint32_t>(seed);
}

class HeadlessBackend final : public HostBackend {
public:
    HeadlessBackend()
        : startOfDay(startOfDayFromEnvironment()),
          timeLimit(timeLimitFromEnvironment()),
          seed(seedFromEnvironment()),
          wavPath(hostEnv("PAIRPIX_WAV")) {
        startWav();
    }

    ~HeadlessBackend() override { finishWav(); }

    double now() override { return static_cast<double>(clock) / NANOSECONDS_PER_SECOND; }
    double startTimeOfDay() override { return startOfDay; }
    // Every wait lasts just its length on the virtual clock.
    double gameTime() override { return now(); }

    void pump() override {
        checkQuit();
        runScriptUntil(now());
        if (now() >= timeLimit) requestQuit();
        stopIfQuitIgnored();
        checkQuit();
    }

    // Polls cost no time until the game does nothing but poll; then the
    // clock jumps to the next moment anything can happen.
    void idle() override {
        if (!noteEmptyPoll(now())) return;
        advanceTo(std::max(clock, wakeNanoseconds()));
        pump();
    }

    void wait(double seconds) override {
        if (!(seconds > 0)) return;
        if (nextScriptNanoseconds() <= clock) pump();
        int64_t target = clock + std::max<int64_t>(toNanoseconds(seconds), 1);
        while (clock < target) {
            advanceTo(stepEnd(std::min(target, clock + WAIT_STEP)));
            pump();
        }
    }

    void warpPointer(int, int) override {}
    uint32_t randomSeed() override { return seed; }
    bool hasAudio() override { return true; }

private:
    int64_t clock = 0;  // nanoseconds since the start
    double startOfDay;
    double timeLimit;
    uint32_t seed;
    std::string wavPath;
    WavStream wav;
    bool wavFullReported = false;
    int64_t renderedSamples = 0;
    bool quitNoticed = false;
    int64_t quitNoticedAt = 0;
    bool stopped = false;

    // The first script command's time after now, in nanoseconds.
    int64_t nextScriptNanoseconds() {
        double time = nextScriptTime();
        if (!(time < LONGEST_WAIT)) return NO_TIME;
        return firstNanosecondAtOrAfter(time);
    }

    // The first nanosecond at which the game can see a change: its next due
    // time, else the time limit or the end of the grace after a quit.
    int64_t wakeNanoseconds() {
        double game = nextGameWakeTime(now());
        int64_t wake = NO_TIME;
        if (game < LONGEST_WAIT) wake = firstNanosecondAtOrAfter(game);
        if (quitNoticed) {
            wake = std::min(wake, quitNoticedAt + toNanoseconds(QUIT_GRACE));
        } else if (timeLimit < LONGEST_WAIT) {
            wake = std::min(wake, firstNanosecondAtOrAfter(timeLimit));
        }
        return wake == NO_TIME ? clock + toNanoseconds(LONGEST_WAIT) : wake;
    }

    // A nanosecond of the clock whose time in seconds is not before `time`.
    static int64_t firstNanosecondAtOrAfter(double time) {
        int64_t nanoseconds = std::llround(time * NANOSECONDS_PER_SECOND);
        while (static_cast<double>(nanoseconds) / NANOSECONDS_PER_SECOND < time) ++nanoseconds;
        return nanoseconds;
    }

    // A step of the clock ends early where a script command is due.
    int64_t stepEnd(int64_t wanted) {
        int64_t script = nextScriptNanoseconds();
        if (script > clock && script < wanted) return script;
        return wanted;
    }

    void advanceTo(int64_t nanoseconds) {
        clock = nanoseconds;
        renderAudioUntilNow();
    }

    // A program that does not end within QUIT_GRACE of the quit is stopped.
    void stopIfQuitIgnored() {
        if (!quitRequested() || stopped) return;
        if (!quitNoticed) {
            quitNoticed = true;
            quitNoticedAt = clock;
            return;
        }
        if (clock - quitNoticedAt < toNanoseconds(QUIT_GRACE)) return;
        stopped = true;
        std::fprintf(stderr, "pairpix: the program did not end after the quit; stopped\n");
        throw ProgramExit{STATUS_STOPPED};
    }

    // The sound is rendered as the clock advances and streamed into the
    // recording. Without one, the FM chip is not synthesised at all: only
    // the driver's timer interrupt runs, at the same sample positions, so
    // that the music plays its register writes exactly as it would with a
    // recording.
    void renderAudioUntilNow() {
        // Sample s plays at s / AUDIO_RATE seconds: 441 samples per 10 ms.
        int64_t wanted = clock / 10000000 * 441 + clock % 10000000 * 441 / 10000000;
        if (wanted <= renderedSamples) return;
        if (!wav.file) {
            advanceFmChip(static_cast<int64_t>(wanted - renderedSamples));
            renderedSamples = wanted;
            return;
        }
        int16_t chunk[RECORD_CHUNK];
        while (renderedSamples < wanted) {
            int count = static_cast<int>(std::min<int64_t>(RECORD_CHUNK, wanted - renderedSamples));
            mixAudio(chunk, count, renderedSamples);
            appendWavStream(wav, chunk, static_cast<size_t>(count));
            renderedSamples += count;
        }
        reportFullWav();
    }

    void startWav() {
        if (wavPath.empty()) return;
        if (openWavStream(wav, wavPath, AUDIO_RATE) != 0) {
            std::fprintf(stderr, "pairpix: cannot write the sound file %s\n", wavPath.c_str());
        }
    }

    void reportFullWav() {
        if (!wav.full || wavFullReported) return;
        wavFullReported = true;
        std::fprintf(stderr, "pairpix: the sound file %s is full (4 GiB); the rest of the run is not in it\n",
                     wavPath.c_str());
    }

    void finishWav() {
        if (!wav.file) return;
        renderAudioUntilNow();
        bool full = wav.full;
        if (closeWavStream(wav) != 0 && !full) {
            std::fprintf(stderr, "pairpix: cannot write the sound file %s\n", wavPath.c_str());
        }
    }
};

}  // namespace

HostBackend* createHeadlessBackend() { return new HeadlessBackend(); }
