// The files of a change and the intent file that lists them, the switch,
// the recovery that proves each file's bytes before it moves them, setting
// aside what it cannot prove, and the clearing away of stale copies.
#include "game/level_change.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/level_file.h"
#include "platform/dos_file.h"
#include "resources/level_pictures.h"

namespace {

// What a file holds, as far as a change tells bytes apart.
struct FileBytes {
    int64_t size = -1;  // -1: none recorded
    uint32_t crc = 0;
};

bool sameBytes(const FileBytes& a, const FileBytes& b) { return a.size >= 0 && a.size == b.size && a.crc == b.crc; }

// One file of the change.
struct ChangedFile {
    char name[CHANGE_NAME_SIZE];
    bool wasThere;   // the file existed when the change was staged
    bool getsBytes;  // a new copy is to take its place
    FileBytes oldBytes, newBytes;
};

std::vector<ChangedFile> changedFiles;
// Whether the list knows the files' bytes (an intent of the first format
// names the files only).
bool bytesKnown = true;
std::map<std::string, FileBytes> bytesByName;  // read during staging
std::string lastKeptFolder;

// The names in "PICTURES" when the change started, in capitals and sorted:
// a change asks after hundreds of names there, and each one that is missing
// would otherwise cost a search of the folder for its case.
std::vector<std::string> pictureNames;
bool pictureNamesKnown = false;

constexpr const char* INTENT_HEADER = "PAIRPIX LEVEL CHANGE 2";
constexpr const char* FIRST_INTENT_HEADER = "PAIRPIX LEVEL CHANGE";
constexpr const char* INTENT_END = "END";
constexpr const char* KEPT_FOLDER_PREFIX = "KEPT";
constexpr int MAX_KEPT_FOLDERS = 999;
constexpr int MAX_LEVEL_DIGITS = 5;
// An intent names the level file and two picture files per level at most.
constexpr int32_t MAX_INTENT_LINE = 80;
constexpr int32_t MAX_INTENT_SIZE = (2 * 32768 + 3) * MAX_INTENT_LINE;
constexpr int32_t COPY_CHUNK = 4096;
constexpr int32_t READ_CHUNK = 65536;

// ---- Names ----

// Name with its extension's last letter replaced by `mark`, or `mark`
// added to a shorter extension.
void markedName(const char* name, char mark, char* out) {
    out[0] = '\0';
    size_t length = std::strlen(name);
    if (length + 2 > static_cast<size_t>(CHANGE_NAME_SIZE)) return;
    const char* dot = std::strrchr(name, '.');
    const char* slash = std::max(std::strrchr(name, '\\'), std::strrchr(name, '/'));
    size_t extension = dot && dot > slash ? length - static_cast<size_t>(dot - name) - 1 : 0;
    std::memcpy(out, name, length + 1);
    if (extension >= 3) {
        out[length - 1] = mark;
    } else {
        out[length] = mark;
        out[length + 1] = '\0';
    }
}

bool allDigits(const char* text, size_t length) {
    if (length == 0) return false;
    for (size_t i = 0; i < length; i++)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// Only the files a level change can touch may stand in an intent file: the
// level file and "PICTURES\<number>.Z" or ".ZDX".
bool isChangeableName(const char* name) {
    if (std::strcmp(name, LEVEL_FILE_NAME) == 0) return true;
    size_t folder = std::strlen(LEVEL_PICTURE_FOLDER);
    if (std::strncmp(name, LEVEL_PICTURE_FOLDER, folder) != 0) return false;
    const char* number = name + folder;
    const char* dot = std::strchr(number, '.');
    if (!dot || dot - number > MAX_LEVEL_DIGITS || !allDigits(number, static_cast<size_t>(dot - number))) return false;
    return std::strcmp(dot, ".Z") == 0 || std::strcmp(dot, ".ZDX") == 0;
}

std::string capitals(const char* text) {
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

void collectPictureName(const char* name, void*) { pictureNames.push_back(capitals(name)); }

// A missing folder holds no names either: they are known too.
void listPictureNames() {
    pictureNames.clear();
    std::string folder = LEVEL_PICTURE_FOLDER;
    folder.pop_back();
    pictureNamesKnown = dosListFolder(LEVEL_PICTURE_FOLDER, collectPictureName, nullptr) >= 0 ||
                        !dosNameExists(folder.c_str());
    std::sort(pictureNames.begin(), pictureNames.end());
}

// Whether any entry of that name is there (as dosNameExists), answered from
// the list for the pictures.
bool nameThere(const char* name) {
    size_t folder = std::strlen(LEVEL_PICTURE_FOLDER);
    if (!pictureNamesKnown || std::strncmp(name, LEVEL_PICTURE_FOLDER, folder) != 0) return dosNameExists(name);
    return std::binary_search(pictureNames.begin(), pictureNames.end(), capitals(name + folder));
}

bool endsWithCaseless(const std::string& text, const char* end) {
    size_t length = std::strlen(end);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; i++) {
        if (std::toupper(static_cast<unsigned char>(text[text.size() - length + i])) != end[i]) return false;
    }
    return true;
}

// For "<number>.Z$", ".Z~", ".ZD$", ".ZD~" in "PICTURES" (copies of level
// pictures): the name of the picture it is a copy of, else "".
std::string pictureOfCopy(const std::string& name) {
    const char* const ends[] = {".Z$", ".Z~", ".ZD$", ".ZD~"};
    const char* const pictures[] = {".Z", ".Z", ".ZDX", ".ZDX"};
    for (int i = 0; i < 4; i++) {
        size_t digits = name.size() - std::strlen(ends[i]);
        if (endsWithCaseless(name, ends[i]) && allDigits(name.c_str(), digits))
            return std::string(LEVEL_PICTURE_FOLDER) + name.substr(0, digits) + pictures[i];
    }
    return std::string();
}

// ---- Bytes ----

uint32_t crcTableEntry(uint32_t index) {
    uint32_t value = index;
    for (int bit = 0; bit < 8; bit++) value = (value & 1) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
    return value;
}

// CRC-32 (the one of zip and PNG) of more bytes, going on from `crc`.
uint32_t addToCrc(uint32_t crc, const uint8_t* bytes, int32_t count) {
    static uint32_t table[256];
    static bool tableMade = false;
    if (!tableMade) {
        for (uint32_t i = 0; i < 256; i++) table[i] = crcTableEntry(i);
        tableMade = true;
    }
    crc = ~crc;
    for (int32_t i = 0; i < count; i++) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// The size and checksum of the plain file `name` (never read through a
// link); false when it is no plain file or cannot be read whole.
bool readBytesOf(const char* name, FileBytes* bytes) {
    int handle = dosOpenUnlinked(name);
    if (handle < 0) return false;
    static uint8_t chunk[READ_CHUNK];
    FileBytes seen;
    seen.size = 0;
    int32_t got;
    while ((got = dosRead(handle, chunk, READ_CHUNK)) > 0) {
        seen.crc = addToCrc(seen.crc, chunk, got);
        seen.size += got;
    }
    dosClose(handle);
    if (got < 0) return false;
    *bytes = seen;
    return true;
}

// readBytesOf, remembered for the staging of one change.
bool stagedBytesOf(const char* name, FileBytes* bytes) {
    auto known = bytesByName.find(name);
    if (known != bytesByName.end()) {
        *bytes = known->second;
        return true;
    }
    if (!readBytesOf(name, bytes)) return false;
    bytesByName[name] = *bytes;
    return true;
}

bool isPlainFile(const char* name) {
    int handle = dosOpenUnlinked(name);
    if (handle < 0) return false;
    dosClose(handle);
    return true;
}

bool copyBytes(int from, int to) {
    uint8_t chunk[COPY_CHUNK];
    for (;;) {
        int32_t got = dosRead(from, chunk, COPY_CHUNK);
        if (got < 0) return false;
        if (got == 0) return true;
        if (dosWrite(to, chunk, got) != got) return false;
    }
}

// A flushed copy of `source` under `copyName`.
bool copyFile(const char* source, const char* copyName) {
    int from = dosOpenUnlinked(source);
    if (from < 0) return false;
    int to = dosCreateNew(copyName);
    bool copied = to >= 0 && copyBytes(from, to) && dosFlush(to) == 0;
    dosClose(from);
    if (to >= 0 && dosClose(to) != 0) copied = false;
    if (!copied && to >= 0) dosDelete(copyName);
    return copied;
}

bool addFile(const char* name, bool wasThere, bool getsBytes, const FileBytes& oldBytes, const FileBytes& newBytes) {
    ChangedFile file{};
    if (std::strlen(name) >= sizeof file.name || !isChangeableName(name)) return false;
    for (const ChangedFile& listed : changedFiles)
        if (std::strcmp(listed.name, name) == 0) return false;
    std::strcpy(file.name, name);
    file.wasThere = wasThere;
    file.getsBytes = getsBytes;
    file.oldBytes = wasThere ? oldBytes : FileBytes{};
    file.newBytes = getsBytes ? newBytes : FileBytes{};
    changedFiles.push_back(file);
    return true;
}

// ---- The intent file ----
//
// "PAIRPIX LEVEL CHANGE 2", then one line per file:
//   <name> <was there><gets bytes> <old size> <old crc> <new size> <new crc>
// with "-" for the size and crc of bytes it has not, then "END".

std::string bytesText(const FileBytes& bytes) {
    if (bytes.size < 0) return " - -";
    char text[40];
    std::snprintf(text, sizeof text, " %lld %08x", static_cast<long long>(bytes.size), static_cast<unsigned>(bytes.crc));
    return text;
}

std::string intentText() {
    std::string text = std::string(INTENT_HEADER) + "\n";
    for (const ChangedFile& file : changedFiles) {
        text += file.name;
        text += file.wasThere ? " 1" : " 0";
        text += file.getsBytes ? "1" : "0";
        text += bytesText(file.oldBytes) + bytesText(file.newBytes) + "\n";
    }
    return text + INTENT_END + "\n";
}

// The intent, whole on the disk under its draft name, then renamed.
bool writeIntent() {
    std::string text = intentText();
    int handle = dosCreateNew(LEVEL_CHANGE_DRAFT_FILE);
    if (handle < 0) return false;
    int32_t size = static_cast<int32_t>(text.size());
    bool written = dosWrite(handle, text.data(), size) == size && dosFlush(handle) == 0;
    if (dosClose(handle) != 0) written = false;
    if (written && dosRename(LEVEL_CHANGE_DRAFT_FILE, LEVEL_CHANGE_INTENT_FILE) == 0) return true;
    dosDelete(LEVEL_CHANGE_DRAFT_FILE);
    return false;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    for (;;) {
        size_t space = line.find(' ', at);
        words.push_back(line.substr(at, space == std::string::npos ? std::string::npos : space - at));
        if (space == std::string::npos) return words;
        at = space + 1;
    }
}

bool isFlag(char c) { return c == '0' || c == '1'; }

// "<size> <crc>" or "- -" into bytes; `present` says which is wanted.
bool takeBytes(const std::string& size, const std::string& crc, bool present, FileBytes* bytes) {
    if (!present) return size == "-" && crc == "-";
    if (size.empty() || size.size() > 10 || !allDigits(size.c_str(), size.size())) return false;
    if (crc.size() != 8) return false;
    for (char c : crc)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
    long long value = std::strtoll(size.c_str(), nullptr, 10);
    if (value > INT32_MAX) return false;
    bytes->size = value;
    bytes->crc = static_cast<uint32_t>(std::strtoul(crc.c_str(), nullptr, 16));
    return true;
}

// One line of a file into the list; false when it is not such a line.
bool takeIntentLine(const std::string& line, bool firstFormat) {
    if (line.find('\0') != std::string::npos) return false;
    std::vector<std::string> words = splitWords(line);
    if (words.size() != (firstFormat ? 2u : 6u)) return false;
    const std::string& flags = words[1];
    if (flags.size() != 2 || !isFlag(flags[0]) || !isFlag(flags[1])) return false;
    bool wasThere = flags[0] == '1', getsBytes = flags[1] == '1';
    FileBytes oldBytes, newBytes;
    if (!firstFormat && (!takeBytes(words[2], words[3], wasThere, &oldBytes) ||
                         !takeBytes(words[4], words[5], getsBytes, &newBytes)))
        return false;
    // A change always gives the level file new bytes; it never removes it.
    if (words[0] == LEVEL_FILE_NAME && !getsBytes) return false;
    return addFile(words[0].c_str(), wasThere, getsBytes, oldBytes, newBytes);
}

// The list from the text of an intent; false when it does not parse.
bool parseIntent(const std::string& text) {
    changedFiles.clear();
    size_t at = 0;
    bool first = true, firstFormat = false;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (first) {
            firstFormat = line == FIRST_INTENT_HEADER;
            if (!firstFormat && line != INTENT_HEADER) break;
            first = false;
        } else if (line == INTENT_END) {
            bytesKnown = !firstFormat;
            if (at == text.size()) return true;
            break;
        } else if (!takeIntentLine(line, firstFormat)) {
            break;
        }
    }
    changedFiles.clear();
    return false;
}

// Reads an intent or record file into the list; false when it cannot be
// read (not a plain file, too large) or does not parse.
bool readIntent(const char* name) {
    changedFiles.clear();
    int handle = dosOpenUnlinked(name);
    if (handle < 0) return false;
    std::vector<uint8_t> bytes;
    bool readable = dosReadWhole(handle, MAX_INTENT_SIZE, &bytes) == 0;
    dosClose(handle);
    return readable && parseIntent(std::string(bytes.begin(), bytes.end()));
}

// ---- What the disk holds ----

enum Seen { SEEN_NOTHING, SEEN_OLD, SEEN_NEW, SEEN_EITHER, SEEN_OTHER };

// What one file's three names hold.
struct FileView {
    Seen atName, atOld, atNew;
};

bool holdsOld(Seen seen) { return seen == SEEN_OLD || seen == SEEN_EITHER; }
bool holdsNew(Seen seen) { return seen == SEEN_NEW || seen == SEEN_EITHER; }

// Which of the file's bytes `name` holds, of those it may hold.
Seen seenAt(const char* name, const ChangedFile& file, bool mayBeOld, bool mayBeNew) {
    if (!dosNameExists(name)) return SEEN_NOTHING;
    FileBytes bytes;
    if (!readBytesOf(name, &bytes)) return SEEN_OTHER;
    bool isOld = mayBeOld && file.wasThere && sameBytes(bytes, file.oldBytes);
    bool isNew = mayBeNew && file.getsBytes && sameBytes(bytes, file.newBytes);
    if (isOld && isNew) return SEEN_EITHER;
    return isOld ? SEEN_OLD : isNew ? SEEN_NEW : SEEN_OTHER;
}

// A plain file under a name the intent of the first format says holds
// `as` bytes (when `may`); anything else there is unknown.
Seen presentAs(const char* name, bool may, Seen as) {
    if (!dosNameExists(name)) return SEEN_NOTHING;
    return may && isPlainFile(name) ? as : SEEN_OTHER;
}

// By names alone: the old copy is the old bytes, the new copy the new ones;
// the file's name holds the old bytes while no old copy is there, the new
// ones once the new copy has gone.
FileView viewByNames(const ChangedFile& file, const char* oldCopy, const char* newCopy) {
    FileView view;
    view.atOld = presentAs(oldCopy, file.wasThere, SEEN_OLD);
    view.atNew = presentAs(newCopy, file.getsBytes, SEEN_NEW);
    view.atName = SEEN_NOTHING;
    if (dosNameExists(file.name)) {
        bool plain = isPlainFile(file.name);
        if (plain && file.wasThere && view.atOld == SEEN_NOTHING) view.atName = SEEN_OLD;
        else if (plain && file.getsBytes && view.atNew == SEEN_NOTHING) view.atName = SEEN_NEW;
        else view.atName = SEEN_OTHER;
    }
    return view;
}

std::vector<FileView> viewFiles() {
    std::vector<FileView> views;
    char oldCopy[CHANGE_NAME_SIZE], newCopy[CHANGE_NAME_SIZE];
    for (const ChangedFile& file : changedFiles) {
        oldCopyName(file.name, oldCopy);
        newCopyName(file.name, newCopy);
        if (!bytesKnown) {
            views.push_back(viewByNames(file, oldCopy, newCopy));
            continue;
        }
        views.push_back({seenAt(file.name, file, true, true), seenAt(oldCopy, file, true, false),
                         seenAt(newCopy, file, false, true)});
    }
    return views;
}

// By names alone a name can be told to hold the old bytes only before any
// new file was moved in: then every file there is its own old bytes, and
// every old copy is one moved aside by this change. Once a name seems to
// hold new bytes, a stale old copy beside a whole file looks the same, so
// nothing may be taken for new bytes without a checksum.
bool nothingMovedIn(const std::vector<FileView>& views) {
    for (const FileView& view : views)
        if (view.atName == SEEN_NEW) return false;
    return true;
}

// Undo: the name back to its old bytes (or gone), its new bytes out of the
// way under the free new-copy name.
bool canUndo(const ChangedFile& file, const FileView& view) {
    if (view.atName == SEEN_OTHER) return false;
    if (holdsOld(view.atName)) return true;
    if (view.atName == SEEN_NEW && view.atNew != SEEN_NOTHING) return false;
    return !file.wasThere || view.atOld == SEEN_OLD;
}

// A made change: every name already holds its new bytes (or is gone).
bool isMade(const ChangedFile& file, const FileView& view) {
    return file.getsBytes ? holdsNew(view.atName) : view.atName == SEEN_NOTHING;
}

// Finish: the name to its new bytes (or gone), its old bytes out of the way
// under the free old-copy name.
bool canFinish(const ChangedFile& file, const FileView& view) {
    if (view.atName == SEEN_OTHER) return false;
    if (file.getsBytes && holdsNew(view.atName)) return true;
    if (view.atName == SEEN_OLD && view.atOld != SEEN_NOTHING) return false;
    return !file.getsBytes || view.atNew == SEEN_NEW;
}

bool allFiles(const std::vector<FileView>& views, bool (*check)(const ChangedFile&, const FileView&)) {
    for (size_t i = 0; i < views.size(); i++)
        if (!check(changedFiles[i], views[i])) return false;
    return true;
}

// ---- Undoing and finishing ----

bool undoFiles(const std::vector<FileView>& views) {
    char oldCopy[CHANGE_NAME_SIZE], newCopy[CHANGE_NAME_SIZE];
    for (size_t i = 0; i < views.size(); i++) {
        const ChangedFile& file = changedFiles[i];
        oldCopyName(file.name, oldCopy);
        newCopyName(file.name, newCopy);
        if (holdsOld(views[i].atName)) continue;
        if (views[i].atName == SEEN_NEW && dosRename(file.name, newCopy) != 0) return false;
        if (file.wasThere && dosRename(oldCopy, file.name) != 0) return false;
    }
    return true;
}

bool finishFiles(const std::vector<FileView>& views) {
    char oldCopy[CHANGE_NAME_SIZE], newCopy[CHANGE_NAME_SIZE];
    for (size_t i = 0; i < views.size(); i++) {
        const ChangedFile& file = changedFiles[i];
        oldCopyName(file.name, oldCopy);
        newCopyName(file.name, newCopy);
        if (file.getsBytes && holdsNew(views[i].atName)) continue;
        if (views[i].atName == SEEN_OLD && dosRename(file.name, oldCopy) != 0) return false;
        if (file.getsBytes && dosRename(newCopy, file.name) != 0) return false;
    }
    return true;
}

// Deletes the copies of one side that hold what the list says they hold:
// after an undo the new bytes (no longer wanted), after a finish the old.
// False when one of them stays.
bool deleteProvenCopies(bool newCopies) {
    bool deleted = true;
    char copy[CHANGE_NAME_SIZE];
    for (const ChangedFile& file : changedFiles) {
        if (newCopies ? !file.getsBytes : !file.wasThere) continue;
        (newCopies ? newCopyName : oldCopyName)(file.name, copy);
        if (!dosNameExists(copy)) continue;
        FileBytes bytes;
        bool proven = bytesKnown ? readBytesOf(copy, &bytes) && sameBytes(bytes, newCopies ? file.newBytes : file.oldBytes)
                                 : isPlainFile(copy);
        if (proven && dosDelete(copy) != 0) deleted = false;
    }
    return deleted;
}

// The intent ends the undo; only then may the new copies go.
int undoChange(const std::vector<FileView>& views) {
    if (!undoFiles(views) || dosDelete(LEVEL_CHANGE_INTENT_FILE) != 0) return -1;
    deleteProvenCopies(true);
    changedFiles.clear();
    return 0;
}

// The record of the made change ends the finish; only then may the old
// copies go, and then the record.
int finishChange(const std::vector<FileView>& views) {
    if (!finishFiles(views)) return -1;
    if (dosNameExists(LEVEL_CHANGE_INTENT_FILE) && dosRename(LEVEL_CHANGE_INTENT_FILE, LEVEL_CHANGE_DONE_FILE) != 0)
        return -1;
    // The record stays until every old copy has gone.
    if (!deleteProvenCopies(false) || !deleteProvenCopies(true)) return -1;
    if (dosDelete(LEVEL_CHANGE_DONE_FILE) != 0) return -1;
    changedFiles.clear();
    return 0;
}

// ---- Setting a change aside ----

bool moveInto(const std::string& folder, const std::string& name) {
    std::string target = folder + "\\" + name;
    return dosRename(name.c_str(), target.c_str()) == 0;
}

struct KeptMove {
    std::string folder;
    bool failed = false;
    bool picturesMade = false;
};

void keepPictureCopy(const char* name, void* context) {
    KeptMove& kept = *static_cast<KeptMove*>(context);
    if (pictureOfCopy(name).empty()) return;
    std::string pictures = kept.folder + "\\" + LEVEL_PICTURE_FOLDER;
    pictures.pop_back();
    if (!kept.picturesMade && dosMakeFolder(pictures.c_str()) != 0) kept.failed = true;
    kept.picturesMade = true;
    if (!kept.failed && !moveInto(kept.folder, std::string(LEVEL_PICTURE_FOLDER) + name)) kept.failed = true;
}

// Moves the intent or record and every copy of the level set into a fresh
// folder "KEPT<n>": nothing is deleted, and the folder is free for new
// changes. The intent goes last, so that a move refused leaves it to be
// tried again.
int setChangeAside() {
    KeptMove kept;
    for (int n = 1; n <= MAX_KEPT_FOLDERS && kept.folder.empty(); n++) {
        std::string name = KEPT_FOLDER_PREFIX + std::to_string(n);
        if (!dosNameExists(name.c_str())) kept.folder = name;
    }
    if (kept.folder.empty() || dosMakeFolder(kept.folder.c_str()) != 0) return -1;
    char copy[CHANGE_NAME_SIZE];
    for (bool oldOne : {false, true}) {
        (oldOne ? oldCopyName : newCopyName)(LEVEL_FILE_NAME, copy);
        if (dosNameExists(copy) && !moveInto(kept.folder, copy)) return -1;
    }
    dosListFolder(LEVEL_PICTURE_FOLDER, keepPictureCopy, &kept);
    if (kept.failed) return -1;
    for (const char* record : {LEVEL_CHANGE_DONE_FILE, LEVEL_CHANGE_INTENT_FILE}) {
        if (dosNameExists(record) && !moveInto(kept.folder, record)) return -1;
    }
    changedFiles.clear();
    lastKeptFolder = kept.folder;
    return LEVEL_CHANGE_KEPT;
}

// Undoes a cut change (finishes it where only that is possible), or ends a
// made one, as far as the disk matches the list.
int resolveListedChange(bool made) {
    std::vector<FileView> views = viewFiles();
    if (!bytesKnown && !nothingMovedIn(views)) return setChangeAside();
    if (!made && allFiles(views, canUndo)) return undoChange(views);
    if (bytesKnown && allFiles(views, made ? isMade : canFinish)) return finishChange(views);
    return setChangeAside();
}

// ---- Staging ----

// Old copies an earlier interrupted change left would block the move
// aside: each stands for a file of the change that is there whole, so it
// is stale; false when one stays.
bool deleteStaleOldCopies() {
    char copy[CHANGE_NAME_SIZE];
    for (const ChangedFile& file : changedFiles) {
        oldCopyName(file.name, copy);
        if (file.wasThere && nameThere(copy) && dosDelete(copy) != 0) return false;
    }
    return true;
}

// Every file there to its old-copy name, then every new copy to its file's
// name (the order an intent of the first format was written for).
bool switchFiles() {
    char copy[CHANGE_NAME_SIZE];
    for (const ChangedFile& file : changedFiles) {
        oldCopyName(file.name, copy);
        if (file.wasThere && dosRename(file.name, copy) != 0) return false;
    }
    for (const ChangedFile& file : changedFiles) {
        newCopyName(file.name, copy);
        if (file.getsBytes && dosRename(copy, file.name) != 0) return false;
    }
    return true;
}

// A second name for the source's bytes, or else a copy of them; a stale
// copy of an earlier change in the way goes first.
bool makeNewCopy(const char* source, const char* copy) {
    if (dosLink(source, copy) == 0) return true;
    if (nameThere(copy) && dosDelete(copy) == 0 && dosLink(source, copy) == 0) return true;
    return copyFile(source, copy);
}

// False when a copy stays.
bool deleteCopies(bool newCopies, bool oldCopies) {
    bool deleted = true;
    char copy[CHANGE_NAME_SIZE];
    for (const ChangedFile& file : changedFiles) {
        newCopyName(file.name, copy);
        if (newCopies && file.getsBytes && dosDelete(copy) != 0) deleted = false;
        oldCopyName(file.name, copy);
        if (oldCopies && file.wasThere && dosDelete(copy) != 0) deleted = false;
    }
    return deleted;
}

// ---- Stale copies ----

// Whether the level file is there whole: a plain file holding every record
// its count announces.
bool levelFileWhole() {
    int handle = dosOpenUnlinked(LEVEL_FILE_NAME);
    if (handle < 0) return false;
    uint8_t count[LEVEL_COUNT_SIZE];
    bool whole = dosRead(handle, count, LEVEL_COUNT_SIZE) == LEVEL_COUNT_SIZE;
    int32_t size = dosSeek(handle, 0, DOS_SEEK_END);
    dosClose(handle);
    int16_t levels = static_cast<int16_t>(count[0] | count[1] << 8);
    return whole && levels >= 0 && size >= LEVEL_COUNT_SIZE + LEVEL_RECORD_SIZE * static_cast<int32_t>(levels);
}

void deleteIfStale(const char* name, void*) {
    std::string dosName = std::string(LEVEL_PICTURE_FOLDER) + name;
    std::string picture = pictureOfCopy(name);
    bool stale = endsWithCaseless(name, ".$$$");
    if (!picture.empty()) {
        // A new copy is a second name of a picture that is still there; an
        // old copy may be a picture's last bytes unless the picture is.
        bool newCopy = endsWithCaseless(name, "$");
        stale = newCopy || isPlainFile(picture.c_str());
    }
    if (stale) dosDelete(dosName.c_str());
}

}  // namespace

void newCopyName(const char* name, char* out) { markedName(name, '$', out); }

void oldCopyName(const char* name, char* out) { markedName(name, '~', out); }

void startLevelChange() {
    changedFiles.clear();
    bytesByName.clear();
    bytesKnown = true;
    listPictureNames();
}

int stageWrittenCopy(const char* name) {
    char copy[CHANGE_NAME_SIZE];
    newCopyName(name, copy);
    FileBytes oldBytes, newBytes;
    bool wasThere = dosNameExists(name);
    if (!readBytesOf(copy, &newBytes) || (wasThere && !stagedBytesOf(name, &oldBytes))) return -1;
    return addFile(name, wasThere, true, oldBytes, newBytes) ? 0 : -1;
}

int stageFileMove(const char* name, const char* source) {
    char copy[CHANGE_NAME_SIZE];
    newCopyName(name, copy);
    bool wasThere = nameThere(name);
    bool getsBytes = source && nameThere(source);
    if (!wasThere && !getsBytes) return 0;  // nothing there, nothing to come
    if (!isChangeableName(name) || copy[0] == '\0') return -1;
    FileBytes oldBytes, newBytes;
    if (wasThere && !stagedBytesOf(name, &oldBytes)) return -1;
    if (getsBytes && (!stagedBytesOf(source, &newBytes) || !makeNewCopy(source, copy))) return -1;
    if (!addFile(name, wasThere, getsBytes, oldBytes, newBytes)) {
        if (getsBytes) dosDelete(copy);
        return -1;
    }
    return 0;
}

int commitLevelChange() {
    if (!deleteStaleOldCopies()) {
        abandonLevelChange();
        return -1;
    }
    if (!writeIntent()) {
        abandonLevelChange();
        return -1;
    }
    if (!switchFiles() || dosRename(LEVEL_CHANGE_INTENT_FILE, LEVEL_CHANGE_DONE_FILE) != 0) {
        // Undone now, or at the next start from the intent left on the disk.
        std::vector<FileView> views = viewFiles();
        if (allFiles(views, canUndo)) undoChange(views);
        changedFiles.clear();
        return -1;
    }
    // An old copy that stays is left, with the record, to the next start.
    if (deleteCopies(false, true)) dosDelete(LEVEL_CHANGE_DONE_FILE);
    changedFiles.clear();
    return 0;
}

void abandonLevelChange() {
    deleteCopies(true, false);
    changedFiles.clear();
}

int recoverLevelChange() {
    bool cut = dosNameExists(LEVEL_CHANGE_INTENT_FILE);
    bool made = dosNameExists(LEVEL_CHANGE_DONE_FILE);
    if (!cut && !made) return 0;
    // Both at once are no moment of any change.
    if (cut && made) return setChangeAside();
    if (!readIntent(made ? LEVEL_CHANGE_DONE_FILE : LEVEL_CHANGE_INTENT_FILE)) return setChangeAside();
    if (made && !bytesKnown) return setChangeAside();
    return resolveListedChange(made);
}

const char* keptChangeFolder() { return lastKeptFolder.c_str(); }

void removeStaleCopies() {
    bool levelsWhole = levelFileWhole();
    char copy[CHANGE_NAME_SIZE];
    for (bool oldOne : {false, true}) {
        (oldOne ? oldCopyName : newCopyName)(LEVEL_FILE_NAME, copy);
        if (levelsWhole) dosDelete(copy);
    }
    dosDelete("RESOURCE.HI$");
    dosDelete(LEVEL_CHANGE_DRAFT_FILE);
    dosListFolder(LEVEL_PICTURE_FOLDER, deleteIfStale, nullptr);
}
