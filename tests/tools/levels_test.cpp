// The level solver on small boards of known outcome and against a plain
// search over every order; the checks of tile codes, counts, passwords and
// damaged files; the generated built-in levels; and the pairpix-levels
// command run on the generated file and on damaged copies of it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/connection.h"
#include "level_checks.h"
#include "solver.h"

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// A board from seven rows of 13: a..z kinds 0..25, '.' empty, L M S gates,
// W wall.
Board boardFromRows(const std::vector<std::string>& rows) {
    Board b;
    // Every byte gets a defined value before the loop. Zero is also the code of kind a, so the
    // loop has to write each cell, the empty ones included.
    std::memset(b.cells, 0, sizeof b.cells);
    for (int row = 0; row < BOARD_ROWS; ++row) {
        for (int column = 0; column < BOARD_COLUMNS; ++column) {
            // The indexing is unchecked: the caller must give seven rows of at least 13
            // characters.
            char c = rows[row][column];
            int code = c == '.' ? EMPTY : c == 'L' ? GATE_LONG : c == 'M' ? GATE_MEDIUM : c == 'S' ? GATE_SHORT
                     : c == 'W' ? WALL : c - 'a';
            b.cells[cellIndex(column, row)] = static_cast<int8_t>(code);
        }
    }
    return b;
}

// Rows with a one-row corridor in the middle, walled all round.
Board corridor(const std::string& middle) {
    std::string wall(BOARD_COLUMNS, 'W');
    // The middle may have at most 11 characters, since the filler length is unsigned and would
    // wrap below zero. "abba" becomes W, abba, seven W and W, 13 in all, with its first character
    // at column 1, row 3. The filler leaves no free cell for a line to go round.
    std::string row = "W" + middle + std::string(BOARD_COLUMNS - 2 - middle.size(), 'W') + "W";
    return boardFromRows({wall, wall, wall, row, wall, wall, wall});
}

int solve(const Board& b, std::vector<SolverMove>* moves = nullptr) {
    return solveBoard(b, DEFAULT_NODE_LIMIT, moves, nullptr);
}

// Every order, no shortcuts: whether some order clears the board.
bool clearableByEveryOrder(const Board& b) {
    // Each level of the recursion takes away two tiles, so a patch of 12 goes at most 6 deep. That
    // is what keeps a search with no shortcuts affordable.
    if (boardFacts(b).tiles == 0) return true;
    for (const SolverMove& move : connectablePairs(b)) {
        // The move is made on a copy, so the next pair in the loop starts from the same board
        // again.
        Board next = b;
        next.cells[move.first] = EMPTY;
        next.cells[move.second] = EMPTY;
        if (clearableByEveryOrder(next)) return true;
    }
    // Reached when tiles remain and either no pair connects or each one leads to a dead end.
    return false;
}

