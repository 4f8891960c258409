// The session recorder: the lines it writes for keys, and a run with input
// from a host at uneven times, seeds from the host and a start clock off the
// second, recorded and played back as a script: the program sees the same
// input at the same moments, and the playback records the same file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/random.h"
#include "platform/recorder.h"
#include "platform/script.h"
#include "platform/window_shell.h"
#include "support/queued_keys.h"
#include "support/scratch_folder.h"

namespace {

class KeyLines : public QueuedKeysTest {};

TEST_F(KeyLines, NameKeysTheWayAScriptWriterWould) {
    struct Case {
        uint16_t word;
        const char* line;
    };
    const Case cases[] = {
        {0x1E61, "key a"},        {0x1E41, "key A"},          {0x0423, "key #"},
        {0x3920, "key space"},    {0x1C0D, "key enter"},      {0x011B, "key esc"},
        {0x3B00, "key f1"},       {0x8600, "key f12"},        {0x5400, "key shift+f1"},
        {0x0F00, "key shift+tab"}, {0x2E03, "key ctrl+c"},    {0x2D00, "key alt+x"},
        {0x7800, "key alt+1"},    {0x4800, "key up"},         {0x5E00, "keyword 5E00"},
        {0x1C0A, "keyword 1C0A"}, {0x0000, "keyword 0000"},   {0x1E62, "keyword 1E62"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyCommandText(uint8_t(c.word >> 8), uint8_t(c.word & 0xFF)), c.line) << std::hex << c.word;
    }
}

// Whatever word a backend enters, its line enters the same words again
// (the filter of the keyboard applies to both alike).
TEST_F(KeyLines, EveryKeyWordComesBackFromItsLine) {
    int mismatches = 0;
    std::string first;
    for (int word = 0; word <= 0xFFFF; ++word) {
        uint8_t scan = uint8_t(word >> 8), character = uint8_t(word & 0xFF);
        enterKey(scan, character);
        std::vector<uint16_t> entered = takeQueuedKeys();
        std::string line = keyCommandText(scan, character);
        std::vector<ScriptCommand> commands;
        std::string error;
        if (parseScript(line, commands, error) && commands.size() == 1) runScriptCommand(commands[0]);
        if (takeQueuedKeys() != entered) {
            if (mismatches++ == 0) first = line;
        }
        // Each word is looked at anew: a loop of nothing but empty polls
        // would sleep until the time limit.
        hostWait(0);
    }
    EXPECT_EQ(mismatches, 0) << "first: " << first;
}

// ---- A run recorded and played back -------------------------------------------

// What the host does in the recorded run, as a window would: input at
// uneven moments of the clock, handed over in its pump.
struct HostEvent {
    double time;
    enum Kind { CHARACTER, KEY, MOVE, DOWN, UP, DROP, QUIT } kind;
    int a, b;
};

const HostEvent HOST_EVENTS[] = {
    {0.0103456789, HostEvent::CHARACTER, 'a', 0},
    {0.0511111111, HostEvent::KEY, 0x5E, 0},  // Ctrl+F1
    {0.2, HostEvent::MOVE, 100, 50},
    {0.2000005, HostEvent::DOWN, MOUSE_LEFT, 0},
    {0.31, HostEvent::UP, MOUSE_LEFT, 0},
    {0.9, HostEvent::MOVE, 5000, -7000},
    // Pressed and released inside a long wait of the program: stale by
    // the time it reads the mouse.
    {1.61, HostEvent::DOWN, MOUSE_RIGHT, 0},
    {1.62, HostEvent::UP, MOUSE_RIGHT, 0},
    {1.7, HostEvent::KEY, 0x45, 0},  // Num Lock, kept from the buffer
    {1.85, HostEvent::DROP, 0, 0},
    {2.51234, HostEvent::QUIT, 0, 0},
};

size_t nextHostEvent = 0;
uint32_t hostSeedsHandedOut = 0;

void enterHostEvent(const HostEvent& event) {
    switch (event.kind) {
    case HostEvent::CHARACTER: enterCharacter(char(event.a)); break;
    case HostEvent::KEY: enterKey(uint8_t(event.a), uint8_t(event.b)); break;
    case HostEvent::MOVE: enterMouseMove(event.a, event.b); break;
    case HostEvent::DOWN: enterMouseButton(MouseButton(event.a), true); break;
    case HostEvent::UP: enterMouseButton(MouseButton(event.a), false); break;
    case HostEvent::DROP: enterDroppedFile("/tmp/kitchen levels.pairpix"); break;
    case HostEvent::QUIT: requestQuit(); break;
    }
}

// A headless clock with a host in front of it that enters HOST_EVENTS, starts
// its day at 07:00:00.25 and hands out a new seed each time.
class EventHost final : public HostBackend {
public:
    EventHost() : inner(createHeadlessBackend()) {}
    ~EventHost() override { delete inner; }

