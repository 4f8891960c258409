// The folder's lock as an advisory whole-folder lock of the host.
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Holds at most one exclusive flock, which lives as long as its descriptor stays open: closing it,
// or the process ending, gives the lock up.
int lockedFolder = -1;  // descriptor of the locked folder, or -1

// Compares device and inode, so two spellings of one path match.
bool isHeldFolder(const std::string& folder) {
    struct stat held, asked;
    return lockedFolder >= 0 && fstat(lockedFolder, &held) == 0 && stat(folder.c_str(), &asked) == 0 &&
           held.st_dev == asked.st_dev && held.st_ino == asked.st_ino;
}

}  // namespace

int lockGameFolder(const std::string& folder) {
    // Without this check a repeated call would drop the lock and retake it, leaving a gap for
    // another process.
    if (isHeldFolder(folder)) return FOLDER_LOCK_TAKEN;
    // The old lock is gone even if locking the new folder then fails.
    unlockGameFolder();
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FOLDER_LOCK_UNAVAILABLE;
    int locked;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Read before close, which may change errno.
        bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? FOLDER_LOCK_IN_USE : FOLDER_LOCK_UNAVAILABLE;
    }
    lockedFolder = fd;
    return FOLDER_LOCK_TAKEN;
}

void unlockGameFolder() {
    if (lockedFolder >= 0) close(lockedFolder);
    lockedFolder = -1;
}

std::string folderInUseText(const std::string& folder) {
    return "The game is already running in " + folder +
           ". One game at a time can play in a folder: this one ends and leaves it as it is.";
}
