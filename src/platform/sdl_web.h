// The window backend's ties to the web page, in the browser build
// (emscripten); on the desktop these do nothing. The page (web/) wakes a
// sleeping game on its input events, and copies the player's folder into
// the browser's storage when the game has saved; a file the player opens
// on the page (a level pack) comes to the game as a file dropped on the
// window. Stands on emscripten's asyncify sleep, the DOS files' saved hook
// and the window's dropped file.
#pragma once

// Whether the program runs in a browser.
bool webPage();

// Sleeps until an input event comes to the page or `seconds` pass, with the
// page's loop running meanwhile.
void webSleepUntilEvent(double seconds);

// Stops and starts again the page's sound output (its audio context), so
// that silence costs the page nothing.
void webSuspendSound();
void webResumeSound();

// From now on every save of the game is handed to the page's storage, and
// the player's folder as it is now once.
void webStartFolderSync();
