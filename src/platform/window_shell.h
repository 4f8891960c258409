// What passes between the game and the window beyond the screen, the keys
// and the mouse: the window's title, which the game may change, and the
// files dropped on the window, which the game takes when it is ready for
// them. The backend sets and reads these; without a window they are only
// kept. Stands on the session recorder, which notes every drop.
#pragma once

#include <string>

// The title the window shows, and a count that changes with every new one
// (the backend compares it with the one it showed).
void setWindowTitle(const std::string& title);
const std::string& windowTitle();
unsigned windowTitleChanges();

// A file dropped on the window (or given by an input script): the latest
// one waits until it is taken.
void enterDroppedFile(const std::string& path);
bool droppedFileWaiting();
// The waiting file's path, and no file waits afterwards; empty when none.
std::string takeDroppedFile();
