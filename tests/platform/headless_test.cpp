// The headless backend (virtual clock, settings, time limit, WAV output) and
// the program's entry through runHosted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "platform/speaker.h"
#include "platform/wake.h"

#include "support/scratch_folder.h"

namespace {

// SetUp and TearDown both walk this list. A setting left out of it would leak from the caller's
// environment into the tests, and from one test into the next.
const char* const SETTINGS[] = {"PAIRPIX_VIDEO", "PAIRPIX_SCRIPT", "PAIRPIX_WAV", "PAIRPIX_CLOCK",
                                "PAIRPIX_SEED", "PAIRPIX_TIME_LIMIT"};

// Each test starts with no PAIRPIX_ setting and in a fresh directory; both
// are restored afterwards.
class Headless : public ScratchFolderTest {
protected:
    void SetUp() override {
        for (const char* name : SETTINGS) {
            if (const char* value = std::getenv(name)) saved[name] = value;
            unsetenv(name);
        }
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix-headless-"));
        clearKeyboard();
    }
    void TearDown() override {
        stopHeadlessHost();
        clearKeyboard();
        leaveScratchFolder();
        for (const char* name : SETTINGS) unsetenv(name);
        for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    }

    static void writeFile(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }

    std::map<std::string, std::string> saved;
};

// Works from the highest byte down, so 44 AC 00 00 gives 0xAC44, which is 44100. The cast to
// uint8_t keeps bytes of 0x80 and above from being sign-extended. The caller must make sure that
// all the bytes exist.
uint32_t littleEndian(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// The samples of a 16-bit mono WAV file; fails the test when it is not one.
std::vector<int16_t> wavSamples(const std::string& bytes) {
    std::vector<int16_t> samples;
    EXPECT_GE(bytes.size(), 44u);
    // EXPECT_GE above only records a failure and goes on, so the size is tested again here before
    // the header is touched.
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        ADD_FAILURE() << "not a WAV file";
        return samples;
    }
    // Chunks follow the 12-byte RIFF header, each with a 4-byte name, a 4-byte size and then its
    // body. Chunks other than the two handled here are stepped over.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = littleEndian(bytes, at + 4, 4);
        if (bytes.compare(at, 4, "fmt ") == 0) {
            EXPECT_EQ(littleEndian(bytes, at + 8, 2), 1u);       // PCM
            EXPECT_EQ(littleEndian(bytes, at + 10, 2), 1u);      // mono
            EXPECT_EQ(littleEndian(bytes, at + 12, 4), 44100u);  // rate
            EXPECT_EQ(littleEndian(bytes, at + 22, 2), 16u);     // bits
        } else if (bytes.compare(at, 4, "data") == 0) {
            EXPECT_LE(at + 8 + size, bytes.size());
            // Bounded by the chunk's declared size and by the real end of the file, so a truncated
            // file yields fewer samples instead of a read past the end.
            for (size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < bytes.size(); i += 2) {
                samples.push_back(static_cast<int16_t>(littleEndian(bytes, i, 2)));
            }
            return samples;
        }
        // RIFF pads odd chunks to an even length: a size of 5 advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    ADD_FAILURE() << "no data chunk";
    return samples;
}

TEST_F(Headless, ClockMovesOnlyThroughWaitsAndPolls) {
    startHeadlessHost();
    HostBackend* host = hostBackend();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(hostSeconds(), 0.0);
    EXPECT_EQ(host->startTimeOfDay(), 12 * 3600.0);
    EXPECT_EQ(host->randomSeed(), 1u);
    EXPECT_TRUE(host->hasAudio());
    // A poll costs nothing (the next ones of a loop that does nothing but
    // poll jump ahead: WakeAfterPolls).
    hostIdle();
    EXPECT_EQ(hostSeconds(), 0.0);
    hostWait(0.25);
    EXPECT_EQ(hostSeconds(), 0.25);
    hostWait(0);
    hostWait(-3);
    host->pump();
    EXPECT_EQ(hostSeconds(), 0.25);
    hostWait(59.75);
    EXPECT_EQ(hostSeconds(), 60.0);
}

TEST_F(Headless, SettingsComeFromTheEnvironment) {
    setenv("PAIRPIX_CLOCK", "23:59:50", 1);
    setenv("PAIRPIX_SEED", "77", 1);
    startHeadlessHost();
    EXPECT_EQ(hostBackend()->startTimeOfDay(), 86390.0);
    EXPECT_EQ(hostBackend()->randomSeed(), 77u);
    EXPECT_GT(biosTickCount(), TICKS_PER_DAY - 200);
    hostWait(20);
    EXPECT_LT(biosTickCount(), 200u);  // past midnight

    const char* badClocks[] = {"24:00:00", "12:60:00", "1:00:00", "12:00:00x", "noon"};
    for (const char* clock : badClocks) {
        setenv("PAIRPIX_CLOCK", clock, 1);
        setenv("PAIRPIX_SEED", "-4", 1);
        testing::internal::CaptureStderr();
        startHeadlessHost();
        std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_EQ(hostBackend()->startTimeOfDay(), 12 * 3600.0) << clock;
        EXPECT_EQ(hostBackend()->randomSeed(), 1u) << clock;
        EXPECT_NE(warnings.find("PAIRPIX_CLOCK"), std::string::npos) << warnings;
    }
}

TEST_F(Headless, TimeLimitEndsTheRunOnce) {
    setenv("PAIRPIX_TIME_LIMIT", "2", 1);
    startHeadlessHost();
    EXPECT_THROW(hostWait(5), HostQuit);
    EXPECT_EQ(hostSeconds(), 2.0);
    EXPECT_TRUE(quitRequested());
    // The shutdown sequence can still poll and wait.
    hostWait(1);
    hostIdle();
    EXPECT_DOUBLE_EQ(hostSeconds(), 3.0);
    // A program that ignores the quit for a minute is stopped.
    testing::internal::CaptureStderr();
    try {
        hostWait(100);
        ADD_FAILURE() << "not stopped";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 3);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_NEAR(hostSeconds(), 62.0, 0.011);
    hostWait(1);
}

// A loop that does nothing but poll is given a few polls for free, then
// the clock jumps to the next moment anything it can look at changes: the
// next tick while it reads the tick count, else the time limit.
TEST_F(Headless, WakeAfterPolls) {
    setenv("PAIRPIX_TIME_LIMIT", "2", 1);
    startHeadlessHost();
    uint32_t first = biosTickCount();
    int polls = 0;
    while (biosTickCount() == first) ++polls;
    EXPECT_LE(polls, FREE_EMPTY_POLLS + 1);
    EXPECT_GE(hostSeconds(), nextTickTime(0.0));
    EXPECT_NEAR(hostSeconds(), nextTickTime(0.0), 1e-9);  // the clock counts nanoseconds
    EXPECT_EQ(tickIndexAt(hostSeconds()), tickIndexAt(0.0) + 1);

    // After a quarter second without reading it the tick is not watched.
    hostWait(0.3);
    double start = hostSeconds();
    polls = 0;
    EXPECT_THROW(
        for (;;) {
            hostIdle();
            ++polls;
        },
        HostQuit);
    EXPECT_GT(start, 0.3);
    EXPECT_EQ(hostSeconds(), 2.0);
    EXPECT_EQ(polls, FREE_EMPTY_POLLS);
}

int returnsSeven(int, char**) { return 7; }
int exitsWithFive(int, char**) { throw ProgramExit{5}; }
int endsOnTheQuit(int, char**) {
    // Has no way out but the HostQuit thrown by hostWait, so it needs the time limit its test
    // sets. runHosted turns that quit into status 0.
    for (;;) hostWait(1);
}
int argumentCount(int argc, char**) { return argc; }
HostBackend* noWindow() { return nullptr; }

TEST_F(Headless, RunHostedReturnsTheProgramsStatus) {
    setenv("PAIRPIX_TIME_LIMIT", "3", 1);
    char name[] = "pairpix";
    char word[] = "word";
    char* argv[] = {name, word, nullptr};
    EXPECT_EQ(runHosted(2, argv, returnsSeven), 7);
    EXPECT_EQ(runHosted(2, argv, exitsWithFive), 5);
    EXPECT_EQ(runHosted(2, argv, endsOnTheQuit), 0);
    EXPECT_EQ(runHosted(2, argv, argumentCount), 2);
    EXPECT_EQ(hostBackend(), nullptr);

    // No window and no PAIRPIX_VIDEO=headless: status 1 and a hint.
    testing::internal::CaptureStderr();
    EXPECT_EQ(runHosted(2, argv, returnsSeven, noWindow), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("PAIRPIX_VIDEO=headless"), std::string::npos);
    setenv("PAIRPIX_VIDEO", "headless", 1);
    EXPECT_EQ(runHosted(2, argv, returnsSeven, noWindow), 7);
    // A backend nobody knows: status 2, naming the ones there are.
    setenv("PAIRPIX_VIDEO", "foo", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(runHosted(2, argv, returnsSeven, noWindow), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("PAIRPIX_VIDEO=foo is not known; it takes sdl"),
              std::string::npos);
    setenv("PAIRPIX_VIDEO", "headless", 1);

    // A script that cannot be read or parsed: status 2, naming the line.
    setenv("PAIRPIX_SCRIPT", "missing.txt", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(runHosted(2, argv, returnsSeven), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.txt"), std::string::npos);
    writeFile("bad.txt", "wait 10\nkey a\nfly away\n");
    setenv("PAIRPIX_SCRIPT", "bad.txt", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(runHosted(2, argv, returnsSeven), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("line 3: unknown verb 'fly'"), std::string::npos);
}

// Whatever the program wrote last to the console, its output ends with a
// line end once the run is over (the shell's prompt starts a line of its
// own); a run that wrote nothing writes nothing.
const char* consoleText = "";
int writesToTheConsole(int, char**) {
    dosWriteString(consoleText);
    return 0;
}
int writesAndExits(int, char**) {
    dosWriteString(consoleText);
    dosExit(1);
}

TEST_F(Headless, TheConsolesLastLineEndsWithTheRun) {
    setenv("PAIRPIX_VIDEO", "headless", 1);
    char name[] = "pairpix";
    char* argv[] = {name, nullptr};
    const struct {
        const char* written;
        const char* output;
    } cases[] = {{"\n\n   ...WELCOME...", "\n\n   ...WELCOME...\n"}, {"line\n", "line\n"}, {"", ""}};
    for (const auto& c : cases) {
        consoleText = c.written;
        for (int (*program)(int, char**) : {writesToTheConsole, writesAndExits}) {
            testing::internal::CaptureStdout();
            runHosted(1, argv, program);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        }
    }
}

TEST_F(Headless, WavHoldsTheWholeRun) {
    setenv("PAIRPIX_WAV", "run.wav", 1);
    startHeadlessHost();
    hostWait(1.5);
    hostWait(0.001);
    stopHeadlessHost();
    std::vector<int16_t> samples = wavSamples(readText("run.wav"));
    EXPECT_EQ(samples.size(), 66194u);  // 1.501 s
}

// The recording is on disk while the run goes on, readable as a WAV file of
// the sound so far (the header catches up every few seconds), and complete
// at the end.
TEST_F(Headless, WavIsStreamedToTheFileAsTheRunGoes) {
    setenv("PAIRPIX_WAV", "long.wav", 1);
    startHeadlessHost();
    speakerPortWrite(0x43, 0xB6);
    speakerPortWrite(0x42, 0x00);
    speakerPortWrite(0x42, 0x10);
    speakerPortWrite(0x61, 3);
    hostWait(12);
    std::vector<int16_t> soFar = wavSamples(readText("long.wav"));
    EXPECT_GE(soFar.size(), 7u * 44100);
    EXPECT_LE(soFar.size(), 12u * 44100);
    int loud = 0;
    for (int16_t s : soFar) loud += std::abs(s) > 5000;
    EXPECT_GT(loud, int(soFar.size() / 2)) << "the tone is in the file";
    hostWait(3);
    stopHeadlessHost();
    std::vector<int16_t> whole = wavSamples(readText("long.wav"));
    ASSERT_EQ(whole.size(), 15u * 44100);
    EXPECT_TRUE(std::equal(soFar.begin(), soFar.end(), whole.begin()));
}

TEST_F(Headless, AWavThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
    setenv("PAIRPIX_WAV", "no/such/folder/run.wav", 1);
    testing::internal::CaptureStderr();
    startHeadlessHost();
    hostWait(1);
    stopHeadlessHost();
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("cannot write the sound file no/such/folder/run.wav"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("cannot write", errors.find("cannot write") + 1), std::string::npos)
        << "reported once: " << errors;
}

// Reads keys until Esc, sounding a tone of 20 ms for each; returns the
// millisecond Esc was read.
int keyTones(int, char**) {
    for (;;) {
        uint16_t key = biosReadKey();
        // Rounded, because a time such as 0.45 s has no exact binary form and truncation could
        // give 449.
        if ((key & 0xFF) == 27) return static_cast<int>(std::lround(hostSeconds() * 1000));
        // The timer divides 1193280 Hz by this value. For 'a', code 97, the tone is 200 + 970 =
        // 1170 Hz and the divisor 1019, sent as 0xFB and then 0x03. The order matters, as the
        // control byte sets the channel to take the low byte first.
        uint16_t divisor = static_cast<uint16_t>(1193280 / (200 + (key & 0xFF) * 10));
        speakerPortWrite(0x43, 0xB6);
        speakerPortWrite(0x42, divisor & 0xFF);
        speakerPortWrite(0x42, divisor >> 8);
        speakerPortWrite(0x61, 3);
        hostWait(0.02);
        speakerPortWrite(0x61, 0);
    }
}

TEST_F(Headless, ScriptedRunsAreTheSameEveryTime) {
    const char* script = "wait 100\ntype abc\nwait 300\nkey z\nwait 50\nkey esc\n";
    writeFile("keys.txt", script);
    setenv("PAIRPIX_VIDEO", "headless", 1);
    setenv("PAIRPIX_SCRIPT", "keys.txt", 1);
    char name[] = "pairpix";
    char* argv[] = {name, nullptr};
    setenv("PAIRPIX_WAV", "first.wav", 1);
    EXPECT_EQ(runHosted(1, argv, keyTones), 450);
    setenv("PAIRPIX_WAV", "second.wav", 1);
    EXPECT_EQ(runHosted(1, argv, keyTones), 450);
    std::string first = readText("first.wav");
    EXPECT_TRUE(first == readText("second.wav"));
    std::vector<int16_t> written = wavSamples(first);
    ASSERT_EQ(written.size(), 19845u);  // 0.45 s

    // Rendered bit by bit as the clock went, the file holds the same sound
    // as the run rendered in one piece at its end: no change was lost or
    // moved between two pieces.
    unsetenv("PAIRPIX_WAV");
    startHeadlessHost();
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parseScript(script, commands, error));
    installScript(commands);
    EXPECT_EQ(keyTones(0, nullptr), 450);
    std::vector<int16_t> whole(written.size());
    mixAudio(whole.data(), static_cast<int>(whole.size()), 0);
    EXPECT_TRUE(whole == written);
    int loud = 0;
    for (int16_t s : written) loud += std::abs(s) > 5000;
    EXPECT_NEAR(loud, 4 * 0.02 * 44100, 180);  // less the band-limited edges
}

}  // namespace
