// The whole run behind the program's entry: start-up brings the machine
// into the state every screen takes for granted, shutdown undoes it; the two
// fatal start-up failures end the program with a message and status 1.
// Stands on the layers below: the platform's files, console, mouse and
// random numbers, the music and delays, the screen driver, the keyboard hook
// and the pointer, the archive and backdrop, the level file and its changes,
// the demonstration and the level manager; and beside it on the title and
// the main menu.
#pragma once

// The hidden command-line words (their effects in readCommandLine).
constexpr const char* UNLOCK_WORD = "Fox";      // every level may be edited
constexpr const char* ALL_TIME_WORD = "owl";    // all time and power-ups
constexpr const char* ALL_TIME_WORD_UPPER = "OWL";

// Sets playMode and lastLockedLevel from the command line: only a single
// argument counts, and only its leading characters ("kid"/"KID" double
// time, "baby"/"BABY" four times, the words above).
void readCommandLine(int argc, char** argv);

// displayCardType from "RESOURCE.CFG": a signed 16-bit little-endian number
// 0..3; a missing or short file, or any other number, gives 0.
void readDisplayConfig();

// Reserves pictureBands 0 and 1 from the heap and points bands 2 and 3 at
// the backdrop buffer and scratchBuffer: 0, or -1 when memory ran out.
int reservePictureBands();
void releasePictureBands();

// The fatal failures: text mode, the message, and the end with status 1
// (the keyboard hook removed and the music driver stopped for the second).
[[noreturn]] void failForMemory();
[[noreturn]] void failForResources();

// Start-up up to the loaded resident graphics.
void startUp(int argc, char** argv);

// Undoes a change of the level set that a crash cut short and deletes the
// temporary copies interrupted saves left behind (level_change.h).
void recoverInterruptedSaves();

// What runs between start-up and shutdown: the demonstration, then the
// interrupted saves are recovered, the level file is opened and the main
// menu runs until the player quits.
void runSession();

// Closes the level file, removes the keyboard hook, stops the music driver
// and returns to text mode.
void shutDown();

// The whole run: start-up, the session, shutdown (also when the host asks
// the program to end). The status of a normal end is 0.
int pairpixMain(int argc, char** argv);
