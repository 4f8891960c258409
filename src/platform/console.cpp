// DOS console output through the video BIOS and to the host's standard
// output, and the program's exit.
#include "platform/console.h"

#include <cstdio>

#include "platform/display.h"
#include "platform/host.h"

namespace {

constexpr uint8_t CONSOLE_COLOUR = 7;

// Whether the console's output so far ends with a line end (or is empty).
bool atLineStart = true;

void writeOne(char c) {
    biosTeletype(static_cast<uint8_t>(c), CONSOLE_COLOUR);
    std::fputc(static_cast<unsigned char>(c), stdout);
    atLineStart = c == '\n';
}

}  // namespace

void dosWriteString(const char* text) {
    if (!text) return;
    for (const char* c = text; *c; c++) writeOne(*c);
    std::fflush(stdout);
}

void dosWriteChar(char c) {
    writeOne(c);
    std::fflush(stdout);
}

void finishConsoleLine() {
    if (atLineStart) return;
    std::fputc('\n', stdout);
    std::fflush(stdout);
    atLineStart = true;
}

void dosExit(int status) { throw ProgramExit{status}; }
