// Where the game plays: the folder of its data files, made the current
// directory before the program starts. Stands on the host's file system
// (POSIX), its folder lookup by name whatever the case, and the environment.
//
// The built-in data set is the one the build generated (a folder "data"
// beside the executable) or the one a package installed (share/pairpix
// beside the executable's bin/). The player's folder,
// ${XDG_DATA_HOME:-~/.local/share}/pairpix, is filled from it: a file of the
// set that the player's folder lacks is copied in; the player's own files
// (levels, scores, the display setting, pictures) are never replaced; the
// fixed graphics and music are brought up to date. Names are matched
// whatever their case, so a player's "resource.lvl" or "pictures/" counts as
// the file or folder of that name.
#pragma once

#include <string>

enum GameFolderResult {
    GAME_FOLDER_OK = 0,
    GAME_FOLDER_NO_PLAYER_FOLDER = -1,   // it cannot be created or entered
    GAME_FOLDER_COPY_FAILED = -2,        // one or more files could not be copied
    GAME_FOLDER_IN_USE = -3,             // another game holds the folder's lock
};

// What one fill of the player's folder did.
struct FolderFillReport {
    int copied = 0;      // files that were absent and are there now
    int refreshed = 0;   // fixed files replaced by the shipped version
    int kept = 0;        // files left as the player has them
    int failed = 0;      // files that could not be copied (the first is named)
    std::string firstFailure;
};

// The built-in data folder for an executable at `executablePath`:
// PAIRPIX_DATA when set, else "data" beside it, else "../share/pairpix"
// from its folder; only a folder holding RESOURCE.Z counts. Empty when none.
std::string findBuiltInData(const std::string& executablePath);

// The running program's executable (empty when the host does not say).
std::string runningExecutable();

// The player's folder: PAIRPIX_HOME when set, else pairpix under
// XDG_DATA_HOME (when that is an absolute path), else under
// $HOME/.local/share. Empty when neither is known.
std::string playerFolder();

// Whether `folder` holds any of the game's own RESOURCE files (whatever
// their case): a folder set up to play in as it is.
bool isGameFolder(const std::string& folder);

// The folder of the game's files that the file `path` lies in: its own
// folder, or the one above a "PICTURES" folder (whatever its case), when
// that is a game folder; "" when it lies in none.
std::string gameFolderOfFile(const std::string& path);

// For a command-line tool about to write `path`: takes the lock of the
// game folder it lies in (folder_lock.h) and keeps it. False, with the
// reason on standard error after `tool`'s name, when a game holds it.
bool lockGameFolderOfFile(const char* tool, const std::string& path);

// Creates `player` (and its parents) and fills it from `builtIn` as
// described above. While the folder holds the record of an interrupted
// change of the level set ("RESOURCE.LVJ" or "RESOURCE.LVD"), the player's
// own files are not filled in: the names that change had freed are its own.
// The fill takes the folder's lock first (folder_lock.h) and keeps it; a
// folder another game holds is left untouched (GAME_FOLDER_IN_USE). Every file is written under a temporary name, put on the
// disk and only then renamed into place; no file is written through a
// symbolic link, and an entry that is a link is left alone. GAME_FOLDER_OK,
// or a failure with the report saying what was done.
int fillPlayerFolder(const std::string& builtIn, const std::string& player, FolderFillReport* report);

// At program start: unless PAIRPIX_HOME names the player's folder, the
// current directory stays where the game is when it is a game folder of the
// player's own (not the built-in data, the player's folder nor the home
// folder); otherwise the player's folder is filled from the
// built-in data and entered. Relative paths in PAIRPIX_SCRIPT, PAIRPIX_WAV
// and PAIRPIX_RECORD keep naming files of the folder the program was started
// in.
// The folder played in is locked (folder_lock.h) before anything in it is
// read or written, for the whole run.
// Problems are reported on standard error; GAME_FOLDER_NO_PLAYER_FOLDER
// means the game cannot start, GAME_FOLDER_IN_USE that another game plays
// there (nothing was touched; `refusal`, when given, gets what was said).
int enterGameFolder(std::string* refusal = nullptr);

// The folder of the installed level packs: "packs" in the player's folder
// (empty when that is not known). Each pack is a game folder of its own.
std::string packsFolder();

// Fills the folder of a level pack from `builtIn` as the player's folder is
// filled, but only with the fixed graphics, the music and the display
// setting: the pack's levels and pictures are its own, and none of the
// built-in set's are put beside them.
int fillPackFolder(const std::string& builtIn, const std::string& pack, FolderFillReport* report);

// Fills the folder of an installed pack and makes it the current directory,
// relative paths in the environment kept as enterGameFolder keeps them; the
// pack's folder is locked first, as the player's is (GAME_FOLDER_IN_USE, with
// `refusal` told, when another game plays it).
int enterPackFolder(const std::string& pack, std::string* refusal = nullptr);