    double now() override { return inner->now(); }
    double startTimeOfDay() override { return 7 * 3600 + 0.25; }
    void pump() override {
        enterDueEvents();
        inner->pump();
    }
    void idle() override {
        inner->idle();
        pump();
    }
    void wait(double seconds) override {
        inner->wait(seconds);
        pump();
    }
    void warpPointer(int x, int y) override { inner->warpPointer(x, y); }
    uint32_t randomSeed() override { return 1000 + 7 * hostSeedsHandedOut++; }
    bool hasAudio() override { return false; }

private:
    void enterDueEvents() {
        while (nextHostEvent < std::size(HOST_EVENTS) && HOST_EVENTS[nextHostEvent].time <= inner->now()) {
            enterHostEvent(HOST_EVENTS[nextHostEvent++]);
        }
    }

    HostBackend* inner;
};

HostBackend* makeEventHost() { return new EventHost(); }

// What the program saw, one line per look.
std::vector<std::string> programLog;

void logLine(const std::string& line) { programLog.push_back(line); }

std::string timeText() {
    char text[64];
    DosTime time = dosGetTime();
    std::snprintf(text, sizeof text, "%.9f %02d:%02d:%02d.%02d", hostSeconds(), time.hours, time.minutes,
                  time.seconds, time.hundredths);
    return text;
}

// Reads the keyboard and the mouse at uneven steps, with a long wait now
// and then, and seeds at the start and later.
int lookingProgram(int, char**) {
    logLine("seed " + std::to_string(timeSeed()));
    mouseReset();
    for (int step = 0; step < 400; ++step) {
        uint16_t word = 0;
        while (biosKeyStatus(&word)) logLine(timeText() + " key " + std::to_string(biosReadKey()));
        uint16_t buttons = 0;
        int16_t x = 0, y = 0;
        mouseReadState(&buttons, &x, &y);
        logLine(timeText() + " mouse " + std::to_string(buttons) + " " + std::to_string(x) + " " +
                std::to_string(y));
        if (step == 30) logLine("seed " + std::to_string(timeSeed()));
        if (droppedFileWaiting()) logLine(timeText() + " dropped " + takeDroppedFile());
        hostWait(step % 25 == 24 ? 0.5 : 0.013701234);
    }
    return 0;
}

const char* const SETTINGS[] = {"PAIRPIX_VIDEO", "PAIRPIX_SCRIPT", "PAIRPIX_RECORD", "PAIRPIX_WAV",
                                "PAIRPIX_CLOCK", "PAIRPIX_SEED", "PAIRPIX_TIME_LIMIT"};

class RecordedRun : public ScratchFolderTest {
protected:
    void SetUp() override {
        for (const char* name : SETTINGS) {
            if (const char* value = std::getenv(name)) saved[name] = value;
            unsetenv(name);
        }
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix-recorder-"));
    }
    void TearDown() override {
        leaveScratchFolder();
        for (const char* name : SETTINGS) unsetenv(name);
        for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    }

    // The program under the event host, recorded into `recording`; what it saw.
    std::vector<std::string> runWithHostEvents(const std::string& recording, const std::string& script = "") {
        nextHostEvent = 0;
        hostSeedsHandedOut = 0;
        programLog.clear();
        if (!script.empty()) {
            std::ofstream(path("script.txt")) << script;
            setenv("PAIRPIX_SCRIPT", path("script.txt").c_str(), 1);
        }
        setenv("PAIRPIX_RECORD", path(recording).c_str(), 1);
        char name[] = "looker";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(runHosted(1, argv, lookingProgram, makeEventHost), 0);
        unsetenv("PAIRPIX_SCRIPT");
        unsetenv("PAIRPIX_RECORD");
        return programLog;
    }

