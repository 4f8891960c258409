// pairpix-levels: the level designer's command.
//   pairpix-levels check FILE   checks every level (codes, even counts,
//                               passwords, solvable, difficulty); exit 1 when
//                               any level or the file itself fails
//   pairpix-levels dump FILE    prints every level as a 13 x 7 grid
//   pairpix-levels solve FILE N [--wait MS]
//                               prints an order that clears level N as the
//                               clicks of an input script, a wait after each
//   pairpix-levels pack FOLDER OUT.pairpix [--title T] [--author A] [--description D]
//   pairpix-levels unpack PACK DIR
// FILE may be a level file or a level pack.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/level_pack.h"
#include "game/screen_layout.h"
#include "level_checks.h"
#include "solver.h"
#include "tool_cli.h"

namespace {

// Checks, prints, solves, packs and unpacks level sets, one subcommand per run. main picks the
// subcommand by its word and its exact argument count, so the run functions index argv without
// testing it again. check, dump and solve all load their file through openSet, which takes the
// level file out of a pack first when it is given one. A file cut short still yields its whole
// records: the subcommand works on those, and the fileFailed flag then turns the exit code into 1.
constexpr int EXIT_FAILED = 1;

const ToolDescription TOOL = {
    "pairpix-levels",
    "usage: pairpix-levels check FILE\n"
    "       pairpix-levels dump FILE\n"
    "       pairpix-levels solve FILE N [--wait MS]\n"
    "       pairpix-levels pack FOLDER OUT.pairpix [--title T] [--author A] [--description D]\n"
    "       pairpix-levels unpack PACK DIR\n"
    "check: checks every level of the level file or level pack FILE (tile codes, an\n"
    "even number of each kind, passwords, that it can be cleared) and prints a\n"
    "difficulty per level; exits 1 when a level or the file fails. dump: prints every\n"
    "level as a 13 x 7 grid with its time, power-ups and password. solve: prints an\n"
    "order of pairs that clears level N (1 is the first) as input-script lines, a\n"
    "click on each tile's middle on the play screen and a wait of MS milliseconds\n"
    "(700 unless given) after each; exits 1 when no order is found. pack: makes a level\n"
    "pack of the levels of FOLDER and the pictures that belong to them (the title is\n"
    "the name of OUT unless given), then reads it back through every check. unpack:\n"
    "writes the files of a checked pack into DIR, a folder to play or edit in place.\n",
    "--title --author --description --wait"};

// A click that comes while the game still draws a match is lost: the wait
// covers the match effect of most pairs (a path around the whole board wants
// more).
constexpr int DEFAULT_PICK_WAIT_MS = 700;

// Keeps the level file of a pack being read.
int keepLevelFile(const std::string& name, const std::vector<uint8_t>& bytes, void* context) {
    // context is the byte vector that openSet hands to readPackFile. Every other file of the pack
    // is passed over with PACK_OK, since having no use for it is not an error.
    if (name == PACK_LEVEL_FILE) *static_cast<std::vector<uint8_t>*>(context) = bytes;
    return PACK_OK;
}

// Tells a pack from a plain level file by content, not by file name: P and K are the first two
// bytes of a ZIP archive. The size is tested first, so an empty or one-byte file is never indexed
// and goes on to readLevelSet as a level file.
bool looksLikePack(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K';
}

void printPackInfo(const char* path, const PackReport& report) {
    std::printf("%s: level pack \"%s\"", path, report.info.title.c_str());
    if (!report.info.author.empty()) std::printf(" by %s", report.info.author.c_str());
    std::printf(", %d levels, %d picture files", report.levels, report.pictures);
    if (!report.info.version.empty()) std::printf(", made by pairpix %s", report.info.version.c_str());
    std::printf("\n");
    if (!report.info.description.empty()) std::printf("  %s\n", report.info.description.c_str());
}

// Replaces whatever the vector held. An empty file is not a failure here: it gives no bytes and 0,
// and judging the length is left to the caller.
int readFile(const char* path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.bad() ? -1 : 0;
}

// The four password bytes as text, unprintable bytes as \xNN.
std::string passwordText(const char* password) {
    std::string text;
    // Runs over a fixed length and does not stop at a zero byte, so an unset byte shows up as \x00
    // instead of cutting the text short.
    for (int i = 0; i < LEVEL_PASSWORD_LENGTH; ++i) {
        // Without the cast a byte of 128 or more could be a negative char, and %02X would then
        // print it sign-extended: 0xE9 as FFFFFFE9 and not E9.
        unsigned char c = static_cast<unsigned char>(password[i]);
        if (c >= 32 && c < 127) {
            text += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += escaped;
        }
    }
    return text;
}

// Reads the set and reports what is wrong with the file as a whole on
// standard error; false when nothing can be read at all.
bool openSet(const char* path, LevelSet* set, bool* fileFailed) {
    std::vector<uint8_t> bytes;
    *fileFailed = false;
    if (readFile(path, &bytes) != 0) {
        std::fprintf(stderr, "pairpix-levels: cannot read %s\n", path);
        return false;
    }
    if (looksLikePack(bytes)) {
        PackReport report;
        // The vector now changes its meaning from the raw archive to the level file inside it.
        // Clearing it first means the archive's own bytes can't be parsed as levels if the
        // callback stores nothing.
        bytes.clear();
        if (readPackFile(path, keepLevelFile, &bytes, &report) != PACK_OK) {
            std::printf("%s: refused as a level pack: %s\n", path, report.message.c_str());
            return false;
        }
        printPackInfo(path, report);
    }
    // From here on a plain file and a pack take the same path, as bytes holds level file data in
    // both cases.
    int result = readLevelSet(bytes, set);
    if (result == SET_NO_COUNT) {
        std::fprintf(stderr, "pairpix-levels: %s: %zu bytes, too short to hold the level count\n", path,
                     bytes.size());
        return false;
    }
    if (result == SET_BAD_COUNT) {
        std::fprintf(stderr, "pairpix-levels: %s: level count %d is negative\n", path, set->storedCount);
        return false;
    }
    // The one fault that doesn't stop the load. With a count of 50 and 48 whole records, the 48
    // stay in the set, the function returns true, and fileFailed makes the caller exit with 1
    // after handling them.
    if (result == SET_TRUNCATED) {
        std::fprintf(stderr, "pairpix-levels: %s: the count says %d levels but only %zu whole records follow\n",
                     path, set->storedCount, set->levels.size());
        *fileFailed = true;
    }
    return true;
}

// Giving up is kept apart from no, because reaching the node limit proves nothing about the board.
// An odd kind and a rule mismatch both fall to the default and read as no.
const char* solveText(int result) {
    switch (result) {
        case SOLVE_FOUND: return "yes";
        case SOLVE_GAVE_UP: return "unknown";
        default: return "no";
    }
}

// Joins every problem found, not just the first. The search result counts only when the tile codes
// are legal, so an illegal board is not also blamed for being unsolvable. A solve result of
// SOLVE_ODD_KIND lands in the last message too, and may stand beside the one about odd counts.
std::string problemsOf(const LevelVerdict& v, int storedNumber) {
    std::string text;
    auto add = [&](const std::string& problem) { text += (text.empty() ? "" : ", ") + problem; };
    if (!v.numberMatches) add("stored number " + std::to_string(storedNumber));
    if (!v.codesLegal) add("illegal tile codes");
    if (!v.countsEven) add("a kind appears an odd number of times");
    if (v.passwordResult == PASSWORD_UNSET) add("password not set");
    if (v.passwordResult == PASSWORD_BAD_CHARACTER) add("password not four of A-Z, 0-9");
    if (!v.passwordUnique) add("password used by another level");
    if (v.codesLegal && v.solveResult == SOLVE_GAVE_UP) add("search gave up");
    if (v.codesLegal && v.solveResult != SOLVE_FOUND && v.solveResult != SOLVE_GAVE_UP) add("no order clears the board");
    return text;
}

int runCheck(const char* path) {
    LevelSet set;
    bool fileFailed = false;
    if (!openSet(path, &set, &fileFailed)) return EXIT_FAILED;
    std::printf("level kinds pairs gates walls time power-ups password solvable clears difficulty\n");
    int failed = 0;
    for (size_t i = 0; i < set.levels.size(); ++i) {
        const LevelRecord& r = set.levels[i];
        // The play-out count and the seed are constants, so repeated checks of one file start from
        // the same random sequence and their figures can be compared.
        LevelVerdict v = checkLevel(set, static_cast<int>(i), CHECK_PLAYOUTS, CHECK_SEED);
        // Tiles go in twos, hence tiles / 2 for the pairs. Adding half the divisor rounds the
        // clear rate to the nearest percent: 33 clears in 200 play-outs give (3300 + 100) / 200 =
        // 17, where plain division would give 16. With no play-outs the rate is shown as 0 instead
        // of dividing by zero.
        std::printf("%5d %5d %5d %5d %5d %4d %2d %d %d %d  %-8s %-8s %5d%% %9d%%", v.number, v.facts.kinds,
                    v.facts.tiles / 2, v.facts.gates, v.facts.walls, r.timeLimit, r.powerUpCounts[0],
                    r.powerUpCounts[1], r.powerUpCounts[2], r.powerUpCounts[3], passwordText(r.password).c_str(),
                    v.codesLegal ? solveText(v.solveResult) : "-",
                    v.playouts ? (100 * v.randomClears + v.playouts / 2) / v.playouts : 0, difficultyPercent(v));
        if (!levelPassed(v)) {
            ++failed;
            std::printf("  FAILED: %s", problemsOf(v, r.number).c_str());
        }
        std::printf("\n");
    }
    std::printf("%zu levels, %d failed\n", set.levels.size(), failed);
    // A truncated file fails even when each of its remaining levels passes.
    return failed > 0 || fileFailed ? EXIT_FAILED : 0;
}

// Each ordinary, empty, gate, wall or unknown cell comes out three characters wide, which keeps
// the columns of the grid in line.
std::string cellText(int code) {
    char text[8];
    if (isOrdinaryTile(code)) std::snprintf(text, sizeof text, "%3d", code);
    else if (code == EMPTY) std::snprintf(text, sizeof text, "  .");
    else if (isGate(code)) std::snprintf(text, sizeof text, " G%c", "LMS"[code - GATE_LONG]);
    else if (code == WALL) std::snprintf(text, sizeof text, " ##");
    else std::snprintf(text, sizeof text, "  ?");
    return text;
}

int runDump(const char* path) {
    LevelSet set;
    bool fileFailed = false;
    if (!openSet(path, &set, &fileFailed)) return EXIT_FAILED;
    std::printf("%zu levels (tiles by kind number; GL GM GS gates, ## wall, . empty, ? other)\n",
                set.levels.size());
    for (size_t i = 0; i < set.levels.size(); ++i) {
        const LevelRecord& r = set.levels[i];
        std::printf("\nlevel %zu: number %d, time %d, power-ups %d %d %d %d, password %s\n", i + 1, r.number,
                    r.timeLimit, r.powerUpCounts[0], r.powerUpCounts[1], r.powerUpCounts[2], r.powerUpCounts[3],
                    passwordText(r.password).c_str());
        for (int row = 0; row < BOARD_ROWS; ++row) {
            std::string line;
            // The layout is one flat array; cellIndex maps column and row, both from 0, to a place
            // in it.
            for (int column = 0; column < BOARD_COLUMNS; ++column) line += cellText(r.layout[cellIndex(column, row)]);
            std::printf("%s\n", line.c_str());
        }
    }
    return fileFailed ? EXIT_FAILED : 0;
}

// A click on the middle of a cell of the play screen, then the wait.
void printClick(int cell, int waitMilliseconds) {
    std::printf("click %d %d\nwait %d\n", cellScreenX(cell) + CELL_WIDTH / 2, cellScreenY(cell) + CELL_HEIGHT / 2,
                waitMilliseconds);
}

// The level number `text` names in the set, or 0 (reported) when none.
int levelNamed(const char* path, const LevelSet& set, const std::string& text) {
    // atoi accepts trailing junk and leading zeros, so the number is turned back into text and
    // compared: 7x and 07 both read as 7 but differ from "7" and are refused. As levels start at
    // 1, 0 is free to mean failure.
    int level = std::atoi(text.c_str());
    if (level >= 1 && level <= static_cast<int>(set.levels.size()) && std::to_string(level) == text) return level;
    std::fprintf(stderr, "pairpix-levels: %s holds levels 1 to %zu, not %s\n", path, set.levels.size(), text.c_str());
    return 0;
}

int runSolve(const char* path, const std::string& levelText, int waitMilliseconds) {
    LevelSet set;
    bool fileFailed = false;
    if (!openSet(path, &set, &fileFailed)) return EXIT_FAILED;
    int level = levelNamed(path, set, levelText);
    if (level == 0) return EXIT_FAILED;
    const LevelRecord& record = set.levels[level - 1];
    Board start = boardOf(record);
    std::vector<SolverMove> moves;
    // A board that fails the code check is never searched and is reported like one without an
    // order. No node count is asked for, hence the nullptr.
    int result = checkTileCodes(start) == 0 ? solveBoard(start, DEFAULT_NODE_LIMIT, &moves, nullptr) : SOLVE_NO_ORDER;
    if (result != SOLVE_FOUND) {
        std::fprintf(stderr, "pairpix-levels: level %d: %s\n", level,
                     result == SOLVE_GAVE_UP ? "the search gave up" : "no order clears the board");
        return EXIT_FAILED;
    }
    std::printf("# level %d cleared in %zu pairs\n", level, moves.size());
    for (const SolverMove& move : moves) {
        // The kind is read from the record, which solving leaves untouched, so it is still there
        // for cells that earlier moves have emptied. Both cells of a move hold the same kind, so
        // the first is enough.
        std::printf("# kind %d: column %d row %d with column %d row %d\n", record.layout[move.first],
                    cellColumn(move.first), cellRow(move.first), cellColumn(move.second), cellRow(move.second));
        printClick(move.first, waitMilliseconds);
        printClick(move.second, waitMilliseconds);
    }
    return fileFailed ? EXIT_FAILED : 0;
}

// solve FILE N, or solve FILE N --wait MS.
int runSolveCommand(int argc, char** argv) {
    // main lets through only 4 or 6 arguments, so past this line argv[4] and argv[5] both exist.
    if (argc == 4) return runSolve(argv[2], argv[3], DEFAULT_PICK_WAIT_MS);
    int wait = std::atoi(argv[5]);
    // The wait must be written exactly as to_string would print it: 0 and 250 pass, while -5, 0250
    // and 250ms lead to the usage text.
    if (std::strcmp(argv[4], "--wait") != 0 || wait < 0 || std::to_string(wait) != argv[5]) {
        return toolUsageError(TOOL);
    }
    return runSolve(argv[2], argv[3], wait);
}

// The name of a file without its folder and its last extension.
std::string stemOf(const std::string& path) {
    // Only the last dot counts, and a leading one is no extension: out/my.set.pairpix gives
    // my.set, and .pairpix stays whole.
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

int runPack(int argc, char** argv) {
    std::string folder = argv[2], out = argv[3];
    PackInfo info;
    // The default goes in before the options are read, so --title simply overwrites it. An option
    // given twice keeps its last value.
    info.title = stemOf(out);
    for (int i = 4; i < argc; i += 2) {
        if (i + 1 >= argc) return toolUsageError(TOOL);
        std::string option = argv[i];
        if (option == "--title") info.title = argv[i + 1];
        else if (option == "--author") info.author = argv[i + 1];
        else if (option == "--description") info.description = argv[i + 1];
        else return toolUsageError(TOOL);
    }
    // The folder of OUT has to exist before makePack writes there.
    if (!makeFolderOfFile(TOOL, out)) return EXIT_FAILED;
    PackReport report;
    if (makePack(folder, out, info, &report) != PACK_OK) {
        std::fprintf(stderr, "pairpix-levels: %s\n", report.message.c_str());
        return EXIT_FAILED;
    }
    printPackInfo(out.c_str(), report);
    return 0;
}

int runUnpack(const char* pack, const char* folder) {
    PackReport report;
    if (unpackPack(pack, folder, &report) != PACK_OK) {
        std::fprintf(stderr, "pairpix-levels: %s: %s\n", pack, report.message.c_str());
        return EXIT_FAILED;
    }
    printPackInfo(pack, report);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int answered = answerStandardOption(TOOL, argc, argv);
    if (answered >= 0) return answered;
    if (argc == 3 && std::strcmp(argv[1], "check") == 0) return runCheck(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return runDump(argv[2]);
    if ((argc == 4 || argc == 6) && std::strcmp(argv[1], "solve") == 0) return runSolveCommand(argc, argv);
    // The tool name, pack, FOLDER and OUT make 4 arguments and each option adds a name and a
    // value, so the total must be even. A --title with no value makes 5 and ends at the usage
    // text.
    if (argc >= 4 && argc % 2 == 0 && std::strcmp(argv[1], "pack") == 0) return runPack(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "unpack") == 0) return runUnpack(argv[2], argv[3]);
    return toolUsageError(TOOL);
}
