// The level manager's frame: a fresh backdrop of the current level beside
// the manager's panel (entries 51 and 52) with the level number, time
// allowance, password and pips. The caller draws the board. Stands on the
// play screen's panel and backdrop frame, the board, the pips and the
// panels' layout.
#pragma once

// Draws the frame; the pointer is shown at the end.
void drawEditorScreen();
