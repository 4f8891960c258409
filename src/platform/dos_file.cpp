// DOS file handles and names on the host's file system.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>  // renameat2 and RENAME_EXCHANGE, where the host has them
#include <string>
#include <vector>

#include "platform/host_folder.h"

namespace {

// Maps DOS handles to host file descriptors through one table and DOS names to host paths. Calls
// that take a name resolve it with hostPathOf first, and calls that take a handle look it up with
// descriptorOf; most report failure as -1. Opening and creating both end in openHandle, which
// fills a table slot that dosClose or dosCloseAll empties again. The table, the write allowance
// and the last returned path are shared by all callers.
constexpr int FIRST_HANDLE = 5;  // 0..4 are the standard devices
// Must be negative, because 0 is a real limit meaning that nothing more may be written.
constexpr int64_t NO_WRITE_LIMIT = -1;

std::vector<int> openFiles;  // host descriptor of handle FIRST_HANDLE + i, or -1
int64_t writeBytesLeft = NO_WRITE_LIMIT;
std::string lastHostPath;
bool (*changeHook)(DosChange) = nullptr;
bool exchangeRefused = false;
bool flushToDisk = true;
void (*savedHook)() = nullptr;
// Whether a file was written to since the hook was last told.
bool writtenSinceSaved = false;

// Whether a change may go ahead (fault injection asks the hook).
bool changeAllowed(DosChange change) { return !changeHook || changeHook(change); }

// A change that succeeded (0) has reached the folder: the hook is told.
int reportSaved(int result) {
    if (result == 0 && savedHook) savedHook();
    if (result == 0) writtenSinceSaved = false;
    return result;
}

// A flush or close: the hook is told when something was written before.
int reportSavedIfWritten(int result) {
    if (!writtenSinceSaved) return result;
    return reportSaved(result);
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

std::string appendComponent(const std::string& path, const std::string& component) {
    if (path.empty()) return component;
    if (path.back() == '/') return path + component;
    return path + "/" + component;
}

// The host path of a DOS name: drive letter dropped, separators turned into
// slashes, each existing component spelt as it is on the host.
std::string hostPathOf(const char* name) {
    std::string dosName = name ? name : "";
    size_t at = 0;
    if (dosName.size() >= 2 && dosName[1] == ':' && std::isalpha(static_cast<unsigned char>(dosName[0]))) {
        at = 2;
    }
    std::string path;
    // One character pushed, not assigned: GCC 12 mistakes the assignment for an overlapping copy.
    if (at < dosName.size() && isSeparator(dosName[at])) path.push_back('/');
    while (at < dosName.size()) {
        while (at < dosName.size() && isSeparator(dosName[at])) at++;
        size_t end = at;
        while (end < dosName.size() && !isSeparator(dosName[end])) end++;
        if (end == at) break;
        std::string component = dosName.substr(at, end - at);
        if (component != "." && component != "..") {
            std::string found = hostEntryAnyCase(path, component);
            if (!found.empty()) component = found;
        }
        path = appendComponent(path, component);
        at = end;
    }
    return path;
}

// Whether a folder on the way of the relative host path is a symbolic link
// (its last part, the entry itself, does not count).
bool throughLinkedFolder(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        struct stat info;
        if (lstat(path.substr(0, slash).c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return true;
    }
    return false;
}

// The host path of a name that is to be changed; empty (nothing to change)
// when it lies in a folder reached through a link.
std::string changeablePath(const char* name) {
    std::string path = hostPathOf(name);
    return throughLinkedFolder(path) ? std::string() : path;
}

// Reuses the lowest free slot before growing the table. With handles 5, 6 and 7 open, closing 6
// makes the next open return 6 again.
int allocateHandle(int fd) {
    for (size_t i = 0; i < openFiles.size(); i++) {
        if (openFiles[i] < 0) {
            openFiles[i] = fd;
            return FIRST_HANDLE + static_cast<int>(i);
        }
    }
    openFiles.push_back(fd);
    return FIRST_HANDLE + static_cast<int>(openFiles.size() - 1);
}

// Gives -1 for the standard devices 0..4, for numbers never handed out and for closed handles, so
// one test of the result covers them all.
int descriptorOf(int handle) {
    int index = handle - FIRST_HANDLE;
    if (index < 0 || index >= static_cast<int>(openFiles.size())) return -1;
    return openFiles[index];
}

// Opens a host path and hands out a handle; only regular files, as DOS opens.
// The open itself never blocks (a FIFO or a device named by the player would
// otherwise wait for a writer for ever, and a terminal must not become the
// program's own); such a file is then refused.
int openHandle(const std::string& path, int flags) {
    if (path.empty()) return -1;
    int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return allocateHandle(fd);
}

bool entryExists(const std::string& path) {
    struct stat info;
    return !path.empty() && lstat(path.c_str(), &info) == 0;
}

int32_t writeAll(int fd, const uint8_t* bytes, int32_t count) {
    int32_t done = 0;
    while (done < count) {
        ssize_t n = write(fd, bytes + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        // An error after some progress reports the bytes already written; -1 means that nothing
        // was.
        if (n < 0) return done > 0 ? done : -1;
        if (n == 0) break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

// A write of no bytes sets the end of the file at the current position.
int32_t truncateAtPosition(int fd) {
    off_t position = lseek(fd, 0, SEEK_CUR);
    // If the position lies past the end, ftruncate extends the file up to it instead of cutting.
    if (position < 0 || ftruncate(fd, position) != 0) return -1;
    return 0;
}

}  // namespace

int dosOpen(const char* name, int mode) {
    int flags;
    switch (mode) {
    case DOS_READ: flags = O_RDONLY; break;
    case DOS_WRITE: flags = O_WRONLY; break;
    case DOS_READ_WRITE: flags = O_RDWR; break;
    default: return -1;
    }
    return openHandle(mode == DOS_READ ? hostPathOf(name) : changeablePath(name), flags);
}

int dosOpenUnlinked(const char* name) { return openHandle(hostPathOf(name), O_RDONLY | O_NOFOLLOW); }

int dosCreate(const char* name) {
    if (!changeAllowed(DOS_CHANGE_CREATE)) return -1;
    writtenSinceSaved = true;
    return openHandle(changeablePath(name), O_RDWR | O_CREAT | O_TRUNC);
}

int dosCreateNew(const char* name) {
    std::string path = changeablePath(name);
    if (path.empty()) return -1;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode) || !changeAllowed(DOS_CHANGE_DELETE) || unlink(path.c_str()) != 0) return -1;
    }
    if (!changeAllowed(DOS_CHANGE_CREATE)) return -1;
    writtenSinceSaved = true;
    return openHandle(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW);
}

int dosFlush(int handle) {
    int fd = descriptorOf(handle);
    if (fd < 0 || !changeAllowed(DOS_CHANGE_FLUSH)) return -1;
    if (!flushToDisk) return reportSavedIfWritten(0);
    return reportSavedIfWritten(fsync(fd) == 0 ? 0 : -1);
}

int32_t dosRead(int handle, void* buffer, int32_t count) {
    int fd = descriptorOf(handle);
    if (fd < 0 || count < 0 || (count > 0 && !buffer)) return -1;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        ssize_t n = read(fd, bytes + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? done : -1;
        // End of file gives a short count, or 0 when nothing was left, and is not an error.
        if (n == 0) break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t dosWrite(int handle, const void* buffer, int32_t count) {
    int fd = descriptorOf(handle);
    if (fd < 0 || count < 0 || (count > 0 && !buffer)) return -1;
    if (!changeAllowed(DOS_CHANGE_WRITE)) return -1;
    writtenSinceSaved = true;
    if (count == 0) return truncateAtPosition(fd);
    int32_t allowed = count;
    if (writeBytesLeft != NO_WRITE_LIMIT && writeBytesLeft < allowed) {
        allowed = static_cast<int32_t>(writeBytesLeft);
    }
    if (allowed == 0) return 0;
    int32_t written = writeAll(fd, static_cast<const uint8_t*>(buffer), allowed);
    if (written > 0 && writeBytesLeft != NO_WRITE_LIMIT) writeBytesLeft -= written;
    return written;
}

int32_t dosSeek(int handle, int32_t offset, int from) {
    int fd = descriptorOf(handle);
    if (fd < 0) return -1;
    int whence;
    switch (from) {
    case DOS_SEEK_SET: whence = SEEK_SET; break;
    case DOS_SEEK_CUR: whence = SEEK_CUR; break;
    case DOS_SEEK_END: whence = SEEK_END; break;
    default: return -1;
    }
    off_t before = lseek(fd, 0, SEEK_CUR);
    off_t position = lseek(fd, offset, whence);
    if (position < 0) return -1;
    // The result has to fit in 32 bits. A seek beyond that is undone, so the failed call leaves
    // the file position where it was.
    if (position > INT32_MAX) {
        lseek(fd, before, SEEK_SET);
        return -1;
    }
    return static_cast<int32_t>(position);
}

int dosReadWhole(int handle, int64_t limit, std::vector<uint8_t>* bytes) {
    bytes->clear();
    int32_t size = dosSeek(handle, 0, DOS_SEEK_END);
    bool fits = size >= 0 && size <= limit && dosSeek(handle, 0, DOS_SEEK_SET) == 0;
    if (fits) {
        bytes->resize(size_t(size));
        fits = dosRead(handle, bytes->data(), size) == size;
    }
    if (!fits) bytes->clear();
    return fits ? 0 : -1;
}

int dosClose(int handle) {
    int fd = descriptorOf(handle);
    if (fd < 0) return -1;
    openFiles[handle - FIRST_HANDLE] = -1;
    return reportSavedIfWritten(close(fd) == 0 ? 0 : -1);
}

int dosDelete(const char* name) {
    std::string path = changeablePath(name);
    struct stat info;
    if (path.empty() || lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return -1;
    if (!changeAllowed(DOS_CHANGE_DELETE)) return -1;
    return reportSaved(unlink(path.c_str()) == 0 ? 0 : -1);
}

int dosMakeFolder(const char* name) {
    std::string path = changeablePath(name);
    if (path.empty() || entryExists(path) || !changeAllowed(DOS_CHANGE_CREATE)) return -1;
    return reportSaved(mkdir(path.c_str(), 0777) == 0 ? 0 : -1);
}

int dosRename(const char* from, const char* to) {
    std::string source = changeablePath(from);
    std::string target = changeablePath(to);
    if (!entryExists(source) || target.empty() || entryExists(target)) return -1;
    if (!changeAllowed(DOS_CHANGE_RENAME)) return -1;
    return reportSaved(rename(source.c_str(), target.c_str()) == 0 ? 0 : -1);
}

int dosReplace(const char* from, const char* to) {
    std::string source = changeablePath(from);
    std::string target = changeablePath(to);
    if (!entryExists(source) || target.empty()) return -1;
    if (!changeAllowed(DOS_CHANGE_RENAME)) return -1;
    return reportSaved(rename(source.c_str(), target.c_str()) == 0 ? 0 : -1);
}

int dosExchange(const char* first, const char* second) {
    std::string one = hostPathOf(first);
    std::string other = hostPathOf(second);
    if (!entryExists(one) || !entryExists(other) || !dosExchangeSupported()) return -1;
    if (!changeAllowed(DOS_CHANGE_RENAME)) return -1;
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    return renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0 ? 0 : -1;
#else
    return -1;
#endif
}

bool dosExchangeSupported() {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    return !exchangeRefused;
#else
    return false;
#endif
}

void dosRefuseExchange(bool refuse) { exchangeRefused = refuse; }

int dosRemoveFolder(const char* name) {
    std::string path = hostPathOf(name);
    struct stat info;
    if (path.empty() || lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return -1;
    if (!changeAllowed(DOS_CHANGE_DELETE)) return -1;
    return rmdir(path.c_str()) == 0 ? 0 : -1;
}

bool dosFileExists(const char* name) {
    std::string path = hostPathOf(name);
    struct stat info;
    // stat follows links, so a link to a regular file counts as a file, while directories do not.
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool dosNameExists(const char* name) { return entryExists(hostPathOf(name)); }

int dosLink(const char* from, const char* to) {
    std::string source = changeablePath(from);
    std::string target = changeablePath(to);
    struct stat info;
    if (source.empty() || lstat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    if (target.empty() || entryExists(target) || !changeAllowed(DOS_CHANGE_LINK)) return -1;
    return reportSaved(link(source.c_str(), target.c_str()) == 0 ? 0 : -1);
}

int dosListFolder(const char* folder, void (*visit)(const char* name, void* context), void* context) {
    std::vector<std::string> names;
    if (!hostFolderEntries(hostPathOf(folder), names)) return -1;
    // The visitor may delete what it is shown: the folder is read first.
    for (const std::string& name : names) visit(name.c_str(), context);
    return static_cast<int>(names.size());
}

const char* dosHostPath(const char* name) {
    // The returned pointer refers to this shared string and holds only until the next call, so a
    // caller needing two paths must copy the first.
    lastHostPath = hostPathOf(name);
    return lastHostPath.c_str();
}

void dosCloseAll() {
    for (int& fd : openFiles) {
        if (fd >= 0) close(fd);
        // Slots are emptied but kept, so handles start again from 5. The write allowance is not
        // reset.
        fd = -1;
    }
}

void dosSetWriteLimit(int64_t bytes) {
    writeBytesLeft = bytes < 0 ? NO_WRITE_LIMIT : bytes;
}

void dosSetChangeHook(bool (*hook)(DosChange change)) { changeHook = hook; }

void dosSetFlushToDisk(bool onDisk) { flushToDisk = onDisk; }
void dosSetSavedHook(void (*hook)()) { savedHook = hook; }
