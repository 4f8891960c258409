// The pack arguments of the program and the pack dropped at the menu.
#include "shell/pack_play.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/level_file.h"
#include "game/level_pack.h"
#include "platform/folder_lock.h"
#include "platform/game_folder.h"
#include "platform/window_shell.h"
#include "shell/startup.h"
#include "ui/dialog.h"
#include "ui/font.h"

namespace {

constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_USAGE = 2;
constexpr size_t DIALOG_NAME_LENGTH = 24;
constexpr const char* TEXT_PLAY_PACK = "PLAY LEVEL PACK ";
constexpr const char* TEXT_PACK_QUESTION_END = " ?    ";
constexpr const char* TEXT_PACK_REFUSED = "PACK REFUSED";
constexpr const char* TEXT_NOT_A_PACK = "NOT A LEVEL PACK";
constexpr const char* TEXT_PACK_IN_USE = "PACK IN USE BY ANOTHER GAME";
// The install found the pack it would replace played by another game.
constexpr int PACK_IN_USE = -100;

// What was said when a pack's folder was held by another game.
std::string inUseRefusal;

// A refusal at start-up, told once the menu shows.
int refusedAtStart = PACK_OK;

// What the window says of a refused pack (the font has capitals, digits and
// ":" only; the whole reason goes to standard error).
const char* refusalText(int result) {
    switch (result) {
    case PACK_UNREADABLE: return TEXT_NOT_A_PACK;
    case PACK_BAD_ENTRY: return "PACK REFUSED: A FILE NAME";
    case PACK_TOO_LARGE: return "PACK REFUSED: TOO LARGE";
    case PACK_DAMAGED: return "PACK REFUSED: DAMAGED";
    case PACK_BAD_LEVELS: return "PACK REFUSED: ITS LEVELS";
    case PACK_BAD_PICTURE: return "PACK REFUSED: A PICTURE";
    case PACK_BAD_INFO: return "PACK REFUSED: ITS PACK TXT";
    case PACK_WRITE_FAILED: return "PACK NOT INSTALLED: DISK ERROR";
    case PACK_IN_USE: return TEXT_PACK_IN_USE;
    default: return TEXT_PACK_REFUSED;
    }
}

bool endsWithPackExtension(const std::string& path) {
    size_t length = std::strlen(PACK_EXTENSION);
    if (path.size() <= length) return false;
    std::string end = path.substr(path.size() - length);
    for (char& c : end) c = char(std::tolower(static_cast<unsigned char>(c)));
    return end == PACK_EXTENSION;
}

std::string titleOf(const std::string& packs, const std::string& name) {
    for (const InstalledPack& pack : listInstalledPacks(packs)) {
        if (pack.name == name) return pack.info.title;
    }
    return name;
}

// Enters the folder of the installed pack `name` and names it in the title.
int enterInstalledPack(const std::string& packs, const std::string& name) {
    if (!packInstalled(packs, name)) {
        std::fprintf(stderr, "pairpix: no level pack \"%s\" is installed (pairpix --packs lists them)\n", name.c_str());
        return EXIT_REFUSED;
    }
    std::string title = titleOf(packs, name);
    int entered = enterPackFolder(packs + "/" + name, &inUseRefusal);
    if (entered == GAME_FOLDER_IN_USE) return PACK_ARGUMENTS_IN_USE;
    if (entered == GAME_FOLDER_NO_PLAYER_FOLDER) return EXIT_REFUSED;
    setWindowTitle(packWindowTitle(title));
    return PACK_ARGUMENTS_PLAY;
}

int installFromFile(const std::string& packs, const std::string& path, std::string* name, PackReport* report) {
    *name = packNameOf(path);
    if (name->empty()) {
        report->message = "the file's name leaves nothing to name the pack by";
        return PACK_BAD_ENTRY;
    }
    // A pack being played by another game is not replaced under it; the
    // lock taken here is held through the install.
    std::string installed = packs + "/" + *name;
    if (packInstalled(packs, *name) && lockGameFolder(installed) == FOLDER_LOCK_IN_USE) {
        report->message = folderInUseText(installed);
        return PACK_IN_USE;
    }
    return installPack(path, packs, *name, report);
}

int listPacks(const std::string& packs) {
    recoverPackInstalls(packs);
    std::vector<InstalledPack> installed = listInstalledPacks(packs);
    if (installed.empty()) std::printf("no level packs are installed in %s\n", packs.c_str());
    for (const InstalledPack& pack : installed) {
        std::printf("%-24s %s", pack.name.c_str(), pack.info.title.c_str());
        if (!pack.info.author.empty()) std::printf(" (by %s)", pack.info.author.c_str());
        std::printf("\n");
    }
    return 0;
}

// The pack's name as the 5 x 7 font can draw it: capitals, digits, spaces.
std::string dialogName(const std::string& name) {
    std::string shown;
    for (char c : name.substr(0, DIALOG_NAME_LENGTH)) {
        char upper = char(std::toupper(static_cast<unsigned char>(c)));
        bool drawable = (upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'Z');
        shown += drawable ? upper : ' ';
    }
    return shown;
}

int centredX(const std::string& text) { return (320 - messageWidth(int(text.size()))) / 2; }

void showNotice(const char* text) {
    showMessage(centredX(text), MESSAGE_Y, text, MESSAGE_NOTICE, MESSAGE_POINTER_X, MESSAGE_POINTER_Y);
}

// Goes on in the pack's folder: the level file of the folder left is closed
// and the pack's opened.
void switchToPack(const std::string& packs, const std::string& name) {
    std::string title = titleOf(packs, name);
    closeLevelFile();
    int entered = enterPackFolder(packs + "/" + name);
    if (entered == GAME_FOLDER_IN_USE) {
        lockGameFolder("");  // stays in the folder it played in, under its lock again
        showNotice(TEXT_PACK_IN_USE);
    } else if (entered == GAME_FOLDER_NO_PLAYER_FOLDER) {
        lockGameFolder("");
        showNotice(TEXT_PACK_REFUSED);
    } else {
        setWindowTitle(packWindowTitle(title));
    }
    recoverInterruptedSaves();
    levelFile.levelCount = 0;
    openLevelFile();
}

}  // namespace

