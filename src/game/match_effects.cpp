// Match effects.
//
// NOT YET DRAWING: these bodies are placeholders so that the match rules and
// the play loop can be built and tested; they draw nothing, take no time and
// leave the cell timers as they are (an opened gate stays open). The path
// drawing, the removal animation, the tile hop and the gate animation
// replace them.
#include "game/match_effects.h"

void drawPath(int, int, int, int, int, int, int, int, int) {}

void explodePair(int, int, int, int) {}

// Not yet built: draws nothing.
void liftTile(int, int) {}

// Not yet built: draws nothing.
void dropTile(int, int) {}

// Not yet built: the gate timers do not advance.
void animateCells() {}
