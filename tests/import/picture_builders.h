// BMP, PCX, TGA, GPM and PUT files built byte by byte for the tests, and
// PNG and JPEG files as stb_image_write encodes them.
#pragma once

#include <string>

#include "import_test_support.h"
#include "stb_image_write.h"

namespace import_test {

// Rows given top row first: width (8 bits) or 3 x width (24 bits) bytes
// each. The palette is 256 colours of red, green, blue (8 bits only).
struct BmpPicture {
    int bitsPerPixel = 8;
    int32_t width = 0;
    int32_t height = 0;
    Bytes palette;  // 768 bytes
    Bytes rows;
    uint8_t padding = 0xEE;  // the bytes that round a row up to a multiple of 4
};

inline Bytes bmpBytes(const BmpPicture& b) {
    size_t rowLength = static_cast<size_t>(b.width) * (b.bitsPerPixel == 24 ? 3 : 1);
    size_t stride = (rowLength + 3) / 4 * 4;
    uint32_t dataOffset = 14 + 40 + (b.bitsPerPixel == 8 ? 1024 : 0);
    Bytes out = {'B', 'M'};
    putLittle(out, dataOffset + static_cast<uint32_t>(stride * static_cast<size_t>(std::abs(b.height))), 4);
    putLittle(out, 0, 4);
    putLittle(out, dataOffset, 4);
    putLittle(out, 40, 4);
    putLittle(out, static_cast<uint32_t>(b.width), 4);
    putLittle(out, static_cast<uint32_t>(b.height), 4);
    putLittle(out, 1, 2);
    putLittle(out, static_cast<uint32_t>(b.bitsPerPixel), 2);
    putLittle(out, 0, 4);  // compression
    putLittle(out, static_cast<uint32_t>(stride * static_cast<size_t>(std::abs(b.height))), 4);
    putLittle(out, 2835, 4);
    putLittle(out, 2835, 4);
    putLittle(out, 256, 4);
    putLittle(out, 0, 4);
    if (b.bitsPerPixel == 8) {
        for (int k = 0; k < 256; k++) {
            out.insert(out.end(), {b.palette[3 * k + 2], b.palette[3 * k + 1], b.palette[3 * k], 0});
        }
    }
    size_t rows = rowLength ? b.rows.size() / rowLength : 0;
    for (size_t r = rows; r-- > 0;) {
        out.insert(out.end(), b.rows.begin() + static_cast<long>(r * rowLength),
                   b.rows.begin() + static_cast<long>((r + 1) * rowLength));
        out.insert(out.end(), stride - rowLength, b.padding);
    }
    return out;
}

struct PcxPicture {
    uint8_t manufacturer = 10;
    uint8_t encoding = 1;
    uint8_t bitsPerPlane = 8;
    uint8_t planes = 1;
    int xmin = 0;
    int ymin = 0;
    int xmax = 0;
    int ymax = 0;
    int bytesPerLine = 0;
    Bytes data;                 // the run-length encoded rows
    uint8_t paletteMarker = 12;
    Bytes palette;              // 768 bytes; empty: none at all
};

inline Bytes pcxBytes(const PcxPicture& p) {
    Bytes out(128, 0);
    out[0] = p.manufacturer;
    out[1] = 5;
    out[2] = p.encoding;
    out[3] = p.bitsPerPlane;
    auto put16 = [&](size_t at, int v) {
        out[at] = static_cast<uint8_t>(v & 0xFF);
        out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    put16(4, p.xmin);
    put16(6, p.ymin);
    put16(8, p.xmax);
    put16(10, p.ymax);
    out[65] = p.planes;
    put16(66, p.bytesPerLine);
    append(out, p.data);
    if (!p.palette.empty()) {
        out.push_back(p.paletteMarker);
        append(out, p.palette);
    }
    return out;
}

// Run-length encodes one stored row: runs of equal bytes, and every byte of
// 0xC0 or more as a run, as PCX writers do.
inline Bytes pcxRow(const Bytes& row) {
    Bytes out;
    for (size_t i = 0; i < row.size();) {
        size_t n = 1;
        while (i + n < row.size() && row[i + n] == row[i] && n < 63) n++;
        if (n > 1 || row[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | n));
        out.push_back(row[i]);
        i += n;
    }
    return out;
}

struct TgaPicture {
    Bytes imageId{};
    uint8_t imageType = 2;
    uint8_t depth = 24;
    int width = 0;
    int height = 0;
    int originX = 0;
    int originY = 0;
    uint8_t descriptor = 0;  // origin bits 0x30
    Bytes colourMap{};       // as stored, right after the image ID
    Bytes pixels{};          // as stored
    bool footer = false;
    Bytes trailing{};        // bytes after the pixels (before the footer)
    // The header's map fields: 0 for the length and entry size means 256
    // entries of colourMap.size() / 256 bytes.
    int mapFirst = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
};

inline Bytes tgaBytes(const TgaPicture& t) {
    Bytes out;
    out.push_back(static_cast<uint8_t>(t.imageId.size()));
    out.push_back(t.colourMap.empty() ? 0 : 1);
    out.push_back(t.imageType);
    putLittle(out, static_cast<uint32_t>(t.mapFirst), 2);
    putLittle(out, t.colourMap.empty() ? 0 : static_cast<uint32_t>(t.mapLength ? t.mapLength : 256), 2);
    out.push_back(t.colourMap.empty() ? 0
                  : t.mapEntryBits ? static_cast<uint8_t>(t.mapEntryBits)
                                   : static_cast<uint8_t>(t.colourMap.size() / 256 * 8));
    putLittle(out, static_cast<uint32_t>(t.originX), 2);
    putLittle(out, static_cast<uint32_t>(t.originY), 2);
    putLittle(out, static_cast<uint32_t>(t.width), 2);
    putLittle(out, static_cast<uint32_t>(t.height), 2);
    out.push_back(t.depth);
    out.push_back(t.descriptor);
    append(out, t.imageId);
    append(out, t.colourMap);
    append(out, t.pixels);
    append(out, t.trailing);
    if (t.footer) {
        putLittle(out, 0, 4);
        putLittle(out, 0, 4);
        std::string signature = "TRUEVISION-XFILE";
        out.insert(out.end(), signature.begin(), signature.end());
        out.push_back('.');
        out.push_back(0);
    }
    return out;
}

// A GPM (with a stored palette of 6-bit components) or, without one, a PUT.
inline Bytes rawBytes(int width, int height, const Bytes& pixels, const Bytes& palette6 = {}) {
    Bytes out;
    out.reserve(4 + pixels.size() + palette6.size());  // GCC 12 at -O2 misjudges the growth from empty
    putLittle(out, static_cast<uint32_t>(width), 2);
    putLittle(out, static_cast<uint32_t>(height), 2);
    append(out, pixels);
    append(out, palette6);
    return out;
}

// A run of `count` bytes: seed, seed + step, ... (mod 256).
inline Bytes ramp(size_t count, int seed = 0, int step = 1) {
    Bytes out;
    for (size_t i = 0; i < count; i++) out.push_back(static_cast<uint8_t>(seed + step * static_cast<int>(i)));
    return out;
}

inline void appendEncoded(void* context, void* data, int size) {
    Bytes* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// A PNG or a baseline JPEG of `channels` samples a pixel.
inline Bytes encodedWithStb(bool jpeg, int width, int height, int channels, const Bytes& pixels) {
    Bytes out;
    if (jpeg) {
        stbi_write_jpg_to_func(appendEncoded, &out, width, height, channels, pixels.data(), 90);
    } else {
        stbi_write_png_to_func(appendEncoded, &out, width, height, channels, pixels.data(), width * channels);
    }
    return out;
}

// ---- PNG chunk by chunk -------------------------------------------------------------

inline uint32_t crc32Of(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; bit++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline void putBig32(Bytes& out, uint32_t v) {
    out.insert(out.end(), {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                           static_cast<uint8_t>(v)});
}

// One chunk: length, type, data, CRC.
inline Bytes pngChunk(const char* type, const Bytes& data) {
    Bytes out;
    putBig32(out, static_cast<uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    append(out, typed);
    putBig32(out, crc32Of(typed.data(), typed.size()));
    return out;
}

// A zlib stream that unpacks to `count` zero bytes: one literal, then
// matches of 258 bytes at distance 1, in the fixed codes (13 bits each).
inline Bytes zlibZeros(int64_t count) {
    Bytes out = {0x78, 0x01};
    uint64_t bits = 0;
    int held = 0;
    auto put = [&](uint32_t value, int length) {  // least significant bit first
        bits |= static_cast<uint64_t>(value) << held;
        held += length;
        while (held >= 8) {
            out.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            held -= 8;
        }
    };
    auto putCode = [&](uint32_t code, int length) {  // Huffman codes go most significant bit first
        uint32_t reversed = 0;
        for (int i = 0; i < length; i++) reversed |= ((code >> i) & 1) << (length - 1 - i);
        put(reversed, length);
    };
    put(1, 1);  // the last block
    put(1, 2);  // fixed codes
    int64_t left = count;
    if (left > 0) {
        putCode(0x30, 8);  // literal 0
        left--;
    }
    while (left >= 3) {
        int length = left >= 258 ? 258 : static_cast<int>(left);
        if (length == 258) {
            putCode(0xC5, 8);  // length code 285
        } else {
            // length codes 257..264 stand for 3..10; longer tails are cut into those
            length = length > 10 ? 10 : length;
            putCode(static_cast<uint32_t>(length - 2), 7);
        }
        putCode(0, 5);  // distance 1
        left -= length;
    }
    for (; left > 0; left--) putCode(0x30, 8);
    putCode(0, 7);  // end of block
    if (held > 0) put(0, 8 - held);
    uint32_t adler = (static_cast<uint32_t>(count % 65521) << 16) | 1;
    putBig32(out, adler);
    return out;
}

// A PNG of all-zero rows (filter 0), its data one chunk; a palette picture
// gets a palette of one black colour.
inline Bytes zeroPng(uint32_t width, uint32_t height, int depth, int colourType, bool interlaced,
                     int64_t filteredBytes) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    putBig32(header, width);
    putBig32(header, height);
    header.insert(header.end(), {static_cast<uint8_t>(depth), static_cast<uint8_t>(colourType), 0, 0,
                                 static_cast<uint8_t>(interlaced ? 1 : 0)});
    append(out, pngChunk("IHDR", header));
    if (colourType == 3) append(out, pngChunk("PLTE", {0, 0, 0}));
    append(out, pngChunk("IDAT", zlibZeros(filteredBytes)));
    append(out, pngChunk("IEND", {}));
    return out;
}

// The PNG with a chunk put right after its header chunk.
inline Bytes withChunkAfterHeader(const Bytes& png, const char* type, const Bytes& data) {
    const size_t afterHeader = 8 + 12 + 13;
    Bytes out(png.begin(), png.begin() + static_cast<long>(afterHeader));
    append(out, pngChunk(type, data));
    out.insert(out.end(), png.begin() + static_cast<long>(afterHeader), png.end());
    return out;
}

}  // namespace import_test
