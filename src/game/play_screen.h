// The play screen drawn whole: a fresh backdrop of the current level beside
// the left panel, the board with its timers reset and open gates closed, the
// pips and the score, level, time and password fields. Also the panel and
// backdrop frame that the level manager's screen is built on. Stands on the
// board, its drawing and pips, the backdrop, the archive and the pointer.
#pragma once

// The play screen (panel entries 49 and 50); the pointer is shown at the end.
void drawPlayScreen();

// A fresh backdrop of gameState.level (built, not drawn) and the left panel
// from two archive entries, the lower one from row `split` on, with the
// separator line just above it. The pointer stays hidden.
void drawSplitPanel(int topEntry, int bottomEntry, int split);

// The backdrop as built last, at its place beside the panel.
void drawBackdrop();
