// The play mode of the whole run, chosen by the command-line word: it sets
// how much time the levels give and, in the last mode, the power-ups. The
// level file applies it as each level is loaded for play. Stands on
// nothing.
#pragma once

#include <cstdint>

// The numbers are those of the command line's modes.
enum PlayMode : int16_t {
    PLAY_NORMAL = 0,
    PLAY_DOUBLE_TIME = 1,  // twice the stored time
    PLAY_FOUR_TIMES = 2,   // four times the stored time
    PLAY_ALL_TIME = 3,     // all the time there is and three of each power-up
};

extern PlayMode playMode;  // PLAY_NORMAL until start-up reads the command line
