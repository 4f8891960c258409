// Match effects.
//
// NOT YET DRAWING: these bodies are placeholders so that the match rules can
// be built and tested; they draw nothing and take no time. The path drawing
// and the removal animation replace them.
#include "game/match_effects.h"

void drawPath(int, int, int, int, int, int, int, int, int) {}

void explodePair(int, int, int, int) {}
