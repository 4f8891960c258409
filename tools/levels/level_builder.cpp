// Dealing kinds onto a design's map until the board is solvable.
#include "level_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "level_checks.h"
#include "solver.h"

namespace {

constexpr int LOCKED_LEVELS = 27;
constexpr int MIN_TIME = 60;
constexpr int MAX_TIME = 999;

// Deals are tried until one comes close to the level's share of stuck random
// games (rising through the locked levels), or enough solvable ones were seen.
constexpr int BUILD_NODE_LIMIT = 1000;
constexpr int MAX_SOLVABLE_DEALS = 24;
constexpr int MAX_FAILED_SHUFFLES = 8;
constexpr int SCREENING_PLAYOUTS = 60;
constexpr double CLOSE_ENOUGH = 0.06;

struct DealRandom {
    uint32_t state;
};

uint32_t nextDealRandom(DealRandom* r) {
    uint32_t x = r->state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    r->state = x;
    return x;
}

template <typename T>
void shuffle(std::vector<T>* items, DealRandom* r) {
    for (size_t i = items->size(); i > 1; --i) {
        size_t j = nextDealRandom(r) % i;
        std::swap((*items)[i - 1], (*items)[j]);
    }
}

DealRandom seeded(uint32_t seed) {
    DealRandom r{seed * 2654435761u + 0x9E3779B9u};
    if (r.state == 0) r.state = 1;
    for (int i = 0; i < 4; ++i) nextDealRandom(&r);
    return r;
}

int codeOfMapCharacter(char c) {
    switch (c) {
        case '#': return 0;
        case '.': return EMPTY;
        case 'L': return GATE_LONG;
        case 'M': return GATE_MEDIUM;
        case 'S': return GATE_SHORT;
        case 'W': return WALL;
        default: return -2;
    }
}

// The kinds of a level: `count` distinct codes of 0..41, fixed per level.
std::vector<int> kindsOfLevel(int number, int count) {
    std::vector<int> all(ORDINARY_TILE_KINDS);
    for (int i = 0; i < ORDINARY_TILE_KINDS; ++i) all[i] = i;
    DealRandom r = seeded(static_cast<uint32_t>(number) * 7919u);
    shuffle(&all, &r);
    all.resize(count);
    return all;
}

// Pairs of the kinds in turn, so that counts differ by at most one pair.
std::vector<int> dealtCodes(const std::vector<int>& kinds, int pairs) {
    std::vector<int> codes;
    for (int p = 0; p < pairs; ++p) {
        codes.push_back(kinds[p % kinds.size()]);
        codes.push_back(kinds[p % kinds.size()]);
    }
    return codes;
}

// How far a cell lies from the rim around the board.
int depthOf(int cell) {
    int column = cellColumn(cell), row = cellRow(cell);
    return std::min(std::min(column, BOARD_COLUMNS - 1 - column), std::min(row, BOARD_ROWS - 1 - row));
}

// A deal that is solvable by its making: the pairs are placed one by one,
// each on two free cells that connect past the tiles already placed, so
// taking them away in the opposite order clears the board. The deepest free
// cell goes first, before the cells round it close in. False when a free
// cell could not be joined to any other.
bool placeBackwards(const std::vector<int>& tileCells, const std::vector<int>& codes, DealRandom* r,
                    Board* board) {
    std::vector<int> free = tileCells;
    for (int cell : tileCells) board->cells[cell] = EMPTY;
    for (size_t pair = 0; pair < codes.size(); pair += 2) {
        shuffle(&free, r);
        std::stable_sort(free.begin(), free.end(), [](int a, int b) { return depthOf(a) > depthOf(b); });
        size_t partner = 0;
        for (size_t j = 1; j < free.size() && partner == 0; ++j) {
            if (solverJoins(*board, free[0], free[j])) partner = j;
        }
        if (partner == 0) return false;
        board->cells[free[0]] = static_cast<int8_t>(codes[pair]);
        board->cells[free[partner]] = static_cast<int8_t>(codes[pair]);
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(partner));
        free.erase(free.begin());
    }
    return true;
}

int roundToFive(double value) { return static_cast<int>(std::lround(value / 5.0)) * 5; }

}  // namespace

