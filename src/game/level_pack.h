// Level packs: a set of levels with their pictures as one file,
// NAME.pairpix, a zip archive of RESOURCE.LVL, the pictures PICTURES/<n>.Z
// of its levels (and their companions PICTURES/<n>.ZDX) and PACK.TXT, lines
// of "key: value" (title, author, description, and the version of pairpix
// that made it). A pack comes from strangers: every entry's name, size and
// contents are checked before anything of it is used, and a pack that fails
// a check is refused whole with a message that says why.
//
// Installed packs live in folders of their own, PACKS/<name>, each a game
// folder played in place; installing or replacing one is all or nothing.
//
// Stands on the zip archive layer, the DOS file layer, the level file's
// record layout, the tile codes and the picture container's layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pack_archive.h"

constexpr int PACK_OK = 0;
constexpr int PACK_UNREADABLE = -1;    // no file, or no zip archive
constexpr int PACK_BAD_ENTRY = -2;     // a name, kind or duplicate that no pack holds
constexpr int PACK_TOO_LARGE = -3;     // an entry or the whole past the bounds below
constexpr int PACK_DAMAGED = -4;       // an entry does not unpack (CRC, broken data)
constexpr int PACK_BAD_LEVELS = -5;    // the level file missing, cut short or wrong
constexpr int PACK_BAD_PICTURE = -6;   // a picture that does not open, or no level of its number
constexpr int PACK_BAD_INFO = -7;      // PACK.TXT missing or wrong
constexpr int PACK_WRITE_FAILED = -8;  // the disk refused a write

constexpr const char* PACK_EXTENSION = ".pairpix";
constexpr const char* PACK_LEVEL_FILE = "RESOURCE.LVL";
constexpr const char* PACK_INFO_FILE = "PACK.TXT";
constexpr const char* PACK_PICTURE_FOLDER = "PICTURES/";

// The bounds a pack is held to.
constexpr int MAX_PACK_LEVELS = 9999;
constexpr int MAX_PACK_PICTURE_SIDE = 3000;
constexpr uint64_t MAX_PACK_INFO_BYTES = 4096;
// A true-colour picture of the largest size, with room for its header.
constexpr uint64_t MAX_PACK_PICTURE_BYTES = 28u * 1024 * 1024;
constexpr uint64_t MAX_PACK_TOTAL_BYTES = 1024u * 1024 * 1024;
constexpr size_t MAX_PACK_ENTRIES = 3 + 2 * MAX_PACK_LEVELS;
constexpr size_t MAX_PACK_TITLE = 60;
constexpr size_t MAX_PACK_AUTHOR = 60;
constexpr size_t MAX_PACK_DESCRIPTION = 500;
constexpr size_t MAX_PACK_VERSION = 32;
constexpr size_t MAX_PACK_NAME = 64;

// What PACK.TXT says.
struct PackInfo {
    std::string title, author, description, version;
};

// What a read found: the info, the counts, and on a refusal why.
struct PackReport {
    PackInfo info;
    int levels = 0;
    int pictures = 0;   // picture files and companions
    std::string message;
};

// Called with each file of a pack once it passed its checks: the level file
// first, then PACK.TXT, then the pictures in level order, by their names in
// the pack (PICTURES/12.Z). Returns 0 to go on, or a PACK_ result to stop
// the read with.
using PackSink = int (*)(const std::string& name, const std::vector<uint8_t>& bytes, void* context);

// Reads and checks a whole pack (sink may be nullptr).
int readPack(PackArchive& archive, PackSink sink, void* context, PackReport* report);
int readPackFile(const std::string& hostPath, PackSink sink, void* context, PackReport* report);

// ---- The checks, one by one ----

// The name a pack entry stands for (RESOURCE.LVL, PACK.TXT, PICTURES/,
// PICTURES/<n>.Z or .ZDX, whatever the case of the stored name), with the
// picture's level number (0 for the others); PACK_BAD_ENTRY with the reason
// for names that leave the folder or that no pack holds.
int checkPackEntryName(const std::string& stored, std::string* canonical, int* level, std::string* message);
// A level file of 1..MAX_PACK_LEVELS whole records, each of its own number
// and legal tile codes: PACK_OK with the count, or PACK_BAD_LEVELS.
int checkPackLevels(const std::vector<uint8_t>& bytes, int* levels, std::string* message);
// A level picture whose first entry lies whole in the file, of a known
// kind and 1..MAX_PACK_PICTURE_SIDE pixels a side: PACK_OK or PACK_BAD_PICTURE.
int checkPackPicture(const std::vector<uint8_t>& bytes, std::string* message);
// One line of text of at most `limit` characters: valid UTF-8 without
// control characters or the marks that turn text round. Empty when it is
// fine, else what is wrong.
std::string packTextProblem(const std::string& text, size_t limit);
// PACK.TXT: every line "key: value", each key at most once, a title;
// unknown keys are passed over. PACK_OK or PACK_BAD_INFO.
int parsePackInfo(const std::vector<uint8_t>& bytes, PackInfo* info, std::string* message);
std::string formatPackInfo(const PackInfo& info);

// ---- Making and unpacking ----

// Packs the levels of the game folder `folder` (its level file, found
// whatever the case, and the pictures of those levels) with `info` into a
// new pack at the host path `out`, then reads the result back through every
// check; a pack that fails is removed.
int makePack(const std::string& folder, const std::string& out, const PackInfo& info, PackReport* report);
// Writes the files of a checked pack into `folder` (made when missing),
// which must not hold a level file or pictures already.
int unpackPack(const std::string& hostPath, const std::string& folder, PackReport* report);

// ---- Installed packs ----

// The pack name of a file: its name without the folder and the extension,
// each character other than a letter, digit, "-", "_" or "." as "-", no
// leading dot, at most MAX_PACK_NAME characters. Empty when none is left.
std::string packNameOf(const std::string& path);
bool isPackName(const std::string& name);

// Installs the pack at `hostPath` as `packs`/`name`: every file checked,
// written into a new folder beside the installed packs and put on the disk,
// then moved into place in one step; an installed pack of that name is
// swapped out the same way, its table of scores carried over. On any
// failure nothing has changed. `packs` is made when missing.
int installPack(const std::string& hostPath, const std::string& packs, const std::string& name,
                PackReport* report);
// Finishes or undoes, in `packs`, what an install cut short left there: the
// folder of each pack holds the old pack or the new one, whole.
void recoverPackInstalls(const std::string& packs);

struct InstalledPack {
    std::string name;
    PackInfo info;  // the title is the name when PACK.TXT cannot be read
};
// The installed packs in name order.
std::vector<InstalledPack> listInstalledPacks(const std::string& packs);
bool packInstalled(const std::string& packs, const std::string& name);