    // The program headless, playing `script` and recording into `recording`.
    std::vector<std::string> runPlayingBack(const std::string& script, const std::string& recording) {
        programLog.clear();
        setenv("PAIRPIX_VIDEO", "headless", 1);
        setenv("PAIRPIX_SCRIPT", path(script).c_str(), 1);
        setenv("PAIRPIX_RECORD", path(recording).c_str(), 1);
        char name[] = "looker";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(runHosted(1, argv, lookingProgram), 0);
        unsetenv("PAIRPIX_VIDEO");
        unsetenv("PAIRPIX_SCRIPT");
        unsetenv("PAIRPIX_RECORD");
        return programLog;
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }
    std::map<std::string, std::string> saved;
};

TEST_F(RecordedRun, PlayingTheRecordingBackShowsTheProgramTheSameInputAtTheSameMoments) {
    std::vector<std::string> recorded = runWithHostEvents("first.script");
    std::string recording = readText(path("first.script"));
    ASSERT_FALSE(recorded.empty());
    // The run ended at the host's quit, not at the end of its steps.
    EXPECT_LT(recorded.size(), 400u);
    EXPECT_NE(recording.find("clock 07:00:00.25\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("seed 1000\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("seed 1007\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("keyword 5E00\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("move 5000 -7000\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("up right\n"), std::string::npos) << recording;
    // Moments off the millisecond are kept to the nanosecond.
    EXPECT_NE(recording.find("wait 13.701234\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("\ndrop /tmp/kitchen levels.pairpix\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("\nquit\n"), std::string::npos) << recording;

    std::vector<std::string> playedBack = runPlayingBack("first.script", "second.script");
    EXPECT_EQ(playedBack, recorded);
    EXPECT_EQ(readText(path("second.script")), recording);
}

// Script commands are recorded as they are written (a click stays a click),
// not as the input they enter; what the host enters beside them is recorded
// as it comes. Typed text is the one exception: its keys go in one by one as
// the program reads them, so each is recorded at the moment it went in, and
// a key line that came meanwhile where its key went in, after them.
TEST_F(RecordedRun, ScriptCommandsAreRecordedAsTheirOwnLines) {
    const std::string script =
        "wait 5\nclick 30 40\nwait 100\ntype hi there \nwait 0.5\nkey shift+f2\nmove 1 2\nwait 2000\nquit\n";
    std::vector<std::string> recorded = runWithHostEvents("first.script", script);
    std::string recording = readText(path("first.script"));
    for (const char* line : {"\nwait 5\nclick 30 40\n", "\nmove 1 2\n"}) {
        EXPECT_NE(recording.find(line), std::string::npos) << line << " in\n" << recording;
    }
    EXPECT_EQ(recording.find("type"), std::string::npos) << recording;
    size_t at = 0;
    for (const char* key : {"h", "i", "space", "t", "h", "e", "r", "e", "space", "shift+f2"}) {
        at = recording.find(std::string("\nkey ") + key + "\nwait", at);
        ASSERT_NE(at, std::string::npos) << key << " in order in\n" << recording;
    }
    EXPECT_NE(recording.find("\nclick 30 40\nwait"), std::string::npos) << "the click's own press\n" << recording;
    EXPECT_NE(recording.find("down right"), std::string::npos) << "the host's press\n" << recording;

    std::vector<std::string> playedBack = runPlayingBack("first.script", "second.script");
    EXPECT_EQ(playedBack, recorded);
    EXPECT_EQ(readText(path("second.script")), recording);
}

TEST_F(RecordedRun, ARecordingThatCannotBeMadeEndsTheRunBeforeItStarts) {
    for (const std::string& target : {path("no such folder/x.script"), folder.string(), std::string("/dev/full")}) {
        programLog.clear();
        setenv("PAIRPIX_VIDEO", "headless", 1);
        setenv("PAIRPIX_RECORD", target.c_str(), 1);
        char name[] = "looker";
        char* argv[] = {name, nullptr};
        testing::internal::CaptureStderr();
        int status = runHosted(1, argv, lookingProgram);
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 2) << target;
        EXPECT_NE(errors.find("recording " + target), std::string::npos) << errors;
        EXPECT_TRUE(programLog.empty()) << target;
        EXPECT_FALSE(recordingActive());
    }
}

}  // namespace
