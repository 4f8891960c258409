#include "game/demonstration.h"

// NOT YET BUILT: the demonstration comes with its own work; until then
// start-up goes straight on to the level file and the menu.
void runDemonstration() {}
