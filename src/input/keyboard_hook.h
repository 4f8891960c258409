// The keyboard hook, installed for the whole run: it removes Ctrl+C and
// Ctrl+S before the game can read them (Pause, Ctrl+Break, Num Lock and
// Scroll Lock never reach the game, hooked or not). Stands on the keyboard
// buffer of the platform layer.
#pragma once

#include <cstdint>

// 0 installs the hook, any other value removes it.
void hookKeyboard(uint8_t flag);