int layoutFromDesign(const LevelDesign& design, int8_t layout[BOARD_BYTES], std::vector<int>* tileCells) {
    std::memset(layout, 0, BOARD_BYTES);
    tileCells->clear();
    for (int row = 0; row < BOARD_ROWS; ++row) {
        if (std::strlen(design.rows[row]) != BOARD_COLUMNS) return BUILD_BAD_MAP;
        for (int column = 0; column < BOARD_COLUMNS; ++column) {
            int code = codeOfMapCharacter(design.rows[row][column]);
            if (code == -2) return BUILD_BAD_MAP;
            int cell = cellIndex(column, row);
            layout[cell] = static_cast<int8_t>(code);
            if (code == 0) tileCells->push_back(cell);
        }
    }
    Board gates;
    std::memcpy(gates.cells, layout, BOARD_BYTES);
    for (int cell : *tileCells) gates.cells[cell] = EMPTY;
    bool pairsFit = tileCells->size() % 2 == 0 && design.kinds >= 1 &&
                    design.kinds <= static_cast<int>(tileCells->size() / 2) &&
                    design.kinds <= ORDINARY_TILE_KINDS;
    if (!pairsFit || checkKindCounts(gates) != 0) return BUILD_BAD_MAP;
    return BUILD_OK;
}

int16_t timeAllowance(int number, int pairs, int randomClears, int playouts) {
    double stuck = playouts > 0 ? 1.0 - static_cast<double>(randomClears) / playouts : 0.0;
    double progress = std::clamp((number - 1) / static_cast<double>(LOCKED_LEVELS - 1), 0.0, 1.0);
    double generosity = 1.6 - 0.6 * progress;
    double secondsPerPair = 6.0 + 5.0 * stuck;
    double units = generosity * (30.0 + pairs * (secondsPerPair - 2.0));
    return static_cast<int16_t>(std::clamp(roundToFive(units), MIN_TIME, MAX_TIME));
}

namespace {

// The share of random games that should get stuck on level `number`.
double targetStuckShare(int number) {
    static const double examples[] = {0.15, 0.35, 0.7};  // levels 28, 29, 30
    if (number > LOCKED_LEVELS && number - LOCKED_LEVELS <= 3) return examples[number - LOCKED_LEVELS - 1];
    double progress = std::clamp((number - 4) / static_cast<double>(LOCKED_LEVELS - 4), 0.0, 1.0);
    return 0.7 * progress;
}

}  // namespace

int buildLevel(const LevelDesign& design, int number, BuiltLevel* built) {
    LevelRecord& record = built->record;
    std::memset(&record, 0, sizeof record);
    std::vector<int> tileCells;
    if (layoutFromDesign(design, record.layout, &tileCells) != BUILD_OK) return BUILD_BAD_MAP;
    if (std::strlen(design.password) != LEVEL_PASSWORD_LENGTH) return BUILD_BAD_MAP;
    record.number = static_cast<int16_t>(number);
    std::memcpy(record.password, design.password, LEVEL_PASSWORD_LENGTH);
    std::memcpy(record.powerUpCounts, design.powerUps, sizeof record.powerUpCounts);

    int pairs = static_cast<int>(tileCells.size() / 2);
    std::vector<int> codes = dealtCodes(kindsOfLevel(number, design.kinds), pairs);
    double target = targetStuckShare(number);
    Board best = {};
    double bestDistance = 2.0;
    int solvableDeals = 0;
    int failedShuffles = 0;
    for (int deal = 1; deal <= MAX_DEALS && solvableDeals < MAX_SOLVABLE_DEALS; ++deal) {
        DealRandom r = seeded(static_cast<uint32_t>(number) * 1000u + static_cast<uint32_t>(deal));
        std::vector<int> cells = tileCells;
        shuffle(&cells, &r);
        Board candidate = boardOf(record);
        for (size_t i = 0; i < cells.size(); ++i) candidate.cells[cells[i]] = static_cast<int8_t>(codes[i]);
        // Dense boards seldom come out solvable from a plain shuffle: after
        // a few failures the deals are placed backwards instead.
        bool backwards = failedShuffles >= MAX_FAILED_SHUFFLES;
        if (backwards && !placeBackwards(tileCells, codes, &r, &candidate)) continue;
        if (solveBoard(candidate, BUILD_NODE_LIMIT, nullptr, nullptr) != SOLVE_FOUND) {
            if (!backwards) ++failedShuffles;
            continue;
        }
        ++solvableDeals;
        int clears = countRandomClears(candidate, SCREENING_PLAYOUTS, static_cast<uint32_t>(deal));
        double distance = std::fabs(1.0 - clears / static_cast<double>(SCREENING_PLAYOUTS) - target);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
            built->deals = deal;
        }
        if (distance <= CLOSE_ENOUGH) break;
    }
    if (solvableDeals == 0) return BUILD_NOT_SOLVABLE;
    std::memcpy(record.layout, best.cells, BOARD_BYTES);
    built->playouts = CHECK_PLAYOUTS;
    built->randomClears = countRandomClears(best, CHECK_PLAYOUTS, CHECK_SEED + number - 1);
    record.timeLimit = timeAllowance(number, pairs, built->randomClears, built->playouts);
    return BUILD_OK;
}
