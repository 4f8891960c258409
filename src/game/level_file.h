// The level file "RESOURCE.LVL": a 2-byte level count followed by one
// 135-byte record per level, in level order. Loads put a record into the game
// in progress (GameState, Board, currentPassword and the reserved bytes);
// writes store the game state back. Insert and delete move the levels'
// picture files along with their records.
//
// Stands on the DOS file layer, the all-or-nothing level change, the names
// of the levels' pictures and the game record; a load also reaches the play
// mode, the music player and the pointer's range.
//
// Results: 0 success; LEVEL_IO_FAILED (-1) positioning, reading a whole
// record, writing or the file itself failed; LEVEL_OUT_OF_RANGE (-2) no such level;
// LEVEL_NUMBER_MISMATCH (-3) the stored number is not the level's position.
#pragma once

#include <cstdint>

constexpr int LEVEL_OK = 0;
constexpr int LEVEL_IO_FAILED = -1;
constexpr int LEVEL_OUT_OF_RANGE = -2;
constexpr int LEVEL_NUMBER_MISMATCH = -3;

// Record layout (little-endian numbers, no padding).
constexpr int LEVEL_RECORD_SIZE = 135;
constexpr int LEVEL_PASSWORD_LENGTH = 4;
constexpr int LEVEL_RESERVED_SIZE = 21;
constexpr int LEVEL_NUMBER_OFFSET = 0;
constexpr int LEVEL_TIME_OFFSET = 2;
constexpr int LEVEL_POWER_UPS_OFFSET = 4;
constexpr int LEVEL_LAYOUT_OFFSET = 12;
constexpr int LEVEL_PASSWORD_OFFSET = 110;
constexpr int LEVEL_RESERVED_OFFSET = 114;

constexpr int LEVEL_COUNT_SIZE = 2;   // the count at offset 0
constexpr int16_t MAX_LEVEL_COUNT = INT16_MAX;
constexpr int16_t MAX_TIME_LEFT = 9999;

// One level as it is stored.
struct LevelRecord {
    int16_t number;            // the level's 1-based position in the file
    int16_t timeLimit;         // countdown units of 18 timer ticks
    int16_t powerUpCounts[4];  // for side buttons 92..95
    int8_t layout[98];         // the Board: 91 cells, then 7 spare bytes
    char password[LEVEL_PASSWORD_LENGTH];
    uint8_t reserved[LEVEL_RESERVED_SIZE];
};

// The bytes of a record as they stand in the file, and back.
void encodeLevelRecord(const LevelRecord& record, uint8_t bytes[LEVEL_RECORD_SIZE]);
void decodeLevelRecord(const uint8_t bytes[LEVEL_RECORD_SIZE], LevelRecord* record);

// The open "RESOURCE.LVL". The count is read once at opening; afterwards the
// in-memory value is the one that counts and is written back whenever it
// changes.
struct LevelFile {
    int handle;          // -1 while not open
    int16_t levelCount;
    bool readOnly = false;  // opened for reading only: every write fails
};
extern LevelFile levelFile;

// The reserved bytes of the level last loaded, written back with it.
extern uint8_t levelReservedBytes[LEVEL_RESERVED_SIZE];

// Opens the file, for reading only when writing is refused; creates it
// (holding the in-memory count) only when no entry of its name is there.
int openLevelFile();
void closeLevelFile();

// Puts level n into the game state (with the play mode applied); in play
// with music on it also changes to the level's song. A record the file does
// not hold whole gives -1 and leaves the level in the state as it was.
int loadLevel(int n);
// Puts only level n's 98 layout bytes into the Board (-1 as for loadLevel).
int loadLayout(int n);
// Stores the game state as level n (n = levelCount + 1 extends the file).
// The record (and likewise the count whenever it changes) is written into a
// new copy of the file that takes its place only when complete: a write the
// disk cuts short leaves the file as it was.
int writeLevel(int n);
// Stores the game state as a new last level.
int appendLevel();
// Moves levels n..levelCount one place up and stores an empty level at n;
// the state then holds that level. Stored values move unchanged whatever
// the play mode. Records and pictures change together or not at all
// (level_change.h): on -1 every file is as it was.
int insertLevel(int n);
// Removes level n, moving the levels behind it one place down; the file is
// not shortened. The state then holds the former last level under its
// former number. All or nothing as for insertLevel.
int deleteLevel(int n);
// Empties the board; power-ups 3 each, time 100.
void clearLayout();
// Loads the first level whose password is `password` (4 characters, case
// matters): 1 when another level was loaded, 0 when none matched or the match
// is the current level, -1 when positioning failed.
int findLevelByPassword(const char* password);

// Deletes level n's picture files; renames level from's picture files to
// level to's names. Missing files are skipped.
void deleteLevelPictures(int n);
void renameLevelPictures(int from, int to);
