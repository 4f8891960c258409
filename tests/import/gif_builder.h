// GIF files built byte by byte for the tests: codes of chosen sizes packed
// least significant bit first into sub-blocks, and a plain encoder that
// sends every pixel as its own code (a clear code before the table would
// make the codes longer), so any picture can be made without compression.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "import_test_support.h"

namespace import_test {

struct GifCode {
    int code;
    int size;  // bits
};

// Packs the codes and cuts them into sub-blocks of at most `blockSize`
// bytes, the block terminator after them.
inline Bytes packCodes(const std::vector<GifCode>& codes, int blockSize = 255) {
    Bytes packed;
    uint32_t bits = 0;
    int count = 0;
    for (const GifCode& c : codes) {
        bits |= static_cast<uint32_t>(c.code) << count;
        count += c.size;
        while (count >= 8) {
            packed.push_back(static_cast<uint8_t>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0) packed.push_back(static_cast<uint8_t>(bits & 0xFF));
    Bytes blocks;
    for (size_t at = 0; at < packed.size(); at += static_cast<size_t>(blockSize)) {
        size_t n = std::min(packed.size() - at, static_cast<size_t>(blockSize));
        blocks.push_back(static_cast<uint8_t>(n));
        blocks.insert(blocks.end(), packed.begin() + static_cast<long>(at), packed.begin() + static_cast<long>(at + n));
    }
    blocks.push_back(0);
    return blocks;
}

// Root size 8 codes for the pixels: each pixel its own 9-bit code, with a
// clear code whenever the table would reach 512 entries.
inline std::vector<GifCode> plainCodes(const Bytes& pixels) {
    std::vector<GifCode> codes{{256, 9}};
    int sinceClear = 0;
    for (uint8_t p : pixels) {
        if (sinceClear == 254) {
            codes.push_back({256, 9});
            sinceClear = 0;
        }
        codes.push_back({p, 9});
        sinceClear++;
    }
    codes.push_back({257, 9});
    return codes;
}

inline Bytes colourTable(int colours, int seed = 0) {
    Bytes table;
    for (int k = 0; k < colours; k++) {
        uint8_t c[3];
        referenceColour((k + seed) & 0xFF, c);
        table.insert(table.end(), c, c + 3);
    }
    return table;
}

struct GifPicture {
    std::string signature = "GIF87a";
    int globalBits = 8;  // 0: no global table
    Bytes beforeImage;   // extensions (or other bytes) between the tables and the image
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int localBits = 0;   // 0: no local table
    bool interlaced = false;
    int rootSize = 8;
    Bytes data;          // the packed sub-blocks with their terminator
    bool trailer = true;
};

inline Bytes gifBytes(const GifPicture& g) {
    Bytes out(g.signature.begin(), g.signature.end());
    putLittle(out, static_cast<uint32_t>(g.width), 2);
    putLittle(out, static_cast<uint32_t>(g.height), 2);
    out.push_back(static_cast<uint8_t>(g.globalBits ? 0x80 | 0x70 | (g.globalBits - 1) : 0));
    out.push_back(0);  // background
    out.push_back(0);  // aspect
    if (g.globalBits) append(out, colourTable(1 << g.globalBits));
    append(out, g.beforeImage);
    out.push_back(0x2C);
    putLittle(out, static_cast<uint32_t>(g.left), 2);
    putLittle(out, static_cast<uint32_t>(g.top), 2);
    putLittle(out, static_cast<uint32_t>(g.width), 2);
    putLittle(out, static_cast<uint32_t>(g.height), 2);
    uint8_t flags = g.interlaced ? 0x40 : 0;
    if (g.localBits) flags |= static_cast<uint8_t>(0x80 | (g.localBits - 1));
    out.push_back(flags);
    if (g.localBits) append(out, colourTable(1 << g.localBits, 99));
    out.push_back(static_cast<uint8_t>(g.rootSize));
    append(out, g.data);
    if (g.trailer) out.push_back(0x3B);
    return out;
}

// A plain GIF of the pixels (width x height of them).
inline Bytes plainGif(int width, int height, const Bytes& pixels, bool interlaced = false) {
    GifPicture g;
    g.width = width;
    g.height = height;
    g.interlaced = interlaced;
    g.data = packCodes(plainCodes(pixels));
    return gifBytes(g);
}

}  // namespace import_test
