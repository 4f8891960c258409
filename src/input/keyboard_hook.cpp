// Installing and removing the keyboard hook.
#include "input/keyboard_hook.h"

#include "platform/keyboard.h"

void hookKeyboard(uint8_t flag) { setKeyboardHookInstalled(flag == 0); }
