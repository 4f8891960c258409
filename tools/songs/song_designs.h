// The five songs of the game. Song 4 is the title and menu song; songs
// 0..3 play during the levels.
#pragma once

#include "cmf_song.h"

constexpr int SONG_COUNT = 5;

Song composeSong(int number);
