// A fresh temporary folder for each test, made current while it runs, the
// generated game data copied into it, and whole files read and written as
// bytes or read as text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

// A fixture whose tests run in /tmp/<prefix>XXXXXX: SetUp calls
// ASSERT_NO_FATAL_FAILURE(enterScratchFolder(prefix)), TearDown
// leaveScratchFolder() after whatever still has files open there. Leaving
// does nothing when no folder was made (the test was skipped before, or
// the folder could not be made).
class ScratchFolderTest : public ::testing::Test {
protected:
    void enterScratchFolder(const std::string& prefix) {
        previous = std::filesystem::current_path();
        std::string pattern = "/tmp/" + prefix + "XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        std::filesystem::current_path(folder);
    }
    void leaveScratchFolder() {
        if (folder.empty()) return;
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
        folder.clear();
    }

    std::filesystem::path previous, folder;
};

// Copies files or folders of the generated data (PAIRPIX_DATA_DIR), by their
// paths inside it, to the same paths below `folder`.
inline void copyGeneratedData(const std::filesystem::path& folder, std::initializer_list<const char*> names) {
    std::filesystem::path data = PAIRPIX_DATA_DIR;
    for (const char* name : names) {
        std::filesystem::create_directories((folder / name).parent_path());
        std::filesystem::copy(data / name, folder / name);
    }
}

inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole file as text; empty when it cannot be read.
inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