TEST(LevelSolver, BoardsOfKnownOutcome) {
    struct Case {
        const char* what;
        Board board;
        int expected;
    };
    // In "abaaba" the middle a pair has to go first, then the b pair, then the outer a pair. In
    // the last case the corner tiles have walls beside and below or above them, so the connecting
    // lines have to run outside the board.
    const Case cases[] = {
        {"pairs side by side", corridor("aabb"), SOLVE_FOUND},
        {"inner pair first, then the outer", corridor("abba"), SOLVE_FOUND},
        {"four of a kind, one pairing only", corridor("abaaba"), SOLVE_FOUND},
        {"crossing pairs block each other", corridor("abab"), SOLVE_NO_ORDER},
        {"a closed gate stands between", corridor("aLa"), SOLVE_NO_ORDER},
        {"a wall stands between", corridor("aWa"), SOLVE_NO_ORDER},
        {"the same with the gate gone", corridor("a.a"), SOLVE_FOUND},
        {"an odd kind", corridor("aab"), SOLVE_ODD_KIND},
        {"only gates and walls", corridor("LLWMM"), SOLVE_FOUND},
        {"two pairs enclosed, diagonal", boardFromRows({"WWWWWWWWWWWWW", "WWWWWWWWWWWWW", "WWWWWabWWWWWW",
                                                        "WWWWWbaWWWWWW", "WWWWWWWWWWWWW", "WWWWWWWWWWWWW",
                                                        "WWWWWWWWWWWWW"}),
         SOLVE_NO_ORDER},
        {"pairs reached round the rim", boardFromRows({"aW.........Wa", "WWWWWWWWWWWWW", "WWWWWWWWWWWWW",
                                                       "WWWWWWWWWWWWW", "WWWWWWWWWWWWW", "WWWWWWWWWWWWW",
                                                       "bW.........Wb"}),
         SOLVE_FOUND},
    };
    for (const Case& c : cases) {
        std::vector<SolverMove> moves;
        // The solver gets its board as an argument, while the game keeps its own in a global. The
        // copy shows whether a solve left that one untouched.
        Board before = board;
        EXPECT_EQ(solve(c.board, &moves), c.expected) << c.what;
        EXPECT_EQ(std::memcmp(before.cells, board.cells, BOARD_BYTES), 0) << c.what << ": global board changed";
        if (c.expected == SOLVE_FOUND) {
            EXPECT_EQ(replayMoves(c.board, moves), 0) << c.what;
        }
    }
}

TEST(LevelSolver, ReplayRefusesWrongOrders) {
    Board b = corridor("abba");
    // The corridor's text starts at column 1 of row 3, so the two a tiles of "abba" are at columns
    // 1 and 4.
    int8_t a1 = static_cast<int8_t>(cellIndex(1, 3)), a2 = static_cast<int8_t>(cellIndex(4, 3));
    EXPECT_EQ(replayMoves(b, {{a1, a2}}), -1) << "a blocked pair";
    std::vector<SolverMove> moves;
    ASSERT_EQ(solve(b, &moves), SOLVE_FOUND);
    // The checks below index both moves, so the count must hold before they run.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(replayMoves(b, {moves[0]}), -2) << "tiles left over";
    // The solver can only have taken the b pair first, so moves[1] is the outer pair, and swapping
    // the two breaks the order at the first step.
    EXPECT_EQ(replayMoves(b, {moves[1], moves[0]}), -1) << "outer pair while the inner stands";
}

// Small random boards on an open patch of 4 x 3 cells inside walls.
Board randomPatchBoard(std::mt19937& random) {
    Board b;
    // Walls go everywhere first, and the patch at columns 4 to 7, rows 2 to 4 is then filled
    // completely. The first pairs must therefore connect without any empty cell inside the patch.
    std::memset(b.cells, WALL, sizeof b.cells);
    std::vector<int> cells;
    for (int column = 4; column < 8; ++column) {
        for (int row = 2; row < 5; ++row) cells.push_back(cellIndex(column, row));
    }
    // How std::shuffle draws from the generator is left to the library, so one seed may give
    // different boards with another standard library. Tests should not rely on a particular board.
    std::shuffle(cells.begin(), cells.end(), random);
    int kinds = 2 + static_cast<int>(random() % 3);
    // Shuffled cells are filled two at a time, so each kind has an even count. With 4 kinds the
    // six pairs are 0, 1, 2, 3, 0, 1: kinds 0 and 1 get four tiles, 2 and 3 get two. An odd kind
    // can never be the reason for a failure.
    for (size_t i = 0; i < cells.size(); ++i) b.cells[cells[i]] = static_cast<int8_t>((i / 2) % kinds);
    return b;
}

