// Process-wide settings made at start-up: the command-line word, the display
// card of "RESOURCE.CFG" and the picture viewer's memory bands. The sound and
// input flags live with their owners (soundOn, mousePresent, musicOn).
#pragma once

#include <cstdint>

extern int16_t playMode;         // 0 normal, 1 double time, 2 four times, 3 all time and power-ups
extern int16_t lastLockedLevel;  // levels 1..this cannot be edited (27; 0 unlocks all)
extern int16_t displayCardType;  // 0..3, from "RESOURCE.CFG"

constexpr int PICTURE_BAND_SIZE = 64000;
extern uint8_t* pictureBands[4];
