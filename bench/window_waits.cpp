// Whether the game's waits keep their length in the window: the start-up
// demonstration and a step of the title banner, each timed on the window
// backend's host clock and beside the same run on the headless backend,
// whose virtual clock gives every wait exactly the length the game asks
// for (the anchor: the ratio is 1 when the window adds nothing).
//
// The demonstration is run a second time with the mouse moving all the
// while, which must not lengthen it either.
//
// The banner steps are counted through the random generator: each step
// draws the lettering colour twice, the step a key ends once. Two titles
// ended at different times give the length of a step, the fade before the
// banner cancelling out.
//
// Without a display the off-screen video driver is used; run it under
// `xvfb-run -a` to include an X server.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef PAIRPIX_HAVE_SDL
#include <SDL.h>
#endif

#include "game/demonstration.h"
#include "input/input.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/random.h"
#include "platform/script.h"
#include "resources/z_archive.h"
#include "shell/title.h"
#include "ui/screen_driver.h"

namespace {

constexpr uint32_t SEED = 4242;
constexpr double SHORT_TITLE = 2.0;
constexpr double LONG_TITLE = 12.0;
constexpr int MAX_DRAWS = 100000;
constexpr int COMPARED_DRAWS = 4;

struct Lengths {
    double demonstration = 0;
    double demonstrationPointerMoving = 0;
    double bannerStep = 0;
};

constexpr double POINTER_MOVE_INTERVAL = 0.008;
constexpr double POINTER_MOVING_FOR = 60.0;

// The player moving the mouse all the while: a move every 8 ms.
void installPointerMoves() {
    std::vector<ScriptCommand> moves;
    double start = hostSeconds();
    for (int i = 0; i * POINTER_MOVE_INTERVAL < POINTER_MOVING_FOR; ++i) {
        int x = 40 + (i * 7) % 240, y = 30 + (i * 3) % 140;
        std::vector<std::string> at = {std::to_string(x), std::to_string(y)};
        moves.push_back(ScriptCommand{start + i * POINTER_MOVE_INTERVAL, "move", at, 0});
    }
    installScript(moves);
}

Lengths measured;

// Draws the title took before the key at `seconds` ended it.
int titleDraws(double seconds) {
    seedRandom(SEED);
    installScript({ScriptCommand{hostSeconds() + seconds, "key", {"space"}, 0}});
    runTitleSequence();
    int after[COMPARED_DRAWS];
    for (int& value : after) value = nextRandom();
    seedRandom(SEED);
    int window[COMPARED_DRAWS];
    for (int& value : window) value = nextRandom();
    for (int draws = 0; draws < MAX_DRAWS; ++draws) {
        bool same = true;
        for (int i = 0; i < COMPARED_DRAWS; ++i) same = same && window[i] == after[i];
        if (same) return draws;
        for (int i = 0; i + 1 < COMPARED_DRAWS; ++i) window[i] = window[i + 1];
        window[COMPARED_DRAWS - 1] = nextRandom();
    }
    return -1;
}

int measure(int, char**) {
    setVideoMode(CARD_VGA, MODE_GRAPHICS);
    initMouse();
    int shortSteps = (titleDraws(SHORT_TITLE) - 1) / 2;
    int longSteps = (titleDraws(LONG_TITLE) - 1) / 2;
    if (longSteps > shortSteps) measured.bannerStep = (LONG_TITLE - SHORT_TITLE) / (longSteps - shortSteps);
    if (loadResidentResources() != 0) {
        std::printf("bench_window_waits: the data set is missing\n");
        return 1;
    }
    double start = hostSeconds();
    runDemonstration();
    measured.demonstration = hostSeconds() - start;
    installPointerMoves();
    start = hostSeconds();
    runDemonstration();
    measured.demonstrationPointerMoving = hostSeconds() - start;
    clearScript();
    return 0;
}

Lengths run(const char* backend) {
    setenv("PAIRPIX_VIDEO", backend, 1);
    measured = Lengths{};
    char name[] = "bench_window_waits";
    char* argv[] = {name, nullptr};
    runHosted(1, argv, measure, createSdlBackend);
    return measured;
}

}  // namespace

int main() {
#ifdef PAIRPIX_HAVE_SDL
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string data = std::string(PAIRPIX_BUILD_DIR) + "/data";
    if (chdir(data.c_str()) != 0) {
        std::printf("bench_window_waits: no data directory %s\n", data.c_str());
        return 0;
    }
    Lengths headless = run("headless");
    Lengths window = run("sdl");
    std::printf("demonstration: window %.2f s, headless %.2f s: ratio %.4f\n", window.demonstration,
                headless.demonstration, window.demonstration / headless.demonstration);
    std::printf("demonstration, mouse moving: window %.2f s, headless %.2f s: ratio %.4f\n",
                window.demonstrationPointerMoving, headless.demonstrationPointerMoving,
                window.demonstrationPointerMoving / headless.demonstrationPointerMoving);
    std::printf("title banner step: window %.2f ms, headless %.2f ms (asked 30 ms): ratio %.4f\n",
                window.bannerStep * 1e3, headless.bannerStep * 1e3, window.bannerStep / headless.bannerStep);
    return 0;
#else
    std::printf("bench_window_waits: built without the window backend, nothing to measure\n");
    return 0;
#endif
}
