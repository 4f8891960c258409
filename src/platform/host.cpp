// The program's entry through a backend, the quit request and the headless
// host for code run without a program.
#include "platform/host.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/audio.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/fm_chip.h"
#include "platform/keyboard.h"
#include "platform/recorder.h"
#include "platform/script.h"
#include "platform/speaker.h"
#include "platform/wake.h"

namespace {

// Owns the one installed backend and the quit flags, and brackets a program run with setup and
// teardown. runHosted checks the settings, loads the script, installs a backend, runs the program
// and then takes these down again. A quit travels as a flag set by requestQuit, becomes a HostQuit
// exception in checkQuit and ends in runProgram's catch. The pointer is null while no backend is
// installed, so users of hostBackend must test it.
HostBackend* currentBackend = nullptr;
std::atomic<bool> quitAsked{false};
// Set once HostQuit has been thrown, so code that polls again while the exception unwinds does not
// throw a second one.
std::atomic<bool> quitThrown{false};

void resetQuitState() {
    quitAsked = false;
    quitThrown = false;
}

// Takes ownership of the backend; null just removes the present one. It must not be the backend
// already installed, which is deleted first. The time of the last key goes too, because it was
// read on the old backend's clock.
void installBackend(HostBackend* backend) {
    delete currentBackend;
    currentBackend = backend;
    resetWakeState();
    resetKeyTakenTime();
}

// Whether PAIRPIX_VIDEO names a backend (or is not set); an unknown name is
// reported with the names it takes.
bool videoSettingKnown() {
    std::string video = hostEnv("PAIRPIX_VIDEO");
    if (video.empty() || video == "sdl" || video == "headless") return true;
    std::fprintf(stderr,
                 "pairpix: PAIRPIX_VIDEO=%s is not known; it takes sdl (a window, the default) or headless "
                 "(no window, no sound device)\n",
                 video.c_str());
    return false;
}

// The backend PAIRPIX_VIDEO names, or nullptr when the window cannot open.
HostBackend* chooseBackend(HostBackend* (*windowBackend)()) {
    // Without a window constructor the run is headless even when the setting says sdl.
    if (hostEnv("PAIRPIX_VIDEO") == "headless" || !windowBackend) return createHeadlessBackend();
    return windowBackend();
}

// Turns the program's ending into a status, so that after a quit or a standard exception runHosted
// still reaches its teardown.
int runProgram(int argc, char** argv, int (*program)(int, char**)) {
    try {
        return program(argc, argv);
    } catch (const ProgramExit& exit) {
        return exit.status;
    } catch (const HostQuit&) {
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pairpix: internal error: %s\n", error.what());
        return 3;
    }
}

}  // namespace

HostBackend* hostBackend() { return currentBackend; }

int runHosted(int argc, char** argv, int (*program)(int, char**),
              HostBackend* (*windowBackend)()) {
    resetQuitState();
    if (!videoSettingKnown() || !loadScriptFromEnvironment()) return 2;
    HostBackend* backend = chooseBackend(windowBackend);
    if (!backend) {
        std::fprintf(stderr,
                     "pairpix: cannot open a window. To run without one, start it headless: "
                     "PAIRPIX_VIDEO=headless pairpix (input from PAIRPIX_SCRIPT)\n");
        clearScript();
        return 1;
    }
    clearSpeaker();
    setAudioSource(nullptr);
    installBackend(backend);
    // Recording starts with the backend already in place, so a failure here has to remove it again
    // as well as the script.
    if (!startRecordingFromEnvironment()) {
        installBackend(nullptr);
        clearScript();
        return 2;
    }
    installHostFmChip();
    int status = runProgram(argc, argv, program);
    finishConsoleLine();
    stopRecording();
    // Deleting the backend finishes its output (the sound file, the window).
    installBackend(nullptr);
    removeFmChip();
    dosCloseAll();
    clearScript();
    return status;
}

void requestQuit() {
    // Only the first request is recorded; repeats find the flag already set.
    if (!quitAsked) recordQuit();
    quitAsked = true;
}

bool quitRequested() { return quitAsked; }

void checkQuit() {
    if (!quitAsked || quitThrown) return;
    quitThrown = true;
    throw HostQuit{};
}

void startHeadlessHost() {
    installBackend(nullptr);
    resetQuitState();
    clearScript();
    setAudioSource(nullptr);
    clearSpeaker();
    installBackend(createHeadlessBackend());
}

void stopHeadlessHost() {
    installBackend(nullptr);
    clearScript();
    setAudioSource(nullptr);
    clearSpeaker();
    resetQuitState();
}

std::string hostEnv(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset. The fallback must not be null, since a
    // std::string is built from it.
    if (!value || !*value) return fallback;
    return value;
}
