// The program's own options: a table of the options that answer and end,
// the usage that lists them, and the refusal of one it does not know.
#include "shell/program_options.h"

#include <cstdio>
#include <cstring>

#ifndef PAIRPIX_VERSION
#define PAIRPIX_VERSION "unknown"
#endif

namespace {

constexpr const char* USAGE =
    "usage: pairpix [WORD]\n"
    "       pairpix PACK.pairpix | --pack NAME | --packs\n"
    "       pairpix --help | --version\n"
    "Plays pairpix, the tile-matching picture puzzle, in a window. A single WORD kid\n"
    "doubles the time of every level, baby gives it four times its time.\n"
    "  PACK.pairpix   install the level pack and play it\n"
    "      --pack NAME  play the installed level pack NAME\n"
    "      --packs    list the installed level packs with their titles\n"
    "  -h, --help     print this help and end\n"
    "      --version  print the version and end\n"
    "Without a display, PAIRPIX_VIDEO=headless runs the game without a window (with\n"
    "PAIRPIX_SCRIPT for its input). The manual page pairpix(6) tells more.\n";

struct AnsweringOption {
    const char* name;
    const char* shortName;  // nullptr when there is none
    void (*answer)();
};

void printUsage() { std::fputs(USAGE, stdout); }

void printVersion() { std::printf("pairpix %s\n", PAIRPIX_VERSION); }

const AnsweringOption ANSWERING_OPTIONS[] = {
    {"--help", "-h", printUsage},
    {"--version", nullptr, printVersion},
};

// Options the run itself takes (the level packs); they pass on to it.
const char* const PLAYING_OPTIONS[] = {"--pack", "--packs"};

bool isPlayingOption(const char* argument) {
    for (const char* name : PLAYING_OPTIONS)
        if (std::strcmp(argument, name) == 0) return true;
    return false;
}

bool isNamed(const AnsweringOption& option, const char* argument) {
    if (std::strcmp(argument, option.name) == 0) return true;
    return option.shortName && std::strcmp(argument, option.shortName) == 0;
}

}  // namespace

int answerProgramOption(int argc, char** argv) {
    if (argc < 2 || !argv[1]) return PROGRAM_PLAYS;
    const char* argument = argv[1];
    for (const AnsweringOption& option : ANSWERING_OPTIONS) {
        if (!isNamed(option, argument)) continue;
        option.answer();
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argument[0] != '-' || argument[1] == '\0') return PROGRAM_PLAYS;
    if (isPlayingOption(argument)) return PROGRAM_PLAYS;
    std::fprintf(stderr, "pairpix: unknown option %s\n", argument);
    std::fputs(USAGE, stderr);
    return PROGRAM_USAGE_ERROR;
}
