// The hot keys of the main menu, the play screen, the level manager and the
// layout editor: F1 switches the music on and off, F2 the speaker sounds,
// F10 hides everything behind a plain command prompt until Esc or F10.
// Stands on the music player and the speaker effects, the screen driver, the
// shared scratch buffer and the DOS console and keyboard.
#pragma once

#include <climits>

// The song F1 starts where a screen offers no music key: F1 then does
// nothing. songForLevel never gives this value.
constexpr int HOT_KEY_NO_MUSIC = INT_MIN;

// Runs the hot key `key` stands for (KEY_F1, KEY_F2, KEY_F10); other keys
// do nothing. `song` is the song F1 starts when it switches the music on
// (the current level's), or HOT_KEY_NO_MUSIC where F1 is not a hot key.
void runHotKey(int key, int song);

void toggleMusic(int song);  // F1: off, or on with `song` from its beginning
void toggleSound();          // F2
void bossScreen();           // F10: a plain command prompt until a key, then all back as it was
