// The main menu's picture. Stands on the archive and the pointer.
#pragma once

// The main menu picture (entry 71) without changing the palette; pointer
// shape 1, shown.
void drawMenuScreen();
