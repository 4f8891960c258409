// Records as bytes, the level file's reads and its writes made through new
// copies, insert and delete with their pictures, and the password search.
#include "game/level_file.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "game/board.h"
#include "game/level_change.h"
#include "game/play_mode.h"
#include "input/pointer.h"
#include "platform/dos_file.h"
#include "resources/level_pictures.h"
#include "sound/music.h"
#include "ui/scratch_buffer.h"
#include "ui/screen_driver.h"

LevelFile levelFile = {-1, 0, false};
uint8_t levelReservedBytes[LEVEL_RESERVED_SIZE] = {};

namespace {

const char* const PICTURE_EXTENSION = ".Z";
const char* const COMPANION_EXTENSION = ".ZDX";

constexpr int16_t CLEARED_TIME_LIMIT = 100;
constexpr int16_t CLEARED_POWER_UPS = 3;
constexpr int16_t FREE_PLAY_POWER_UPS = 3;

int16_t getInt16(const uint8_t* bytes) {
    return static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
}

void putInt16(uint8_t* bytes, int16_t value) {
    uint16_t bits = static_cast<uint16_t>(value);
    bytes[0] = static_cast<uint8_t>(bits & 0xFF);
    bytes[1] = static_cast<uint8_t>(bits >> 8);
}

bool isStoredLevel(int n) { return n >= 1 && n <= levelFile.levelCount; }

int32_t recordOffset(int n) {
    return LEVEL_COUNT_SIZE + static_cast<int32_t>(LEVEL_RECORD_SIZE) * (n - 1);
}

bool seekTo(int32_t offset) {
    return levelFile.handle >= 0 && dosSeek(levelFile.handle, offset, DOS_SEEK_SET) == offset;
}

// ---- Writes that a full disk cannot tear ----
//
// The count and a record rewritten in place would be left half old, half
// new by a write the disk cuts short (a count torn after its first byte can
// read 0: every level gone). Such a change is made in a new copy of the
// file beside it, which takes the file's place only once it is complete.

// newCopyName of the level file: the copy an insert or delete stages.
const char* const NEW_COPY_NAME = "RESOURCE.LV$";
constexpr int32_t COPY_CHUNK = 512;

// Copies bytes [from, to) of the level file into `copy`.
bool copyRange(int copy, int32_t from, int32_t to) {
    uint8_t chunk[COPY_CHUNK];
    if (!seekTo(from)) return false;
    for (int32_t at = from; at < to;) {
        int32_t wanted = std::min(COPY_CHUNK, to - at);
        if (dosRead(levelFile.handle, chunk, wanted) != wanted) return false;
        if (dosWrite(copy, chunk, wanted) != wanted) return false;
        at += wanted;
    }
    return true;
}

// Zero bytes up to `count` (a record placed behind the end of a short file).
bool writeZeros(int copy, int32_t count) {
    uint8_t zeros[COPY_CHUNK] = {};
    for (int32_t left = count; left > 0;) {
        int32_t n = std::min(COPY_CHUNK, left);
        if (dosWrite(copy, zeros, n) != n) return false;
        left -= n;
    }
    return true;
}

// A new copy of the level file, flushed and closed; false (and the copy
// gone) when any write failed.
bool finishCopy(int copy, bool written) {
    if (written && dosFlush(copy) != 0) written = false;
    if (dosClose(copy) != 0) written = false;
    if (!written) dosDelete(NEW_COPY_NAME);
    return written;
}

// Opens the file for reading and writing, or for reading only when writing
// is refused (a read-only file, folder or disk): play still works.
int openExistingFile() {
    levelFile.readOnly = false;
    levelFile.handle = dosOpen(LEVEL_FILE_NAME, DOS_READ_WRITE);
    if (levelFile.handle < 0) {
        levelFile.handle = dosOpen(LEVEL_FILE_NAME, DOS_READ);
        levelFile.readOnly = levelFile.handle >= 0;
    }
    return levelFile.handle >= 0 ? LEVEL_OK : LEVEL_IO_FAILED;
}

// Whether the file may be written: open for writing, and no interrupted
// change of the level set waiting to be undone.
bool canWrite() { return levelFile.handle >= 0 && !levelFile.readOnly && recoverLevelChange() >= 0; }

// The file with `count` bytes at `offset` replaced (or appended), written
// as a new copy and put in the file's place; the handle then refers to it.
// On any failure the file is as it was and the copy is gone.
int replaceBytes(int32_t offset, const uint8_t* bytes, int32_t count) {
    if (!canWrite()) return LEVEL_IO_FAILED;
    int32_t size = dosSeek(levelFile.handle, 0, DOS_SEEK_END);
    if (size < 0) return LEVEL_IO_FAILED;
    int copy = dosCreateNew(NEW_COPY_NAME);
    if (copy < 0) return LEVEL_IO_FAILED;
    int32_t end = offset + count;
    bool written = copyRange(copy, 0, std::min(offset, size)) && writeZeros(copy, offset - std::min(offset, size)) &&
                   dosWrite(copy, bytes, count) == count && (end >= size || copyRange(copy, end, size));
    if (!finishCopy(copy, written)) return LEVEL_IO_FAILED;
    if (dosReplace(NEW_COPY_NAME, LEVEL_FILE_NAME) != 0) {
        dosDelete(NEW_COPY_NAME);
        return LEVEL_IO_FAILED;
    }
    dosClose(levelFile.handle);
    return openExistingFile();
}

int storeCount(int16_t count) {
    uint8_t bytes[LEVEL_COUNT_SIZE];
    putInt16(bytes, count);
    return replaceBytes(0, bytes, LEVEL_COUNT_SIZE);
}

// The record's fields after the number, in file order.
void takeLevelFields(const uint8_t* bytes) {
    gameState.timeLeft = getInt16(bytes + LEVEL_TIME_OFFSET);
    for (int i = 0; i < 4; ++i) gameState.powerUps[i] = getInt16(bytes + LEVEL_POWER_UPS_OFFSET + 2 * i);
    std::memcpy(board.cells, bytes + LEVEL_LAYOUT_OFFSET, BOARD_BYTES);
    std::memcpy(currentPassword, bytes + LEVEL_PASSWORD_OFFSET, LEVEL_PASSWORD_LENGTH);
    currentPassword[LEVEL_PASSWORD_LENGTH] = '\0';
    std::memcpy(levelReservedBytes, bytes + LEVEL_RESERVED_OFFSET, LEVEL_RESERVED_SIZE);
}

void applyPlayMode() {
    int32_t time = gameState.timeLeft;
    if (playMode == PLAY_DOUBLE_TIME) time *= 2;
    if (playMode == PLAY_FOUR_TIMES) time *= 4;
    // A negative stored time stays negative when multiplied: it must not wrap.
    gameState.timeLeft = static_cast<int16_t>(std::clamp<int32_t>(time, INT16_MIN, MAX_TIME_LEFT));
    if (playMode == PLAY_ALL_TIME) {
        gameState.timeLeft = MAX_TIME_LEFT;
        std::fill(std::begin(gameState.powerUps), std::end(gameState.powerUps), FREE_PLAY_POWER_UPS);
    }
}

// A stored record into the game state; the play mode is applied when asked.
void putRecordIntoState(const uint8_t* bytes, bool withPlayMode) {
    gameState.level = getInt16(bytes + LEVEL_NUMBER_OFFSET);
    takeLevelFields(bytes);
    if (withPlayMode) applyPlayMode();
}

// The whole of record n; false when positioning fails or the file ends
// inside it (a count larger than the records, a record cut short).
bool readRecord(int n, uint8_t bytes[LEVEL_RECORD_SIZE]) {
    return seekTo(recordOffset(n)) && dosRead(levelFile.handle, bytes, LEVEL_RECORD_SIZE) == LEVEL_RECORD_SIZE;
}

// Reads record n into the game state; the play mode is applied when asked.
// A record the file does not hold whole changes nothing.
int readLevelIntoState(int n, bool withPlayMode) {
    if (!isStoredLevel(n)) return LEVEL_OUT_OF_RANGE;
    uint8_t bytes[LEVEL_RECORD_SIZE];
    if (!readRecord(n, bytes)) return LEVEL_IO_FAILED;
    if (getInt16(bytes + LEVEL_NUMBER_OFFSET) != n) {
        gameState.level = getInt16(bytes + LEVEL_NUMBER_OFFSET);
        return LEVEL_NUMBER_MISMATCH;
    }
    putRecordIntoState(bytes, withPlayMode);
    return LEVEL_OK;
}

// A loaded level starts with the pointer free to move over the whole screen.
void resetPointerRangeForLevel() { setPointerRange(0, SCREEN_WIDTH - 2, 0, SCREEN_HEIGHT - 2); }

void clearCellTimers() { std::fill(std::begin(cellTimers), std::end(cellTimers), int16_t{0}); }

void changeSongForLevel(int n) {
    if (gameState.inPlay != 1 || musicOn != 1) return;
    if (n != 1) stopSong();
    if (loadSong(songForLevel(n)) == 0) playSong();
}

// Level n's record from the game state.
void encodeStateRecord(int n, uint8_t bytes[LEVEL_RECORD_SIZE]) {
    LevelRecord record;
    record.number = static_cast<int16_t>(n);
    record.timeLimit = gameState.timeLeft;
    std::copy(std::begin(gameState.powerUps), std::end(gameState.powerUps), record.powerUpCounts);
    std::memcpy(record.layout, board.cells, BOARD_BYTES);
    std::memcpy(record.password, currentPassword, LEVEL_PASSWORD_LENGTH);
    std::memcpy(record.reserved, levelReservedBytes, LEVEL_RESERVED_SIZE);
    encodeLevelRecord(record, bytes);
}

// ---- Insert and delete ----
//
// Both rewrite a run of records and move a run of picture files. They are
// made as one change of the level set (level_change.h): a complete new copy
// of the level file and the pictures' new names are staged, then switched
// all at once; a failure anywhere, or a kill, leaves every file as before.

bool writeCount(int copy, int16_t count) {
    uint8_t bytes[LEVEL_COUNT_SIZE];
    putInt16(bytes, count);
    return dosWrite(copy, bytes, LEVEL_COUNT_SIZE) == LEVEL_COUNT_SIZE;
}

// Records from..to of the file into `copy`, renumbered by `shift`; the
// stored values move unchanged whatever the play mode.
bool copyRecordsShifted(int copy, int from, int to, int shift) {
    uint8_t bytes[LEVEL_RECORD_SIZE];
    for (int b = from; b <= to; ++b) {
        if (!readRecord(b, bytes)) return false;
        putInt16(bytes + LEVEL_NUMBER_OFFSET, static_cast<int16_t>(b + shift));
        if (dosWrite(copy, bytes, LEVEL_RECORD_SIZE) != LEVEL_RECORD_SIZE) return false;
    }
    return true;
}

// The new level put in at n: an empty board, time 100, three of each
// power-up, and the spare layout bytes, password and reserved bytes of the
// level that stood at n.
bool makeInsertedRecord(int n, uint8_t bytes[LEVEL_RECORD_SIZE]) {
    if (!readRecord(n, bytes)) return false;
    putInt16(bytes + LEVEL_NUMBER_OFFSET, static_cast<int16_t>(n));
    putInt16(bytes + LEVEL_TIME_OFFSET, CLEARED_TIME_LIMIT);
    for (int i = 0; i < 4; ++i) putInt16(bytes + LEVEL_POWER_UPS_OFFSET + 2 * i, CLEARED_POWER_UPS);
    std::memset(bytes + LEVEL_LAYOUT_OFFSET, static_cast<uint8_t>(EMPTY), BOARD_CELLS);
    return true;
}

// The new copy of the file with a level put in at n.
bool writeInsertedCopy(int n, uint8_t inserted[LEVEL_RECORD_SIZE]) {
    int16_t count = levelFile.levelCount;
    if (!makeInsertedRecord(n, inserted)) return false;
    int copy = dosCreateNew(NEW_COPY_NAME);
    if (copy < 0) return false;
    bool written = writeCount(copy, static_cast<int16_t>(count + 1)) &&
                   copyRange(copy, LEVEL_COUNT_SIZE, recordOffset(n)) &&
                   dosWrite(copy, inserted, LEVEL_RECORD_SIZE) == LEVEL_RECORD_SIZE &&
                   copyRecordsShifted(copy, n, count, 1);
    return finishCopy(copy, written);
}

// The new copy of the file without level n. The last record stays behind
// the count (the file keeps its length); `last` gets it.
bool writeDeletedCopy(int n, uint8_t last[LEVEL_RECORD_SIZE]) {
    int16_t count = levelFile.levelCount;
    int32_t size = dosSeek(levelFile.handle, 0, DOS_SEEK_END);
    if (size < 0 || !readRecord(count, last)) return false;
    int copy = dosCreateNew(NEW_COPY_NAME);
    if (copy < 0) return false;
    bool written = writeCount(copy, static_cast<int16_t>(count - 1)) &&
                   copyRange(copy, LEVEL_COUNT_SIZE, recordOffset(n)) &&
                   copyRecordsShifted(copy, n + 1, count, -1) && copyRange(copy, recordOffset(count), size);
    return finishCopy(copy, written);
}

// Stages picture k to take the pictures of level `source` (0: none).
bool stagePicturesFrom(int k, int source) {
    for (const char* extension : {COMPANION_EXTENSION, PICTURE_EXTENSION}) {
        char name[LEVEL_PICTURE_NAME_SIZE];
        char from[LEVEL_PICTURE_NAME_SIZE];
        levelPictureName(k, extension, name);
        levelPictureName(source, extension, from);
        if (stageFileMove(name, source > 0 ? from : nullptr) != 0) return false;
    }
    return true;
}

// Stages the level file's new copy and pictures first..last, picture k
// taking those of level k + shift (none outside first..last, or for
// `newLevel`), and switches them; the handle then refers to the new file.
int commitListChange(int first, int last, int shift, int newLevel) {
    bool staged = stageWrittenCopy(LEVEL_FILE_NAME) == 0;
    for (int k = first; staged && k <= last; ++k) {
        int source = k + shift;
        bool hasSource = k != newLevel && source >= first && source <= last;
        staged = stagePicturesFrom(k, hasSource ? source : 0);
    }
    if (!staged) {
        abandonLevelChange();
        return LEVEL_IO_FAILED;
    }
    // A change that failed leaves the handle on the file from before it,
    // whatever name that file has until the change is undone.
    if (commitLevelChange() != 0) return LEVEL_IO_FAILED;
    dosClose(levelFile.handle);
    levelFile.handle = -1;
    return openExistingFile();
}

}  // namespace

