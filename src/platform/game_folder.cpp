// Finding the built-in data and the player's folder, and filling the one
// from the other with copies that are whole or absent.
#include "platform/game_folder.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/folder_lock.h"
#include "platform/host.h"
#include "platform/host_folder.h"

namespace {

// The files that make a folder a game folder. A "pictures" folder alone does
// not: most home folders have one.
constexpr const char* GAME_FILES[] = {"RESOURCE.Z", "RESOURCE.LVL", "RESOURCE.MUS", "RESOURCE.HI",
                                      "RESOURCE.CFG"};
// Files the player makes their own: present once, never replaced.
constexpr const char* PLAYER_FILES[] = {"RESOURCE.LVL", "RESOURCE.HI", "RESOURCE.CFG"};
constexpr const char* PLAYER_FOLDER_OF_PICTURES = "PICTURES";
// The records of a change of the level set that was cut short.
constexpr const char* CHANGE_RECORDS[] = {"RESOURCE.LVJ", "RESOURCE.LVD"};
constexpr const char* TEMPORARY_PREFIX = ".pairpix-copy-";
constexpr int MAX_DEPTH = 4;
constexpr size_t COPY_CHUNK = 65536;
constexpr mode_t PLAYER_FOLDER_MODE = 0700;

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The names in `folder` (without "." and ".."); empty when it cannot be read.
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    hostFolderEntries(folder, names);
    return names;
}

bool holdsArchive(const std::string& folder) {
    if (!isDirectory(folder)) return false;
    std::string found = hostEntryAnyCase(folder, "RESOURCE.Z");
    struct stat info;
    return !found.empty() && stat(joinPath(folder, found).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool samePlace(const std::string& a, const std::string& b) {
    struct stat first, second;
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string currentDirectory() {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return std::string();
    return buffer;
}

// ---- The files of the data set ------------------------------------------------

// The regular files under `folder`, as paths relative to it.
void listDataFiles(const std::string& folder, const std::string& prefix, int depth,
                   std::vector<std::string>& out) {
    if (depth > MAX_DEPTH) return;
    for (const std::string& name : folderEntries(joinPath(folder, prefix))) {
        if (name.rfind(TEMPORARY_PREFIX, 0) == 0) continue;
        std::string relative = joinPath(prefix, name);
        struct stat info;
        if (lstat(joinPath(folder, relative).c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            listDataFiles(folder, relative, depth + 1, out);
        } else if (S_ISREG(info.st_mode)) {
            out.push_back(relative);
        }
    }
}

// A pack's own files: its levels and pictures come from the pack, never
// from the built-in set.
bool isPackFile(const std::string& relative) {
    size_t slash = relative.find('/');
    std::string top = relative.substr(0, slash);
    if (slash != std::string::npos) return strcasecmp(top.c_str(), PLAYER_FOLDER_OF_PICTURES) == 0;
    return strcasecmp(top.c_str(), "RESOURCE.LVL") == 0;
}

bool isPlayerFile(const std::string& relative) {
    size_t slash = relative.find('/');
    std::string top = relative.substr(0, slash);
    if (slash != std::string::npos) return strcasecmp(top.c_str(), PLAYER_FOLDER_OF_PICTURES) == 0;
    for (const char* name : PLAYER_FILES) {
        if (strcasecmp(top.c_str(), name) == 0) return true;
    }
    return false;
}

std::vector<std::string> splitRelative(const std::string& relative) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= relative.size()) {
        size_t slash = relative.find('/', at);
        if (slash == std::string::npos) slash = relative.size();
        if (slash > at) parts.push_back(relative.substr(at, slash - at));
        at = slash + 1;
    }
    return parts;
}

// ---- Copying ------------------------------------------------------------------------

bool writeAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        count -= size_t(written);
    }
    return true;
}

bool copyContents(int from, int to) {
    std::vector<char> chunk(COPY_CHUNK);
    for (;;) {
        ssize_t got = read(from, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!writeAll(to, chunk.data(), size_t(got))) return false;
    }
}

// A regular file opened for reading without following a link; -1 if not.
int openRegularFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// A fresh temporary file: a stale entry of that name (left by an earlier run,
// or planted as a link) is removed first, and the file is created
// exclusively, never through a link.
int createTemporary(const std::string& path) {
    int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(path.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST) {
        unlink(path.c_str());
        fd = open(path.c_str(), flags, 0644);
    }
    return fd;
}

void syncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Copies `source` to `target` through a temporary file in the target's
// folder: the target is either absent (or as it was) or the whole copy.
bool copyWhole(const std::string& source, const std::string& target) {
    int from = openRegularFile(source);
    if (from < 0) return false;
    std::string folder = parentOf(target);
    std::string name = target.substr(target.find_last_of('/') + 1);
    std::string temporary = joinPath(folder, TEMPORARY_PREFIX + name);
    int to = createTemporary(temporary);
    if (to < 0) {
        close(from);
        return false;
    }
    bool copied = copyContents(from, to) && fsync(to) == 0;
    close(from);
    copied = close(to) == 0 && copied;
    if (copied) copied = rename(temporary.c_str(), target.c_str()) == 0;
    if (!copied) {
        unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

bool sameContents(const std::string& a, const std::string& b) {
    int first = openRegularFile(a);
    if (first < 0) return false;
    int second = openRegularFile(b);
    if (second < 0) {
        close(first);
        return false;
    }
    struct stat infoA, infoB;
    bool same = fstat(first, &infoA) == 0 && fstat(second, &infoB) == 0 && infoA.st_size == infoB.st_size;
    std::vector<char> chunkA(COPY_CHUNK), chunkB(COPY_CHUNK);
    while (same) {
        ssize_t gotA = read(first, chunkA.data(), chunkA.size());
        ssize_t gotB = read(second, chunkB.data(), chunkB.size());
        if (gotA != gotB || gotA < 0) same = false;
        else if (gotA == 0) break;
        else same = std::memcmp(chunkA.data(), chunkB.data(), size_t(gotA)) == 0;
    }
    close(first);
    close(second);
    return same;
}

// Creates `path` and its missing parents.
bool makeFolders(const std::string& path) {
    if (path.empty() || isDirectory(path)) return !path.empty();
    std::string parent = parentOf(path);
    if (parent != path && !isDirectory(parent) && !makeFolders(parent)) return false;
    if (mkdir(path.c_str(), PLAYER_FOLDER_MODE) == 0) return true;
    return errno == EEXIST && isDirectory(path);
}

// ---- One file of the set ---------------------------------------------------------------

enum FileOutcome { FILE_COPIED, FILE_REFRESHED, FILE_KEPT, FILE_FAILED };

// The folders of `relative` (all but its last part) in the player's folder,
// found whatever their case or created; empty when one is a link or a file,
// or cannot be made.
std::string playerFolderFor(const std::string& player, const std::vector<std::string>& parts) {
    std::string folder = player;
    for (size_t i = 0; i + 1 < parts.size(); i++) {
        std::string found = hostEntryAnyCase(folder, parts[i]);
        if (found.empty()) {
            found = parts[i];
            if (mkdir(joinPath(folder, found).c_str(), PLAYER_FOLDER_MODE) != 0 && errno != EEXIST) {
                return std::string();
            }
        }
        folder = joinPath(folder, found);
        struct stat info;
        if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::string();
    }
    return folder;
}

// Removes the temporary copies a run that was cut short left in `folder`.
void removeStaleFillCopies(const std::string& folder) {
    for (const std::string& name : folderEntries(folder)) {
        if (name.rfind(TEMPORARY_PREFIX, 0) == 0) unlink(joinPath(folder, name).c_str());
    }
}

FileOutcome fillOne(const std::string& builtIn, const std::string& player, const std::string& relative,
                    std::vector<std::string>& visitedFolders) {
    std::vector<std::string> parts = splitRelative(relative);
    if (parts.empty()) return FILE_KEPT;
    std::string source = joinPath(builtIn, relative);
    std::string folder = playerFolderFor(player, parts);
    if (!folder.empty() && std::find(visitedFolders.begin(), visitedFolders.end(), folder) == visitedFolders.end()) {
        visitedFolders.push_back(folder);
    }
    if (folder.empty()) {
        // A folder of the player's that is a link (or a file) is theirs.
        std::string top = hostEntryAnyCase(player, parts[0]);
        return top.empty() ? FILE_FAILED : FILE_KEPT;
    }
    std::string existing = hostEntryAnyCase(folder, parts.back());
    if (existing.empty()) return copyWhole(source, joinPath(folder, parts.back())) ? FILE_COPIED : FILE_FAILED;
    std::string target = joinPath(folder, existing);
    struct stat info;
    if (isPlayerFile(relative) || lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return FILE_KEPT;
    if (sameContents(source, target)) return FILE_KEPT;
    return copyWhole(source, target) ? FILE_REFRESHED : FILE_FAILED;
}

bool holdsChangeRecord(const std::string& player) {
    for (const char* name : CHANGE_RECORDS) {
        if (!hostEntryAnyCase(player, name).empty()) return true;
    }
    return false;
}

void countOutcome(FileOutcome outcome, const std::string& relative, FolderFillReport& report) {
    switch (outcome) {
    case FILE_COPIED: report.copied++; break;
    case FILE_REFRESHED: report.refreshed++; break;
    case FILE_KEPT: report.kept++; break;
    case FILE_FAILED:
        if (report.failed++ == 0) report.firstFailure = relative;
        break;
    }
}

// ---- Start-up ------------------------------------------------------------------------------

// A relative path in the environment variable `name` made absolute from the
// folder the program was started in.
void anchorEnvironmentPath(const char* name, const std::string& startFolder) {
    std::string value = hostEnv(name);
    if (value.empty() || isAbsolute(value) || startFolder.empty()) return;
    setenv(name, joinPath(startFolder, value).c_str(), 1);
}

bool isOneOf(const std::string& folder, const std::vector<std::string>& places) {
    for (const std::string& place : places) {
        if (!place.empty() && samePlace(folder, place)) return true;
    }
    return false;
}

void reportFill(const std::string& player, const FolderFillReport& report) {
    if (report.failed == 0) return;
    std::fprintf(stderr, "pairpix: %d file(s) could not be copied into %s (first %s)\n", report.failed,
                 player.c_str(), report.firstFailure.c_str());
}

// Locks the folder the game plays in; a folder whose host offers no lock is
// played in unlocked, with a word on standard error.
int lockFolderPlayedIn(const std::string& folder, std::string* refusal) {
    int locked = lockGameFolder(folder);
    if (locked == FOLDER_LOCK_IN_USE) {
        std::string text = folderInUseText(folder.empty() ? currentDirectory() : folder);
        std::fprintf(stderr, "pairpix: %s\n", text.c_str());
        if (refusal) *refusal = text;
        return GAME_FOLDER_IN_USE;
    }
    if (locked != FOLDER_LOCK_TAKEN) {
        std::fprintf(stderr, "pairpix: the folder %s cannot be locked; a second game started there would not be stopped\n",
                     folder.c_str());
    }
    return GAME_FOLDER_OK;
}

}  // namespace

std::string runningExecutable() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return std::string();
    buffer[length] = '\0';
    return buffer;
}

std::string findBuiltInData(const std::string& executablePath) {
    std::string chosen = hostEnv("PAIRPIX_DATA");
    if (!chosen.empty()) return holdsArchive(chosen) ? chosen : std::string();
    if (executablePath.empty()) return std::string();
    std::string folder = parentOf(executablePath);
    for (const char* relative : {"data", "../share/pairpix"}) {
        std::string candidate = joinPath(folder, relative);
        if (holdsArchive(candidate)) return candidate;
    }
    return std::string();
}

std::string playerFolder() {
    std::string chosen = hostEnv("PAIRPIX_HOME");
    if (!chosen.empty()) return chosen;
    std::string dataHome = hostEnv("XDG_DATA_HOME");
    if (isAbsolute(dataHome)) return joinPath(dataHome, "pairpix");
    std::string home = hostEnv("HOME");
    if (home.empty()) return std::string();
    return joinPath(home, ".local/share/pairpix");
}

bool isGameFolder(const std::string& folder) {
    for (const std::string& entry : folderEntries(folder)) {
        for (const char* name : GAME_FILES) {
            if (strcasecmp(entry.c_str(), name) == 0) return true;
        }
    }
    return false;
}

std::string gameFolderOfFile(const std::string& path) {
    std::string file = isAbsolute(path) ? path : joinPath(currentDirectory(), path);
    std::string folder = parentOf(file);
    std::string name = folder.substr(folder.find_last_of('/') + 1);
    if (strcasecmp(name.c_str(), PLAYER_FOLDER_OF_PICTURES) == 0 && isGameFolder(parentOf(folder)))
        return parentOf(folder);
    return isGameFolder(folder) ? folder : std::string();
}

bool lockGameFolderOfFile(const char* tool, const std::string& path) {
    std::string folder = gameFolderOfFile(path);
    if (folder.empty() || lockGameFolder(folder) != FOLDER_LOCK_IN_USE) return true;
    std::fprintf(stderr, "%s: %s\n", tool, folderInUseText(folder).c_str());
    return false;
}

namespace {

int fillFolder(const std::string& builtIn, const std::string& player, FolderFillReport* report, bool pack) {
    FolderFillReport local;
    FolderFillReport& counts = report ? *report : local;
    counts = FolderFillReport{};
    if (!makeFolders(player)) return GAME_FOLDER_NO_PLAYER_FOLDER;
    if (lockGameFolder(player) == FOLDER_LOCK_IN_USE) return GAME_FOLDER_IN_USE;
    if (builtIn.empty() || samePlace(builtIn, player)) return GAME_FOLDER_OK;
    std::vector<std::string> files;
    listDataFiles(builtIn, "", 0, files);
    std::vector<std::string> visitedFolders;
    bool changePending = holdsChangeRecord(player);
    for (const std::string& relative : files) {
        if (pack && isPackFile(relative)) continue;
        if (changePending && isPlayerFile(relative)) continue;
        countOutcome(fillOne(builtIn, player, relative, visitedFolders), relative, counts);
    }
    for (const std::string& folder : visitedFolders) removeStaleFillCopies(folder);
    return counts.failed == 0 ? GAME_FOLDER_OK : GAME_FOLDER_COPY_FAILED;
}

void anchorStartPaths(const std::string& start) {
    anchorEnvironmentPath("PAIRPIX_HOME", start);
    anchorEnvironmentPath("PAIRPIX_SCRIPT", start);
    anchorEnvironmentPath("PAIRPIX_WAV", start);
    anchorEnvironmentPath("PAIRPIX_RECORD", start);
}

}  // namespace

int fillPlayerFolder(const std::string& builtIn, const std::string& player, FolderFillReport* report) {
    return fillFolder(builtIn, player, report, false);
}

int fillPackFolder(const std::string& builtIn, const std::string& pack, FolderFillReport* report) {
    return fillFolder(builtIn, pack, report, true);
}

namespace {

// Fills the locked `folder` (a pack's or the player's) from `builtIn` and
// makes it the current directory, relative paths of the environment kept to
// the folder the game was started in.
int fillAndEnter(const std::string& builtIn, const std::string& folder, const std::string& start, bool pack) {
    FolderFillReport report;
    int result = fillFolder(builtIn, folder, &report, pack);
    if (result == GAME_FOLDER_NO_PLAYER_FOLDER || chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "pairpix: cannot use the folder %s: %s\n", folder.c_str(), std::strerror(errno));
        return GAME_FOLDER_NO_PLAYER_FOLDER;
    }
    reportFill(folder, report);
    anchorStartPaths(start);
    return result;
}

}  // namespace

