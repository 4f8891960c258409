// The contact sheet of a level set: every level's board drawn small over a
// shaded backdrop, ordinary tiles as coloured squares with their kind's
// number, gates striped, walls as bricks, with the level's number, name,
// password, time and difficulty beneath.
#pragma once

#include <string>
#include <vector>

#include "game/level_file.h"

struct PreviewEntry {
    LevelRecord record;
    std::string name;
    int difficulty = 0;  // percent of random games that got stuck
};

// Writes the sheet as a PNG; 0 on success, -1 when the file cannot be written.
int writeContactSheet(const std::string& path, const std::vector<PreviewEntry>& entries);
