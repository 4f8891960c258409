// Fuzz target: the display card type read from a fuzzed "RESOURCE.CFG".
#pragma once

#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "resources/picture_viewer.h"
#include "shell/startup.h"

inline int fuzzDisplayConfig(const uint8_t* data, size_t size) {
    fuzz_support::beginInput();
    fuzz_support::writeInputFile("RESOURCE.CFG", data, size);
    // 77 lies outside 0 to 3, so a read that leaves the variable unset aborts below.
    displayCardType = 77;
    readDisplayConfig();
    if (displayCardType < 0 || displayCardType > 3) std::abort();
    // Low byte first, signed: 02 00 expects 2, while FF FF is -1 and expects 0, as does a file
    // under two bytes.
    int16_t stored = size >= 2 ? static_cast<int16_t>(data[0] | data[1] << 8) : 0;
    int16_t expected = stored >= 0 && stored <= 3 ? stored : 0;
    if (displayCardType != expected) std::abort();
    dosCloseAll();
    return 0;
}
