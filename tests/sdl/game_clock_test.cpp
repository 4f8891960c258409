// The window backend's game clock: frames shown between two waits make the
// next waits shorter on the host clock, yet every wait moves the game's
// clock on by its whole length, and the FM chip, whose timers run on that
// clock, is found by the detection's short wait right after such a frame.
// Runs in this process on SDL's dummy video and audio drivers.
#ifdef PAIRPIX_HAVE_SDL

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fm_chip.h"
#include "platform/host.h"
#include "sound/fm_driver.h"

namespace {

struct Seen {
    int framesTried = 0;
    double owedBeforeDetection = 0;
    int card = -1;
    double detectionGameSeconds = -1;
    // How much more than a wait the game's clock moved across it (the calls
    // around it take some time too): least and most.
    double leastOver = 1e9, mostOver = -1e9;
    bool clockWentBack = false;
    bool clockRanAhead = false;
};
Seen seen;

void changeScreen(int step) {
    std::memset(displayMemory(), step & 0xFF, 320 * 200);
}

// A changed screen shown by a poll outside a wait (its refresh has come),
// so that the next waits owe the host the time it took.
void showFrameBetweenWaits(int step) {
    hostWait(0.02);
    changeScreen(step);
    biosTickCount();
}

void noteClock(double& last) {
    double game = gameSeconds();
    if (game < last) seen.clockWentBack = true;
    if (game > hostSeconds() + 1e-9) seen.clockRanAhead = true;
    last = game;
}

int exerciseClock(int, char**) {
    biosSetVideoMode(0x13);
    if (!fmChipInstalled()) installFmChip(FmChipKind::FAST);
    double last = gameSeconds();
    for (int step = 1; step <= 6; ++step) {
        showFrameBetweenWaits(step);
        noteClock(last);
        for (double wait : {0.0001, 0.0005, 0.003}) {
            double before = gameSeconds();
            hostWait(wait);
            double over = gameSeconds() - before - wait;
            seen.leastOver = std::min(seen.leastOver, over);
            seen.mostOver = std::max(seen.mostOver, over);
            noteClock(last);
        }
    }
    // Until the debt covers the detection's whole wait (a frame on the dummy
    // driver takes about that long).
    for (int tries = 1; tries <= 100; ++tries) {
        seen.framesTried = tries;
        showFrameBetweenWaits(100 + tries);
        seen.owedBeforeDetection = hostSeconds() - gameSeconds();
        if (seen.owedBeforeDetection > 0.00012) break;
    }
    double game = gameSeconds();
    seen.card = fmDetectCard(FM_DEFAULT_IO_BASE);
    seen.detectionGameSeconds = gameSeconds() - game;
    return 0;
}

TEST(WindowGameClock, WaitsMoveItByTheirLengthAndTheChipIsFoundAfterAFrame) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("PAIRPIX_VIDEO", "sdl", 1);
    unsetenv("PAIRPIX_SCRIPT");
    char name[] = "pairpix";
    char* argv[] = {name, nullptr};
    int status = runHosted(1, argv, exerciseClock, createSdlBackend);
    unsetenv("PAIRPIX_VIDEO");
    ASSERT_EQ(status, 0);

    EXPECT_FALSE(seen.clockWentBack);
    EXPECT_FALSE(seen.clockRanAhead);
    EXPECT_GE(seen.leastOver, -1e-9) << "a wait moved the game's clock less than its length";
    EXPECT_LT(seen.mostOver, 0.0005) << "a wait moved the game's clock far more than its length";
    ASSERT_GT(seen.owedBeforeDetection, 0.00012)
        << "no frame shown between waits took the host any time in " << seen.framesTried << " tries";
    EXPECT_GE(seen.detectionGameSeconds, 0.0001);
    EXPECT_EQ(seen.card, FM_CARD_FM_CHIP);
}

}  // namespace

#endif  // PAIRPIX_HAVE_SDL
