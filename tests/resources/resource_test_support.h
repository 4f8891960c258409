// Shared pieces of the resource tests: a temporary data folder with the
// headless host, and archive files built byte by byte (independently of the
// game's writer) with a chosen mask.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/host.h"
#include "ui/screen_driver.h"

#include "support/scratch_folder.h"

namespace resource_test {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// One entry as it is to be stored: sizes, pixels (rows of width or 3 x
// width bytes) and for kind 8 a palette of 8-bit components.
struct ArchiveEntry {
    uint8_t kind = 8;
    uint8_t mask[4] = {0x11, 0x5A, 0x03, 0x80};
    int width = 0;
    int height = 0;
    int extraLength = 0;
    Bytes palette;  // 768 bytes for kind 8
    Bytes pixels;
};

inline void putLittle(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void putMasked16(Bytes& out, int value, uint8_t lowMask, uint8_t highMask) {
    out.push_back(static_cast<uint8_t>(value & 0xFF) ^ lowMask);
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF) ^ highMask);
}

inline Bytes entryBytes(const ArchiveEntry& e) {
    Bytes out;
    out.reserve(64);  // room for the header first: GCC 12 at -O2 misjudges the growth from empty
    out.push_back(e.kind);
    out.insert(out.end(), e.mask, e.mask + 4);
    putMasked16(out, e.width, e.mask[0], e.mask[1]);
    putMasked16(out, e.height, e.mask[2], e.mask[3]);
    putMasked16(out, 3, e.mask[0], e.mask[1]);  // origin, not read
    putMasked16(out, 4, e.mask[2], e.mask[3]);
    putLittle(out, static_cast<uint32_t>(e.extraLength), 2);
    for (int i = 0; i < e.extraLength; i++) out.push_back(0xEE);
    for (size_t i = 0; i < e.palette.size(); i++) out.push_back(e.palette[i] ^ e.mask[i % 4]);
    size_t rowLength = e.kind == 24 ? 3 * e.width : e.width;
    for (size_t i = 0; i < e.pixels.size(); i++) out.push_back(e.pixels[i] ^ e.mask[(i % rowLength) % 4]);
    return out;
}

// An archive of the entries in order; entryCount may be given otherwise.
inline Bytes archiveBytes(const std::vector<ArchiveEntry>& entries, int entryCount) {
    Bytes out(16, 0);
    putLittle(out, static_cast<uint16_t>(entryCount), 2);
    uint32_t offset = static_cast<uint32_t>(18 + 4 * entries.size());
    std::vector<Bytes> bodies;
    for (const ArchiveEntry& e : entries) {
        bodies.push_back(entryBytes(e));
        putLittle(out, offset, 4);
        offset += static_cast<uint32_t>(bodies.back().size());
    }
    for (const Bytes& body : bodies) out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes archiveBytes(const std::vector<ArchiveEntry>& entries) {
    return archiveBytes(entries, static_cast<int>(entries.size()));
}

// A kind-8 entry whose pixel (c, r) is value(c, r) and whose palette byte i
// is i mod 256.
template <typename Value>
ArchiveEntry indexedEntry(int width, int height, Value value) {
    ArchiveEntry e;
    e.width = width;
    e.height = height;
    for (int i = 0; i < 768; i++) e.palette.push_back(static_cast<uint8_t>(i));
    for (int r = 0; r < height; r++)
        for (int c = 0; c < width; c++) e.pixels.push_back(static_cast<uint8_t>(value(c, r)));
    return e;
}

// A temporary current folder and the headless host in the graphics mode.
class DataFolderTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_res_"));
        startHeadlessHost();
        setVideoMode(CARD_VGA, MODE_GRAPHICS);
    }
    void TearDown() override {
        dosCloseAll();
        dosSetWriteLimit(-1);
        stopHeadlessHost();
        leaveScratchFolder();
    }
};

}  // namespace resource_test
