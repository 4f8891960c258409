// The PNG chunk walk: every chunk framed inside the file, the header's
// picture size and the compressed data gathered, then unpacked into a
// buffer of the size of the picture's filtered rows.
#include "import/png_check.h"

#include <cstdlib>
#include <vector>

#include "import/conversion.h"
#include "platform/dos_file.h"
#include "stb_image.h"

namespace {

constexpr int32_t SIGNATURE_SIZE = 8;
constexpr int32_t CHUNK_FRAME = 12;      // length, type, CRC
constexpr int32_t HEADER_FIELDS = 13;    // width, height, depth, colour type, three methods
constexpr uint32_t HEADER = 0x49484452;  // "IHDR"
constexpr uint32_t DATA = 0x49444154;    // "IDAT"
constexpr uint32_t END = 0x49454E44;     // "IEND"
constexpr uint32_t APPLE = 0x43674249;   // "CgBI": data without the zlib header
// Room beyond the rows for encoders that add a little.
constexpr int64_t SLACK = 65536;

struct PngWalk {
    bool fit;
    uint32_t width;
    uint32_t height;
    int depth;
    int colourType;
    bool interlaced;
    bool apple;
    int64_t maxPixels;
    std::vector<uint8_t> data;  // the data chunks' bytes, in order
};

PngWalk walk;

// More pixels than allowed, the product taken without overflow.
bool tooManyPixels() {
    return walk.height != 0 && walk.width > walk.maxPixels / static_cast<int64_t>(walk.height);
}

uint32_t big32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

void readHeader(uint32_t length) {
    uint8_t fields[HEADER_FIELDS];
    if (length != HEADER_FIELDS || readSource(fields, HEADER_FIELDS) != HEADER_FIELDS) return;
    walk.width = big32(fields);
    walk.height = big32(fields + 4);
    walk.depth = fields[8];
    walk.colourType = fields[9];
    walk.interlaced = fields[12] != 0;
}

// Every chunk up to IEND (or the end of the file) whole inside the file; a
// chunk cut short is read on in zeros by stb_image, its length too.
void walkChunks() {
    int64_t left = sourceLength() - SIGNATURE_SIZE;
    int64_t at = SIGNATURE_SIZE;
    walk.fit = true;
    while (left > 0) {
        uint8_t head[8];
        if (left < CHUNK_FRAME || seekSource(static_cast<int32_t>(at), DOS_SEEK_SET) < 0 ||
            readSource(head, 8) != 8) {
            walk.fit = false;
            return;
        }
        uint32_t length = big32(head), type = big32(head + 4);
        if (length > left - CHUNK_FRAME) {
            walk.fit = false;
            return;
        }
        if (type == HEADER) readHeader(length);
        if (type == APPLE) walk.apple = true;
        if (type == DATA) {
            if (tooManyPixels()) return;  // refused below
            size_t had = walk.data.size();
            walk.data.resize(had + length);
            if (readSource(walk.data.data() + had, static_cast<int32_t>(length)) != static_cast<int32_t>(length)) {
                walk.fit = false;
                return;
            }
        }
        if (type == END) return;
        at += CHUNK_FRAME + static_cast<int64_t>(length);
        left -= CHUNK_FRAME + static_cast<int64_t>(length);
    }
}

int samplesPerPixel(int colourType) {
    switch (colourType) {
        case 2: return 3;  // true colour
        case 4: return 2;  // grey and alpha
        case 6: return 4;  // true colour and alpha
        default: return 1; // grey, palette
    }
}

// The bytes of filtered rows the picture holds (a filter byte in front of
// each row), over the seven passes of an interlaced one.
int64_t rowBytes() {
    int64_t bitsPerPixel = static_cast<int64_t>(samplesPerPixel(walk.colourType)) * walk.depth;
    auto rows = [&](int64_t width, int64_t height) {
        return width > 0 && height > 0 ? (1 + (width * bitsPerPixel + 7) / 8) * height : 0;
    };
    if (!walk.interlaced) return rows(walk.width, walk.height);
    static const int xStart[] = {0, 4, 0, 2, 0, 1, 0}, yStart[] = {0, 0, 4, 0, 2, 0, 1};
    static const int xStep[] = {8, 8, 4, 4, 2, 2, 1}, yStep[] = {8, 8, 8, 4, 4, 2, 2};
    int64_t total = 0;
    for (int pass = 0; pass < 7; pass++) {
        int64_t w = (static_cast<int64_t>(walk.width) - xStart[pass] + xStep[pass] - 1) / xStep[pass];
        int64_t h = (static_cast<int64_t>(walk.height) - yStart[pass] + yStep[pass] - 1) / yStep[pass];
        total += rows(w, h);
    }
    return total;
}

// The compressed data unpacks into no more than the rows and a little.
bool unpacksWithinTheRows() {
    int64_t room = rowBytes() + SLACK;
    std::vector<char> rows;
    rows.resize(static_cast<size_t>(room));
    const char* in = reinterpret_cast<const char*>(walk.data.data());
    int inSize = static_cast<int>(walk.data.size());
    int got = walk.apple ? stbi_zlib_decode_noheader_buffer(rows.data(), static_cast<int>(room), in, inSize)
                         : stbi_zlib_decode_buffer(rows.data(), static_cast<int>(room), in, inSize);
    return got >= 0;
}

}  // namespace

bool pngIsDecodable(int64_t maxPixels) {
    walk = PngWalk{};
    walk.maxPixels = maxPixels;
    walkChunks();
    bool decodable = walk.fit;
    // Sizes stb_image refuses itself are left to it; too many pixels are
    // refused here before any room is made for them.
    if (decodable && tooManyPixels()) decodable = false;
    if (decodable && walk.width > 0 && walk.height > 0 && walk.depth > 0 && walk.depth <= 16 && !walk.data.empty())
        decodable = unpacksWithinTheRows();
    walk.data = std::vector<uint8_t>{};
    seekSource(0, DOS_SEEK_SET);
    return decodable;
}