// The solver agrees with the search over every order, and its orders replay.
TEST(LevelSolver, AgreesWithSearchOverEveryOrder) {
    std::mt19937 random(12345);
    int solvable = 0, unsolvable = 0;
    for (int trial = 0; trial < 150; ++trial) {
        Board b = randomPatchBoard(random);
        bool expected = clearableByEveryOrder(b);
        std::vector<SolverMove> moves;
        int result = solve(b, &moves);
        // Any result other than SOLVE_FOUND counts as unsolvable here, whichever reason the solver
        // gives.
        ASSERT_EQ(result == SOLVE_FOUND, expected) << "trial " << trial;
        if (expected) {
            ++solvable;
            EXPECT_EQ(replayMoves(b, moves), 0);
        } else {
            ++unsolvable;
            // No order clears this board, so not one of 20 random games may claim to.
            EXPECT_EQ(countRandomClears(b, 20, 7), 0);
        }
    }
    // Both counts must be above zero, or the 150 boards would have tested just one of the two
    // answers.
    EXPECT_GT(solvable, 0);
    EXPECT_GT(unsolvable, 0);
}

// The search's own connection test against the game's canConnect, on
// boards of every density with gates, open gates and walls.
TEST(LevelSolver, ConnectionTestMatchesTheGame) {
    std::mt19937 random(4242);
    // The density chosen below says how many of these entries take part, counted from the front.
    // Densities 1 and 2 give an empty board, 3 adds tiles of kind 3, and 7 brings in everything up
    // to the wall.
    const int8_t codes[] = {EMPTY, EMPTY, 3, 7, GATE_LONG, -GATE_SHORT, WALL};
    Board saved = board;
    int joined = 0, apart = 0;
    for (int trial = 0; trial < 300; ++trial) {
        Board b;
        int density = static_cast<int>(random() % 7) + 1;
        for (int cell = 0; cell < BOARD_BYTES; ++cell) b.cells[cell] = codes[random() % density];
        // canConnect takes only coordinates and works on the global board, so the trial board has
        // to be put there. solverJoins is given the board directly.
        board = b;
        for (int n = 0; n < 40; ++n) {
            // The cells are picked without regard to what is on them, so empty cells, gates and
            // walls are tried as end points too.
            int a = static_cast<int>(random() % BOARD_CELLS), c = static_cast<int>(random() % BOARD_CELLS);
            if (a == c) continue;
            int expected = canConnect(cellColumn(a), cellRow(a), cellColumn(c), cellRow(c));
            ASSERT_EQ(solverJoins(b, a, c), expected) << "trial " << trial << " cells " << a << ", " << c;
            (expected ? joined : apart) += 1;
        }
    }
    board = saved;
    // Of up to 12000 comparisons, more than 1000 must fall on each side, so a test that always
    // gave one answer could not pass.
    EXPECT_GT(joined, 1000);
    EXPECT_GT(apart, 1000);
}

TEST(LevelSolver, RandomPlayOuts) {
    Board easy = corridor("aabbcc");
    // Neighbouring pairs can go in any order, so no game gets stuck. In "abab" no first move
    // exists, so no game can finish.
    EXPECT_EQ(countRandomClears(easy, 50, 1), 50);
    EXPECT_EQ(countRandomClears(corridor("abab"), 50, 1), 0);
    // A solvable board on which some random games get stuck: the figure
    // lies strictly between none and all, and the seed fixes it.
    std::mt19937 random(777);
    bool found = false;
    for (int trial = 0; trial < 300 && !found; ++trial) {
        Board b = randomPatchBoard(random);
        // An unsolvable board would give 0 clears and say nothing about random play.
        if (!clearableByEveryOrder(b)) continue;
        int clears = countRandomClears(b, 400, 99);
        // When all 400 games clear the board it has shown no dead end, so the search moves on to
        // another.
        if (clears == 400) continue;
        found = true;
        EXPECT_GT(clears, 0);
        EXPECT_EQ(clears, countRandomClears(b, 400, 99)) << "same seed, same figure";
        EXPECT_EQ(solve(b), SOLVE_FOUND);
    }
    // Without this, a run that found no suitable board would pass with none of the checks in the
    // loop made.
    EXPECT_TRUE(found) << "no solvable board on which random play can get stuck";
}

