#include "levels/level_manager.h"

// NOT YET BUILT: the level manager's screens come with their own work; until
// then the menu item returns straight to the menu.
void runLevelManager() {}
