// The key words waiting in the keyboard buffer, and a headless host that
// keeps them as typed, for tests that check what a script, a pad or a
// recording typed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard.h"

// Every key word waiting now, taken out in the order typed.
inline std::vector<uint16_t> takeQueuedKeys() {
    std::vector<uint16_t> words;
    uint16_t word = 0;
    while (biosKeyStatus(&word)) words.push_back(biosReadKey());
    return words;
}

// The headless host with an empty keyboard and the keyboard hook out, so
// that every key word typed reaches the buffer as it is.
class QueuedKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        startHeadlessHost();
        clearKeyboard();
        setKeyboardHookInstalled(false);
    }
    void TearDown() override {
        clearKeyboard();
        stopHeadlessHost();
    }
};
