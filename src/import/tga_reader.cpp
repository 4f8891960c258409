// The TGA reader.
#include "import/tga_reader.h"

#include <cstdint>
#include <cstring>

#include "import/conversion.h"
#include "platform/dos_file.h"
#include "resources/z_archive.h"

namespace {

constexpr int HEADER_SIZE = 18;
constexpr int FOOTER_SIZE = 26;
// The signature fills bytes 8 to 23 of the 26; the last two bytes are not compared.
constexpr int FOOTER_SIGNATURE_AT = 8;
constexpr const char* FOOTER_SIGNATURE = "TRUEVISION-XFILE";
constexpr int FOOTER_SIGNATURE_SIZE = 16;
constexpr int COLOURS = 256;
constexpr int ORIGIN_BITS = 0x30;
constexpr int TOP_ORIGIN = 0x20;
constexpr int NO_IMAGE_DATA = 0;
constexpr int GREY_SCALE = 3;
constexpr int FIRST_ENCODED_TYPE = 9;
constexpr int LAST_ENCODED_TYPE = 11;

// What the header reader found out about this file.
struct TgaLayout {
    int imageType;
    int depth;
    int64_t pixelStart;  // file offset of the pixel data
    bool topFirst;
};

// Filled by readTgaHeader and read by readTgaBody, so the header has to be read first for each
// file.
TgaLayout tga;

int readLittle16(const uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }

bool hasFooterSignature() {
    // Starts as zeros so that a failed seek compares unequal and the file counts as one without a
    // footer.
    uint8_t footer[FOOTER_SIZE] = {};
    if (seekSource(-FOOTER_SIZE, DOS_SEEK_END) >= 0) readSource(footer, FOOTER_SIZE);
    return std::memcmp(footer + FOOTER_SIGNATURE_AT, FOOTER_SIGNATURE, FOOTER_SIGNATURE_SIZE) == 0;
}

// The colour map of an 8-bit picture at the data start: blue, green, red
// (and alpha) per entry, stored as red, green, blue. Gives its length.
int32_t readColourMap(int64_t dataStart, bool footer) {
    int entrySize = footer ? 4 : 3;
    uint8_t map[COLOURS * 4] = {};
    int32_t got = 0;
    if (seekSource(static_cast<int32_t>(dataStart), DOS_SEEK_SET) >= 0) got = readSource(map, COLOURS * entrySize);
    // Only whole entries that were read are stored; after a short read the rest of importPalette
    // keeps its earlier colours.
    for (int32_t i = 0; i < got / entrySize; i++) {
        const uint8_t* entry = map + entrySize * i;
        importPalette[3 * i] = entry[2];
        importPalette[3 * i + 1] = entry[1];
        importPalette[3 * i + 2] = entry[0];
    }
    // The full map length, 1024 or 768, even after a short read, because the pixel start is
    // computed from it.
    return COLOURS * entrySize;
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
    s.originX = readLittle16(header + 8);
    s.originY = readLittle16(header + 10);
    s.width = readLittle16(header + 12);
    s.height = readLittle16(header + 14);
    tga.depth = header[16];
    s.kind = tga.depth;
    s.bitsPerPixel = tga.depth;
    s.planes = 1;
    s.bytesPerLine = s.width;
    // The masked values 0x20 and 0x30 mean top row first, 0x00 and 0x10 bottom row first.
    tga.topFirst = (header[17] & ORIGIN_BITS) >= TOP_ORIGIN;
    // Byte 0 is the length of the image ID after the header. With 10 ID bytes the data starts at
    // 28, and an 8-bit picture without a footer has its pixels at 28 + 768 = 796.
    int64_t dataStart = HEADER_SIZE + header[0];
    bool footer = hasFooterSignature();
    if (tga.depth == 8) {
        tga.pixelStart = dataStart + readColourMap(dataStart, footer);
    } else if (tga.depth == 24 || tga.depth == 32) {
        tga.pixelStart = dataStart;
        // Only kind becomes 24 for a 32-bit picture; tga.depth stays 32, since the stored row
        // length and the alpha step depend on it.
        s.kind = 24;
    } else {
        return READER_UNSUPPORTED;
    }
    if (storedRowLength() > IMPORT_ROW_BUFFER_SIZE) return READER_UNSUPPORTED;
    return 0;
}

int readTgaBody() {
    if (tga.imageType == NO_IMAGE_DATA) return -1;
    if (tga.imageType == GREY_SCALE || (tga.imageType >= FIRST_ENCODED_TYPE && tga.imageType <= LAST_ENCODED_TYPE)) {
        return READER_UNSUPPORTED;
    }
    const ConversionState& s = conversionState;
    int32_t length = storedRowLength();
    // For bottom-first files the rows are read backwards. With pixels at 796 and 200 rows of 320
    // bytes, row 0 is read at 796 + 199 * 320 = 64476 and row 1 at 64156.
    int64_t lastRowStart = tga.pixelStart + static_cast<int64_t>(s.height - 1) * length;
    for (int32_t row = 0; row < s.height && !pictureWriteFailed(); row++) {
        int64_t position = tga.topFirst ? tga.pixelStart + static_cast<int64_t>(row) * length
                                        : lastRowStart - static_cast<int64_t>(row) * length;
        // seekSource takes a 32-bit offset, so a larger position is refused before the cast could
        // change it.
        if (position > INT32_MAX || seekSource(static_cast<int32_t>(position), DOS_SEEK_SET) < 0) return 1;
        if (readSource(importRowBuffer, length) != length) return 1;
        if (tga.depth == 32) dropAlpha(s.width);
        writePictureRow(importRowBuffer, tga.depth == 8 ? s.width : 3 * s.width);
    }
    return 0;
}
