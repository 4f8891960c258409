// Reading, checking, making, unpacking and installing level packs.
#include "game/level_pack.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>

#include "game/board.h"
#include "game/level_file.h"
#include "platform/dos_file.h"
#include "resources/z_archive.h"

#ifndef PAIRPIX_VERSION
// Stands in when the build defines no version. makePack writes it into PACK.TXT for a caller who
// gives none, so it must be a string literal that passes packTextProblem within MAX_PACK_VERSION.
#define PAIRPIX_VERSION "unknown"
#endif

namespace {

using Bytes = std::vector<uint8_t>;

// Both prefixes begin with a dot, which isPackName refuses. No pack can therefore be given such a
// name, and listInstalledPacks skips leftovers of this kind.
constexpr const char* INSTALL_PREFIX = ".install-";    // a pack being written
constexpr const char* REPLACED_PREFIX = ".replaced-";  // an old pack moved aside
constexpr const char* SCORE_FILE = "RESOURCE.HI";
// The largest level file a pack may carry: the 2-byte count and 135 bytes for each of
// MAX_PACK_LEVELS records, with nothing behind them.
constexpr uint64_t MAX_LEVEL_FILE_BYTES = LEVEL_COUNT_SIZE + uint64_t(LEVEL_RECORD_SIZE) * MAX_PACK_LEVELS;
constexpr uint64_t MAX_SCORE_FILE_BYTES = 4096;
constexpr int32_t WRITE_CHUNK = 1 << 20;
// How deep removeTree descends. The top folder has depth 0, and a folder at depth 4 is no longer
// emptied.
constexpr int TREE_DEPTH = 3;

// ---- Names and text ----

std::string printable(const std::string& text) {
    // Makes a name fit to show between quotes: bytes outside printable ASCII, and the quote
    // itself, become hex escapes. A line feed turns into the four characters \x0A, so a stored
    // name cannot break the message it appears in.
    std::string shown;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"') {
            shown += char(c);
        } else {
            // An escape takes four characters and the terminating zero, so 8 bytes are enough.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
    }
    return shown;
}

std::string quotedName(const std::string& name) { return "\"" + printable(name) + "\""; }

