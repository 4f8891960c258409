// The soak: the whole program, in this process, on the headless backend,
// driven by a seeded random player for hours of game time. The player sits
// in the backend's pump: every few tens of milliseconds of game time it
// checks the invariants and then takes its next step (a key, a click, a
// drag, a typed number or name), weighted towards what reaches the deep
// screens. The run is cut into chunks; each chunk starts the program anew
// from the files the last one left (RESOURCE.LVL, RESOURCE.HI, PICTURES\),
// and the files are checked between chunks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soak {

struct SoakSettings {
    uint32_t seed = 1;
    double gameSeconds = 600;    // game time to cover, over all chunks
    double chunkSeconds = 1200;  // game time limit of one start of the program
    bool verbose = false;        // one line per chunk on standard output
};

// What the screens were visited for (steps taken while each showed).
enum Screen { SCREEN_PLAY, SCREEN_MENU, SCREEN_MANAGER, SCREEN_EDITOR, SCREEN_OTHER, SCREEN_COUNT };

struct SoakReport {
    double gameSeconds = 0;     // game time covered
    double realSeconds = 0;
    int chunks = 0;             // starts of the program
    int64_t steps = 0;          // player steps, each after an invariant check
    int64_t screenSteps[SCREEN_COUNT] = {};
    int64_t pairsOffered = 0;   // connectable pairs the player clicked
    int64_t levelsWon = 0;      // levels left with the board cleared
    int64_t gamesEnded = 0;     // games that reached the "TOP 20" table
    int64_t deafSteps = 0;      // presses the screen did not read (an entry field waited)
    int64_t levelWrites = 0;    // changes of RESOURCE.LVL seen between steps
    int64_t pictureWrites = 0;  // level pictures written or changed
    int minLevelCount = 0, maxLevelCount = 0;
    std::vector<std::string> failures;  // broken invariants, with seed, chunk and time
    std::string lastSteps;              // the player's last steps before the first failure
};

// Runs the soak in the current directory, which must hold the data set
// (RESOURCE.Z, RESOURCE.LVL, RESOURCE.MUS, PICTURES\).
SoakReport runSoak(const SoakSettings& settings);

// The figures as a few lines of text.
std::string describeReport(const SoakSettings& settings, const SoakReport& report);

}  // namespace soak
