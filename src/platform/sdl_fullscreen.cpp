// Fullscreen through SDL where a window manager answers, by hand where none
// does, and the window's size as the X server has it.
#include "sdl_fullscreen.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <dlfcn.h>
#endif

namespace {

bool isFullscreen(SDL_Window* window) {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

SDL_Rect displayBounds(SDL_Window* window) {
    SDL_Rect bounds = {0, 0, 0, 0};
    int index = SDL_GetWindowDisplayIndex(window);
    if (index < 0 || SDL_GetDisplayBounds(index, &bounds) != 0) bounds = SDL_Rect{0, 0, 0, 0};
    return bounds;
}

void rememberWindowedPlace(SDL_Window* window, FullscreenState* state) {
    SDL_GetWindowPosition(window, &state->windowedX, &state->windowedY);
    SDL_GetWindowSize(window, &state->windowedWidth, &state->windowedHeight);
}

// The window at the place and size it had before fullscreen, SDL's idea of
// its size with it.
void restoreWindowedPlace(SDL_Window* window, const FullscreenState& state) {
    if (state.windowedWidth <= 0 || state.windowedHeight <= 0) return;
    SDL_SetWindowSize(window, state.windowedWidth, state.windowedHeight);
    SDL_SetWindowPosition(window, state.windowedX, state.windowedY);
}

// Whether the window really covers the display (true where the display
// cannot be asked: SDL's word is taken).
bool coversDisplay(SDL_Window* window) {
    int width = 0, height = 0;
    if (!hostWindowSize(window, &width, &height)) return true;
    SDL_Rect bounds = displayBounds(window);
    return width >= bounds.w && height >= bounds.h;
}

// Without a window manager a window may place itself: it goes borderless
// over the whole display.
void coverDisplayByHand(SDL_Window* window, FullscreenState* state) {
    SDL_SetWindowFullscreen(window, 0);
    SDL_Rect bounds = displayBounds(window);
    if (bounds.w <= 0 || bounds.h <= 0) {
        restoreWindowedPlace(window, *state);
        return;
    }
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    state->coveringByHand = true;
}

#if defined(SDL_VIDEO_DRIVER_X11)
using GetGeometry = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);

// XGetGeometry of the X library SDL has loaded (the program does not link
// it itself); nullptr when it is not loaded.
GetGeometry xGetGeometry() {
    static GetGeometry function = [] {
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return library ? reinterpret_cast<GetGeometry>(dlsym(library, "XGetGeometry")) : nullptr;
    }();
    return function;
}
#endif

}  // namespace

bool hostWindowSize(SDL_Window* window, int* width, int* height) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    GetGeometry getGeometry = xGetGeometry();
    if (getGeometry == nullptr) return false;
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!getGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth))
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
#else
    (void)window;
    (void)width;
    (void)height;
    return false;
#endif
}

void toggleWindowFullscreen(SDL_Window* window, FullscreenState* state) {
    if (state->coveringByHand) {
        state->coveringByHand = false;
        SDL_SetWindowBordered(window, SDL_TRUE);
        restoreWindowedPlace(window, *state);
        return;
    }
    if (isFullscreen(window)) {
        SDL_SetWindowFullscreen(window, 0);
        // A window manager gives the window its old size back; without one
        // SDL would keep the display's.
        restoreWindowedPlace(window, *state);
        return;
    }
    rememberWindowedPlace(window, state);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!coversDisplay(window)) coverDisplayByHand(window, state);
}
