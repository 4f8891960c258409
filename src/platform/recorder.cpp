// The session recorder: lines of an input script written as the run goes.
#include "platform/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/script.h"

namespace {

constexpr int64_t NANOSECONDS_PER_MS = 1000000;
// The longest wait a script line may give, in nanoseconds.
constexpr int64_t LONGEST_WAIT_NS = int64_t(1000000000) * NANOSECONDS_PER_MS;
constexpr double SECONDS_PER_DAY = 86400.0;
// The coordinates a move line may give (the mouse takes far less).
constexpr int COORDINATE_LIMIT = 32767;

struct Recording {
    std::FILE* file = nullptr;
    std::string path;
    int64_t writtenUntilNs = 0;  // the game time the waits so far add up to
};

Recording recording;
// How many script commands are running now (one, unless one runs another).
int scriptCommandDepth = 0;

void reportWriteFailure() {
    std::fprintf(stderr, "pairpix: cannot write the recording %s; recording stopped\n", recording.path.c_str());
}

// Writes one line and hands it to the system at once; a failure ends the
// recording (the game goes on).
void writeLine(const std::string& line) {
    if (!recording.file) return;
    bool written = std::fputs(line.c_str(), recording.file) >= 0 && std::fputc('\n', recording.file) != EOF &&
                   std::fflush(recording.file) == 0;
    if (written) return;
    reportWriteFailure();
    std::fclose(recording.file);
    recording.file = nullptr;
}

int64_t gameClockNanoseconds() {
    double seconds = hostSeconds();
    if (!(seconds > 0) || !std::isfinite(seconds)) return 0;
    return std::llround(seconds * 1e9);
}

// The millionths as ".d" with as many decimals as they need; "" for none.
std::string decimalsOf(int64_t millionths) {
    if (millionths == 0) return std::string();
    long long fraction = static_cast<long long>(millionths);
    int decimals = 6;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    char text[16];
    std::snprintf(text, sizeof text, ".%0*lld", decimals, fraction);
    return text;
}

// "wait MS" with as many decimals as the nanoseconds need.
std::string waitLine(int64_t nanoseconds) {
    return "wait " + std::to_string(nanoseconds / NANOSECONDS_PER_MS) + decimalsOf(nanoseconds % NANOSECONDS_PER_MS);
}

// The waits from the last line up to now.
void catchUpWithTheClock() {
    int64_t now = gameClockNanoseconds();
    while (now > recording.writtenUntilNs) {
        int64_t step = std::min(now - recording.writtenUntilNs, LONGEST_WAIT_NS);
        writeLine(waitLine(step));
        recording.writtenUntilNs += step;
    }
}

void recordLine(const std::string& line) {
    if (!recording.file) return;
    catchUpWithTheClock();
    writeLine(line);
}

bool recordingInput() { return recording.file && scriptCommandDepth == 0; }

// "clock HH:MM:SS" with the microseconds when there are any.
std::string clockLine(double secondsSinceMidnight) {
    int64_t microseconds = std::llround(secondsSinceMidnight * 1e6);
    int64_t perDay = static_cast<int64_t>(SECONDS_PER_DAY) * 1000000;
    microseconds = ((microseconds % perDay) + perDay) % perDay;
    int64_t seconds = microseconds / 1000000;
    char text[48];
    std::snprintf(text, sizeof text, "clock %02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text + decimalsOf(microseconds % 1000000);
}

// Creates or empties the file. A pipe without a reader fails at once
// instead of holding up the start.
std::FILE* openForWriting(const std::string& path) {
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (descriptor < 0) return nullptr;
    int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = fdopen(descriptor, "w");
    if (!file) close(descriptor);
    return file;
}

const char* buttonName(MouseButton button) {
    switch (button) {
    case MOUSE_RIGHT: return "right";
    case MOUSE_MIDDLE: return "middle";
    default: return "left";
    }
}

}  // namespace

bool startRecordingFromEnvironment() {
    std::string path = hostEnv("PAIRPIX_RECORD");
    if (path.empty()) return true;
    if (startRecording(path)) return true;
    std::fprintf(stderr, "pairpix: cannot create the recording %s\n", path.c_str());
    return false;
}

bool startRecording(const std::string& path) {
    stopRecording();
    recording.file = openForWriting(path);
    if (!recording.file) return false;
    recording.path = path;
    recording.writtenUntilNs = 0;
    writeLine("# A pairpix session: play it again with PAIRPIX_SCRIPT=<this file>");
    writeLine(clockLine(runStartTimeOfDay()));
    return recording.file != nullptr;
}

void stopRecording() {
    if (recording.file && std::fclose(recording.file) != 0) reportWriteFailure();
    recording = Recording{};
}

bool recordingActive() { return recording.file != nullptr; }

void recordKey(uint8_t scan, uint8_t character) {
    if (recordingInput()) recordLine(keyCommandText(scan, character));
}

void recordMouseMove(int x, int y) {
    if (!recordingInput()) return;
    x = std::clamp(x, -COORDINATE_LIMIT - 1, COORDINATE_LIMIT);
    y = std::clamp(y, -COORDINATE_LIMIT - 1, COORDINATE_LIMIT);
    recordLine("move " + std::to_string(x) + " " + std::to_string(y));
}

void recordMouseButton(MouseButton button, bool down) {
    if (recordingInput()) recordLine(std::string(down ? "down " : "up ") + buttonName(button));
}

void recordQuit() {
    if (recordingInput()) recordLine("quit");
}

void recordSeed(uint32_t seed) { recordLine("seed " + std::to_string(seed)); }

void recordDroppedFile(const std::string& path) {
    if (recordingInput() && path.find_first_of("\r\n") == std::string::npos) recordLine("drop " + path);
}

RecordedScriptCommand::RecordedScriptCommand(const ScriptCommand& command) {
    if (scriptCommandDepth++ == 0) recordLine(scriptCommandText(command));
}

RecordedScriptCommand::~RecordedScriptCommand() { --scriptCommandDepth; }
