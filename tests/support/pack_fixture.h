// Level packs for tests: a small game folder of valid levels and pictures,
// zip archives made entry by entry (any name, a link, stored or deflated,
// written independently of the game's own writer), the bytes of an archive
// patched where its headers are, and the files of a folder as a snapshot.
#pragma once

#include <zip.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/level_file.h"

#include "support/scratch_folder.h"

namespace pack_fixture {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A level file of `count` levels, each with one pair of tile `count % 42`
// and the time `time`; `stale` more records behind the count.
inline Bytes levelFileBytes(int count, int time = 100, int stale = 0) {
    Bytes bytes = {uint8_t(count & 0xFF), uint8_t(count >> 8)};
    for (int n = 1; n <= count + stale; n++) {
        LevelRecord record{};
        record.number = int16_t(n);
        record.timeLimit = int16_t(time);
        std::memset(record.layout, EMPTY, sizeof record.layout);
        record.layout[cellIndex(0, 0)] = int8_t(n % 42);
        record.layout[cellIndex(12, 6)] = int8_t(n % 42);
        std::memcpy(record.password, "PACK", 4);
        uint8_t stored[LEVEL_RECORD_SIZE];
        encodeLevelRecord(record, stored);
        bytes.insert(bytes.end(), stored, stored + LEVEL_RECORD_SIZE);
    }
    return bytes;
}

// A level picture of one kind-8 entry, `width` x `height`, its pixels `shade`.
inline Bytes picture(int width, int height, uint8_t shade) {
    Bytes bytes(16, 0);
    auto put = [&](uint32_t value, int count) {
        for (int i = 0; i < count; i++) bytes.push_back(uint8_t(value >> (8 * i)));
    };
    put(1, 2);
    put(22, 4);
    bytes.push_back(8);           // kind
    put(0, 4);                    // mask: none
    put(uint32_t(width), 2);
    put(uint32_t(height), 2);
    put(0, 4);                    // origin
    put(0, 2);                    // extraLength
    for (int i = 0; i < 768; i++) bytes.push_back(uint8_t(i / 3));
    bytes.insert(bytes.end(), size_t(width) * height, shade);
    return bytes;
}

// A game folder of `count` levels, pictures for the levels listed (shade n),
// a companion for each level in `companions`.
inline void makeGameFolder(const fs::path& folder, int count, const std::vector<int>& pictures,
                           const std::vector<int>& companions = {}, int stale = 0) {
    fs::create_directories(folder / "PICTURES");
    writeBytes(folder / "RESOURCE.LVL", levelFileBytes(count, 100, stale));
    for (int n : pictures) writeBytes(folder / "PICTURES" / (std::to_string(n) + ".Z"), picture(8, 5, uint8_t(n)));
    for (int n : companions) {
        writeBytes(folder / "PICTURES" / (std::to_string(n) + ".ZDX"), Bytes(7, uint8_t(n)));
    }
}

inline std::string packText(const std::string& title) { return "title: " + title + "\nauthor: Tester\n"; }

struct ZipItem {
    std::string name;
    Bytes bytes;
    bool link = false;
    bool stored = false;  // not deflated
};

inline ZipItem item(const std::string& name, const Bytes& bytes) { return {name, bytes}; }
inline ZipItem item(const std::string& name, const std::string& text) { return {name, Bytes(text.begin(), text.end())}; }

// Writes the items as a zip archive at `path`; false when libzip refused.
inline bool writeZip(const fs::path& path, const std::vector<ZipItem>& items) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) return false;
    for (const ZipItem& entry : items) {
        zip_source_t* source = zip_source_buffer(zip, entry.bytes.data(), entry.bytes.size(), 0);
        zip_int64_t index = source ? zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_RAW) : -1;
        if (index < 0) {
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(zip, zip_uint64_t(index), entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        if (entry.link) zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, 0120777u << 16);
    }
    return zip_close(zip) == 0;
}

// The items of a pack of `count` valid levels with pictures for each.
inline std::vector<ZipItem> validItems(int count, const std::string& title = "Test pack") {
    std::vector<ZipItem> items = {item("RESOURCE.LVL", levelFileBytes(count)), item("PACK.TXT", packText(title))};
    for (int n = 1; n <= count; n++) items.push_back(item("PICTURES/" + std::to_string(n) + ".Z", picture(8, 5, uint8_t(n))));
    return items;
}

inline uint32_t little32(const Bytes& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
}

inline void putLittle32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) bytes[at + i] = uint8_t(value >> (8 * i));
}

// Offsets of the zip's local headers and central directory records.
inline std::vector<size_t> signatures(const Bytes& bytes, uint32_t signature) {
    std::vector<size_t> found;
    for (size_t at = 0; at + 4 <= bytes.size(); at++) {
        if (little32(bytes, at) == signature) found.push_back(at);
    }
    return found;
}
constexpr uint32_t LOCAL_HEADER = 0x04034b50;
constexpr uint32_t CENTRAL_RECORD = 0x02014b50;

// Where the data of the first entry begin (its local header at offset 0).
inline size_t firstEntryData(const Bytes& zip) {
    size_t nameLength = zip[26] | zip[27] << 8;
    size_t extraLength = zip[28] | zip[29] << 8;
    return 30 + nameLength + extraLength;
}

// Every file and folder below `folder` by its relative path, optionally
// leaving some out (a folder with all it holds).
using Snapshot = std::map<std::string, Bytes>;
inline Snapshot snapshot(const fs::path& folder, const std::vector<std::string>& leaveOut = {}) {
    Snapshot files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = fs::relative(entry.path(), folder).string();
        bool left = false;
        for (const std::string& out : leaveOut) left = left || name == out || name.rfind(out + "/", 0) == 0;
        if (left) continue;
        if (entry.is_regular_file()) files[name] = readBytes(entry.path());
        else if (entry.is_directory()) files[name + "/"] = Bytes();
    }
    return files;
}

inline std::string describe(const Snapshot& files) {
    std::string text;
    for (const auto& [name, bytes] : files) text += name + "(" + std::to_string(bytes.size()) + ") ";
    return text;
}

}  // namespace pack_fixture
