// Folder listings and lookups by name whatever its case.
#include "platform/host_folder.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>

namespace {

// Reads directories either to list their names or to resolve one name whatever its case. An empty
// folder is opened as "." but adds no prefix to joined paths. The pointer returned here belongs to
// the argument's string and lasts only as long as it does.
const char* openablePath(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

std::string entryPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

bool isDotOrDotDot(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

}  // namespace

bool hostFolderEntries(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = opendir(openablePath(folder));
    if (!dir) return false;
    while (dirent* entry = readdir(dir)) {
        if (!isDotOrDotDot(entry->d_name)) names.push_back(entry->d_name);
    }
    closedir(dir);
    return true;
}

std::string hostEntryAnyCase(const std::string& folder, const std::string& name) {
    struct stat info;
    // An exact match wins over a case variant: with SAVE.DAT and save.dat both present, asking for
    // save.dat gives save.dat whichever is listed first.
    if (lstat(entryPath(folder, name).c_str(), &info) == 0) return name;
    DIR* dir = opendir(openablePath(folder));
    if (!dir) return std::string();
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            // Copied before closedir, which ends the life of the entry's name.
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}
