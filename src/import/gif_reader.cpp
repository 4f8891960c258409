// The GIF reader: header, colour tables, extensions skipped, and the LZW
// decoder of the first image's data (codes packed least significant bit
// first in sub-blocks of up to 255 bytes).
#include "import/gif_reader.h"

#include <cstdint>
#include <cstring>

#include "import/conversion.h"
#include "import/little_endian.h"

namespace {

constexpr int TABLE_SIZE = 4096;
constexpr int MAX_CODE_SIZE = 12;
constexpr int MIN_ROOT_SIZE = 2;
constexpr int MAX_ROOT_SIZE = 9;
constexpr int SIGNATURE_SIZE = 6;
constexpr int SCREEN_DESCRIPTOR_SIZE = 7;
constexpr int IMAGE_DESCRIPTOR_SIZE = 9;
constexpr int IMAGE_SEPARATOR = 0x2C;
constexpr int EXTENSION_INTRODUCER = 0x21;
constexpr int COLOUR_TABLE_FLAG = 0x80;
constexpr int INTERLACE_FLAG = 0x40;
constexpr int INDEXED_BITS = 8;

struct GifDecoder {
    int clearCode;
    int endCode;
    int slot;        // the next free code
    int codeSize;
    int limit;       // 2 ^ codeSize
    int codeMask;
    int oldCode;
    int firstPixel;  // the first pixel of the old code's string
    uint8_t block[255];
    int blockAt;
    int blockLeft;
    int currentByte;
    int bitsLeft;    // bits of currentByte not yet used
    bool dataEnded;
};

GifDecoder gif;
uint16_t prefixTable[TABLE_SIZE];
uint8_t suffixTable[TABLE_SIZE];
uint8_t decodeStack[TABLE_SIZE];  // filled from its end, so a string lies in order

// Reads a colour table of 2 ^ bits colours into the importPalette.
bool readColourTable(int bits) {
    int32_t size = 3 * (1 << bits);
    return readSource(importPalette, size) == size;
}

// Skips an extension after its introducer: the label and the sub-blocks.
bool skipExtension() {
    if (readSourceByte() < 0) return false;
    for (;;) {
        int length = readSourceByte();
        if (length < 0) return false;
        if (length == 0) return true;
        if (!skipSource(length)) return false;
    }
}

void resetCodes(int rootSize) {
    gif.clearCode = 1 << rootSize;
    gif.endCode = gif.clearCode + 1;
    gif.slot = gif.clearCode + 2;
    gif.codeSize = rootSize + 1;
    gif.limit = 1 << gif.codeSize;
    gif.codeMask = gif.limit - 1;
}

// The next byte of the image data into currentByte; false at its end (a
// block terminator, the end of the file or a short sub-block).
bool takeDataByte() {
    if (gif.dataEnded) return false;
    if (gif.blockLeft == 0) {
        int length = readSourceByte();
        if (length <= 0 || readSource(gif.block, length) != length) {
            gif.dataEnded = true;
            return false;
        }
        gif.blockAt = 0;
        gif.blockLeft = length;
    }
    gif.currentByte = gif.block[gif.blockAt++];
    gif.blockLeft--;
    return true;
}

// The next code of the image data, or the end code when the data is over.
int nextCode() {
    if (gif.bitsLeft == 0) {
        if (!takeDataByte()) return gif.endCode;
        gif.bitsLeft = 8;
    }
    int value = gif.currentByte >> (8 - gif.bitsLeft);
    while (gif.bitsLeft < gif.codeSize) {
        if (!takeDataByte()) return gif.endCode;
        value |= gif.currentByte << gif.bitsLeft;
        gif.bitsLeft += 8;
    }
    gif.bitsLeft -= gif.codeSize;
    return value & gif.codeMask;
}

// The first code after a clear code (or at the start of the data, which
// reads as if the table had just been cleared) starts the new table: it is
// one pixel, and a code beyond the table stands for pixel 0.
void startTable(int code) {
    if (code >= gif.slot) code = 0;
    gif.oldCode = gif.firstPixel = code;
    addPixel(static_cast<uint8_t>(code));
}

// The string of `code` into the decode stack: where it starts there.
// A code not yet in the table stands for the old code's string and its
// first pixel. Returns the string's first pixel in `first`.
int decodeString(int code, int* first) {
    int top = TABLE_SIZE;
    int w = code;
    if (code >= gif.slot) {
        w = gif.oldCode;
        decodeStack[--top] = static_cast<uint8_t>(gif.firstPixel);
    }
    while (w > gif.endCode && top > 1) {  // bad data may chain in a circle
        decodeStack[--top] = suffixTable[w];
        w = prefixTable[w];
    }
    decodeStack[--top] = static_cast<uint8_t>(w);
    *first = w;
    return top;
}

// Enters the old code's string plus `first` as the next code.
void extendTable(int code, int first) {
    if (gif.slot < gif.limit) {
        suffixTable[gif.slot] = static_cast<uint8_t>(first);
        prefixTable[gif.slot] = static_cast<uint16_t>(gif.oldCode);
        gif.slot++;
        gif.firstPixel = first;
        gif.oldCode = code;
    }
    if (gif.slot == gif.limit && gif.codeSize < MAX_CODE_SIZE) {
        gif.codeSize++;
        gif.limit = 1 << gif.codeSize;
        gif.codeMask = gif.limit - 1;
    }
}

void decodeImage(int rootSize) {
    bool cleared = true;
    for (;;) {
        int code = nextCode();
        if (code == gif.endCode) return;
        if (code == gif.clearCode) {
            resetCodes(rootSize);
            cleared = true;
            continue;
        }
        if (cleared) {
            startTable(code);
            cleared = false;
            continue;
        }
        int first = 0;
        int top = decodeString(code, &first);
        extendTable(code, first);
        if (!addPixels(decodeStack + top, TABLE_SIZE - top)) return;
    }
}

}  // namespace

