// Shared pieces of the import tests: a temporary folder with the headless
// host, the picture container read back independently of the game's own
// reader, reference pictures of exactly 256 colours, and the running of the
// external encoders (ImageMagick, netpbm) that make fixtures
// (encoder_probe.h tells whether they work here).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "import/conversion.h"
#include "platform/dos_file.h"
#include "platform/host.h"

#include "support/scratch_folder.h"

namespace import_test {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

inline void putLittle(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// A picture container as stored, unmasked by this test's own reading.
struct Container {
    bool valid = false;  // the layout is complete: headers, palette and every row
    int kind = 0;
    int width = 0;
    int height = 0;
    int originX = 0;
    int originY = 0;
    Bytes palette;       // 768 bytes, 8-bit components (kind 8)
    Bytes pixels;        // height rows of width (kind 8) or 3 x width bytes
    size_t trailing = 0; // bytes after the last row
};

inline int little16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }

inline Container parseContainer(const Bytes& file) {
    Container c;
    if (file.size() < 37) return c;
    for (int i = 0; i < 16; i++) {
        if (file[i] != 0) return c;
    }
    if (little16(file, 16) != 1 || little16(file, 18) != 22 || little16(file, 20) != 0) return c;
    const uint8_t* m = &file[23];
    c.kind = file[22];
    auto masked = [&](size_t at, uint8_t low, uint8_t high) { return (file[at] ^ low) | ((file[at + 1] ^ high) << 8); };
    c.width = masked(27, m[0], m[1]);
    c.height = masked(29, m[2], m[3]);
    c.originX = masked(31, m[0], m[1]);
    c.originY = masked(33, m[2], m[3]);
    size_t at = 37 + static_cast<size_t>(little16(file, 35));
    if (c.kind == 8) {
        if (file.size() < at + 768) return c;
        for (size_t i = 0; i < 768; i++) c.palette.push_back(file[at + i] ^ m[i % 4]);
        at += 768;
    } else if (c.kind != 24) {
        return c;
    }
    size_t rowLength = static_cast<size_t>(c.width) * (c.kind == 24 ? 3 : 1);
    if (file.size() < at + rowLength * c.height) return c;
    for (int r = 0; r < c.height; r++) {
        for (size_t j = 0; j < rowLength; j++) c.pixels.push_back(file[at + j] ^ m[j % 4]);
        at += rowLength;
    }
    c.trailing = file.size() - at;
    c.valid = true;
    return c;
}

inline Container readContainer(const std::string& path) { return parseContainer(readBytes(path)); }

// A picture as red, green, blue per pixel.
struct RgbPicture {
    int width = 0;
    int height = 0;
    Bytes rgb;
};

// The colours a container shows: palette lookups for kind 8, blue, green,
// red turned round for kind 24.
inline RgbPicture renderContainer(const Container& c) {
    RgbPicture p{c.width, c.height, {}};
    for (size_t i = 0; i < static_cast<size_t>(c.width) * c.height; i++) {
        if (c.kind == 8) {
            int v = c.pixels[i];
            p.rgb.insert(p.rgb.end(), {c.palette[3 * v], c.palette[3 * v + 1], c.palette[3 * v + 2]});
        } else {
            p.rgb.insert(p.rgb.end(), {c.pixels[3 * i + 2], c.pixels[3 * i + 1], c.pixels[3 * i]});
        }
    }
    return p;
}

// Colour k of the reference palette; all 256 differ.
inline void referenceColour(int k, uint8_t out[3]) {
    out[0] = static_cast<uint8_t>(k);
    out[1] = static_cast<uint8_t>((k * 7 + 13) & 0xFF);
    out[2] = static_cast<uint8_t>(255 - ((k * 3) & 0xFF));
}

// The colour index of pixel (x, y): every one of the 256 appears once the
// picture has 256 pixels, and neighbouring rows differ.
inline int referenceIndex(int x, int y, int width) { return ((y * width + x) * 37 + y) & 0xFF; }

inline RgbPicture referencePicture(int width, int height) {
    RgbPicture p{width, height, {}};
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint8_t c[3];
            referenceColour(referenceIndex(x, y, width), c);
            p.rgb.insert(p.rgb.end(), c, c + 3);
        }
    }
    return p;
}

inline void writePpm(const std::string& path, const RgbPicture& p) {
    std::string header = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    Bytes file(header.begin(), header.end());
    append(file, p.rgb);
    writeBytes(path, file);
}

// The picture with a fourth, alpha, sample per pixel (x * 5) as a PAM.
inline void writePamWithAlpha(const std::string& path, const RgbPicture& p) {
    std::string header = "P7\nWIDTH " + std::to_string(p.width) + "\nHEIGHT " + std::to_string(p.height) +
                         "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    Bytes file(header.begin(), header.end());
    for (int i = 0; i < p.width * p.height; i++) {
        file.insert(file.end(), p.rgb.begin() + 3 * i, p.rgb.begin() + 3 * i + 3);
        file.push_back(static_cast<uint8_t>((i % p.width) * 5));
    }
    writeBytes(path, file);
}

// Runs a shell command quietly: true when it exits with 0.
inline bool runQuietly(const std::string& command) {
    return std::system(("(" + command + ") > /dev/null 2> encoder.err").c_str()) == 0;
}

// The first mismatching pixel of two pictures, or -1 when they are equal
// (a size difference counts as a mismatch at 0).
inline long firstDifference(const RgbPicture& a, const RgbPicture& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) return 0;
    for (size_t i = 0; i < a.rgb.size(); i++) {
        if (a.rgb[i] != b.rgb[i]) return static_cast<long>(i / 3);
    }
    return -1;
}

// A test in its own temporary folder with the headless host.
class ImportTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        startHeadlessHost();
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_import_"));
        fs::create_directories("PICTURES");
    }
    void TearDown() override {
        dosSetWriteLimit(-1);
        leaveScratchFolder();
        stopHeadlessHost();
    }

    // Converts `bytes` saved as `sourceName` into OUT.Z: the inner code.
    int convertBytes(const std::string& sourceName, const Bytes& bytes, const char* target = "OUT.Z") {
        writeBytes(sourceName, bytes);
        return convertPictureWithCode(sourceName.c_str(), target);
    }
};

}  // namespace import_test