void encodeLevelRecord(const LevelRecord& record, uint8_t bytes[LEVEL_RECORD_SIZE]) {
    putInt16(bytes + LEVEL_NUMBER_OFFSET, record.number);
    putInt16(bytes + LEVEL_TIME_OFFSET, record.timeLimit);
    for (int i = 0; i < 4; ++i) putInt16(bytes + LEVEL_POWER_UPS_OFFSET + 2 * i, record.powerUpCounts[i]);
    std::memcpy(bytes + LEVEL_LAYOUT_OFFSET, record.layout, BOARD_BYTES);
    std::memcpy(bytes + LEVEL_PASSWORD_OFFSET, record.password, LEVEL_PASSWORD_LENGTH);
    std::memcpy(bytes + LEVEL_RESERVED_OFFSET, record.reserved, LEVEL_RESERVED_SIZE);
}

void decodeLevelRecord(const uint8_t bytes[LEVEL_RECORD_SIZE], LevelRecord* record) {
    record->number = getInt16(bytes + LEVEL_NUMBER_OFFSET);
    record->timeLimit = getInt16(bytes + LEVEL_TIME_OFFSET);
    for (int i = 0; i < 4; ++i) record->powerUpCounts[i] = getInt16(bytes + LEVEL_POWER_UPS_OFFSET + 2 * i);
    std::memcpy(record->layout, bytes + LEVEL_LAYOUT_OFFSET, BOARD_BYTES);
    std::memcpy(record->password, bytes + LEVEL_PASSWORD_OFFSET, LEVEL_PASSWORD_LENGTH);
    std::memcpy(record->reserved, bytes + LEVEL_RESERVED_OFFSET, LEVEL_RESERVED_SIZE);
}

