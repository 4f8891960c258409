// The level countdown and the level bonus. timeLeft falls one unit every 18
// timer ticks while someone keeps calling tickCountdown; the speaker clicks
// once, twice or four times a unit as time runs low, and below 61 units the
// music speeds up every 10 units. Stands on the clock, the speaker effects,
// the music player, the game record and the power-up pips, and draws its
// fields with the font, around the pointer.
#pragma once

#include <cstdint>

constexpr int TICKS_PER_UNIT = 18;
constexpr int POINTS_PER_PAIR = 30;
constexpr int UNITS_PER_PAIR = 2;
constexpr int POINTS_PER_POWER_UP = 300;  // 50 steps of 6

// Tick count at which the current time unit began, and at which the click
// tests last ran.
extern uint32_t countdownStart;
extern uint32_t countdownLastTick;

// Starts a fresh unit now (start of a game, after lifting the specials).
void restartCountdown();

// One countdown step: clicks, the unit, the tempo step and the time field.
void tickCountdown();
// One countdown step, then whether any time is left (timeLeft at least 1):
// what an entry made while the level runs waits on.
bool countdownRunning();

// Counts the time left and the power-ups left into the score, with sound.
void awardLevelBonus();

// Redraws the score and time fields (colour 223 on 0), hiding the pointer
// while it lies over the field.
void drawScoreField();
void drawTimeField();