TEST(LevelChecks, CodesCountsAndPasswords) {
    Board b = corridor("aabb");
    EXPECT_EQ(checkTileCodes(b), 0);
    EXPECT_EQ(checkKindCounts(b), 0);
    // The values are a negated gate, the first number after the codes 0 to 45, one far above them,
    // and a negative one. Each replaces the first a of the corridor.
    for (int bad : {-GATE_LONG, 46, 100, -2}) {
        Board damaged = b;
        damaged.cells[cellIndex(1, 3)] = static_cast<int8_t>(bad);
        EXPECT_EQ(checkTileCodes(damaged), -1) << bad;
    }
    EXPECT_EQ(checkKindCounts(corridor("aab")), -1);
    EXPECT_EQ(checkKindCounts(corridor("aaL")), -1) << "a gate without its partner";
    EXPECT_EQ(checkKindCounts(corridor("aaLL")), 0);
    EXPECT_EQ(checkKindCounts(corridor("aaW")), 0) << "walls come in any number";

    // Capitals and digits pass, while a small letter, a space or a zero byte is refused. The zero
    // byte sits inside the four characters, so the check has to treat it as a character and not as
    // the end of the text.
    const struct {
        const char* password;
        int expected;
    } passwords[] = {
        {"OPEN", PASSWORD_OK}, {"GO42", PASSWORD_OK},           {"????", PASSWORD_UNSET},
        {"open", PASSWORD_BAD_CHARACTER}, {"AB 1", PASSWORD_BAD_CHARACTER}, {"AB\0C", PASSWORD_BAD_CHARACTER},
    };
    for (const auto& p : passwords) EXPECT_EQ(checkPassword(p.password), p.expected) << p.password;
}

TEST(LevelChecks, ReadsDamagedImagesSafely) {
    LevelRecord record = {};
    record.number = 1;
    std::memcpy(record.password, "OPEN", 4);
    // Both records carry the same number and password and the set still reads as SET_OK: reading
    // judges the file's structure, and repeated passwords are a matter for the level checks.
    std::vector<uint8_t> bytes = levelSetBytes({record, record});
    LevelSet set;
    EXPECT_EQ(readLevelSet(bytes, &set), SET_OK);
    EXPECT_EQ(set.levels.size(), 2u);

    // One missing byte spoils the second record only. The complete first record is still delivered
    // along with the error.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
    EXPECT_EQ(readLevelSet(cut, &set), SET_TRUNCATED);
    EXPECT_EQ(set.levels.size(), 1u);
    EXPECT_EQ(readLevelSet({0x01}, &set), SET_NO_COUNT);
    std::vector<uint8_t> negative = bytes;
    // The count is a signed 16-bit number, so two 0xFF bytes read as -1.
    negative[0] = 0xFF;
    negative[1] = 0xFF;
    EXPECT_EQ(readLevelSet(negative, &set), SET_BAD_COUNT);
    std::vector<uint8_t> huge = bytes;
    // The low byte comes first: 0xFF 0x7F is 0x7FFF, or 32767 levels. Reading has to stop at the
    // end of the bytes, keeping the two records that are there.
    huge[0] = 0xFF;
    huge[1] = 0x7F;
    EXPECT_EQ(readLevelSet(huge, &set), SET_TRUNCATED);
    EXPECT_EQ(set.levels.size(), 2u);
}

// ---- The generated level set --------------------------------------------------

const fs::path generatedFile = fs::path(PAIRPIX_DATA_DIR) / "RESOURCE.LVL";

class BuiltInLevels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(readLevelSet(readBytes(generatedFile), &set), SET_OK) << generatedFile;
    }
    LevelSet set;
};

