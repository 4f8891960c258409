/*
 * Defines the shell's shared settings; null bands are not yet reserved.
 */
#include "shell/shell_flags.h"

int16_t playMode = 0;
int16_t lastLockedLevel = 27;
int16_t displayCardType = 0;
uint8_t* pictureBands[4] = {nullptr, nullptr, nullptr, nullptr};