std::string packsFolder() {
    std::string player = playerFolder();
    return player.empty() ? std::string() : joinPath(player, "packs");
}

int enterPackFolder(const std::string& pack, std::string* refusal) {
    std::string start = currentDirectory();
    std::string builtIn = findBuiltInData(runningExecutable());
    if (builtIn.empty()) std::fprintf(stderr, "pairpix: the built-in data set was not found\n");
    // A pack's folder is a game folder of its own, with its own lock.
    if (lockFolderPlayedIn(pack, refusal) == GAME_FOLDER_IN_USE) return GAME_FOLDER_IN_USE;
    return fillAndEnter(builtIn, pack, start, true);
}

int enterGameFolder(std::string* refusal) {
    std::string start = currentDirectory();
    std::string builtIn = findBuiltInData(runningExecutable());
    std::string player = playerFolder();
    bool playerFolderChosen = !hostEnv("PAIRPIX_HOME").empty();
    // The home folder, where a desktop starts programs, is never played in.
    if (!playerFolderChosen && !start.empty() && isGameFolder(start) &&
        !isOneOf(start, {builtIn, player, hostEnv("HOME")})) {
        return lockFolderPlayedIn(start, refusal);
    }
    if (player.empty()) {
        std::fprintf(stderr, "pairpix: neither XDG_DATA_HOME nor HOME is set; playing in the current folder\n");
        return lockFolderPlayedIn(start, refusal);
    }
    if (builtIn.empty()) std::fprintf(stderr, "pairpix: the built-in data set was not found\n");
    // The lock comes before the fill: a game already there may be
    // halfway through a change of the very files the fill would add.
    if (!makeFolders(player)) {
        std::fprintf(stderr, "pairpix: cannot use the folder %s: %s\n", player.c_str(), std::strerror(errno));
        return GAME_FOLDER_NO_PLAYER_FOLDER;
    }
    if (lockFolderPlayedIn(player, refusal) == GAME_FOLDER_IN_USE) return GAME_FOLDER_IN_USE;
    return fillAndEnter(builtIn, player, start, false);
}
