// The main menu, the outer loop of the program, and the hot keys that work
// on every screen: F1 music, F2 sound, F10 the boss screen.
#pragma once

// Runs the menu until the player chooses to quit.
void mainMenu();

void toggleMusic();  // F1
void toggleSound();  // F2
void bossScreen();   // F10: a plain command prompt until a key, then all back as it was

// The three items of the menu picture, top to bottom.
constexpr int MENU_PLAY = 0;
constexpr int MENU_LEVELS = 1;
constexpr int MENU_QUIT = 2;
constexpr int MENU_ITEM_COUNT = 3;

// Where the keys put the pointer for an item: x MENU_SPOT_X, y the item's.
constexpr int MENU_SPOT_X = 206;
int menuSpotY(int item);

// The item whose band holds the screen row y (the x of a point does not
// count), or -1 between and outside the bands.
int menuItemAt(int y);
