// Fullscreen on and off for the window backend's window, also on a display
// without a window manager. There a fullscreen request changes nothing on
// the screen while SDL takes the window for the display's size, and leaving
// fullscreen leaves SDL at that size: the picture would be laid out for the
// whole display inside the window. So the size the window really has is
// asked of the display where the display can say (X11); a request nobody
// answered is undone and the window is made to cover the display by hand,
// and leaving puts the window back at the size and place it had before.
// Stands on SDL and, on X11, the X library SDL has loaded.
#pragma once

#include <SDL.h>

struct FullscreenState {
    bool coveringByHand = false;  // the window covers the display without SDL's fullscreen
    // Where the window was before it went fullscreen.
    int windowedX = 0, windowedY = 0, windowedWidth = 0, windowedHeight = 0;
};

// Fullscreen on when it is off, off when it is on; the caller draws anew.
void toggleWindowFullscreen(SDL_Window* window, FullscreenState* state);

// The size of the window on the display as the display reports it; false
// where it cannot be asked (a video driver other than X11).
bool hostWindowSize(SDL_Window* window, int* width, int* height);