std::string upperAscii(const std::string& text) {
    std::string upper = text;
    // The cast is needed because toupper is undefined for negative values other than EOF, and a
    // plain char above 0x7F may be negative.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Searching backwards from position 0 leaves only position 0 to try, so this does not scan the
// rest of the text.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A level number of one to four digits without a leading zero, 1..MAX_PACK_LEVELS.
int levelNumberOf(const std::string& digits) {
    // Refusing a leading zero gives each level one spelling: "7" is level 7, while "07" and "0"
    // give 0, which callers take as no level. The four-digit limit also keeps the sum below from
    // overflowing.
    if (digits.empty() || digits.size() > 4 || digits[0] == '0') return 0;
    int number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return number <= MAX_PACK_LEVELS ? number : 0;
}

// Cuts at each slash and keeps empty parts, so that unsafeNameProblem can see them: "a//b" gives
// "a", "" and "b", and a trailing slash gives an empty last part.
std::vector<std::string> splitName(const std::string& name) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (;;) {
        size_t slash = name.find('/', at);
        parts.push_back(name.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    return parts;
}

// Why a stored name may not be unpacked at all (empty when it may).
std::string unsafeNameProblem(const std::string& name) {
    // Runs on the name as stored, before checkPackEntryName changes its case. The order matters:
    // once the character test has passed, the later tests and the upper-casing deal with printable
    // ASCII only.
    if (name.empty()) return "an entry has no name";
    for (unsigned char c : name) {
        if (c < 0x20 || c >= 0x7F) return "the entry " + quotedName(name) + " has characters no pack uses in its name";
    }
    if (name.find('\\') != std::string::npos) return "the entry " + quotedName(name) + " uses a backslash in its name";
    // Catches a leading slash and also a drive letter such as "C:".
    if (name[0] == '/' || (name.size() >= 2 && name[1] == ':')) return "the entry " + quotedName(name) + " is an absolute path";
    std::vector<std::string> parts = splitName(name);
    for (size_t i = 0; i < parts.size(); i++) {
        bool last = i + 1 == parts.size();
        if (parts[i] == ".." || parts[i] == ".") return "the entry " + quotedName(name) + " leaves the pack's folder";
        // An empty part is allowed only at the end and only behind another part, which is how a
        // folder entry with its trailing slash looks.
        if (parts[i].empty() && !(last && i > 0)) return "the entry " + quotedName(name) + " has an empty part in its name";
    }
    return std::string();
}

// Decodes one UTF-8 sequence at `at`; -1 when it is not valid.
int32_t decodeUtf8(const std::string& text, size_t& at) {
    // Moves `at` past the bytes it has used even when it fails. The caller must make sure that
    // `at` is inside the text.
    unsigned char lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    // The lead byte tells how many bytes follow. A lead from 0x80 to 0xBF is a continuation byte
    // out of place and gets -1.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || lead > 0xF4) return -1;
    // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes. For E2 82 AC the lead leaves 2, the next byte makes it 0x82, and the last
    // one 0x20AC.
    int32_t code = lead & (0x3F >> extra);
    for (int i = 0; i < extra; i++) {
        if (at >= text.size()) return -1;
        unsigned char next = static_cast<unsigned char>(text[at++]);
        if ((next & 0xC0) != 0x80) return -1;
        code = code << 6 | (next & 0x3F);
    }
    // The smallest code each length may hold, indexed by the number of following bytes. A longer
    // spelling than needed is refused: C0 80 decodes to 0, which is below 0x80. Surrogates and
    // codes above 0x10FFFF are refused too.
    static const int32_t SMALLEST[] = {0, 0x80, 0x800, 0x10000};
    if (code < SMALLEST[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
    return code;
}

// Besides the C0 and C1 controls and DEL this takes in the Unicode line and paragraph separators,
// so a value that passes stays on one line.
bool isControl(int32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

// The marks that change the direction of the text around them, and the
// invisible byte-order mark.
bool turnsText(int32_t code) {
    return code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

// ---- Whole files through the DOS layer ----

std::string joinName(const std::string& folder, const std::string& name) {
    // An empty folder means the current one, so the name is used as it is; a separator already at
    // the end is not doubled.
    if (folder.empty()) return name;
    if (folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + "/" + name;
}

// The file `name` whole, if it is at most `limit` bytes: 0, or -1.
int readWholeFile(const std::string& name, uint64_t limit, Bytes* bytes) {
    bytes->clear();
    // The handle is closed whether or not the read succeeds. The limit is handed to the read
    // itself, so the caller need not ask for the size first.
    int handle = dosOpen(name.c_str(), DOS_READ);
    if (handle < 0) return -1;
    int read = dosReadWhole(handle, int64_t(limit), bytes);
    dosClose(handle);
    return read;
}

// A new file `name` holding `bytes`, put on the disk: 0, or -1 (and the
// file, if made, removed).
int writeWholeFile(const std::string& name, const Bytes& bytes) {
    int handle = dosCreateNew(name.c_str());
    // Returns without deleting, because a file of that name may exist already and would not be
    // ours to remove.
    if (handle < 0) return -1;
    bool written = true;
    for (size_t at = 0; written && at < bytes.size();) {
        // Writes at most 1 MiB at a time, since dosWrite takes a 32-bit count: 2.5 MiB go out as
        // 1, 1 and 0.5 MiB. A short write ends the loop, and an empty file skips it.
        int32_t count = int32_t(std::min<size_t>(bytes.size() - at, WRITE_CHUNK));
        written = dosWrite(handle, bytes.data() + at, count) == count;
        at += size_t(count);
    }
    written = written && dosFlush(handle) == 0;
    // dosClose stands first in the condition so that the handle is closed even after a failed
    // write. A failing close counts as a failed write.
    written = dosClose(handle) == 0 && written;
    if (!written) dosDelete(name.c_str());
    return written ? 0 : -1;
}

// The callback for dosListFolder; `context` is the vector to fill. The name is copied into a
// string of its own.
void collectName(const char* name, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(name); }

// Gathers the names before returning, so callers may delete or rename entries while they walk the
// list. Sorting makes the order independent of the host's.
std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    dosListFolder(folder.c_str(), collectName, &names);
    std::sort(names.begin(), names.end());
    return names;
}

// A name that is there but is not a file counts as a folder.
bool isFolder(const std::string& name) { return dosNameExists(name.c_str()) && !dosFileExists(name.c_str()); }

// Removes the folder `name` and what it holds; a link is removed, never
// followed. 0 when it is gone.
int removeTree(const std::string& name, int depth = 0) {
    if (!dosNameExists(name.c_str())) return 0;
    // Tried before anything is listed: a file or a link goes here, so the code below does not walk
    // into what a link points to.
    if (dosDelete(name.c_str()) == 0) return 0;
    if (depth > TREE_DEPTH) return -1;
    // Results of the entries are not looked at, because an entry that stays behind makes the
    // removal of its folder fail, and that result is returned.
    for (const std::string& entry : folderNames(name)) removeTree(joinName(name, entry), depth + 1);
    return dosRemoveFolder(name.c_str());
}

// ---- Reading a pack ----

struct EntryPlan {
    // The position in archive.entries, kept because sorting the plan separates its order from the
    // archive's.
    size_t index;
    std::string name;  // canonical
    // The level a picture belongs to, or 0 for the level file and PACK.TXT.
    int level;
    // True for a .ZDX file, which goes with the .Z picture of the same level and is not checked as
    // a picture.
    bool companion;
};

// Sets the message and hands the result back, so that a check can report and return in one
// statement.
int refuse(PackReport* report, int result, const std::string& message) {
    report->message = message;
    return result;
}

// Takes the canonical name, since the comparison is exact. What is neither the level file nor
// PACK.TXT gets the picture bound.
uint64_t boundOf(const std::string& canonical) {
    if (canonical == PACK_LEVEL_FILE) return MAX_LEVEL_FILE_BYTES;
    if (canonical == PACK_INFO_FILE) return MAX_PACK_INFO_BYTES;
    return MAX_PACK_PICTURE_BYTES;
}

// Judges an entry by what the archive states about it, before any of its data is unpacked.
// readEntry applies the same bound again while unpacking, as the stated size need not be the real
// one.
int checkEntry(const PackArchiveEntry& entry, const std::string& canonical, PackReport* report) {
    if (entry.isLink) return refuse(report, PACK_BAD_ENTRY, "the entry " + quotedName(entry.name) + " is a symbolic link");
    if (entry.isSpecial) return refuse(report, PACK_BAD_ENTRY, "the entry " + quotedName(entry.name) + " is no plain file");
    if (entry.encrypted) return refuse(report, PACK_BAD_ENTRY, "the entry " + quotedName(entry.name) + " is encrypted");
    if (!entry.methodKnown) {
        return refuse(report, PACK_BAD_ENTRY, "the entry " + quotedName(entry.name) + " is compressed in a way pairpix does not unpack");
    }
    if (!entry.isFolder && entry.size > boundOf(canonical)) {
        return refuse(report, PACK_TOO_LARGE,
                      canonical + " unpacks to " + std::to_string(entry.size) + " bytes, more than the " +
                          std::to_string(boundOf(canonical)) + " a pack may hold there");
    }
    return PACK_OK;
}

// Every entry named, checked and sorted: the level file, PACK.TXT, then the
// pictures by level.
int planEntries(const PackArchive& archive, std::vector<EntryPlan>* plan, PackReport* report) {
    // Tested first, so that the work below is bounded by MAX_PACK_ENTRIES.
    if (archive.entries.size() > MAX_PACK_ENTRIES) {
        return refuse(report, PACK_TOO_LARGE, "the pack holds " + std::to_string(archive.entries.size()) +
                                                  " entries, more than any pack of " +
                                                  std::to_string(MAX_PACK_LEVELS) + " levels");
    }
    std::vector<std::string> canonicals(archive.entries.size());
    std::vector<int> levels(archive.entries.size());
    // The names are checked in a pass of their own, so a foreign name is reported ahead of
    // problems with sizes or duplicates, wherever it stands in the archive.
    for (size_t i = 0; i < archive.entries.size(); i++) {
        int result = checkPackEntryName(archive.entries[i].name, &canonicals[i], &levels[i], &report->message);
        if (result != PACK_OK) return result;
    }
    std::set<std::string> seen;
    uint64_t total = 0;
    for (size_t i = 0; i < archive.entries.size(); i++) {
        const PackArchiveEntry& entry = archive.entries[i];
        // Compares canonical names: entries whose names differ only in case would land in the same
        // file on unpacking.
        if (!seen.insert(canonicals[i]).second) {
            return refuse(report, PACK_BAD_ENTRY, canonicals[i] + " appears twice in the pack (names differing only in case count as one)");
        }
        int result = checkEntry(entry, canonicals[i], report);
        if (result != PACK_OK) return result;
        // Works both ways: a file under the folder's name and a folder under a file's name are
        // both refused.
        if (entry.isFolder != (canonicals[i] == PACK_PICTURE_FOLDER)) {
            return refuse(report, PACK_BAD_ENTRY, "the entry " + quotedName(entry.name) + " is not the kind of entry its name says");
        }
        total += entry.size;
        if (total > MAX_PACK_TOTAL_BYTES) {
            return refuse(report, PACK_TOO_LARGE, "the pack unpacks to more than " + std::to_string(MAX_PACK_TOTAL_BYTES) + " bytes");
        }
        // The folder entry needs no step of its own, as writeIntoFolder makes the folder when the
        // first picture arrives.
        if (entry.isFolder) continue;
        bool companion = canonicals[i].size() > 4 && canonicals[i].compare(canonicals[i].size() - 4, 4, ".ZDX") == 0;
        plan->push_back({i, canonicals[i], levels[i], companion});
    }
    // readPlanned relies on this order: it expects the level file at position 0 and PACK.TXT at 1.
    // Levels compare as numbers, so picture 2 precedes picture 10, and the .Z file precedes its
    // .ZDX companion.
    std::sort(plan->begin(), plan->end(), [](const EntryPlan& a, const EntryPlan& b) {
        auto rank = [](const EntryPlan& e) { return e.name == PACK_LEVEL_FILE ? 0 : e.name == PACK_INFO_FILE ? 1 : 2; };
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        if (a.level != b.level) return a.level < b.level;
        return a.companion < b.companion;
    });
    return PACK_OK;
}

int readEntry(PackArchive& archive, const EntryPlan& entry, Bytes* bytes, PackReport* report) {
    int result = readPackEntry(archive, entry.index, boundOf(entry.name), bytes);
    if (result == PACK_ARCHIVE_TOO_LARGE) {
        return refuse(report, PACK_TOO_LARGE, entry.name + " unpacks to more bytes than a pack may hold there");
    }
    if (result != PACK_ARCHIVE_OK) {
        return refuse(report, PACK_DAMAGED, entry.name + " is damaged in the pack (its data do not unpack, or fail their CRC check)");
    }
    return PACK_OK;
}

int deliver(PackSink sink, void* context, const EntryPlan& entry, const Bytes& bytes, PackReport* report) {
    // Without a sink the pack is only checked; makePack reads its own result back this way.
    if (!sink) return PACK_OK;
    int result = sink(entry.name, bytes, context);
    if (result != PACK_OK && report->message.empty()) report->message = "could not write " + entry.name;
    return result;
}

int readPlanned(PackArchive& archive, const std::vector<EntryPlan>& plan, PackSink sink, void* context,
                PackReport* report) {
    // Duplicates are already refused and the plan is sorted, so looking at the first two positions
    // is enough to know whether both required files are there.
    if (plan.empty() || plan[0].name != PACK_LEVEL_FILE) {
        return refuse(report, PACK_BAD_LEVELS, std::string("the pack holds no ") + PACK_LEVEL_FILE);
    }
    if (plan.size() < 2 || plan[1].name != PACK_INFO_FILE) {
        return refuse(report, PACK_BAD_INFO, std::string("the pack holds no ") + PACK_INFO_FILE);
    }
    Bytes bytes;
    for (const EntryPlan& entry : plan) {
        // report->levels is set when the level file is read, the first turn of this loop, so the
        // pictures can be held against it. With 20 levels, a picture for level 21 is refused
        // before it is unpacked.
        if (entry.level > 0 && entry.level > report->levels) {
            return refuse(report, PACK_BAD_PICTURE, entry.name + " belongs to no level: the pack has " +
                                                        std::to_string(report->levels) + " levels");
        }
        int result = readEntry(archive, entry, &bytes, report);
        if (result != PACK_OK) return result;
        std::string problem;
        if (entry.name == PACK_LEVEL_FILE) {
            result = checkPackLevels(bytes, &report->levels, &problem);
        } else if (entry.name == PACK_INFO_FILE) {
            result = parsePackInfo(bytes, &report->info, &problem);
        } else {
            result = entry.companion ? PACK_OK : checkPackPicture(bytes, &problem);
            report->pictures++;
        }
        if (result != PACK_OK) return refuse(report, result, problem);
        // An entry reaches the sink only after its own check, but entries delivered earlier remain
        // when a later one fails. installPack removes its staging folder for that reason.
        result = deliver(sink, context, entry, bytes, report);
        if (result != PACK_OK) return result;
    }
    return PACK_OK;
}

// ---- Making ----

int findLevelFile(const std::string& folder, Bytes* levels, int* count, PackReport* report) {
    std::string name = joinName(folder, PACK_LEVEL_FILE);
    Bytes whole;
    // Leaves room for 64 records (8640 bytes) beyond the largest set, because deleting a level
    // does not shorten the file and old records may trail behind the count.
    if (readWholeFile(name, MAX_LEVEL_FILE_BYTES + LEVEL_RECORD_SIZE * 64, &whole) != 0) {
        return refuse(report, PACK_BAD_LEVELS, "cannot read " + name + " (missing, or too large for a pack)");
    }
    if (whole.size() >= LEVEL_COUNT_SIZE) {
        int16_t stored = int16_t(whole[0] | whole[1] << 8);
        // The bytes the count accounts for: a count of 300 gives 2 + 300 * 135 = 40502. A negative
        // count is taken as 0 here, and checkPackLevels then refuses the file.
        size_t wanted = LEVEL_COUNT_SIZE + size_t(std::max<int16_t>(stored, 0)) * LEVEL_RECORD_SIZE;
        // Records left behind the count by deleted levels are not the set's.
        if (whole.size() > wanted) whole.resize(wanted);
    }
    std::string problem;
    int result = checkPackLevels(whole, count, &problem);
    if (result != PACK_OK) return refuse(report, result, name + ": " + problem);
    *levels = whole;
    return PACK_OK;
}

int addPictures(const std::string& folder, int count, std::vector<PackArchiveItem>* items, PackReport* report) {
    for (int n = 1; n <= count; n++) {
        for (const char* extension : {".Z", ".ZDX"}) {
            std::string inPack = std::string(PACK_PICTURE_FOLDER) + std::to_string(n) + extension;
            std::string dosName = joinName(folder, inPack);
            // A level may lack either file; a missing one is left out of the pack without a
            // message.
            if (!dosFileExists(dosName.c_str())) continue;
            Bytes bytes;
            if (readWholeFile(dosName, MAX_PACK_PICTURE_BYTES, &bytes) != 0) {
                return refuse(report, PACK_BAD_PICTURE, "cannot read " + dosName + " (or it is too large for a pack)");
            }
            std::string problem;
            // The third character tells the extensions apart: ".Z" ends there, ".ZDX" goes on.
            // Only the .Z file is checked as a picture, as in readPlanned.
            if (extension[2] == '\0' && checkPackPicture(bytes, &problem) != PACK_OK) {
                return refuse(report, PACK_BAD_PICTURE, dosName + ": " + problem);
            }
            PackArchiveItem item;
            item.name = inPack;
            // The bytes read above serve the checks only; the item names the file by its host path
            // instead of carrying a copy.
            item.hostPath = dosHostPath(dosName.c_str());
            items->push_back(item);
        }
    }
    return PACK_OK;
}

// ---- Unpacking and installing ----

struct FolderSink {
    std::string folder;
    bool picturesMade = false;
};

int writeIntoFolder(const std::string& name, const Bytes& bytes, void* context) {
    FolderSink& sink = *static_cast<FolderSink*>(context);
    // Makes PICTURES on the first picture only, so a pack without pictures leaves no empty folder.
    if (startsWith(name, PACK_PICTURE_FOLDER) && !sink.picturesMade) {
        std::string pictures = joinName(sink.folder, "PICTURES");
        if (!isFolder(pictures) && dosMakeFolder(pictures.c_str()) != 0) return PACK_WRITE_FAILED;
        sink.picturesMade = true;
    }
    return writeWholeFile(joinName(sink.folder, name), bytes) == 0 ? PACK_OK : PACK_WRITE_FAILED;
}

int makeFolderPath(const std::string& folder) {
    if (folder.empty() || isFolder(folder)) return 0;
    // Starting at size - 2 skips a trailing slash: for "a/b/" it finds the one after "a". For a
    // one-character name the subtraction wraps to the largest value, which searches the whole
    // string.
    size_t slash = folder.find_last_of('/', folder.size() - 2);
    // The parent's result is not needed: if it could not be made, making this folder fails as
    // well.
    if (slash != std::string::npos && slash > 0) makeFolderPath(folder.substr(0, slash));
    // Asks again after a failure, since the folder may have come into being in the meantime.
    return dosMakeFolder(folder.c_str()) == 0 || isFolder(folder) ? 0 : -1;
}

// The old pack's scores go with it into the new folder.
int carryScores(const std::string& installed, const std::string& staging) {
    std::string scores = joinName(installed, SCORE_FILE);
    // No score file is no error, and one that cannot be read or exceeds the limit does not stop
    // the install. Only a failing write into the staging folder does.
    if (!dosFileExists(scores.c_str())) return 0;
    Bytes bytes;
    if (readWholeFile(scores, MAX_SCORE_FILE_BYTES, &bytes) != 0) return 0;
    return writeWholeFile(joinName(staging, SCORE_FILE), bytes);
}

// The staged folder put in the place of `target`: one rename when there is
// none yet, else one swap (then the old one is removed), or where the host
// cannot swap, the old one renamed aside first (recoverPackInstalls puts it
// back if the second rename never came).
int commitStaged(const std::string& staging, const std::string& target, const std::string& aside) {
    if (!dosNameExists(target.c_str())) return dosRename(staging.c_str(), target.c_str());
    if (dosExchangeSupported()) {
        if (dosExchange(staging.c_str(), target.c_str()) != 0) return -1;
        // After the swap the staging name holds the old pack. If some of it stays behind, its
        // prefix lets recoverPackInstalls remove it on the next run.
        removeTree(staging);
        return 0;
    }
    // An old set-aside folder would block the rename below. It is not needed here, because the
    // target is known to exist.
    removeTree(aside);
    if (dosNameExists(aside.c_str()) || dosRename(target.c_str(), aside.c_str()) != 0) return -1;
    if (dosRename(staging.c_str(), target.c_str()) != 0) {
        // Puts the old pack back at once. Should this fail too, the folder keeps its
        // REPLACED_PREFIX name and recoverPackInstalls renames it later.
        dosRename(aside.c_str(), target.c_str());
        return -1;
    }
    removeTree(aside);
    return 0;
}

}  // namespace

// ---- The checks ----

int checkPackEntryName(const std::string& stored, std::string* canonical, int* level, std::string* message) {
    *level = 0;
    // Both outputs are reset first, so a refused name leaves level 0 and an empty canonical name.
    canonical->clear();
    std::string problem = unsafeNameProblem(stored);
    if (!problem.empty()) {
        *message = problem;
        return PACK_BAD_ENTRY;
    }
    std::string upper = upperAscii(stored);
    if (upper == PACK_LEVEL_FILE || upper == PACK_INFO_FILE || upper == PACK_PICTURE_FOLDER) {
        *canonical = upper;
        return PACK_OK;
    }
    if (startsWith(upper, PACK_PICTURE_FOLDER)) {
        std::string file = upper.substr(std::strlen(PACK_PICTURE_FOLDER));
        // Cuts at the first dot, so the extension must match as a whole: "12.Z" is level 12, while
        // "1.2.Z" gives the extension ".2.Z" and is refused.
        size_t dot = file.find('.');
        std::string extension = dot == std::string::npos ? "" : file.substr(dot);
        int number = dot == std::string::npos ? 0 : levelNumberOf(file.substr(0, dot));
        if (number > 0 && (extension == ".Z" || extension == ".ZDX")) {
            *canonical = upper;
            *level = number;
            return PACK_OK;
        }
    }
    *message = "the entry " + quotedName(stored) + " is no file of a level pack";
    return PACK_BAD_ENTRY;
}

int checkPackLevels(const std::vector<uint8_t>& bytes, int* levels, std::string* message) {
    *levels = 0;
    if (bytes.size() < LEVEL_COUNT_SIZE) {
        *message = std::string(PACK_LEVEL_FILE) + " is too short to hold its level count";
        return PACK_BAD_LEVELS;
    }
    // Read as a signed 16-bit number, as the game stores it: bytes FF FF give -1 and fall under
    // the test for no levels.
    int count = int16_t(bytes[0] | bytes[1] << 8);
    if (count < 1) {
        *message = std::string(PACK_LEVEL_FILE) + " holds no levels";
        return PACK_BAD_LEVELS;
    }
    if (count > MAX_PACK_LEVELS) {
        *message = std::string(PACK_LEVEL_FILE) + " holds " + std::to_string(count) + " levels, more than the " +
                   std::to_string(MAX_PACK_LEVELS) + " of a pack";
        return PACK_BAD_LEVELS;
    }
    // A record cut short does not count: 322 bytes hold (322 - 2) / 135 = 2 whole records. More
    // records than the count says are accepted.
    size_t whole = (bytes.size() - LEVEL_COUNT_SIZE) / LEVEL_RECORD_SIZE;
    if (whole < size_t(count)) {
        *message = std::string(PACK_LEVEL_FILE) + " says " + std::to_string(count) + " levels but holds only " +
                   std::to_string(whole) + " whole records";
        return PACK_BAD_LEVELS;
    }
    for (int n = 1; n <= count; n++) {
        LevelRecord record;
        // Records follow the count without gaps, so level 3 starts at 2 + 2 * 135 = 272. The test
        // above guarantees that the record lies inside the bytes.
        decodeLevelRecord(bytes.data() + LEVEL_COUNT_SIZE + size_t(n - 1) * LEVEL_RECORD_SIZE, &record);
        if (record.number != n) {
            *message = "level " + std::to_string(n) + " of " + PACK_LEVEL_FILE + " is stored as number " +
                       std::to_string(record.number);
            return PACK_BAD_LEVELS;
        }
        // Only the board's cells are tested, not the spare layout bytes behind them.
        for (int cell = 0; cell < BOARD_CELLS; cell++) {
            int code = record.layout[cell];
            if (code != EMPTY && (code < 0 || code > WALL)) {
                *message = "level " + std::to_string(n) + " of " + PACK_LEVEL_FILE + " holds the tile code " +
                           std::to_string(code);
                return PACK_BAD_LEVELS;
            }
        }
    }
    *levels = count;
    return PACK_OK;
}

int checkPackPicture(const std::vector<uint8_t>& bytes, std::string* message) {
    // The 4 bytes beyond the header are the offset of the first picture, read below. Only that
    // first picture is examined.
    if (bytes.size() < size_t(Z_FILE_HEADER_SIZE) + 4) {
        *message = "too short to be a picture";
        return PACK_BAD_PICTURE;
    }
    int count = int16_t(bytes[Z_ENTRY_COUNT_OFFSET] | bytes[Z_ENTRY_COUNT_OFFSET + 1] << 8);
    if (count < 1) {
        *message = "holds no picture";
        return PACK_BAD_PICTURE;
    }
    const uint8_t* at = bytes.data() + Z_FILE_HEADER_SIZE;
    // Kept in 64 bits so that adding a size to an offset near 0xFFFFFFFF cannot wrap round and
    // pass the test against the file's length.
    uint64_t offset = uint64_t(at[0]) | uint64_t(at[1]) << 8 | uint64_t(at[2]) << 16 | uint64_t(at[3]) << 24;
    if (offset + Z_ENTRY_HEADER_SIZE > bytes.size()) {
        *message = "its picture lies outside the file";
        return PACK_BAD_PICTURE;
    }
    ZEntryHeader header;
    decodeEntryHeader(bytes.data() + offset, &header);
    if (header.kind != Z_KIND_INDEXED && header.kind != Z_KIND_TRUE_COLOUR) {
        *message = "a picture of unknown kind " + std::to_string(header.kind);
        return PACK_BAD_PICTURE;
    }
    // The sides are bounded before entryStoredSize works with them.
    if (header.width < 1 || header.width > MAX_PACK_PICTURE_SIDE || header.height < 1 ||
        header.height > MAX_PACK_PICTURE_SIDE) {
        *message = "a picture of " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                   " pixels, not 1 to " + std::to_string(MAX_PACK_PICTURE_SIDE) + " a side";
        return PACK_BAD_PICTURE;
    }
    if (offset + uint64_t(entryStoredSize(header)) > bytes.size()) {
        *message = "the picture is cut short";
        return PACK_BAD_PICTURE;
    }
    return PACK_OK;
}

// Gives the problem as the rest of a sentence, with the caller putting the field's name in front;
// an empty result means the text is fine. The limit counts characters, not bytes: an e with an
// acute accent takes two bytes but counts once.
std::string packTextProblem(const std::string& text, size_t limit) {
    size_t characters = 0;
    for (size_t at = 0; at < text.size();) {
        int32_t code = decodeUtf8(text, at);
        if (code < 0) return "is not valid UTF-8 text";
        if (isControl(code)) return "holds a control character";
        if (turnsText(code)) return "holds a mark that turns the direction of the text";
        characters++;
    }
    if (characters > limit) return "is longer than " + std::to_string(limit) + " characters";
    return std::string();
}

int parsePackInfo(const std::vector<uint8_t>& bytes, PackInfo* info, std::string* message) {
    *info = PackInfo{};
    if (bytes.size() > MAX_PACK_INFO_BYTES) {
        *message = std::string(PACK_INFO_FILE) + " is longer than " + std::to_string(MAX_PACK_INFO_BYTES) + " bytes";
        return PACK_BAD_INFO;
    }
    std::string text(bytes.begin(), bytes.end());
    // Ties each key to its place in `info` and its limit. Values are stored as their lines are
    // read, so after a failure `info` may be partly filled.
    struct Field {
        const char* key;
        std::string* value;
        size_t limit;
        bool seen;
    } fields[] = {{"title", &info->title, MAX_PACK_TITLE, false},
                  {"author", &info->author, MAX_PACK_AUTHOR, false},
                  {"description", &info->description, MAX_PACK_DESCRIPTION, false},
                  {"version", &info->version, MAX_PACK_VERSION, false}};
    int lineNumber = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // Steps over the line feed. For a last line without one this passes the end of the text,
        // which ends the loop.
        at = end + 1;
        lineNumber++;
        // Accepts lines ending in CR LF; a carriage return elsewhere in the value is refused later
        // as a control character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        size_t colon = line.find(':');
        std::string key = colon == std::string::npos ? "" : line.substr(0, colon);
        // Keys are lower-case letters only, so "Title: x" is refused, as is a line without a
        // colon, whose key is left empty.
        bool keyOk = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        if (!keyOk) {
            *message = std::string(PACK_INFO_FILE) + " line " + std::to_string(lineNumber) + " is not \"key: value\"";
            return PACK_BAD_INFO;
        }
        std::string value = line.substr(colon + 1);
        // For a blank value the search finds nothing and the whole string is erased. The next line
        // then gets npos + 1 = 0 and erases from the start of an empty string, so "author:" gives
        // an empty author.
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t") + 1);
        Field* field = nullptr;
        for (Field& f : fields) {
            if (key == f.key) field = &f;
        }
        // Unknown keys are held to the same text rules, with the description's limit, and only
        // then ignored. They may also repeat.
        std::string problem = packTextProblem(value, field ? field->limit : MAX_PACK_DESCRIPTION);
        if (!problem.empty()) {
            *message = "the " + key + " in " + PACK_INFO_FILE + " " + problem;
            return PACK_BAD_INFO;
        }
        if (!field) continue;
        if (field->seen) {
            *message = std::string(PACK_INFO_FILE) + " gives the " + key + " twice";
            return PACK_BAD_INFO;
        }
        field->seen = true;
        *field->value = value;
    }
    if (info->title.empty()) {
        *message = std::string(PACK_INFO_FILE) + " gives no title";
        return PACK_BAD_INFO;
    }
    return PACK_OK;
}

// Writes what parsePackInfo reads, one line a field. The values must have passed packTextProblem:
// a line feed in a title would otherwise start a new line and be read as another field.
std::string formatPackInfo(const PackInfo& info) {
    std::string text = "title: " + info.title + "\n";
    if (!info.author.empty()) text += "author: " + info.author + "\n";
    if (!info.description.empty()) text += "description: " + info.description + "\n";
    if (!info.version.empty()) text += "version: " + info.version + "\n";
    return text;
}

// ---- Reading ----

int readPack(PackArchive& archive, PackSink sink, void* context, PackReport* report) {
    *report = PackReport{};
    // The whole plan is made before the first entry is unpacked, so a pack with a bad name, size
    // or duplicate is refused with nothing sent to the sink.
    std::vector<EntryPlan> plan;
    int result = planEntries(archive, &plan, report);
    if (result != PACK_OK) return result;
    return readPlanned(archive, plan, sink, context, report);
}

int readPackFile(const std::string& hostPath, PackSink sink, void* context, PackReport* report) {
    PackArchive archive;
    if (openPackArchive(hostPath, &archive) != PACK_ARCHIVE_OK) {
        *report = PackReport{};
        return refuse(report, PACK_UNREADABLE, hostPath + " cannot be read as a level pack (no such file, or not a zip archive)");
    }
    // readPack resets the report itself; the archive is closed whatever the result.
    int result = readPack(archive, sink, context, report);
    closePackArchive(&archive);
    return result;
}

// ---- Making and unpacking ----

int makePack(const std::string& folder, const std::string& out, const PackInfo& given, PackReport* report) {
    *report = PackReport{};
    PackInfo info = given;
    if (info.version.empty()) info.version = PAIRPIX_VERSION;
    const std::pair<const char*, std::pair<const std::string*, size_t>> fields[] = {
        {"title", {&info.title, MAX_PACK_TITLE}}, {"author", {&info.author, MAX_PACK_AUTHOR}},
        {"description", {&info.description, MAX_PACK_DESCRIPTION}}, {"version", {&info.version, MAX_PACK_VERSION}}};
    // Checked before any file is touched. This also keeps control characters, line feeds among
    // them, out of the text that formatPackInfo builds.
    for (const auto& [key, field] : fields) {
        std::string problem = packTextProblem(*field.first, field.second);
        if (!problem.empty()) return refuse(report, PACK_BAD_INFO, std::string("the ") + key + " " + problem);
    }
    if (info.title.empty()) return refuse(report, PACK_BAD_INFO, "a pack needs a title");
    // The first two places belong to the level file and PACK.TXT; the picture folder and the
    // pictures are appended behind them.
    std::vector<PackArchiveItem> items(2);
    int count = 0;
    int result = findLevelFile(folder, &items[0].bytes, &count, report);
    if (result != PACK_OK) return result;
    items[0].name = PACK_LEVEL_FILE;
    items[1].name = PACK_INFO_FILE;
    std::string text = formatPackInfo(info);
    items[1].bytes.assign(text.begin(), text.end());
    PackArchiveItem pictures;
    pictures.name = PACK_PICTURE_FOLDER;
    items.push_back(pictures);
    result = addPictures(folder, count, &items, report);
    if (result != PACK_OK) return result;
    if (writePackArchive(out, items) != PACK_ARCHIVE_OK) return refuse(report, PACK_WRITE_FAILED, "cannot write " + out);
    // Reads the finished pack with the same checks an install uses. This also fills the report
    // anew, so its level and picture counts describe the pack as written.
    result = readPackFile(out, nullptr, nullptr, report);
    if (result != PACK_OK) {
        std::remove(out.c_str());
        report->message = "the pack written to " + out + " does not read back (" + report->message + "); removed";
    }
    return result;
}

int unpackPack(const std::string& hostPath, const std::string& folder, PackReport* report) {
    *report = PackReport{};
    if (makeFolderPath(folder) != 0) return refuse(report, PACK_WRITE_FAILED, "cannot make the folder " + folder);
    // Looks for these names before writing starts, so that a pack is not mixed with a level set
    // already in the folder. Other files there do not matter.
    for (const char* name : {PACK_LEVEL_FILE, PACK_INFO_FILE, "PICTURES"}) {
        if (dosNameExists(joinName(folder, name).c_str())) {
            return refuse(report, PACK_WRITE_FAILED, folder + " already holds " + name + ": unpack into an empty folder");
        }
    }
    FolderSink sink{folder};
    return readPackFile(hostPath, writeIntoFolder, &sink, report);
}

// ---- Installed packs ----

std::string packNameOf(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    size_t extension = std::strlen(PACK_EXTENSION);
    // The extension is taken off in any case of letters, but only when something remains in front
    // of it.
    if (name.size() > extension && upperAscii(name.substr(name.size() - extension)) == upperAscii(PACK_EXTENSION)) {
        name.resize(name.size() - extension);
    }
    for (char& c : name) {
        bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
        // The second test is needed because isalnum may accept bytes above 0x7F in some locales.
        // Each byte is replaced on its own, so a two-byte character becomes two dashes.
        if (!plain || static_cast<unsigned char>(c) >= 0x80) c = '-';
    }
    // Leading dots go, which keeps names clear of the two working prefixes: "../.my pack" ends as
    // "my-pack". A name of dots alone becomes empty, which isPackName refuses.
    name.erase(0, name.find_first_not_of('.'));
    if (name.size() > MAX_PACK_NAME) name.resize(MAX_PACK_NAME);
    return name;
}

// A name is valid when packNameOf leaves it unchanged. This rules out slashes, leading dots,
// excess length and a trailing pack extension together.
bool isPackName(const std::string& name) { return !name.empty() && packNameOf(name) == name && name.find('.') != 0; }

int installPack(const std::string& hostPath, const std::string& packs, const std::string& name, PackReport* report) {
    *report = PackReport{};
    if (!isPackName(name)) return refuse(report, PACK_BAD_ENTRY, "\"" + printable(name) + "\" is no name for a pack");
    if (makeFolderPath(packs) != 0) return refuse(report, PACK_WRITE_FAILED, "cannot make the folder " + packs);
    // Must come before the target is looked at: an interrupted install may have left the old pack
    // under its set-aside name, and its scores are wanted below.
    recoverPackInstalls(packs);
    // The staging folder lies beside the target, so that putting it in place is a rename within
    // one folder. Until commitStaged the installed pack is left untouched.
    std::string staging = joinName(packs, INSTALL_PREFIX + name);
    std::string target = joinName(packs, name);
    if (removeTree(staging) != 0 || dosMakeFolder(staging.c_str()) != 0) {
        return refuse(report, PACK_WRITE_FAILED, "cannot make the folder " + staging);
    }
    FolderSink sink{staging};
    int result = readPackFile(hostPath, writeIntoFolder, &sink, report);
    // The scores are copied before the exchange, while the old pack still stands under its own
    // name. The pack cannot bring a score file itself, since checkPackEntryName admits no such
    // name.
    if (result == PACK_OK && carryScores(target, staging) != 0) result = PACK_WRITE_FAILED;
    if (result == PACK_OK && commitStaged(staging, target, joinName(packs, REPLACED_PREFIX + name)) != 0) {
        result = PACK_WRITE_FAILED;
    }
    // carryScores and commitStaged set no message of their own, so their failures get this one.
    if (result == PACK_WRITE_FAILED && report->message.empty()) report->message = "cannot write into " + packs;
    if (result != PACK_OK) removeTree(staging);
    return result;
}

void recoverPackInstalls(const std::string& packs) {
    for (const std::string& entry : folderNames(packs)) {
        std::string path = joinName(packs, entry);
        if (startsWith(entry, INSTALL_PREFIX)) {
            // An install folder was either not finished or holds an old pack after a swap, so it
            // can go in both cases.
            removeTree(path);
        } else if (startsWith(entry, REPLACED_PREFIX)) {
            std::string target = joinName(packs, entry.substr(std::strlen(REPLACED_PREFIX)));
            // If the target exists, the new pack arrived and the old one is surplus. If not, the
            // install stopped between its two renames, and the old pack gets its name back.
            if (dosNameExists(target.c_str())) removeTree(path);
            else dosRename(path.c_str(), target.c_str());
        }
    }
}

std::vector<InstalledPack> listInstalledPacks(const std::string& packs) {
    std::vector<InstalledPack> found;
    for (const std::string& entry : folderNames(packs)) {
        // Keeps out plain files and the working folders, whose names begin with a dot.
        if (!isPackName(entry) || !isFolder(joinName(packs, entry))) continue;
        InstalledPack pack;
        pack.name = entry;
        Bytes bytes;
        std::string ignored;
        if (readWholeFile(joinName(joinName(packs, entry), PACK_INFO_FILE), MAX_PACK_INFO_BYTES, &bytes) != 0 ||
            parsePackInfo(bytes, &pack.info, &ignored) != PACK_OK) {
            // Parsing may have filled some fields before it failed, so they are cleared. The pack
            // stays in the list with its folder name as title.
            pack.info = PackInfo{};
            pack.info.title = entry;
        }
        found.push_back(pack);
    }
    return found;
}

bool packInstalled(const std::string& packs, const std::string& name) {
    // The name is checked first, so that one with slashes or leading dots cannot point outside the
    // packs folder. The level file decides; PACK.TXT is not asked for.
    return isPackName(name) && dosFileExists(joinName(joinName(packs, name), PACK_LEVEL_FILE).c_str());
}