int openLevelFile() {
    if (openExistingFile() == LEVEL_OK) {
        uint8_t bytes[LEVEL_COUNT_SIZE];
        if (dosRead(levelFile.handle, bytes, LEVEL_COUNT_SIZE) == LEVEL_COUNT_SIZE)
            levelFile.levelCount = getInt16(bytes);
        // A negative count holds no levels; as 0 the file can be filled again.
        levelFile.levelCount = std::max<int16_t>(levelFile.levelCount, 0);
        return LEVEL_OK;
    }
    // Only a file that is really missing is made afresh; one that is there
    // but does not open is the player's and stays as it is.
    if (dosNameExists(LEVEL_FILE_NAME)) return LEVEL_IO_FAILED;
    int copy = dosCreateNew(NEW_COPY_NAME);
    if (copy < 0) return LEVEL_IO_FAILED;
    if (!finishCopy(copy, writeCount(copy, levelFile.levelCount))) return LEVEL_IO_FAILED;
    if (dosRename(NEW_COPY_NAME, LEVEL_FILE_NAME) != 0) {
        dosDelete(NEW_COPY_NAME);
        return LEVEL_IO_FAILED;
    }
    return openExistingFile();
}

void closeLevelFile() {
    if (levelFile.handle >= 0) dosClose(levelFile.handle);
    levelFile.handle = -1;
}

