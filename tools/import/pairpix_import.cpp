// pairpix-import SOURCE TARGET: converts the picture SOURCE (.GIF, .PCX,
// .BMP, .TGA, .GPM, .PUT, .PNG or .JPG; a PNG or JPEG whatever its name)
// into the picture container TARGET, exactly as the import dialog does.
// Exit status 0 on success; on failure 1, with the conversion's result code
// and its meaning on the error output. A TARGET in a folder of the game's
// files (or in its PICTURES) is written only under the folder's lock: with
// a game playing there the tool says so and ends with 1, writing nothing.
#include <cstdio>

#include "import/conversion.h"
#include "platform/game_folder.h"
#include "tool_cli.h"

namespace {

const ToolDescription TOOL = {
    "pairpix-import",
    "usage: pairpix-import SOURCE TARGET\n"
    "Converts the picture SOURCE (.PNG, .JPG, .GIF, .PCX, .BMP, .TGA, .GPM or .PUT; a\n"
    "PNG or JPEG whatever its name) into the level picture TARGET (a .Z container), as\n"
    "the level manager's import does. The folder of TARGET is made when it is missing.\n"};

const char* meaningOf(int code) {
    switch (code) {
        case CONVERSION_UNKNOWN_EXTENSION:
            return "the extension is not .GIF, .PCX, .BMP, .TGA, .GPM, .PUT, .PNG or .JPG, and the file is no PNG or JPEG";
        case CONVERSION_SOURCE_UNREADABLE: return "the source cannot be opened";
        case CONVERSION_TARGET_UNCREATABLE: return "the target cannot be created";
        case CONVERSION_BODY_FAILED: return "the picture data cannot be read";
        case CONVERSION_HEADER_REFUSED:
            if (conversionState.refusal == REFUSAL_CUT_SHORT)
                return "the picture cannot be read: the file ends early, before its picture is complete (a PNG or "
                       "JPEG cut short is refused)";
            if (conversionState.refusal == REFUSAL_TOO_LARGE)
                return "the picture cannot be read: decoding it would take more than an import may (over 64 "
                       "megapixels, over 448 MB of memory, or over 10 million blocks of JPEG decoding)";
            return "the picture cannot be read: its header is refused (a wrong signature, a short file, an unsupported "
                   "variant, or a size the game cannot show: under 1 or over 3000 pixels a side)";
        case CONVERSION_TARGET_UNWRITABLE: return "the target cannot be written";
        default: return "unknown failure";
    }
}

}  // namespace

int main(int argc, char** argv) {
    int answered = answerStandardOption(TOOL, argc, argv);
    if (answered >= 0) return answered;
    if (argc != 3) return toolUsageError(TOOL);
    // Into a game's folder only while no game plays there.
    if (!lockGameFolderOfFile(TOOL.name, argv[2])) return 1;
    // A folder that cannot be made leaves the target uncreatable, which the
    // conversion reports with its code.
    makeFolderOfFile(TOOL, argv[2]);
    int code = convertPictureWithCode(argv[1], argv[2]);
    if (code == CONVERTED) return 0;
    std::fprintf(stderr, "pairpix-import: conversion failed, code %d: %s\n", code, meaningOf(code));
    return 1;
}
