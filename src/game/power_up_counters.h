// The pips beside the four power-up buttons: up to three per power-up, in
// the row y0 + 12k at x 4, 12 and 20 (the play screen uses y0 = 149, the
// layout editor 65). Pip k is the resident counter icon k; a place without
// its pip is an 8 x 8 square of colour 0. The pointer is hidden around the
// drawing and left as it was. Stands on the game record, the play screen's
// layout table, the resident icons of the archive, the bitmaps and the
// pointer.
#pragma once

// Draws the three pip places of power-up k (0..3; others do nothing): the
// pip at x 4 shows from a count of 3, at 12 from 2, at 20 from 1.
void drawPowerUpCounter(int y0, int k);
// drawPowerUpCounter for k = 0..3.
void drawPowerUpCounters(int y0);
