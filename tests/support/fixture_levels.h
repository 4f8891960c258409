// Levels made for a test and appended to the open "RESOURCE.LVL", and
// records read back from a level file's bytes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/board.h"
#include "game/level_file.h"

struct FixtureTile {
    int column, row, code;
};

struct FixtureLevel {
    std::vector<FixtureTile> tiles;
    int time = 500;
    int16_t powerUps[4] = {0, 0, 0, 0};
    const char* password = "PASS";  // four characters
};

// Appends the level: its tiles on an otherwise empty board, its time, uses
// and password.
inline void appendFixtureLevel(const FixtureLevel& level) {
    std::memset(board.cells, EMPTY, sizeof board.cells);
    for (const FixtureTile& t : level.tiles) board.cells[cellIndex(t.column, t.row)] = static_cast<int8_t>(t.code);
    gameState.timeLeft = static_cast<int16_t>(level.time);
    std::copy(level.powerUps, level.powerUps + 4, gameState.powerUps);
    std::memcpy(currentPassword, level.password, 5);
    ASSERT_EQ(appendLevel(), LEVEL_OK);
}

// Record n (1-based) of a level file image.
inline LevelRecord recordOf(const std::vector<uint8_t>& file, int n) {
    LevelRecord record{};
    size_t offset = LEVEL_COUNT_SIZE + static_cast<size_t>(LEVEL_RECORD_SIZE) * (n - 1);
    EXPECT_LE(offset + LEVEL_RECORD_SIZE, file.size()) << "record " << n;
    if (offset + LEVEL_RECORD_SIZE <= file.size()) decodeLevelRecord(file.data() + offset, &record);
    return record;
}