std::string packWindowTitle(const std::string& title) { return title + " - pairpix"; }

const std::string& packFolderRefusal() { return inUseRefusal; }

int startFromPackArguments(int argc, char** argv) {
    if (argc < 2 || !argv[1]) return PACK_ARGUMENTS_NONE;
    std::string first = argv[1];
    bool file = argc == 2 && endsWithPackExtension(first);
    bool named = first == "--pack";
    bool list = first == "--packs";
    if (!file && !named && !list) return PACK_ARGUMENTS_NONE;
    if ((named && argc != 3) || (list && argc != 2)) {
        std::fprintf(stderr, "usage: pairpix PACK.pairpix | pairpix --pack NAME | pairpix --packs\n");
        return EXIT_USAGE;
    }
    std::string packs = packsFolder();
    if (packs.empty()) {
        std::fprintf(stderr, "pairpix: neither XDG_DATA_HOME nor HOME is set: no place for level packs\n");
        return EXIT_REFUSED;
    }
    if (list) return listPacks(packs);
    if (named) {
        recoverPackInstalls(packs);
        return enterInstalledPack(packs, argv[2]);
    }
    std::string name;
    PackReport report;
    int result = installFromFile(packs, first, &name, &report);
    if (result != PACK_OK) {
        std::fprintf(stderr, "pairpix: the level pack %s was refused: %s\n", first.c_str(), report.message.c_str());
        refusedAtStart = result;
        return PACK_ARGUMENTS_REFUSED;
    }
    return enterInstalledPack(packs, name);
}

void showPackRefusal() {
    if (refusedAtStart == PACK_OK) return;
    showNotice(refusalText(refusedAtStart));
    refusedAtStart = PACK_OK;
}

extern "C" int pairpix_save_player_levels(const char* out, const char* title) {
    std::string folder = playerFolder();
    PackInfo info;
    info.title = title ? title : "";
    PackReport report;
    int result = folder.empty() ? PACK_UNREADABLE : makePack(folder, out, info, &report);
    if (result != PACK_OK) {
        if (folder.empty()) report.message = "no player's folder is known";
        std::fprintf(stderr, "pairpix: the levels could not be packed: %s\n", report.message.c_str());
    }
    return result;
}

void offerDroppedPack() {
    std::string path = takeDroppedFile();
    if (path.empty()) return;
    if (!endsWithPackExtension(path)) {
        showNotice(TEXT_NOT_A_PACK);
        return;
    }
    std::string name = packNameOf(path);
    std::string question = TEXT_PLAY_PACK + dialogName(name) + TEXT_PACK_QUESTION_END;
    int x = centredX(question);
    int questionMarkX = x + 6 + GLYPH_ADVANCE * int(question.size() - std::strlen(TEXT_PACK_QUESTION_END) + 1);
    if (!showMessage(x, MESSAGE_Y, question.c_str(), MESSAGE_QUESTION, questionMarkX + 10, MESSAGE_POINTER_Y)) return;
    std::string packs = packsFolder();
    PackReport report;
    int result = packs.empty() ? PACK_WRITE_FAILED : installFromFile(packs, path, &name, &report);
    if (result != PACK_OK) {
        lockGameFolder("");  // the look at the installed pack may have given it up
        std::fprintf(stderr, "pairpix: the level pack %s was refused: %s\n", path.c_str(), report.message.c_str());
        showNotice(refusalText(result));
        return;
    }
    switchToPack(packs, name);
}
