// Checks of a level set as a level designer's file holds it: the file's
// count and sizes, legal tile codes, even counts of every kind, passwords,
// and what the solver says about each board.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/level_file.h"
#include "solver.h"

// Results of readLevelSet.
constexpr int SET_OK = 0;
constexpr int SET_NO_COUNT = -1;    // shorter than the 2-byte count
constexpr int SET_BAD_COUNT = -2;   // the count is negative
constexpr int SET_TRUNCATED = -3;   // fewer whole records than the count says

// The records of a "RESOURCE.LVL" image. On SET_TRUNCATED `levels` holds
// the whole records that are there; `storedCount` is the count as stored.
struct LevelSet {
    int storedCount = 0;
    std::vector<LevelRecord> levels;
};
int readLevelSet(const std::vector<uint8_t>& bytes, LevelSet* set);
// The file image of a set: its count, then the records in order.
std::vector<uint8_t> levelSetBytes(const std::vector<LevelRecord>& levels);

Board boardOf(const LevelRecord& record);

// 0 when every cell holds 0..45 or empty; else -1.
int checkTileCodes(const Board& b);
// 0 when every ordinary kind and every gate kind appears an even number of
// times; else -1.
int checkKindCounts(const Board& b);

// Results of checkPassword.
constexpr int PASSWORD_OK = 0;
constexpr int PASSWORD_BAD_CHARACTER = -1;  // not A-Z or 0-9
constexpr int PASSWORD_UNSET = -2;          // "????"
int checkPassword(const char password[LEVEL_PASSWORD_LENGTH]);

// What a board holds.
struct BoardFacts {
    int kinds = 0;   // distinct ordinary kinds
    int tiles = 0;   // ordinary tiles
    int gates = 0;
    int walls = 0;
};
BoardFacts boardFacts(const Board& b);

// Everything `pairpix-levels check` says about one level.
struct LevelVerdict {
    int number = 0;
    BoardFacts facts;
    bool numberMatches = false;  // stored number equals the position
    bool codesLegal = false;
    bool countsEven = false;
    int passwordResult = PASSWORD_OK;
    bool passwordUnique = false;
    int solveResult = SOLVE_NO_ORDER;
    int randomClears = 0;  // of `playouts` random games
    int playouts = 0;
};
bool levelPassed(const LevelVerdict& verdict);
// The share of random games that got stuck, in whole percent (0 when no
// game was played).
int difficultyPercent(const LevelVerdict& verdict);

constexpr int CHECK_PLAYOUTS = 200;
constexpr uint32_t CHECK_SEED = 20240601u;

// Checks level `index` (0-based) of the set; the password is compared with
// every other level's.
LevelVerdict checkLevel(const LevelSet& set, int index, int playouts, uint32_t seed);
