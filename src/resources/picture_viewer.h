// The full-screen picture viewer: shows a level's picture ("PICTURES\" +
// level number + ".Z") when the level is won, until the player dismisses it.
// The viewer takes over the display and the DAC; the caller hides the
// pointer before and afterwards sets the graphics mode again, restores the
// game palette and redraws.
#pragma once

// NOT YET BUILT: a placeholder that shows nothing and returns at once.
// Shows the picture file `path` (the name may be changed in place while the
// file is looked for) until the player dismisses it; a file that cannot be
// used shows nothing.
void viewPicture(char* path);
