// The run's play mode.
#include "game/play_mode.h"

PlayMode playMode = PLAY_NORMAL;
