// Fuzz target: the recovery of an interrupted change of the level set from
// a fuzzed intent file ("RESOURCE.LVJ", or the record of a made change
// "RESOURCE.LVD" when the input starts with 'D'; the first byte chooses and
// the rest is the file). It runs over a small level set with copies beside
// it, as a cut change leaves them. Whatever the file says, no bytes of the
// level file, a picture or a picture's last old copy may be lost: each is
// still somewhere in the folder (under its name, another name, or in the
// folder a change is set aside in) after the recovery and the clearing of
// stale copies, the result is a documented code, and a second start has
// nothing left to do.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "game/level_change.h"

namespace fuzz_level_change {

using Bytes = std::vector<uint8_t>;

inline Bytes levelFileBytes() {
    Bytes bytes = {1, 0, 1, 0};
    bytes.resize(2 + 135, 0x11);
    return bytes;
}

inline Bytes text(const char* words) { return Bytes(words, words + std::char_traits<char>::length(words)); }

// The level set: name and bytes. The last three are copies: a picture's
// new copy (a second name of picture 2), the level file's old copy, and a
// picture's old copy whose picture is gone (its last bytes).
struct SetFile {
    const char* name;
    Bytes bytes;
    bool mustStay;  // its bytes may not be lost
};

inline std::vector<SetFile> levelSet() {
    return {
        {"RESOURCE.LVL", levelFileBytes(), true},
        {"PICTURES/1.Z", text("picture one"), true},
        {"PICTURES/2.Z", text("picture two"), true},
        {"PICTURES/2.ZDX", text("companion two"), true},
        {"PICTURES/1.Z$", text("picture two"), false},
        {"RESOURCE.LV~", text("older levels"), false},
        {"PICTURES/3.Z~", text("old picture three"), true},
    };
}

inline Bytes readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of every plain file below the work folder.
inline std::set<Bytes> contentsNow() {
    std::set<Bytes> contents;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(fuzz_support::workFolder(), error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error) && !it->is_symlink(error)) contents.insert(readAll(it->path()));
    }
    return contents;
}

}  // namespace fuzz_level_change

inline int fuzzLevelChange(const uint8_t* data, size_t size) {
    using namespace fuzz_level_change;
    fuzz_support::beginInput();
    std::vector<SetFile> files = levelSet();
    for (const SetFile& file : files) fuzz_support::writeInputFile(file.name, file.bytes.data(), file.bytes.size());
    bool made = size > 0 && data[0] == 'D';
    const char* record = made ? LEVEL_CHANGE_DONE_FILE : LEVEL_CHANGE_INTENT_FILE;
    fuzz_support::writeInputFile(record, size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);

    int result = recoverLevelChange();
    if (result != 0 && result != LEVEL_CHANGE_KEPT) std::abort();
    removeStaleCopies();
    std::set<Bytes> after = contentsNow();
    for (const SetFile& file : files)
        if (file.mustStay && !after.count(file.bytes)) std::abort();
    if (recoverLevelChange() != 0) std::abort();
    dosCloseAll();
    return 0;
}
