// Fuzz target: the level file operations on a fuzzed "RESOURCE.LVL": open,
// load, layout, write, append, insert, delete, the password search and
// close, at levels chosen from the file's own count (cut to a few past the
// records it holds). The play mode comes
// from the input's length so that all four are met.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "game/board.h"
#include "game/level_file.h"
#include "game/play_mode.h"
#include "sound/music.h"

namespace fuzz_level_file {

constexpr int MAX_COUNT_PAST_END = 8;

inline void checkResult(int result) {
    if (result != LEVEL_OK && result != LEVEL_IO_FAILED && result != LEVEL_OUT_OF_RANGE &&
        result != LEVEL_NUMBER_MISMATCH) {
        std::abort();
    }
}

inline void checkState() {
    if (levelFile.levelCount < 0) std::abort();
    if (currentPassword[LEVEL_PASSWORD_LENGTH] != '\0') std::abort();
}

// The password stored in record n of the input, when the input holds it.
inline bool storedPassword(const uint8_t* data, size_t size, int n, char password[LEVEL_PASSWORD_LENGTH]) {
    size_t at = LEVEL_COUNT_SIZE + static_cast<size_t>(LEVEL_RECORD_SIZE) * (n - 1) + LEVEL_PASSWORD_OFFSET;
    if (n < 1 || at + LEVEL_PASSWORD_LENGTH > size) return false;
    std::memcpy(password, data + at, LEVEL_PASSWORD_LENGTH);
    return true;
}

}  // namespace fuzz_level_file

inline int fuzzLevelFile(const uint8_t* data, size_t size) {
    using namespace fuzz_level_file;
    fuzz_support::beginInput();
    // A count far past the records the file holds is cut to a few past
    // them: thousands would make the append and every change after it copy
    // megabytes of zeros, and starve the fuzzer. Short files, counts past
    // the end and negative counts are still met.
    std::vector<uint8_t> file(data, data + size);
    int held = size < LEVEL_COUNT_SIZE ? 0 : static_cast<int>((size - LEVEL_COUNT_SIZE) / LEVEL_RECORD_SIZE);
    if (size >= LEVEL_COUNT_SIZE && static_cast<int16_t>(file[0] | file[1] << 8) > held + MAX_COUNT_PAST_END) {
        file[0] = static_cast<uint8_t>(held + MAX_COUNT_PAST_END);
        file[1] = static_cast<uint8_t>((held + MAX_COUNT_PAST_END) >> 8);
    }
    fuzz_support::writeInputFile("RESOURCE.LVL", file.data(), file.size());
    levelFile = {-1, 0};
    resetGameState();
    std::memcpy(currentPassword, "    ", sizeof currentPassword);
    playMode = static_cast<PlayMode>(size % 4);
    musicOn = 0;

    checkResult(openLevelFile());
    if (levelFile.handle < 0) std::abort();
    int count = levelFile.levelCount;
    checkState();
    for (int n : {0, 1, 2, count / 2, count, count + 1}) {
        int loaded = loadLevel(n);
        checkResult(loaded);
        if (loaded == LEVEL_OK && (gameState.level != n || gameState.timeLeft > MAX_TIME_LEFT)) std::abort();
        // Only a record the file holds whole is a level.
        bool whole = size >= LEVEL_COUNT_SIZE + static_cast<size_t>(LEVEL_RECORD_SIZE) * static_cast<size_t>(n);
        if (loaded == LEVEL_OK && !whole) std::abort();
        int layout = loadLayout(n);
        checkResult(layout);
        if (layout == LEVEL_OK && !whole) std::abort();
        checkState();
    }
    char password[LEVEL_PASSWORD_LENGTH + 1] = "ZZZZ";
    int found = findLevelByPassword(password);
    if (found < -1 || found > 1) std::abort();
    for (int n : {1, 2, count}) {
        if (!storedPassword(data, size, n, password)) continue;
        found = findLevelByPassword(password);
        if (found < -1 || found > 1) std::abort();
        checkState();
    }
    checkResult(writeLevel(count > 0 ? count : 1));
    checkResult(appendLevel());
    checkResult(insertLevel(1));
    checkResult(insertLevel(levelFile.levelCount));
    checkState();
    checkResult(deleteLevel(levelFile.levelCount));
    checkResult(deleteLevel(1));
    checkResult(deleteLevel(levelFile.levelCount + 1));
    checkState();
    closeLevelFile();
    // What was written reads back the same after reopening.
    int16_t written = levelFile.levelCount;
    levelFile = {-1, 0};
    checkResult(openLevelFile());
    if (levelFile.levelCount != written) std::abort();
    closeLevelFile();
    dosCloseAll();
    return 0;
}