TEST_F(BuiltInLevels, EveryLevelPassesAndSolves) {
    ASSERT_GE(set.levels.size(), 27u);
    std::set<std::string> passwords;
    for (size_t i = 0; i < set.levels.size(); ++i) {
        // Indexes count from 0 and messages from 1. The fixed seed makes the 40 random games the
        // same on every run.
        LevelVerdict v = checkLevel(set, static_cast<int>(i), 40, CHECK_SEED);
        EXPECT_TRUE(levelPassed(v)) << "level " << i + 1;
        EXPECT_GT(v.facts.tiles, 0) << "level " << i + 1;
        std::vector<SolverMove> moves;
        Board b = boardOf(set.levels[i]);
        // The level is solved again here, apart from the verdict, so that the moves themselves can
        // be replayed down to an empty board.
        ASSERT_EQ(solve(b, &moves), SOLVE_FOUND) << "level " << i + 1;
        EXPECT_EQ(replayMoves(b, moves), 0) << "level " << i + 1;
        const LevelRecord& r = set.levels[i];
        // The length is given explicitly, so the copy does not depend on a closing zero after the
        // password.
        passwords.insert(std::string(r.password, LEVEL_PASSWORD_LENGTH));
        for (int16_t count : r.powerUpCounts) {
            EXPECT_GE(count, 0);
            EXPECT_LE(count, 3);
        }
        // At least a couple of units per pair beyond the 2 each pair gives back.
        EXPECT_GE(r.timeLimit, 30 + 2 * v.facts.tiles / 2) << "level " << i + 1;
        EXPECT_LE(r.timeLimit, 9999);
    }
    // The set keeps one copy of equal passwords, so a smaller size means that two levels share
    // one.
    EXPECT_EQ(passwords.size(), set.levels.size());
}

TEST_F(BuiltInLevels, DesignedProgression) {
    ASSERT_GE(set.levels.size(), 27u);
    std::vector<BoardFacts> facts;
    for (const LevelRecord& r : set.levels) facts.push_back(boardFacts(boardOf(r)));
    // Levels are counted from 1 here, so 0 is free to mean not found yet. If gates never appeared,
    // the 0 would fail the lower limit of 8, and missing walls would fail the comparison with
    // firstGates.
    int firstGates = 0, firstWalls = 0;
    for (size_t i = 0; i < facts.size(); ++i) {
        if (!firstGates && facts[i].gates > 0) firstGates = static_cast<int>(i) + 1;
        if (!firstWalls && facts[i].walls > 0) firstWalls = static_cast<int>(i) + 1;
    }
    EXPECT_GE(firstGates, 8);
    EXPECT_LE(firstGates, 12);
    EXPECT_GT(firstWalls, firstGates);
    EXPECT_LE(firstWalls, 22);
    // Index 26 is level 27, the last locked one. The final level of the set is compared as well,
    // whatever its number.
    EXPECT_LT(facts[0].kinds, facts[26].kinds);
    EXPECT_LT(facts[0].kinds, facts.back().kinds);
    EXPECT_LT(facts[0].tiles, facts[26].tiles);
    // Early levels are more generous per pair than the last locked one.
    auto perPair = [&](int i) { return set.levels[i].timeLimit / (facts[i].tiles / 2.0); };
    // The time is divided by pairs, not tiles: 300 units for 60 tiles are 10 per pair. Dividing by
    // 2.0 keeps the fractions.
    EXPECT_GT(perPair(0), perPair(26));
}