int loadLevel(int n) {
    resetPointerRangeForLevel();
    clearCellTimers();
    changeSongForLevel(n);
    return readLevelIntoState(n, true);
}

int loadLayout(int n) {
    if (!isStoredLevel(n)) return LEVEL_OUT_OF_RANGE;
    uint8_t bytes[LEVEL_RECORD_SIZE];
    if (!readRecord(n, bytes)) return LEVEL_IO_FAILED;
    std::memcpy(board.cells, bytes + LEVEL_LAYOUT_OFFSET, BOARD_BYTES);
    return LEVEL_OK;
}

int writeLevel(int n) {
    if (n < 1 || n > MAX_LEVEL_COUNT) return LEVEL_OUT_OF_RANGE;
    uint8_t bytes[LEVEL_RECORD_SIZE];
    encodeStateRecord(n, bytes);
    return replaceBytes(recordOffset(n), bytes, LEVEL_RECORD_SIZE);
}

int appendLevel() {
    if (levelFile.levelCount >= MAX_LEVEL_COUNT) return LEVEL_IO_FAILED;
    int16_t count = static_cast<int16_t>(levelFile.levelCount + 1);
    if (writeLevel(count) != LEVEL_OK) return LEVEL_IO_FAILED;
    // The new level counts only once the file says so.
    if (storeCount(count) != LEVEL_OK) return LEVEL_IO_FAILED;
    levelFile.levelCount = count;
    return LEVEL_OK;
}

