// The host behind the platform layer: a backend (a window with sound, or
// headless with a virtual clock) and the program's entry through it.
// Game code does not include this: only the platform layer, the backends and
// the entries of the programs that run on a host (src/shell/main.cpp, the
// tools, the benchmarks, the fuzz targets and the tests) do. The game sees
// the end of a run through platform/program_end.h. It stands on the rest of
// the platform layer, which it sets up and clears around a run: the input
// script, the recorder, the speaker, the audio stream, the FM chip, the DOS
// files, the keyboard's time of the last key taken and the count of empty
// polls.
#pragma once

#include <cstdint>
#include <string>

#include "platform/program_end.h"

class HostBackend {
public:
    virtual ~HostBackend() = default;

    // Seconds since the backend started, monotonic.
    virtual double now() = 0;
    // Seconds since midnight when now() was 0.
    virtual double startTimeOfDay() = 0;
    // Seconds on the clock the game's waits keep: a wait of s seconds moves
    // it on by s even where the backend cut the wait short to make up for
    // time the host took earlier. It never goes back and never runs ahead of
    // now(). Hardware the game times with its waits (the FM chip's timers)
    // runs on it.
    virtual double gameTime() { return now(); }

    // Take host input, run due script commands, present the display if it
    // changed (at most once per refresh).
    virtual void pump() = 0;
    // Nothing new was found by a poll: yield the processor for a moment
    // (the virtual clock advances a little).
    virtual void idle() = 0;
    // Wait on the host clock, pumping meanwhile.
    virtual void wait(double seconds) = 0;

    // The game moved the mouse to screen pixel (x, y): move the host pointer.
    virtual void warpPointer(int x, int y) = 0;

    // A seed for the random generator.
    virtual uint32_t randomSeed() = 0;
    // Whether sound output exists.
    virtual bool hasAudio() = 0;
    virtual void lockAudio() {}
    virtual void unlockAudio() {}
};

HostBackend* hostBackend();

// Makes the backend named by PAIRPIX_VIDEO (sdl, the default where built, or
// headless), runs program(argc, argv) through it and returns its status
// (that of dosExit, or the program's return value). Closes the backend.
// windowBackend makes the SDL backend (the executable passes it; tests run
// without it). An unknown PAIRPIX_VIDEO gives status 2, a window that cannot
// open 1, each with its message on standard error and before the program
// starts.
int runHosted(int argc, char** argv, int (*program)(int, char**),
              HostBackend* (*windowBackend)() = nullptr);

// Asks the program to end: the next poll or wait throws HostQuit.
void requestQuit();
bool quitRequested();

// Throws HostQuit if a quit was requested and not yet thrown.
void checkQuit();

// For the tools and tests that run the game's code without a window and
// without a program run through runHosted: startHeadlessHost installs a
// headless backend (its virtual clock at 12:00:00 unless PAIRPIX_CLOCK says
// otherwise) with no script and the speaker silent; stopHeadlessHost removes
// it and clears what it left.
void startHeadlessHost();
void stopHeadlessHost();

// An environment variable, or the fallback.
std::string hostEnv(const char* name, const char* fallback = "");

// Backend constructors (each in its own file). createSdlBackend lives in
// the pairpix_sdl library and returns nullptr when no window can be opened,
// on a display someone can see: SDL's invisible video drivers count only
// when SDL_VIDEODRIVER asks for them.
HostBackend* createHeadlessBackend();
HostBackend* createSdlBackend();
// A message box of the window system (in the pairpix_sdl library), for what
// must be said when no game screen is open; nothing where none can be shown.
void showSdlAlert(const char* title, const char* text);
