// The TGA reader.
#include "import/tga_reader.h"

#include <cstdint>
#include <cstring>

#include "import/conversion.h"
#include "import/little_endian.h"
#include "platform/dos_file.h"
#include "resources/z_archive.h"

namespace {

constexpr int HEADER_SIZE = 18;
constexpr int COLOURS = 256;
constexpr int ORIGIN_BITS = 0x30;
constexpr int TOP_ORIGIN = 0x20;
constexpr int MAP_PRESENT = 1;
constexpr int NO_IMAGE_DATA = 0;
constexpr int GREY_SCALE = 3;
constexpr int FIRST_ENCODED_TYPE = 9;
constexpr int LAST_ENCODED_TYPE = 11;
constexpr int LARGEST_MAP_ENTRY = 4;

// What the header reader found out about this file.
struct TgaLayout {
    int imageType;
    int depth;
    int64_t pixelStart;  // file offset of the pixel data
    bool topFirst;
};

// The colour map as the header describes it.
struct TgaMap {
    bool present;
    int32_t first;       // the pixel value of the first stored entry
    int32_t length;      // entries stored
    int32_t entryBytes;  // 2 (15 or 16 bits), 3 or 4
};

// Filled by readTgaHeader and read by readTgaBody, so the header has to be read first for each
// file.
TgaLayout tga;

TgaMap mapOf(const uint8_t header[HEADER_SIZE]) {
    TgaMap map{};
    map.present = header[1] == MAP_PRESENT;
    map.first = readLittle16(header + 3);
    map.length = readLittle16(header + 5);
    map.entryBytes = (header[7] + 7) / 8;
    if (!map.present) map.length = 0;
    return map;
}

bool isUsableMap(const TgaMap& map) {
    return map.present && map.entryBytes >= 2 && map.entryBytes <= LARGEST_MAP_ENTRY;
}

int widen5(int value) { return (value << 3) | (value >> 2); }

// One stored map entry (blue, green, red and maybe alpha; or 5 bits each
// packed in 16) as red, green, blue.
void storeColour(const uint8_t* entry, int32_t entryBytes, uint8_t* rgb) {
    if (entryBytes == 2) {
        int packed = readLittle16(entry);
        rgb[0] = static_cast<uint8_t>(widen5((packed >> 10) & 31));
        rgb[1] = static_cast<uint8_t>(widen5((packed >> 5) & 31));
        rgb[2] = static_cast<uint8_t>(widen5(packed & 31));
        return;
    }
    rgb[0] = entry[2];
    rgb[1] = entry[1];
    rgb[2] = entry[0];
}

// The entries of the map that 8-bit pixel values reach go to the
// importPalette (the rest of it is black); a short map reads as black.
void readColourMap(int64_t mapStart, const TgaMap& map) {
    std::memset(importPalette, 0, sizeof importPalette);
    if (map.first >= COLOURS || seekSource(static_cast<int32_t>(mapStart), DOS_SEEK_SET) < 0) return;
    int32_t entries = map.length < COLOURS - map.first ? map.length : COLOURS - map.first;
    for (int32_t i = 0; i < entries; i++) {
        uint8_t entry[LARGEST_MAP_ENTRY];
        if (readSource(entry, map.entryBytes) != map.entryBytes) return;
        storeColour(entry, map.entryBytes, importPalette + 3 * (map.first + i));
    }
}

int32_t storedRowLength() { return conversionState.width * (tga.depth / 8); }

// Drops the fourth byte of each pixel of a 32-bit row, in place.
void dropAlpha(int32_t width) {
    // Going upwards is what makes this work in place: the write index 3x never passes the read
    // index 4x. Pixel 2 moves from bytes 8..10 to bytes 6..8.
    for (int32_t x = 0; x < width; x++) {
        importRowBuffer[3 * x] = importRowBuffer[4 * x];
        importRowBuffer[3 * x + 1] = importRowBuffer[4 * x + 1];
        importRowBuffer[3 * x + 2] = importRowBuffer[4 * x + 2];
    }
}

}  // namespace

int readTgaHeader() {
    uint8_t header[HEADER_SIZE];
    if (readSource(header, HEADER_SIZE) != HEADER_SIZE) return READER_SHORT_READ;
    ConversionState& s = conversionState;
    tga = TgaLayout{};
    tga.imageType = header[2];
    if (tga.imageType == NO_IMAGE_DATA) return READER_UNSUPPORTED;
    s.originX = readLittle16(header + 8);
    s.originY = readLittle16(header + 10);
    s.width = readLittle16(header + 12);
    s.height = readLittle16(header + 14);
    tga.depth = header[16];
    s.kind = tga.depth;
    s.bitsPerPixel = tga.depth;
    s.planes = 1;
    s.bytesPerLine = s.width;
    tga.topFirst = (header[17] & ORIGIN_BITS) >= TOP_ORIGIN;
    int64_t mapStart = HEADER_SIZE + header[0];
    TgaMap map = mapOf(header);
    tga.pixelStart = mapStart + static_cast<int64_t>(map.length) * map.entryBytes;
    if (tga.depth == 8) {
        if (!isUsableMap(map)) return READER_UNSUPPORTED;
        readColourMap(mapStart, map);
    } else if (tga.depth == 24 || tga.depth == 32) {
        s.kind = 24;
    } else {
        return READER_UNSUPPORTED;
    }
    if (storedRowLength() > IMPORT_ROW_BUFFER_SIZE) return READER_UNSUPPORTED;
    return 0;
}

int readTgaBody() {
    if (tga.imageType == GREY_SCALE || (tga.imageType >= FIRST_ENCODED_TYPE && tga.imageType <= LAST_ENCODED_TYPE)) {
        return READER_UNSUPPORTED;
    }
    const ConversionState& s = conversionState;
    int32_t length = storedRowLength();
    int64_t lastRowStart = tga.pixelStart + static_cast<int64_t>(s.height - 1) * length;
    for (int32_t row = 0; row < s.height && !pictureWriteFailed(); row++) {
        int64_t position = tga.topFirst ? tga.pixelStart + static_cast<int64_t>(row) * length
                                        : lastRowStart - static_cast<int64_t>(row) * length;
        if (position > INT32_MAX || seekSource(static_cast<int32_t>(position), DOS_SEEK_SET) < 0) return 1;
        if (readSource(importRowBuffer, length) != length) return 1;
        if (tga.depth == 32) dropAlpha(s.width);
        writePictureRow(importRowBuffer, tga.depth == 8 ? s.width : 3 * s.width);
    }
    return 0;
}
