// One game at a time on a folder of the game's files. A game, and every
// tool that writes into such a folder, takes the folder's lock first and
// holds it until it ends; a second one finds it taken and leaves without
// touching a file. The host drops the lock when its holder ends in any
// way, so a killed game never locks anyone out.
//
// On the desktop the lock is an advisory lock of the host on the folder
// itself (no file is made for it); on a network file system it guards
// against a second game on the same machine. Stands on POSIX files.
#pragma once

#include <string>

constexpr int FOLDER_LOCK_TAKEN = 0;
constexpr int FOLDER_LOCK_IN_USE = -1;       // another game or tool holds it
constexpr int FOLDER_LOCK_UNAVAILABLE = -2;  // no such folder, or its host offers no lock

// Takes the lock of `folder` for the rest of the run (taking it again, for
// the same folder, is TAKEN at once). A lock held on another folder is given
// up first.
int lockGameFolder(const std::string& folder);
// Gives the lock up (tests; a run's end does it by itself).
void unlockGameFolder();

// What a second game or tool says when the lock is taken.
std::string folderInUseText(const std::string& folder);