// The share of random games that get stuck rises through the locked levels:
// by thirds, each third harder on average than the one before, no locked
// level after the first third far easier than its place, and the last
// locked levels hard. Measured on more games than the check plays, so that
// the figures are steady.
TEST_F(BuiltInLevels, DifficultyRisesThroughTheLockedLevels) {
    ASSERT_GE(set.levels.size(), 27u);
    std::vector<int> stuck;
    for (int i = 0; i < 27; ++i) stuck.push_back(difficultyPercent(checkLevel(set, i, 600, CHECK_SEED)));
    auto meanOf = [&](int first, int last) {
        double sum = 0;
        for (int level = first; level <= last; ++level) sum += stuck[level - 1];
        return sum / (last - first + 1);
    };
    double early = meanOf(1, 9), middle = meanOf(10, 18), late = meanOf(19, 27);
    EXPECT_LT(early, 15.0);
    EXPECT_GT(middle, early + 10.0);
    EXPECT_GT(late, middle + 10.0);
    EXPECT_GE(meanOf(24, 27), 50.0) << "the last locked levels";
    for (int level = 1; level <= 27; ++level) {
        if (level > 18) {
            EXPECT_GE(stuck[level - 1], 35) << "level " << level;
        }
        if (level > 9) {
            EXPECT_GE(stuck[level - 1], 10) << "level " << level;
        }
        if (level <= 4) {
            EXPECT_LE(stuck[level - 1], 10) << "level " << level;
        }
    }
}

// The finale is the hardest level of all by the figure the check prints.
TEST_F(BuiltInLevels, TheLastLevelIsTheHardest) {
    ASSERT_GE(set.levels.size(), 28u);
    int last = static_cast<int>(set.levels.size()) - 1;
    int finale = difficultyPercent(checkLevel(set, last, CHECK_PLAYOUTS, CHECK_SEED));
    for (int i = 0; i < last; ++i)
        EXPECT_LT(difficultyPercent(checkLevel(set, i, CHECK_PLAYOUTS, CHECK_SEED)), finale) << "level " << i + 1;
}

// The cells a layout fills (tiles, gates and walls), seen as it is or
// mirrored left to right and top to bottom.
std::set<int> filledCells(const LevelRecord& r, bool mirrorColumns, bool mirrorRows) {
    std::set<int> cells;
    for (int column = 0; column < BOARD_COLUMNS; ++column)
        for (int row = 0; row < BOARD_ROWS; ++row) {
            if (r.layout[cellIndex(column, row)] == EMPTY) continue;
            int c = mirrorColumns ? BOARD_COLUMNS - 1 - column : column;
            int w = mirrorRows ? BOARD_ROWS - 1 - row : row;
            cells.insert(cellIndex(c, w));
        }
    return cells;
}

double sharedShare(const std::set<int>& a, const std::set<int>& b) {
    size_t both = 0;
    for (int cell : a) both += b.count(cell);
    return static_cast<double>(both) / static_cast<double>(a.size() + b.size() - both);
}

// Every figure is its own: no layout covers nearly the cells of another,
// even mirrored; fewer than half are mirror-symmetric both ways; and the
// late levels leave enough cells empty for their figures to read.
TEST_F(BuiltInLevels, EveryLayoutIsAFigureOfItsOwn) {
    ASSERT_GE(set.levels.size(), 27u);
    int symmetricBothWays = 0;
    for (size_t a = 0; a < set.levels.size(); ++a) {
        std::set<int> cells = filledCells(set.levels[a], false, false);
        if (cells == filledCells(set.levels[a], true, false) && cells == filledCells(set.levels[a], false, true))
            ++symmetricBothWays;
        if (a >= 18) {
            EXPECT_LE(cells.size(), 63u) << "level " << a + 1 << " fills too much of the board";
        }
        for (size_t b = a + 1; b < set.levels.size(); ++b)
            for (int mirror = 0; mirror < 4; ++mirror)
                EXPECT_LT(sharedShare(cells, filledCells(set.levels[b], mirror & 1, mirror & 2)), 0.8)
                    << "levels " << a + 1 << " and " << b + 1;
    }
    EXPECT_LT(symmetricBothWays * 2, static_cast<int>(set.levels.size()));
}

// ---- The command -------------------------------------------------------------

const std::string levelsCommand = std::string(PAIRPIX_BUILD_DIR) + "/tools/levels/pairpix-levels";

struct CommandRun {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string output, errors;
};

