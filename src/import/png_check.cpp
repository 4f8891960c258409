// The PNG chunk walk: each chunk's frame checked against the file's
// length, the header's fields, the transparency and the data chunks'
// lengths gathered.
#include "import/png_check.h"

#include "import/conversion.h"
#include "platform/dos_file.h"

namespace {

constexpr int32_t SIGNATURE_SIZE = 8;
constexpr int32_t CHUNK_FRAME = 12;      // length, type, CRC
constexpr int32_t HEADER_FIELDS = 13;    // width, height, depth, colour type, three methods
constexpr uint32_t HEADER = 0x49484452;  // "IHDR"
constexpr uint32_t TRANSPARENCY = 0x74524E53;  // "tRNS"
constexpr uint32_t DATA = 0x49444154;    // "IDAT"
constexpr uint32_t END = 0x49454E44;     // "IEND"
constexpr uint32_t APPLE = 0x43674249;   // "CgBI", which may come before the header

uint32_t big32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

bool readHeader(uint32_t length, PngLayout* layout) {
    uint8_t fields[HEADER_FIELDS];
    if (length != HEADER_FIELDS || readSource(fields, HEADER_FIELDS) != HEADER_FIELDS) return false;
    layout->width = big32(fields);
    layout->height = big32(fields + 4);
    layout->depth = fields[8];
    layout->colourType = fields[9];
    layout->interlaced = fields[12] != 0;
    return true;
}

void addData(uint32_t length, PngLayout* layout) {
    if (layout->firstDataChunk == 0) layout->firstDataChunk = length;
    layout->dataBytes += length;
}

// Every chunk whole inside the file, the header first, up to the end chunk.
int walkChunks(PngLayout* layout) {
    int64_t length = sourceLength();
    int64_t at = SIGNATURE_SIZE;
    bool first = true;
    for (;;) {
        uint8_t head[8];
        if (length - at < CHUNK_FRAME || seekSource(static_cast<int32_t>(at), DOS_SEEK_SET) < 0 ||
            readSource(head, 8) != 8)
            return PNG_CUT_SHORT;
        uint32_t size = big32(head), type = big32(head + 4);
        if (size > length - at - CHUNK_FRAME) return PNG_CUT_SHORT;
        if (first && type != APPLE) {
            if (type != HEADER || !readHeader(size, layout)) return PNG_NO_HEADER;
            first = false;
        }
        if (type == TRANSPARENCY && layout->dataBytes == 0) layout->transparency = true;
        if (type == DATA) addData(size, layout);
        if (type == END) return PNG_LOOKS_WHOLE;
        at += CHUNK_FRAME + static_cast<int64_t>(size);
    }
}

}  // namespace

int examinePng(PngLayout* layout) {
    *layout = PngLayout{};
    int result = walkChunks(layout);
    seekSource(0, DOS_SEEK_SET);
    return result;
}
