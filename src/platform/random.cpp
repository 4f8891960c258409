// A linear congruential generator of 15-bit values.
#include "platform/random.h"

#include "platform/host.h"
#include "platform/recorder.h"
#include "platform/script.h"

namespace {

uint32_t randomState = 1;

}  // namespace

void seedRandom(uint32_t seed) { randomState = seed; }

int nextRandom() {
    // Unsigned arithmetic wraps at 2^32. From state 1 the next state is 1103527590, whose upper
    // half gives 16838.
    randomState = randomState * 1103515245u + 12345u;
    return static_cast<int>((randomState >> 16) & 0x7FFF);
}

uint32_t timeSeed() {
    uint32_t seed = 1;
    if (!takeScriptSeed(seed)) {
        HostBackend* host = hostBackend();
        seed = host ? host->randomSeed() : 1;
    }
    // Recorded whatever its source, so a replay hands out the same seed.
    recordSeed(seed);
    return seed;
}
