// When a poll that found nothing may let the processor sleep, and until
// when. Shared by the backends so that the window and the virtual clock
// agree on it.
//
// A step of an animation polls a few times between its waits; those polls
// cost nothing, so that every step lasts just its wait. Once the game has
// polled many times in a row without waiting it is doing nothing but wait
// for the player: then the host sleeps until input arrives or the next
// moment at which anything the game looks at changes by itself (a script
// command, and the next BIOS tick while the game reads the tick count).
// Stands on the clock's tick arithmetic, the input script, the repeats of
// the game pads and the keyboard and mouse input waiting for the game; main
// thread only.
#pragma once

#include <cstdint>

// Empty polls in a row, without a wait between them, that cost nothing.
constexpr int FREE_EMPTY_POLLS = 16;

// The game waited (any length, even none left): its polls are free again.
void noteGameWaited();

// A poll found nothing new. True when the game has polled FREE_EMPTY_POLLS
// times in a row without waiting, so that this poll may sleep. Input that
// has just come to wait for the game (a key taken in by the mouse's poll)
// makes the polls free again, so that the next pass of the loop reads it;
// so does a tick the game watches and has not read yet.
bool noteEmptyPoll(double now);

// A poll found something new (a key, a mouse state, another tick): the game
// is busy with it, and its polls are free again.
void notePollFoundSomething();

// The game read the BIOS tick count at host time `now`.
void noteTickCountRead(double now);

// The earliest host time after `now` at which the game can see something
// change without input: the next script command, the next repeat of a held
// game pad direction and, while the game keeps reading the tick count (it
// did within the last quarter second), the next tick. A huge value when
// nothing is due.
double nextGameWakeTime(double now);

// For tests and a fresh backend: no poll counted, nothing read.
void resetWakeState();
