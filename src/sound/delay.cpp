// The speed calibration and the waits, plain and ended by a key.
#include "sound/delay.h"

#include <cstdint>

#include "platform/keyboard.h"

float speedFactor = 20000.0f;

namespace {

constexpr uint32_t CALIBRATION_ITERATIONS = 2000000;
constexpr int DELAY_OR_KEY_STEPS = 100;

// The counting loop: one increment and one compare per pass.
void countTo(uint32_t limit) {
    volatile uint32_t counter = 0;
    while (counter < limit) {
        uint32_t next = counter + 1;
        counter = next;
    }
}

}  // namespace

float speedFactorFor(const DosTime& t0, const DosTime& t1) {
    int seconds = t1.seconds - t0.seconds;
    if (seconds < 0) seconds += 60;
    int hundredths = 100 * seconds - t0.hundredths + t1.hundredths;
    if (hundredths < 1) hundredths = 1;
    return 20000.0f / static_cast<float>(hundredths);
}

void calibrateSpeed() {
    DosTime t0 = dosGetTime();
    countTo(CALIBRATION_ITERATIONS);
    DosTime t1 = dosGetTime();
    speedFactor = speedFactorFor(t0, t1);
}

void delaySeconds(float seconds) { hostWait(seconds); }

int delayOrKey(float seconds) {
    // Each step ends at its share of the whole length on the game's clock,
    // so that neither the time the key checks take nor a frame the window
    // shows between the steps changes it.
    double start = gameSeconds();
    for (int step = 1; step <= DELAY_OR_KEY_STEPS; step++) {
        if (dosCharWaiting()) {
            discardWaitingKeys();
            return 1;
        }
        double stepEnd = start + static_cast<double>(seconds) * step / DELAY_OR_KEY_STEPS;
        hostWait(stepEnd - gameSeconds());
    }
    return 0;
}
