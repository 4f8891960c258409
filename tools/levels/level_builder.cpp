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
// games (rising through the locked levels), or enough solvable ones were
// seen; then the best is tuned by swapping tiles.
constexpr int BUILD_NODE_LIMIT = 1000;
constexpr int MAX_SOLVABLE_DEALS = 12;
constexpr int MAX_FAILED_SHUFFLES = 8;
constexpr int MAX_SWAPS = 300;
constexpr int MAX_SWAPS_WITHOUT_GAIN = 40;
constexpr int QUICK_PLAYOUTS = 50;
constexpr double QUICK_MARGIN = 0.07;
constexpr int SCREENING_PLAYOUTS = 200;
constexpr int CONFIRMING_PLAYOUTS = 400;
constexpr uint32_t SCREENING_SEED = 77001u;
constexpr double CLOSE_ENOUGH = 0.03;
constexpr double MAX_TARGET_STUCK = 0.65;
// The figure a level is given (its time allowance rests on it) is measured
// on more games than `pairpix-levels check` plays, so that it is steady.
constexpr int FIGURE_PLAYOUTS = 1000;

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

// The share of random games that should get stuck on level `number`: none
// on the first level, rising evenly to two in three on the last locked one;
// of the three levels after it two are moderate examples to copy, and the
// last, the finale, is the hardest of all.
double targetStuckShare(int number) {
    static const double examples[] = {0.3, 0.4, 0.8};  // levels 28, 29, 30
    if (number > LOCKED_LEVELS && number - LOCKED_LEVELS <= 3) return examples[number - LOCKED_LEVELS - 1];
    double progress = std::clamp((number - 1) / static_cast<double>(LOCKED_LEVELS - 1), 0.0, 1.0);
    return MAX_TARGET_STUCK * progress;
}

// A deal being tuned towards its level's target.
struct Tuning {
    const LevelRecord* record;
    const std::vector<int>* tileCells;
    const std::vector<int>* codes;
    int number;
    double target;
    Board best;
    double bestDistance = 2.0;
    int deal = 0;
    int screenings = 0;
};

// The number of screening games a board clears. Every screening plays
// fresh games (a seed of its own), so that a board is not chosen for how it
// fares in one particular set of games.
int screeningClears(Tuning* t, const Board& candidate, int playouts) {
    uint32_t seed = SCREENING_SEED + static_cast<uint32_t>(t->number) * 100003u + static_cast<uint32_t>(++t->screenings);
    return countRandomClears(candidate, playouts, seed);
}

bool solvable(const Board& candidate) {
    return solveBoard(candidate, BUILD_NODE_LIMIT, nullptr, nullptr) == SOLVE_FOUND;
}

// Keeps the candidate when its share of stuck games lies nearer the target
// than the best so far. A few games first weed out boards far off; the rest
// are judged on many.
void consider(Tuning* t, const Board& candidate, int deal) {
    int clears = screeningClears(t, candidate, QUICK_PLAYOUTS);
    double quick = std::fabs(1.0 - clears / static_cast<double>(QUICK_PLAYOUTS) - t->target);
    if (quick > t->bestDistance + QUICK_MARGIN) return;
    clears = screeningClears(t, candidate, SCREENING_PLAYOUTS);
    double distance = std::fabs(1.0 - clears / static_cast<double>(SCREENING_PLAYOUTS) - t->target);
    if (distance >= t->bestDistance) return;
    // The board that looks best is often one that was lucky in its games:
    // it is measured once more on games that played no part in choosing it,
    // and that figure is the one it is held to.
    clears = screeningClears(t, candidate, CONFIRMING_PLAYOUTS);
    distance = std::fabs(1.0 - clears / static_cast<double>(CONFIRMING_PLAYOUTS) - t->target);
    if (distance < t->bestDistance) {
        t->best = candidate;
        t->bestDistance = distance;
        t->deal = deal;
    }
}

// Whole deals: seeded shuffles of the kinds over the cells; dense boards
// seldom come out solvable that way, so after a few failures the pairs are
// placed backwards instead. False when no deal came out solvable.
bool tryWholeDeals(Tuning* t) {
    int solvableDeals = 0;
    int failedShuffles = 0;
    for (int deal = 1; deal <= MAX_DEALS && solvableDeals < MAX_SOLVABLE_DEALS; ++deal) {
        DealRandom r = seeded(static_cast<uint32_t>(t->number) * 1000u + static_cast<uint32_t>(deal));
        std::vector<int> cells = *t->tileCells;
        shuffle(&cells, &r);
        Board candidate = boardOf(*t->record);
        for (size_t i = 0; i < cells.size(); ++i) candidate.cells[cells[i]] = static_cast<int8_t>((*t->codes)[i]);
        bool backwards = failedShuffles >= MAX_FAILED_SHUFFLES;
        if (backwards && !placeBackwards(*t->tileCells, *t->codes, &r, &candidate)) continue;
        if (!solvable(candidate)) {
            if (!backwards) ++failedShuffles;
            continue;
        }
        ++solvableDeals;
        consider(t, candidate, deal);
        if (t->bestDistance <= CLOSE_ENOUGH) break;
    }
    return solvableDeals > 0;
}

// Swaps two tiles of different kinds at a time in the best deal, keeping a
// swap when the board stays solvable and comes nearer the target. A deal
// made backwards is forgiving; swaps make it as demanding as its level
// should be while the solver still clears it.
void tuneBySwaps(Tuning* t) {
    DealRandom r = seeded(static_cast<uint32_t>(t->number) * 1000u + 999u);
    const std::vector<int>& cells = *t->tileCells;
    int sinceBetter = 0;
    for (int step = 0; step < MAX_SWAPS && sinceBetter < MAX_SWAPS_WITHOUT_GAIN; ++step) {
        if (t->bestDistance <= CLOSE_ENOUGH) return;
        int a = cells[nextDealRandom(&r) % cells.size()];
        int b = cells[nextDealRandom(&r) % cells.size()];
        if (t->best.cells[a] == t->best.cells[b]) continue;
        Board candidate = t->best;
        std::swap(candidate.cells[a], candidate.cells[b]);
        double before = t->bestDistance;
        if (solvable(candidate)) consider(t, candidate, t->deal);
        sinceBetter = t->bestDistance < before ? 0 : sinceBetter + 1;
    }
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
    Tuning tuning;
    tuning.record = &record;
    tuning.tileCells = &tileCells;
    tuning.codes = &codes;
    tuning.number = number;
    tuning.target = targetStuckShare(number);
    if (!tryWholeDeals(&tuning)) return BUILD_NOT_SOLVABLE;
    tuneBySwaps(&tuning);
    built->deals = tuning.deal;
    std::memcpy(record.layout, tuning.best.cells, BOARD_BYTES);
    built->playouts = FIGURE_PLAYOUTS;
    built->randomClears = countRandomClears(tuning.best, FIGURE_PLAYOUTS, CHECK_SEED + number - 1);
    record.timeLimit = timeAllowance(number, pairs, built->randomClears, built->playouts);
    return BUILD_OK;
}
