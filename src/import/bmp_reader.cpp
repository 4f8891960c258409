// The BMP reader.
#include "import/bmp_reader.h"

#include <cstdint>
#include <cstring>

#include "import/conversion.h"
#include "import/little_endian.h"
#include "platform/dos_file.h"
#include "resources/z_archive.h"

namespace {

constexpr int FILE_HEADER_SIZE = 14;
constexpr int INFO_HEADER_SIZE = 40;   // the fields read; later versions of the header are longer
constexpr int LARGEST_INFO_HEADER = 1024;
constexpr int COLOUR_ENTRY_SIZE = 4;  // blue, green, red, reserved
constexpr int COLOURS = 256;
constexpr int64_t MAX_SIDE = 65535;  // the container's limit; the pipeline keeps to far less

bool isSide(int32_t value) { return value >= 0 && value <= MAX_SIDE; }

// Where the pixel rows start (the file header's offset field).
int64_t pixelOffset = 0;

// The colour table: the entries read (at most 256, at most those that lie
// before the pixel data) stored as red, green, blue; the rest black.
void readColourTable(int64_t tableStart, int32_t coloursUsed) {
    int64_t entries = coloursUsed > 0 && coloursUsed < COLOURS ? coloursUsed : COLOURS;
    int64_t room = (pixelOffset - tableStart) / COLOUR_ENTRY_SIZE;
    if (room >= 0 && room < entries) entries = room;
    uint8_t table[COLOURS * COLOUR_ENTRY_SIZE];
    std::memset(importPalette, 0, sizeof importPalette);
    int32_t got = readSource(table, static_cast<int32_t>(entries * COLOUR_ENTRY_SIZE));
    for (int32_t i = 0; i < got / COLOUR_ENTRY_SIZE; i++) {
        const uint8_t* entry = table + COLOUR_ENTRY_SIZE * i;
        importPalette[3 * i] = entry[2];
        importPalette[3 * i + 1] = entry[1];
        importPalette[3 * i + 2] = entry[0];
    }
}

// Bytes of picture data in one row without padding: 300 for 100 pixels at 24 bits, 100 at 8 bits.
int32_t rowLength() {
    const ConversionState& s = conversionState;
    return s.kind == 24 ? 3 * s.width : s.width;
}

}  // namespace

int readBmpHeader() {
    uint8_t fileHeader[FILE_HEADER_SIZE];
    if (readSource(fileHeader, FILE_HEADER_SIZE) != FILE_HEADER_SIZE) return READER_SHORT_READ;
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M') return READER_WRONG_SIGNATURE;
    uint8_t info[INFO_HEADER_SIZE];
    if (readSource(info, INFO_HEADER_SIZE) != INFO_HEADER_SIZE) return READER_UNSUPPORTED;
    int32_t width = readLittle32(info + 4);
    int32_t height = readLittle32(info + 8);
    if (!isSide(width) || !isSide(height)) return READER_UNSUPPORTED;
    if (readLittle32(info + 16) != 0) return READER_UNSUPPORTED;  // compressed
    pixelOffset = static_cast<uint32_t>(readLittle32(fileHeader + 10));
    ConversionState& s = conversionState;
    s.originX = s.originY = 0;
    s.width = width;
    s.height = height;
    s.bitsPerPixel = readLittle16(info + 14);
    s.planes = 1;
    s.bytesPerLine = s.width;
    if (s.bitsPerPixel == 24) {
        s.kind = 24;
    } else if (s.bitsPerPixel == 8) {
        s.kind = 8;
    } else {
        return READER_UNSUPPORTED;
    }
    if (rowLength() > IMPORT_ROW_BUFFER_SIZE) return READER_UNSUPPORTED;
    // The colour table follows the information header, whatever its length
    // (the later versions of the header add colour-space fields).
    int32_t infoSize = readLittle32(info);
    int64_t tableStart = FILE_HEADER_SIZE + INFO_HEADER_SIZE;
    if (infoSize > INFO_HEADER_SIZE && infoSize <= LARGEST_INFO_HEADER) {
        tableStart = FILE_HEADER_SIZE + infoSize;
        if (seekSource(static_cast<int32_t>(tableStart), DOS_SEEK_SET) < 0) return READER_SHORT_READ;
    }
    if (s.kind == 8) readColourTable(tableStart, readLittle32(info + 32));
    return 0;
}

int readBmpBody() {
    const ConversionState& s = conversionState;
    int32_t length = rowLength();
    int64_t stride = (length + 3) / 4 * 4;
    int64_t fileLength = sourceLength();
    for (int32_t k = 0; k < s.height && !pictureWriteFailed(); k++) {
        std::memset(importRowBuffer, 0, static_cast<size_t>(length));
        int64_t position = pixelOffset + static_cast<int64_t>(s.height - 1 - k) * stride;
        if (position < fileLength && seekSource(static_cast<int32_t>(position), DOS_SEEK_SET) >= 0) {
            readSource(importRowBuffer, length);
        }
        writePictureRow(importRowBuffer, length);
    }
    return 0;
}
