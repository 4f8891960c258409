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

}  // namespace import_test
