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
#include <vector>

#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/host.h"
#include "platform/script.h"

namespace fuzz_support {

inline const std::filesystem::path& workFolder();

// At the end of the process the folder goes (the current folder is left
// first).
inline void removeWorkFolder() {
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(workFolder(), ignored);
}

// Where the work folder goes: in memory (/dev/shm) where the host has it,
// so that the game's file layer runs at the speed of memory.
inline std::filesystem::path scratchRoot() {
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// The folder of this process, made on first use. Never destroyed, so that
// it is still there for removeWorkFolder at the exit.
inline const std::filesystem::path& workFolder() {
    static const std::filesystem::path* folder = [] {
        std::string pattern = (scratchRoot() / "pairpix_fuzz_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::atexit(removeWorkFolder);
        return new std::filesystem::path(pattern);
    }();
    return *folder;
}

// The headless host, started once for the whole run.
inline void ensureHost() {
    static bool started = false;
    if (started) return;
    startHeadlessHost();
    started = true;
}

// Game time an operation that waits for the player may take before the
// host ends it (the target then reports a hang).
constexpr const char* WAITING_TIME_LIMIT = "30";

// For targets whose operations wait for keys: a fresh host for every input,
// so that its clock starts at 0 and a quit means the operation hung.
inline void restartHost() {
    setenv("PAIRPIX_TIME_LIMIT", WAITING_TIME_LIMIT, 1);
    stopHeadlessHost();
    startHeadlessHost();
}

// Installs the script text to run from now on the game's clock.
inline void runScriptFromNow(const char* text) {
    std::vector<ScriptCommand> commands;
    std::string error;
    if (!parseScript(text, commands, error)) std::abort();
    double now = hostSeconds();
    for (ScriptCommand& command : commands) command.time += now;
    installScript(commands);
}

// Before every input: the host running, no game file open, the work folder
// entered and empty. The folder is scratch: its flushes need not wait for
// the disk.
inline void beginInput() {
    ensureHost();
    dosCloseAll();
    dosSetWriteLimit(-1);
    dosSetFlushToDisk(false);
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
