// pairpix-config OUTDIR [CARD]
//
// Writes OUTDIR/RESOURCE.CFG: the display card type 0..3 as one signed
// 16-bit little-endian number. Without CARD it is the data set's choice,
// card type 3: true-colour pictures in 24 bits on a 640 x 480 screen, those
// of up to 320 x 240 doubled so that they fill it (the built-in pictures are
// sized for it). Type 0 shows them in grey, 1 in 24 bits at 320 x 200 or
// 640 x 480, 2 in 15 bits.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tool_cli.h"

namespace {

constexpr int DATA_SET_CARD_TYPE = 3;
constexpr int HIGHEST_CARD = 3;

const ToolDescription TOOL = {
    "pairpix-config",
    "usage: pairpix-config OUTDIR [CARD]\n"
    "Writes OUTDIR/RESOURCE.CFG, the display card type 0..3 with which true-colour level\n"
    "pictures are shown: 0 grey, 1 24-bit at 320 x 200 or 640 x 480, 2 15-bit, 3 24-bit at\n"
    "640 x 480 with pictures of up to 320 x 240 doubled (the default).\n"};

bool parseCard(const char* text, int* card) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0 || value > HIGHEST_CARD) return false;
    *card = static_cast<int>(value);
    return true;
}

// Writes the two bytes through a temporary file renamed over the old one.
int writeConfig(const std::string& folder, int card) {
    if (!makeOutputFolder(TOOL, folder)) return 1;
    std::string path = folder + "/RESOURCE.CFG", temporary = path + ".new";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    const unsigned char bytes[2] = {static_cast<unsigned char>(card & 0xFF), static_cast<unsigned char>(card >> 8)};
    bool written = out && std::fwrite(bytes, 1, sizeof bytes, out) == sizeof bytes;
    if (out && std::fclose(out) != 0) written = false;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "pairpix-config: cannot write %s\n", path.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int answered = answerStandardOption(TOOL, argc, argv);
    if (answered >= 0) return answered;
    int card = DATA_SET_CARD_TYPE;
    if (argc < 2 || argc > 3 || (argc == 3 && !parseCard(argv[2], &card))) return toolUsageError(TOOL);
    return writeConfig(argv[1], card);
}
