// The PCX reader.
#include "import/pcx_reader.h"

#include <cstdint>
#include <cstring>

#include "import/conversion.h"
#include "import/little_endian.h"
#include "platform/dos_file.h"
#include "resources/z_archive.h"

namespace {

constexpr int HEADER_SIZE = 128;
constexpr int MANUFACTURER = 10;
constexpr int RUN_LENGTH_ENCODING = 1;
constexpr int PALETTE_MARKER = 12;
constexpr int32_t PALETTE_SIZE_WITH_MARKER = 769;
constexpr int RUN_FLAGS = 0xC0;
constexpr int RUN_COUNT_MASK = 0x3F;

// The palette at the end of the file, after its marker byte.
int readPalette() {
    if (seekSource(-PALETTE_SIZE_WITH_MARKER, DOS_SEEK_END) < 0) return READER_WRONG_SIGNATURE;
    if (readSourceByte() != PALETTE_MARKER) return READER_WRONG_SIGNATURE;
    readSource(importPalette, 768);
    seekSource(HEADER_SIZE, DOS_SEEK_SET);
    return 0;
}

// Decodes the run-length bytes in `bytes` into the row from `filled` on:
// the bytes used. Stops before a run whose count byte is the last one held
// (its value byte is not there yet).
int32_t decodeHeld(const uint8_t* bytes, int32_t held, int32_t length, int32_t* filled) {
    uint8_t* row = importRowBuffer;
    int32_t used = 0;
    int32_t at = *filled;
    while (at < length && used < held) {
        uint8_t b = bytes[used];
        if ((b & RUN_FLAGS) != RUN_FLAGS) {
            row[at++] = b;
            used++;
            continue;
        }
        if (used + 1 == held) break;
        int32_t count = b & RUN_COUNT_MASK;
        if (count > length - at) count = length - at;
        uint8_t value = bytes[used + 1];
        for (int32_t i = 0; i < count; i++) row[at + i] = value;
        at += count;
        used += 2;
    }
    *filled = at;
    return used;
}

// A run whose count byte ends the read-ahead buffer: false at the end of
// the file.
bool decodeSplitRun(int32_t length, int32_t* filled) {
    int count = readSourceByte() & RUN_COUNT_MASK;
    int b = readSourceByte();
    if (b < 0) return false;
    if (count > length - *filled) count = length - *filled;
    std::memset(importRowBuffer + *filled, b, static_cast<size_t>(count));
    *filled += count;
    return true;
}

// Decodes one stored row of `length` bytes into the row buffer, straight
// from the read-ahead buffer. A run longer than the bytes still missing is
// cut at the row's end; the end of the file stops the row where it is (its
// rest stays zero).
void decodeRow(int32_t length) {
    std::memset(importRowBuffer, 0, static_cast<size_t>(length));
    int32_t filled = 0;
    while (filled < length) {
        const uint8_t* bytes = nullptr;
        int32_t held = peekSource(&bytes);
        if (held == 0) return;
        int32_t used = decodeHeld(bytes, held, length, &filled);
        consumeSource(used);
        if (used == 0 && !decodeSplitRun(length, &filled)) return;
    }
}

}  // namespace

int readPcxHeader() {
    uint8_t header[HEADER_SIZE];
    if (readSource(header, HEADER_SIZE) != HEADER_SIZE) return READER_SHORT_READ;
    if (header[0] != MANUFACTURER) return READER_WRONG_SIGNATURE;
    if (header[2] != RUN_LENGTH_ENCODING) return READER_UNSUPPORTED;
    ConversionState& s = conversionState;
    s.originX = readLittle16(header + 4);
    s.originY = readLittle16(header + 6);
    s.width = readLittle16(header + 8) - s.originX + 1;
    s.height = readLittle16(header + 10) - s.originY + 1;
    s.planes = header[65];
    int bitsPerPlane = header[3];
    s.bytesPerLine = readLittle16(header + 66);
    s.bitsPerPixel = s.planes * bitsPerPlane;
    if (s.planes != 1 || bitsPerPlane != 8) return READER_UNSUPPORTED;
    s.kind = 8;
    // The bounds run 0..65535, so the height may come out as 65536, which the
    // container cannot hold.
    if (s.width < 0 || s.height < 0 || s.height > 65535 || s.width > s.bytesPerLine * s.planes)
        return READER_UNSUPPORTED;
    if (s.bytesPerLine * s.planes > IMPORT_ROW_BUFFER_SIZE) return READER_UNSUPPORTED;
    return readPalette();
}

int readPcxBody() {
    const ConversionState& s = conversionState;
    for (int32_t row = 0; row < s.height && !pictureWriteFailed(); row++) {
        decodeRow(s.bytesPerLine * s.planes);
        writePictureRow(importRowBuffer, s.width);
    }
    return 0;
}
