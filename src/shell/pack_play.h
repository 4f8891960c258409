// Playing level packs: the program's pack arguments (a pack file to install
// and play, --pack NAME to play an installed one, --packs to list them) and
// a pack dropped on the window at the menu. A pack is played in its own
// folder under the player's folder ("packs/<name>"), with its own table of
// scores; the player's own levels, pictures and scores are not touched
// meanwhile. Stands on the level packs, the game's folder, the window's title
// and dropped files, the level file and its recovery, and the message box.
#pragma once

#include <string>

// What startFromPackArguments found.
constexpr int PACK_ARGUMENTS_NONE = -1;  // none: the game starts as usual
constexpr int PACK_ARGUMENTS_PLAY = -2;  // a pack's folder is now the current directory
// The pack file was refused (the reason on standard error): the game starts
// as usual, and its menu tells the player (showPackRefusal).
constexpr int PACK_ARGUMENTS_REFUSED = -3;
// Another game plays in the pack's folder: the program ends without
// touching a file, saying packFolderRefusal().
constexpr int PACK_ARGUMENTS_IN_USE = -4;

// Called before anything else with the program's arguments: a single
// argument ending in ".pairpix" installs that pack (a stranger's file,
// checked whole first) and enters its folder; "--pack NAME" enters an
// installed pack's folder; "--packs" lists the installed packs with their
// titles. Gives one of the four values above, or the status to end the
// program with (0 after the list; 1, with the reason on standard error, when
// the pack named is not installed; 2 for arguments it does not understand).
int startFromPackArguments(int argc, char** argv);

// What was said when the pack's folder was found in use by another game.
const std::string& packFolderRefusal();

// At the menu: asks whether to play the pack that waits as a dropped file;
// on yes installs it and goes on in its folder (the level file reopened
// there, the window's title the pack's). Anything else dropped is refused
// with a notice.
void offerDroppedPack();

// At the menu's start: the notice of a pack file refused at start-up, once.
void showPackRefusal();

// The window title while a pack of this title is played.
std::string packWindowTitle(const std::string& title);

// The player's levels (the levels and their pictures of the player's
// folder, whatever folder the game plays in) packed at the host path `out`
// with `title`, read back whole, as `pairpix-levels pack` makes a pack. The
// web page calls it, between two steps of the game, to offer the player's
// folder as a download; gives a PACK_ result, the reason on standard error.
extern "C" int pairpix_save_player_levels(const char* out, const char* title);
