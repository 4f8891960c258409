// The files of a change and the intent file that lists them, the switch and
// its undoing, and the clearing away of stale copies.
#include "game/level_change.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "resources/level_pictures.h"

namespace {

// One file of the change.
struct ChangedFile {
    char name[CHANGE_NAME_SIZE];
    bool wasThere;   // the file existed when the change was staged
    bool getsBytes;  // a new copy is to take its place
};

std::vector<ChangedFile> changedFiles;

// The names in "PICTURES" when the change started, in capitals and sorted:
// a change asks after hundreds of names there, and each one that is missing
// would otherwise cost a search of the folder for its case.
std::vector<std::string> pictureNames;
bool pictureNamesKnown = false;

constexpr const char* INTENT_HEADER = "PAIRPIX LEVEL CHANGE";
constexpr const char* INTENT_END = "END";
constexpr int MAX_LEVEL_DIGITS = 5;
// An intent names the level file and two picture files per level at most.
constexpr int32_t MAX_INTENT_LINE = 40;
constexpr int32_t MAX_INTENT_SIZE = (2 * 32768 + 3) * MAX_INTENT_LINE;
constexpr int32_t COPY_CHUNK = 4096;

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

void listPictureNames() {
    pictureNames.clear();
    pictureNamesKnown = dosListFolder(LEVEL_PICTURE_FOLDER, collectPictureName, nullptr) >= 0;
    std::sort(pictureNames.begin(), pictureNames.end());
}

// Whether any entry of that name is there (as dosNameExists), answered from
// the list for the pictures.
bool nameThere(const char* name) {
    size_t folder = std::strlen(LEVEL_PICTURE_FOLDER);
    if (!pictureNamesKnown || std::strncmp(name, LEVEL_PICTURE_FOLDER, folder) != 0) return dosNameExists(name);
    return std::binary_search(pictureNames.begin(), pictureNames.end(), capitals(name + folder));
}

bool addFile(const char* name, bool wasThere, bool getsBytes) {
    ChangedFile file{};
    if (std::strlen(name) >= sizeof file.name || !isChangeableName(name)) return false;
    std::strcpy(file.name, name);
    file.wasThere = wasThere;
    file.getsBytes = getsBytes;
    changedFiles.push_back(file);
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
    int from = dosOpen(source, DOS_READ);
    if (from < 0) return false;
    int to = dosCreateNew(copyName);
    bool copied = to >= 0 && copyBytes(from, to) && dosFlush(to) == 0;
    dosClose(from);
    if (to >= 0 && dosClose(to) != 0) copied = false;
    if (!copied && to >= 0) dosDelete(copyName);
    return copied;
}

// ---- The intent file ----

std::string intentText() {
    std::string text = std::string(INTENT_HEADER) + "\n";
    for (const ChangedFile& file : changedFiles) {
        text += file.name;
        text += file.wasThere ? " 1" : " 0";
        text += file.getsBytes ? "1\n" : "0\n";
    }
    return text + INTENT_END + "\n";
}

bool writeIntent() {
    std::string text = intentText();
    int handle = dosCreateNew(LEVEL_CHANGE_INTENT_FILE);
    if (handle < 0) return false;
    int32_t size = static_cast<int32_t>(text.size());
    bool written = dosWrite(handle, text.data(), size) == size && dosFlush(handle) == 0;
    if (dosClose(handle) != 0) written = false;
    return written;
}

// One line "<name> <was there><gets bytes>" into the list; false when it is
// not such a line.
bool takeIntentLine(const std::string& line) {
    size_t space = line.rfind(' ');
    if (space == std::string::npos || line.size() != space + 3) return false;
    char a = line[space + 1], b = line[space + 2];
    if ((a != '0' && a != '1') || (b != '0' && b != '1')) return false;
    return addFile(line.substr(0, space).c_str(), a == '1', b == '1');
}

// Reads the intent file into the list: 1 when it is complete, 0 when it
// ends early or is damaged (it was cut short while written: no file has
// been switched yet), -1 when it cannot be read.
int readIntent() {
    changedFiles.clear();
    int handle = dosOpen(LEVEL_CHANGE_INTENT_FILE, DOS_READ);
    if (handle < 0) return -1;
    int32_t size = dosSeek(handle, 0, DOS_SEEK_END);
    if (size < 0 || dosSeek(handle, 0, DOS_SEEK_SET) != 0) {
        dosClose(handle);
        return -1;
    }
    if (size > MAX_INTENT_SIZE) {
        dosClose(handle);
        return 0;
    }
    std::string text(static_cast<size_t>(size), '\0');
    int32_t got = dosRead(handle, text.data(), size);
    dosClose(handle);
    if (got != size) return -1;
    size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (first) {
            if (line != INTENT_HEADER) break;
            first = false;
        } else if (line == INTENT_END) {
            return at == text.size() ? 1 : 0;
        } else if (!takeIntentLine(line)) {
            break;
        }
    }
    changedFiles.clear();
    return 0;
}

// ---- Switching and undoing ----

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

