// The keyboard hook, installed for the whole run: it keeps Pause,
// Ctrl+Break, Num Lock and Scroll Lock away from the BIOS and removes Ctrl+C
// and Ctrl+S before the game can read them.
#pragma once

#include <cstdint>

// 0 installs the hook, any other value removes it.
void hookKeyboard(uint8_t flag);
