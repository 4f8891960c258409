// How a run ends before the program returns by itself: the two exceptions
// that unwind from deep inside the game to the program's entry. The game
// catches HostQuit to shut down as after the menu; the host's entry catches
// both. Plain types; they stand on nothing.
#pragma once

// Thrown from a poll or wait when the host asks the program to end (the
// window was closed, the script said quit, the headless time ran out).
// Thrown once; after that polls and waits return normally so that the
// shutdown sequence can run.
struct HostQuit {};

// Thrown by dosExit.
struct ProgramExit {
    int status;
};
