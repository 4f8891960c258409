// The main menu, the outer loop of the program, and the hot keys that work
// on every screen: F1 music, F2 sound, F10 the boss screen.
#pragma once

// Runs the menu until the player chooses to quit.
void mainMenu();

void toggleMusic();  // F1
void toggleSound();  // F2
void bossScreen();   // F10: a plain command prompt until a key, then all back as it was
