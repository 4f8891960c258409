// Keys a script types as a person does. A line editor takes one key and
// drops the keys typed ahead of its echo, so a script's text must not be
// put into the keyboard all at once: each key word goes in only once the
// game has read every key before it (the keyboard is empty) and a short
// pause has passed since. The keys a script enters while typed keys are
// still to come queue behind them, so that all keep their order.
// The keys go in as a backend's do, and the session recorder writes each
// at the moment it went in. Stands on the keyboard buffer and its record of
// when the game last took a key; main thread only.
#pragma once

#include <cstdint>

// The pause after the game took a key before the next typed key goes in.
constexpr double TYPING_PAUSE = 0.05;

// Queues a key word (scan code, then character) to be typed.
void typeKeyWord(uint16_t word);

// Whether typed keys are still to go in.
bool typingPending();

// Puts in the next typed key if its moment has come at host time `now`
// (keys of a game that is not reading wait for it).
void attendTyping(double now);

// When the next typed key is due: a huge value while the game has not read
// the keys before it, or when nothing is queued.
double nextTypingTime();

// Forgets the queued keys.
void clearTyping();
