// The key words waiting in the keyboard buffer, for tests that check what a
// script, a pad or a recording typed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/keyboard.h"

// Every key word waiting now, taken out in the order typed.
inline std::vector<uint16_t> takeQueuedKeys() {
    std::vector<uint16_t> words;
    uint16_t word = 0;
    while (biosKeyStatus(&word)) words.push_back(biosReadKey());
    return words;
}
