// Reading a level set from its bytes and checking every level in it.
#include "level_checks.h"

#include <algorithm>
#include <cstring>

namespace {

// Low byte first: the bytes 2C 01 give 300, and FF FF give -1, so a stored value can come out
// negative.
int16_t getInt16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

bool isStoredCode(int code) { return code == EMPTY || (code >= 0 && code <= WALL); }

bool isPasswordCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

// Clears the set before anything can fail, so no levels of an earlier read remain. On
// SET_TRUNCATED the complete records are still in `levels`.
int readLevelSet(const std::vector<uint8_t>& bytes, LevelSet* set) {
    set->storedCount = 0;
    set->levels.clear();
    if (bytes.size() < LEVEL_COUNT_SIZE) return SET_NO_COUNT;
    set->storedCount = getInt16(bytes.data());
    // Must come before the casts to size_t below, where a negative count would turn into a huge
    // one.
    if (set->storedCount < 0) return SET_BAD_COUNT;
    // The division drops a partial record at the end. With a stored count of 30 and bytes for 12
    // and a half records, 12 levels are read and the result is SET_TRUNCATED; bytes beyond the
    // stored count are ignored.
    size_t whole = (bytes.size() - LEVEL_COUNT_SIZE) / LEVEL_RECORD_SIZE;
    size_t count = std::min<size_t>(whole, static_cast<size_t>(set->storedCount));
    for (size_t i = 0; i < count; ++i) {
        LevelRecord record;
        decodeLevelRecord(bytes.data() + LEVEL_COUNT_SIZE + i * LEVEL_RECORD_SIZE, &record);
        set->levels.push_back(record);
    }
    return count < static_cast<size_t>(set->storedCount) ? SET_TRUNCATED : SET_OK;
}

// The inverse of readLevelSet, which takes the count as signed: more than 32767 levels would not
// read back.
std::vector<uint8_t> levelSetBytes(const std::vector<LevelRecord>& levels) {
    std::vector<uint8_t> bytes(LEVEL_COUNT_SIZE + levels.size() * LEVEL_RECORD_SIZE);
    uint16_t count = static_cast<uint16_t>(levels.size());
    bytes[0] = static_cast<uint8_t>(count & 0xFF);
    bytes[1] = static_cast<uint8_t>(count >> 8);
    for (size_t i = 0; i < levels.size(); ++i) {
        encodeLevelRecord(levels[i], bytes.data() + LEVEL_COUNT_SIZE + i * LEVEL_RECORD_SIZE);
    }
    return bytes;
}

Board boardOf(const LevelRecord& record) {
    Board b;
    std::memcpy(b.cells, record.layout, BOARD_BYTES);
    return b;
}

int checkTileCodes(const Board& b) {
    for (int cell = 0; cell < BOARD_CELLS; ++cell) {
        if (!isStoredCode(b.cells[cell])) return -1;
    }
    return 0;
}

// Gates are counted like tiles, which lets layoutFromDesign check a map's gates alone by blanking
// its tile cells first. Codes outside the range are skipped here; checkTileCodes reports the
// illegal ones.
int checkKindCounts(const Board& b) {
    int counts[GATE_SHORT + 1] = {};
    for (int cell = 0; cell < BOARD_CELLS; ++cell) {
        int code = b.cells[cell];
        if (code >= 0 && code <= GATE_SHORT) ++counts[code];
    }
    for (int count : counts) {
        if (count % 2 != 0) return -1;
    }
    return 0;
}

int checkPassword(const char password[LEVEL_PASSWORD_LENGTH]) {
    // Tested first, because '?' is no password character and would otherwise give
    // PASSWORD_BAD_CHARACTER.
    if (std::memcmp(password, "????", LEVEL_PASSWORD_LENGTH) == 0) return PASSWORD_UNSET;
    for (int i = 0; i < LEVEL_PASSWORD_LENGTH; ++i) {
        if (!isPasswordCharacter(password[i])) return PASSWORD_BAD_CHARACTER;
    }
    return PASSWORD_OK;
}

BoardFacts boardFacts(const Board& b) {
    BoardFacts facts;
    bool seen[ORDINARY_TILE_KINDS] = {};
    for (int cell = 0; cell < BOARD_CELLS; ++cell) {
        int code = b.cells[cell];
        if (isOrdinaryTile(code)) {
            ++facts.tiles;
            // The test for an ordinary tile above keeps `code` within `seen`.
            if (!seen[code]) ++facts.kinds;
            seen[code] = true;
        } else if (isGate(code)) {
            ++facts.gates;
        } else if (code == WALL) {
            ++facts.walls;
        }
    }
    return facts;
}

bool levelPassed(const LevelVerdict& v) {
    return v.numberMatches && v.codesLegal && v.countsEven && v.passwordResult == PASSWORD_OK &&
           v.passwordUnique && v.solveResult == SOLVE_FOUND;
}

int difficultyPercent(const LevelVerdict& v) {
    if (v.playouts <= 0) return 0;
    // Adding half of `playouts` rounds to the nearest percent: 133 clears of 200 give (6700 + 100)
    // / 200 = 34.
    return (100 * (v.playouts - v.randomClears) + v.playouts / 2) / v.playouts;
}

// `index` counts from 0 and must lie within `levels`, while level numbers count from 1.
LevelVerdict checkLevel(const LevelSet& set, int index, int playouts, uint32_t seed) {
    const LevelRecord& record = set.levels[index];
    Board b = boardOf(record);
    LevelVerdict v;
    v.number = index + 1;
    v.facts = boardFacts(b);
    v.numberMatches = record.number == index + 1;
    v.codesLegal = checkTileCodes(b) == 0;
    v.countsEven = checkKindCounts(b) == 0;
    v.passwordResult = checkPassword(record.password);
    v.passwordUnique = true;
    for (size_t other = 0; other < set.levels.size(); ++other) {
        // Skips the level itself, which would always match. Both holders of a shared password
        // fail, each in its own check.
        if (static_cast<int>(other) != index &&
            std::memcmp(set.levels[other].password, record.password, LEVEL_PASSWORD_LENGTH) == 0)
            v.passwordUnique = false;
    }
    // Illegal codes (open gates, stray values) would make the search
    // meaningless: such a board is not searched.
    if (v.codesLegal) {
        v.solveResult = solveBoard(b, DEFAULT_NODE_LIMIT, nullptr, nullptr);
        v.playouts = playouts;
        // With CHECK_SEED as `seed`, level 5 plays from CHECK_SEED + 4, the same seed buildLevel
        // uses for its figure.
        v.randomClears = countRandomClears(b, playouts, seed + static_cast<uint32_t>(index));
    }
    return v;
}
