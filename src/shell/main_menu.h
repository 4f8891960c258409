// The main menu, the outer loop of the program: it starts the games, shows
// the final score of a game that ended in the high-score table, opens the
// level manager, offers the hot keys F1, F2 and F10, and offers to play a
// level pack dropped on the window. Stands on the play loop, the level
// manager, the level packs, the high-score table, the menu's picture, the
// hot keys, the input and pointer, the music player and the speaker effects.
#pragma once

// Runs the menu until the player chooses to quit.
void mainMenu();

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