// Sanitizer reports would exit with 1 like a failed check; they get 86.
CommandRun runCommand(const std::string& arguments) {
    CommandRun run;
    char errorsPath[] = "/tmp/pairpix_levels_errors_XXXXXX";
    int errorsFile = mkstemp(errorsPath);
    if (errorsFile < 0) return run;
    close(errorsFile);
    std::string line = "ASAN_OPTIONS=exitcode=86:detect_leaks=1 UBSAN_OPTIONS=exitcode=86:halt_on_error=1 '" +
                       levelsCommand + "' " + arguments + " 2> '" + errorsPath + "'";
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
        int status = pclose(pipe);
        if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    }
    run.errors = readText(errorsPath);
    unlink(errorsPath);
    return run;
}

// The tests that write files enter a scratch folder of their own.
class LevelsCommand : public ScratchFolderTest {
protected:
    void TearDown() override { leaveScratchFolder(); }
};

TEST_F(LevelsCommand, ChecksAndDumpsTheGeneratedFile) {
    CommandRun check = runCommand("check '" + generatedFile.string() + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find(" 0 failed"), std::string::npos) << check.output;
    CommandRun dump = runCommand("dump '" + generatedFile.string() + "'");
    EXPECT_EQ(dump.status, 0);
    EXPECT_NE(dump.output.find("level 27:"), std::string::npos);
    EXPECT_EQ(runCommand("").status, 2);
}

TEST_F(LevelsCommand, DamagedFilesFailWithoutCrashing) {
    ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_levels_test_"));
    std::vector<uint8_t> good = readBytes(generatedFile);
    ASSERT_GT(good.size(), 2u + LEVEL_RECORD_SIZE);

    auto variant = [&](auto change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } files[] = {
        {"empty", {}},
        {"one byte", {0x05}},
        {"cut inside a record", variant([](auto& b) { b.resize(2 + LEVEL_RECORD_SIZE * 3 + 50); })},
        {"count far too large", variant([](auto& b) { b[0] = 0xFF; b[1] = 0x7F; })},
        {"negative count", variant([](auto& b) { b[0] = 0x00; b[1] = 0x80; })},
        {"illegal codes", variant([](auto& b) {
             for (int i = 0; i < BOARD_CELLS; ++i) b[2 + LEVEL_LAYOUT_OFFSET + i] = static_cast<uint8_t>(100 + i);
         })},
        {"odd kind", variant([](auto& b) {
             for (int i = 0; i < BOARD_CELLS; ++i) {
                 uint8_t& c = b[2 + LEVEL_LAYOUT_OFFSET + i];
                 if (c < ORDINARY_TILE_KINDS) { c = 0xFF; break; }
             }
         })},
        {"password repeated", variant([](auto& b) {
             std::memcpy(&b[2 + LEVEL_RECORD_SIZE + LEVEL_PASSWORD_OFFSET], &b[2 + LEVEL_PASSWORD_OFFSET], 4);
         })},
        {"password unset", variant([](auto& b) { std::memcpy(&b[2 + LEVEL_PASSWORD_OFFSET], "????", 4); })},
    };
    for (const auto& f : files) {
        fs::path path = folder / "RESOURCE.LVL";
        writeBytes(path, f.bytes);
        CommandRun check = runCommand("check '" + path.string() + "'");
        EXPECT_EQ(check.status, 1) << f.what << "\n" << check.output;
        CommandRun dump = runCommand("dump '" + path.string() + "'");
        EXPECT_TRUE(dump.status == 0 || dump.status == 1) << f.what << "\n" << dump.output;
        // A dump that fails says why on standard error, beside the boards.
        EXPECT_EQ(dump.status == 1, dump.errors.find(path.string()) != std::string::npos) << f.what << dump.errors;
        EXPECT_EQ(dump.output.find(path.string()), std::string::npos) << f.what << "\n" << dump.output;
    }
    EXPECT_EQ(runCommand("check '" + (folder / "missing.LVL").string() + "'").status, 1);
}

}  // namespace
