// The window's own icon: the 64 x 64 desktop icon the build drew, for
// window managers that take the icon from the window rather than from the
// desktop entry (and for a game started from its build folder, which has no
// installed entry). Stands on SDL2, stb_image, the game folder's path of the
// running program and the icon files beside it.
#pragma once

#include <string>

struct SDL_Window;

// The icon file for the program at `executablePath`: icons/hicolor/64x64/
// apps/<id>.png in its own folder (a build folder), else the same under
// ../share/icons/ (an installation). Empty when neither exists.
std::string windowIconFile(const std::string& executablePath);

// Gives the window the icon of the running program; without one (or with
// one that cannot be read) the window keeps the system's default.
void setWindowIcon(SDL_Window* window);
