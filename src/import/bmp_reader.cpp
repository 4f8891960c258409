// The BMP reader.
#include "import/bmp_reader.h"

#include <cstdint>
#include <cstring>

#include "import/conversion.h"
#include "platform/dos_file.h"
#include "resources/z_archive.h"

namespace {

// Checks a bitmap's two headers, puts the picture's size and kind into conversionState, loads the
// colours into importPalette and then copies the rows to the container. readBmpHeader must run
// first, because readBmpBody takes the row length and row count from the state it filled. Rows are
// located from the file's length alone, so the body needs no position left over from the header
// step.
constexpr int FILE_HEADER_SIZE = 14;
constexpr int INFO_HEADER_SIZE = 40;   // the fields read; later versions of the header are longer
constexpr int LARGEST_INFO_HEADER = 1024;
constexpr int COLOUR_ENTRY_SIZE = 4;  // blue, green, red, reserved
constexpr int COLOURS = 256;
constexpr int64_t MAX_SIDE = 65535;

int32_t readLittle32(const uint8_t* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
}

int readLittle16(const uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }

bool isSide(int32_t value) { return value >= 0 && value <= MAX_SIDE; }

// The 256-colour table: the entries read are stored as red, green, blue.
void readColourTable() {
    uint8_t table[COLOURS * COLOUR_ENTRY_SIZE];
    int32_t got = readSource(table, sizeof table);
    // The division drops an incomplete last entry, and palette entries beyond those read keep what
    // they held before.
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
    if (readLittle32(info + 16) != 0) return READER_UNSUPPORTED;  // compressed rows cannot be found from the end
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
    // readBmpBody reads each row whole into importRowBuffer, so this limit keeps it in bounds:
    // 4000 pixels at 24 bits make exactly 12000 bytes and pass, 4001 do not.
    if (rowLength() > IMPORT_ROW_BUFFER_SIZE) return READER_UNSUPPORTED;
    // The colour table follows the information header, whatever its length
    // (the later versions of the header add colour-space fields).
    int32_t infoSize = readLittle32(info);
    // With a 124-byte header the table starts at 14 + 124 = 138. For a length of 40, or one
    // outside the accepted range, the position stays at 54, right after the bytes already read.
    if (infoSize > INFO_HEADER_SIZE && infoSize <= LARGEST_INFO_HEADER &&
        seekSource(FILE_HEADER_SIZE + infoSize, DOS_SEEK_SET) < 0)
        return READER_SHORT_READ;
    if (s.kind == 8) readColourTable();
    return 0;
}

int readBmpBody() {
    const ConversionState& s = conversionState;
    int32_t length = rowLength();
    // Stored rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 15 bytes, stored
    // as 16.
    int64_t stride = (length + 3) / 4 * 4;
    int64_t fileLength = sourceLength();
    for (int32_t k = 0; k < s.height && !pictureWriteFailed(); k++) {
        // Clearing first means that a row missing from a short file, wholly or in part, comes out
        // as zeros instead of repeating the row before it.
        std::memset(importRowBuffer, 0, static_cast<size_t>(length));
        // The top row is the last one stored, so k = 0 starts one stride before the end of the
        // file, and each further row lies one stride earlier.
        int64_t position = fileLength - (k + 1) * stride;
        if (position >= 0 && seekSource(static_cast<int32_t>(position), DOS_SEEK_SET) >= 0) {
            readSource(importRowBuffer, length);
        }
        writePictureRow(importRowBuffer, length);
    }
    return 0;
}
