// What an idle screen costs the host in the window backend: a menu that
// polls the keyboard and the mouse while it waits for a key, and a delay
// that checks for a key between short waits. Prints the share of one core
// each takes (process processor time over wall time); the target is under
// 3%. Two more phases show the cost of a screen that keeps changing.
//
// Without a display the off-screen video driver is used; run it under
// `xvfb-run -a` to include an X server.

#include "bench_clock.h"
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef PAIRPIX_HAVE_SDL
#include <SDL.h>
#endif

#include "input/input.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/script.h"
#include "sound/delay.h"

namespace {

constexpr double IDLE_TARGET_PERCENT = 3.0;

void drawTestPicture() {
    biosSetVideoMode(0x13);
    uint8_t* screen = displayMemory();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) screen[y * 320 + x] = uint8_t((x / 20 + y / 25 * 3) & 0x3F);
}

int changeCounter = 0;

// A 16 x 16 block in the middle changes colour, as a shimmering pointer does.
void changeScreen() {
    ++changeCounter;
    uint8_t* screen = displayMemory();
    for (int y = 92; y < 108; ++y) std::memset(screen + y * 320 + 152, 32 + changeCounter % 64, 16);
}

void menuPoll() {
    dosCharWaiting();
    uint16_t buttons;
    int16_t x, y;
    mouseReadState(&buttons, &x, &y);
}

void delayWithKeyCheck() {
    hostWait(0.01);
    dosCharWaiting();
}

int stepCounter = 0;

void changeEvery100ms() {
    delayWithKeyCheck();
    if (++stepCounter % 10 == 0) changeScreen();
}

void changeEvery20ms() {
    delayWithKeyCheck();
    if (++stepCounter % 2 == 0) changeScreen();
}

// Schedules a key `seconds` from now, as a player pressing it.
void keyAfter(double seconds) {
    installScript({ScriptCommand{hostSeconds() + seconds, "key", {"space"}, 0}});
}

struct PhaseResult {
    double processorPercent;
    double hostClockRatio;  // host seconds per wall second: 1 for the window backend
};

PhaseResult measurePhase(void (*step)(), double seconds) {
    double wallStart = wallSeconds();
    double processorStart = processorSeconds();
    double hostStart = hostSeconds();
    while (wallSeconds() - wallStart < seconds) step();
    double wall = wallSeconds() - wallStart;
    return {100.0 * (processorSeconds() - processorStart) / wall, (hostSeconds() - hostStart) / wall};
}

// The game's own waits: waitKeyOrClick until a key comes after `seconds`,
// and delayOrKey of that length.
PhaseResult measureGameWait(bool delay, double seconds) {
    double wallStart = wallSeconds();
    double processorStart = processorSeconds();
    double hostStart = hostSeconds();
    if (delay) {
        delayOrKey(static_cast<float>(seconds));
    } else {
        keyAfter(seconds);
        waitKeyOrClick();
    }
    double wall = wallSeconds() - wallStart;
    return {100.0 * (processorSeconds() - processorStart) / wall, (hostSeconds() - hostStart) / wall};
}

void report(const char* name, const PhaseResult& result, bool hasTarget) {
    std::printf("%-44s %6.2f%% of one core", name, result.processorPercent);
    if (hasTarget) std::printf("  %s", result.processorPercent < IDLE_TARGET_PERCENT ? "ok" : "OVER TARGET");
    std::printf("\n");
    if (result.hostClockRatio < 0.9 || result.hostClockRatio > 1.1)
        std::printf("  (host clock ran %.2f times the wall clock: not the window backend)\n", result.hostClockRatio);
}

int benchmark(int, char**) {
#ifdef PAIRPIX_HAVE_SDL
    const char* video = SDL_GetCurrentVideoDriver();
    const char* audio = SDL_GetCurrentAudioDriver();
    std::printf("video driver: %s, audio driver: %s, sound output: %s\n", video ? video : "none",
                audio ? audio : "none", hostBackend()->hasAudio() ? "yes" : "no");
#endif
    drawTestPicture();
    hostWait(0.3);

    report("waitKeyOrClick until a key (5 s)", measureGameWait(false, 5.0), true);
    report("delayOrKey (5 s)", measureGameWait(true, 5.0), true);
    report("menu polling keyboard and mouse (5 s)", measurePhase(menuPoll, 5.0), true);
    report("hostWait(0.01) with a key check (5 s)", measurePhase(delayWithKeyCheck, 5.0), true);
    report("as above, screen changing every 100 ms (3 s)", measurePhase(changeEvery100ms, 3.0), false);
    report("as above, screen changing every 20 ms (3 s)", measurePhase(changeEvery20ms, 3.0), false);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef PAIRPIX_HAVE_SDL
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("PAIRPIX_VIDEO", "sdl", 0);
    return runHosted(argc, argv, benchmark, createSdlBackend);
#else
    (void)argc;
    (void)argv;
    std::printf("bench_idle_cpu: built without the window backend, nothing to measure\n");
    return 0;
#endif
}