// Puts every file of the list back as it was before the switch, whatever
// part of it was done; doing it again changes nothing. An old copy is the
// file's own bytes (none was left there when the intent was written): it
// takes the name back even from a file put there since (the start-up fill
// of the player's folder copies shipped files into names it finds free),
// but only once the new bytes are back under their new-copy name: else a
// later undo would take the restored file for the new bytes.
bool undoSwitch() {
    bool undone = true;
    char newCopy[CHANGE_NAME_SIZE], oldCopy[CHANGE_NAME_SIZE];
    for (const ChangedFile& file : changedFiles) {
        newCopyName(file.name, newCopy);
        oldCopyName(file.name, oldCopy);
        // The new copy is gone only when it was moved to the file's name.
        bool newBytesAside = !file.getsBytes || dosNameExists(newCopy) ||
                             (dosNameExists(file.name) && dosRename(file.name, newCopy) == 0);
        if (!newBytesAside) {
            undone = false;
            continue;
        }
        if (file.wasThere && dosNameExists(oldCopy) && dosReplace(oldCopy, file.name) != 0) undone = false;
    }
    return undone;
}

void deleteCopies(bool newCopies, bool oldCopies) {
    char copy[CHANGE_NAME_SIZE];
    for (const ChangedFile& file : changedFiles) {
        newCopyName(file.name, copy);
        if (newCopies && file.getsBytes) dosDelete(copy);
        oldCopyName(file.name, copy);
        if (oldCopies && file.wasThere) dosDelete(copy);
    }
}

// Old copies an earlier interrupted change left would block the move aside
// and be taken for the file's bytes by an undo: false when one stays.
bool deleteStaleOldCopies() {
    char copy[CHANGE_NAME_SIZE];
    for (const ChangedFile& file : changedFiles) {
        oldCopyName(file.name, copy);
        if (file.wasThere && nameThere(copy) && dosDelete(copy) != 0) return false;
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

// Undoes the listed switch and then ends the intent: the new copies may go
// only once the intent that needs them is gone.
int undoAndForget() {
    if (!undoSwitch() || dosDelete(LEVEL_CHANGE_INTENT_FILE) != 0) return -1;
    deleteCopies(true, false);
    changedFiles.clear();
    return 0;
}

// ---- Stale copies ----

bool endsWithCaseless(const std::string& text, const char* end) {
    size_t length = std::strlen(end);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; i++) {
        if (std::toupper(static_cast<unsigned char>(text[text.size() - length + i])) != end[i]) return false;
    }
    return true;
}

// "<number>.Z$", ".Z~", ".ZD$", ".ZD~" (copies of level pictures) and
// "<anything>.$$$" (a picture import's temporary file).
bool isStalePictureCopy(const std::string& name) {
    if (endsWithCaseless(name, ".$$$")) return true;
    for (const char* end : {".Z$", ".Z~", ".ZD$", ".ZD~"}) {
        if (endsWithCaseless(name, end)) return allDigits(name.c_str(), name.size() - std::strlen(end));
    }
    return false;
}

void deleteIfStale(const char* name, void*) {
    if (!isStalePictureCopy(name)) return;
    std::string dosName = std::string(LEVEL_PICTURE_FOLDER) + name;
    dosDelete(dosName.c_str());
}

}  // namespace

void newCopyName(const char* name, char* out) { markedName(name, '$', out); }

void oldCopyName(const char* name, char* out) { markedName(name, '~', out); }

void startLevelChange() {
    changedFiles.clear();
    listPictureNames();
}

int stageWrittenCopy(const char* name) {
    char copy[CHANGE_NAME_SIZE];
    newCopyName(name, copy);
    if (!dosFileExists(copy)) return -1;
    return addFile(name, dosNameExists(name), true) ? 0 : -1;
}

int stageFileMove(const char* name, const char* source) {
    char copy[CHANGE_NAME_SIZE];
    newCopyName(name, copy);
    bool wasThere = nameThere(name);
    bool getsBytes = source && nameThere(source) && dosFileExists(source);
    if (!wasThere && !getsBytes) return 0;  // nothing there, nothing to come
    if (!isChangeableName(name) || copy[0] == '\0') return -1;
    if (getsBytes && !makeNewCopy(source, copy)) return -1;
    if (!addFile(name, wasThere, getsBytes)) {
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
        // An intent that could not be deleted may be complete: its new
        // copies then stay for the start-up that reads it.
        dosDelete(LEVEL_CHANGE_INTENT_FILE);
        if (!dosNameExists(LEVEL_CHANGE_INTENT_FILE)) abandonLevelChange();
        changedFiles.clear();
        return -1;
    }
    if (!switchFiles() || dosDelete(LEVEL_CHANGE_INTENT_FILE) != 0) {
        // Undone now, or at the next start from the intent left on the disk.
        undoAndForget();
        return -1;
    }
    deleteCopies(false, true);
    changedFiles.clear();
    return 0;
}

void abandonLevelChange() {
    deleteCopies(true, false);
    changedFiles.clear();
}

int recoverLevelChange() {
    if (!dosNameExists(LEVEL_CHANGE_INTENT_FILE)) return 0;
    int intent = readIntent();
    if (intent < 0) return -1;
    if (intent == 0) {
        // Cut short while written: no file was switched.
        changedFiles.clear();
        return dosDelete(LEVEL_CHANGE_INTENT_FILE) == 0 ? 0 : -1;
    }
    return undoAndForget();
}

void removeStaleCopies() {
    for (const char* name : {"RESOURCE.LV$", "RESOURCE.LV~", "RESOURCE.HI$"}) dosDelete(name);
    dosListFolder(LEVEL_PICTURE_FOLDER, deleteIfStale, nullptr);
}
