// What every fuzz target shares: the headless host started once, a private
// folder the process works in (emptied before every input so that inputs
// stay independent), and writing the input as one of the game's files.
// Fuzz targets are host programs: they may use the host's file system.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_file.h"
#include "platform/host.h"

namespace fuzz_support {

// The folder of this process, made and entered on first use.
inline const std::filesystem::path& workFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "pairpix_fuzz_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// The headless host, started once for the whole run.
inline void ensureHost() {
    static bool started = false;
    if (started) return;
    startTestHost();
    started = true;
}

// Before every input: the host running, no game file open, the work folder
// entered and empty.
inline void beginInput() {
    ensureHost();
    dosCloseAll();
    dosSetWriteLimit(-1);
    const std::filesystem::path& folder = workFolder();
    std::filesystem::current_path(folder);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
}

// Writes `size` bytes as the file `name` of the work folder (a relative host
// path; folders on the way are made).
inline void writeInputFile(const std::string& name, const uint8_t* data, size_t size) {
    std::filesystem::path path = workFolder() / name;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
}

}  // namespace fuzz_support
