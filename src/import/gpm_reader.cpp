// The GPM reader, and the raw size header and body it shares with PUT.
#include "import/gpm_reader.h"

#include <cstdint>
#include <cstring>

#include "import/conversion.h"
#include "platform/dos_file.h"
#include "resources/z_archive.h"

namespace {

constexpr int32_t SIZE_HEADER = 4;
constexpr int32_t STORED_PALETTE_SIZE = 768;
constexpr int COLOURS = 256;
constexpr int SIX_TO_EIGHT_BITS = 4;

// The palette at the end of the file: 6-bit components made 8-bit, then
// the colours rotated by one place (colour k is the stored colour k - 1).
void readEndPalette() {
    if (seekSource(-STORED_PALETTE_SIZE, DOS_SEEK_END) >= 0) readSource(importPalette, STORED_PALETTE_SIZE);
    for (uint8_t& component : importPalette) component = static_cast<uint8_t>(component * SIX_TO_EIGHT_BITS);
    uint8_t last[3];
    std::memcpy(last, importPalette + 3 * (COLOURS - 1), 3);
    std::memmove(importPalette + 3, importPalette, 3 * (COLOURS - 1));
    std::memcpy(importPalette, last, 3);
}

}  // namespace

int readRawSizeHeader() {
    uint8_t size[SIZE_HEADER];
    if (readSource(size, SIZE_HEADER) != SIZE_HEADER) return READER_SHORT_READ;
    ConversionState& s = conversionState;
    s.width = size[0] | (size[1] << 8);
    s.height = size[2] | (size[3] << 8);
    int64_t pixels = static_cast<int64_t>(s.width) * s.height;
    if (pixels >= sourceLength()) return READER_UNSUPPORTED;
    if (s.width > IMPORT_ROW_BUFFER_SIZE) return READER_UNSUPPORTED;
    s.bitsPerPixel = 8;
    s.originX = s.originY = 0;
    s.planes = 1;
    s.kind = 8;
    s.bytesPerLine = s.width;
    return 0;
}

int readRawBody() {
    const ConversionState& s = conversionState;
    if (seekSource(SIZE_HEADER, DOS_SEEK_SET) < 0) return 1;
    for (int32_t row = 0; row < s.height && !pictureWriteFailed(); row++) {
        if (readSource(importRowBuffer, s.width) != s.width) return 1;
        writePictureRow(importRowBuffer, s.width);
    }
    return 0;
}

int readGpmHeader() {
    int result = readRawSizeHeader();
    if (result != 0) return result;
    readEndPalette();
    seekSource(SIZE_HEADER, DOS_SEEK_SET);
    return 0;
}

int readGpmBody() { return readRawBody(); }