int insertLevel(int n) {
    if (!isStoredLevel(n)) return LEVEL_OUT_OF_RANGE;
    int16_t count = levelFile.levelCount;
    if (count >= MAX_LEVEL_COUNT || !canWrite()) return LEVEL_IO_FAILED;
    startLevelChange();
    uint8_t inserted[LEVEL_RECORD_SIZE];
    if (!writeInsertedCopy(n, inserted)) return LEVEL_IO_FAILED;
    // Pictures n..count move one up; the name behind the last level (whose
    // files belong to no level) takes the last level's.
    if (commitListChange(n, count + 1, -1, n) != LEVEL_OK) return LEVEL_IO_FAILED;
    levelFile.levelCount = static_cast<int16_t>(count + 1);
    clearCellTimers();
    putRecordIntoState(inserted, false);
    return LEVEL_OK;
}

int deleteLevel(int n) {
    if (!isStoredLevel(n)) return LEVEL_OUT_OF_RANGE;
    int16_t count = levelFile.levelCount;
    if (!canWrite()) return LEVEL_IO_FAILED;
    startLevelChange();
    uint8_t last[LEVEL_RECORD_SIZE];
    if (!writeDeletedCopy(n, last)) return LEVEL_IO_FAILED;
    // Level n's pictures go; those of n + 1..count move one down.
    if (commitListChange(n, count, 1, 0) != LEVEL_OK) return LEVEL_IO_FAILED;
    levelFile.levelCount = static_cast<int16_t>(count - 1);
    clearCellTimers();
    // The state holds what the levels' moving left there: the former last
    // level under its former number (unchanged when that one was deleted).
    if (n < count) putRecordIntoState(last, false);
    return LEVEL_OK;
}

void clearLayout() {
    std::fill(board.cells, board.cells + BOARD_CELLS, static_cast<int8_t>(EMPTY));
    std::fill(std::begin(gameState.powerUps), std::end(gameState.powerUps), CLEARED_POWER_UPS);
    gameState.timeLeft = CLEARED_TIME_LIMIT;
}

int findLevelByPassword(const char* password) {
    if (!seekTo(LEVEL_COUNT_SIZE)) return LEVEL_IO_FAILED;
    for (int i = 1; i <= levelFile.levelCount; ++i) {
        // A record the file ends in has no password: the search is over.
        if (dosRead(levelFile.handle, scratchBuffer, LEVEL_RECORD_SIZE) != LEVEL_RECORD_SIZE) return 0;
        if (std::memcmp(scratchBuffer + LEVEL_PASSWORD_OFFSET, password, LEVEL_PASSWORD_LENGTH) != 0) continue;
        if (i == gameState.level) return 0;
        loadLevel(i);
        return 1;
    }
    return 0;
}

void deleteLevelPictures(int n) {
    char name[LEVEL_PICTURE_NAME_SIZE];
    levelPictureName(n, COMPANION_EXTENSION, name);
    dosDelete(name);
    levelPictureName(n, PICTURE_EXTENSION, name);
    dosDelete(name);
}

void renameLevelPictures(int from, int to) {
    for (const char* extension : {COMPANION_EXTENSION, PICTURE_EXTENSION}) {
        char fromName[LEVEL_PICTURE_NAME_SIZE];
        char toName[LEVEL_PICTURE_NAME_SIZE];
        levelPictureName(from, extension, fromName);
        levelPictureName(to, extension, toName);
        dosRename(fromName, toName);
    }
}