int readGifHeader() {
    uint8_t signature[SIGNATURE_SIZE];
    if (readSource(signature, SIGNATURE_SIZE) != SIGNATURE_SIZE) return READER_SHORT_READ;
    if (std::memcmp(signature, "GIF87a", SIGNATURE_SIZE) != 0 &&
        std::memcmp(signature, "GIF89a", SIGNATURE_SIZE) != 0) {
        return READER_WRONG_SIGNATURE;
    }
    uint8_t screen[SCREEN_DESCRIPTOR_SIZE];
    if (readSource(screen, SCREEN_DESCRIPTOR_SIZE) != SCREEN_DESCRIPTOR_SIZE) return READER_SHORT_READ;
    ConversionState& s = conversionState;
    s.bitsPerPixel = 1;
    if (screen[4] & COLOUR_TABLE_FLAG) {
        s.bitsPerPixel = (screen[4] & 7) + 1;
        if (!readColourTable(s.bitsPerPixel)) return READER_SHORT_READ;
    }
    for (;;) {
        int introducer = readSourceByte();
        if (introducer == IMAGE_SEPARATOR) break;
        if (introducer != EXTENSION_INTRODUCER) return READER_WRONG_SIGNATURE;
        if (!skipExtension()) return READER_SHORT_READ;
    }
    uint8_t image[IMAGE_DESCRIPTOR_SIZE];
    if (readSource(image, IMAGE_DESCRIPTOR_SIZE) != IMAGE_DESCRIPTOR_SIZE) return READER_SHORT_READ;
    if (image[8] & COLOUR_TABLE_FLAG) {
        s.bitsPerPixel = (image[8] & 7) + 1;
        if (!readColourTable(s.bitsPerPixel)) return READER_SHORT_READ;
    }
    s.interlaced = (image[8] & INTERLACE_FLAG) != 0;
    s.originX = readLittle16(image);
    s.originY = readLittle16(image + 2);
    s.width = readLittle16(image + 4);
    s.height = readLittle16(image + 6);
    if (s.bitsPerPixel != INDEXED_BITS || s.width > IMPORT_ROW_BUFFER_SIZE) return READER_UNSUPPORTED;
    s.planes = 1;
    s.kind = 8;
    s.bytesPerLine = s.width;
    return 0;
}

int readGifBody() {
    int rootSize = readSourceByte();
    if (rootSize < MIN_ROOT_SIZE || rootSize > MAX_ROOT_SIZE) return -20;
    gif = GifDecoder{};
    resetCodes(rootSize);
    std::memset(prefixTable, 0, sizeof prefixTable);  // bad data then reads the same every time
    std::memset(suffixTable, 0, sizeof suffixTable);
    if (beginRows() != 0) return -10;
    decodeImage(rootSize);
    finishRows();
    return 0;
}
