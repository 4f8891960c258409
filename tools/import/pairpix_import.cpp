// pairpix-import SOURCE TARGET: converts the picture SOURCE (.GIF, .PCX,
// .BMP, .TGA, .GPM, .PUT, .PNG or .JPG; a PNG or JPEG whatever its name)
// into the picture container TARGET, exactly as the import dialog does.
// Exit status 0 on success; on failure 1, with the conversion's result code
// and its meaning on the error output. A TARGET in a folder of the game's
// files (or in its PICTURES) is written only under the folder's lock: with
// a game playing there the tool says so and ends with 1, writing nothing.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "import/conversion.h"
#include "platform/folder_lock.h"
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
            return "the picture cannot be read: its header is refused (a wrong signature, a short file, an unsupported "
                   "variant, or a size the game cannot show: under 1 or over 3000 pixels a side, over 64 megapixels "
                   "for a PNG or JPEG)";
        case CONVERSION_TARGET_UNWRITABLE: return "the target cannot be written";
        default: return "unknown failure";
    }
}

// The folder of the game's files that TARGET lies in (its own folder, or
// the one above a PICTURES folder), or "" when it lies in none.
std::string gameFolderOf(const char* target) {
    std::filesystem::path folder = std::filesystem::absolute(target).parent_path();
    std::string name = folder.filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "PICTURES" && isGameFolder(folder.parent_path().string())) return folder.parent_path().string();
    return isGameFolder(folder.string()) ? folder.string() : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    int answered = answerStandardOption(TOOL, argc, argv);
    if (answered >= 0) return answered;
    if (argc != 3) return toolUsageError(TOOL);
    // Into a game's folder only while no game plays there.
    std::string gameFolder = gameFolderOf(argv[2]);
    if (!gameFolder.empty() && lockGameFolder(gameFolder) == FOLDER_LOCK_IN_USE) {
        std::fprintf(stderr, "pairpix-import: %s\n", folderInUseText(gameFolder).c_str());
        return 1;
    }
    // A folder that cannot be made leaves the target uncreatable, which the
    // conversion reports with its code.
    makeFolderOfFile(TOOL, argv[2]);
    int code = convertPictureWithCode(argv[1], argv[2]);
    if (code == CONVERTED) return 0;
    std::fprintf(stderr, "pairpix-import: conversion failed, code %d: %s\n", code, meaningOf(code));
    return 1;
}
