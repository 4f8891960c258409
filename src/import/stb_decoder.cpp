// stb_image compiled here for PNG and JPEG only, its allocations counted;
// and the reckoning of what it holds, step by step as its decoders
// allocate (stb_image 2.27 of libstb-dev).
#include "import/stb_decoder.h"

#include <cstddef>
#include <cstdlib>

#include "import/conversion.h"
#include "platform/dos_file.h"

namespace {

// ---- Counted allocations ------------------------------------------------------------

// Each block carries its size in front of it, so that a release knows what
// it gives back.
constexpr size_t BLOCK_HEADER = 16;

struct Allowance {
    int64_t limit;
    int64_t held;
    int64_t peak;
    bool hit;
};

Allowance allowance;

size_t& sizeOfBlock(void* pixels) { return *reinterpret_cast<size_t*>(static_cast<char*>(pixels) - BLOCK_HEADER); }

bool fits(size_t size) {
    if (static_cast<int64_t>(size) <= allowance.limit - allowance.held) return true;
    allowance.hit = true;
    return false;
}

void note(int64_t atOnce) {
    if (atOnce > allowance.peak) allowance.peak = atOnce;
}

void* countedAllocate(size_t size) {
    if (!fits(size)) return nullptr;
    char* block = static_cast<char*>(std::malloc(size + BLOCK_HEADER));
    if (!block) return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    allowance.held += static_cast<int64_t>(size);
    note(allowance.held);
    return block + BLOCK_HEADER;
}

void countedRelease(void* pixels) {
    if (!pixels) return;
    allowance.held -= static_cast<int64_t>(sizeOfBlock(pixels));
    std::free(static_cast<char*>(pixels) - BLOCK_HEADER);
}

// While a block moves, its old and its new bytes are held at once.
void* countedReallocate(void* pixels, size_t size) {
    if (!pixels) return countedAllocate(size);
    size_t old = sizeOfBlock(pixels);
    if (!fits(size)) return nullptr;
    note(allowance.held + static_cast<int64_t>(size));
    char* block = static_cast<char*>(std::realloc(static_cast<char*>(pixels) - BLOCK_HEADER, size + BLOCK_HEADER));
    if (!block) return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    allowance.held += static_cast<int64_t>(size) - static_cast<int64_t>(old);
    return block + BLOCK_HEADER;
}

}  // namespace

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MALLOC(size) countedAllocate(size)
#define STBI_REALLOC(pixels, size) countedReallocate(pixels, size)
#define STBI_FREE(pixels) countedRelease(pixels)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "stb_image.h"
#pragma GCC diagnostic pop

namespace {

// ---- stb_image reads through the conversion's source ---------------------------------

int readCallback(void*, char* data, int size) { return size > 0 ? readSource(data, size) : 0; }

void skipCallback(void*, int count) {
    if (count >= 0) {
        skipSource(count);
    } else {
        seekSource(sourcePosition() + count, DOS_SEEK_SET);
    }
}

int endCallback(void*) {
    const uint8_t* bytes = nullptr;
    return peekSource(&bytes) == 0 ? 1 : 0;
}

const stbi_io_callbacks SOURCE_CALLBACKS = {readCallback, skipCallback, endCallback};

// ---- The reckoning ---------------------------------------------------------------------

int64_t largest(int64_t a, int64_t b) { return a > b ? a : b; }

int pngSamples(int colourType) {
    switch (colourType) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;  // grey; palette indices
    }
}

constexpr int PASSES = 7;
constexpr int PASS_X[PASSES] = {0, 4, 0, 2, 0, 1, 0};
constexpr int PASS_Y[PASSES] = {0, 0, 4, 0, 2, 0, 1};
constexpr int PASS_DX[PASSES] = {8, 8, 4, 4, 2, 2, 1};
constexpr int PASS_DY[PASSES] = {8, 8, 8, 4, 4, 2, 2};

int64_t passSide(int64_t side, int start, int step) { return side > start ? (side - start + step - 1) / step : 0; }

int64_t filteredRows(const PngLayout& p, int64_t width, int64_t height) {
    int64_t bits = static_cast<int64_t>(pngSamples(p.colourType)) * p.depth;
    return width > 0 && height > 0 ? (1 + (width * bits + 7) / 8) * height : 0;
}

// The data gathered: stb_image's buffer starts at the first chunk's length
// (at least 4096) and doubles as it fills; while it moves, the old half is
// held beside the new.
int64_t gatheredBytes(const PngLayout& p, int64_t* atOnce) {
    if (p.dataBytes <= 0) {
        *atOnce = 0;
        return 0;
    }
    int64_t limit = largest(p.firstDataChunk, 4096);
    bool grew = false;
    while (limit < p.dataBytes) {
        limit *= 2;
        grew = true;
    }
    *atOnce = grew ? limit + limit / 2 : limit;
    return limit;
}

// The unpacked data: a buffer of stb_image's guess at the rows (exact but
// for interlaced pictures), doubled until the rows fit.
int64_t unpackedBytes(const PngLayout& p, int64_t gathered, int64_t* atOnce) {
    int samples = pngSamples(p.colourType);
    int64_t guess = (p.width * p.depth + 7) / 8 * p.height * samples + p.height;
    int64_t rows = pngFilteredBytes(p);
    *atOnce = gathered + guess;
    while (guess < rows) {
        *atOnce = largest(*atOnce, gathered + guess + 2 * guess);
        guess *= 2;
    }
    return guess;
}

// The rows undone into pixels beside the unpacked data, the palette
// looked up, and 16-bit samples cut to 8 bits.
int64_t imageBytes(const PngLayout& p, int64_t unpacked) {
    bool palette = p.colourType == 3;
    int outSamples = pngSamples(p.colourType) + (p.transparency && !palette ? 1 : 0);
    int64_t sampleBytes = p.depth == 16 ? 2 : 1;
    int64_t pixels = p.width * p.height;
    int64_t image = pixels * outSamples * sampleBytes;
    int64_t atOnce = unpacked + image;
    if (p.interlaced) {
        int64_t pass = 0;
        for (int i = 0; i < PASSES; i++) {
            pass = largest(pass, passSide(p.width, PASS_X[i], PASS_DX[i]) * passSide(p.height, PASS_Y[i], PASS_DY[i]));
        }
        atOnce = unpacked + image + pass * outSamples * sampleBytes;
    }
    if (palette) atOnce = largest(atOnce, unpacked + image + pixels * (p.transparency ? 4 : 3));
    if (p.depth == 16) atOnce = largest(atOnce, image + pixels * outSamples);
    return atOnce;
}

}  // namespace

int64_t pngFilteredBytes(const PngLayout& p) {
    if (!p.interlaced) return filteredRows(p, p.width, p.height);
    int64_t total = 0;
    for (int i = 0; i < PASSES; i++) {
        total += filteredRows(p, passSide(p.width, PASS_X[i], PASS_DX[i]), passSide(p.height, PASS_Y[i], PASS_DY[i]));
    }
    return total;
}

int64_t pngDecodingBytes(const PngLayout& p) {
    int64_t gathering = 0, unpacking = 0;
    int64_t gathered = gatheredBytes(p, &gathering);
    int64_t unpacked = unpackedBytes(p, gathered, &unpacking);
    return largest(largest(gathering, unpacking), imageBytes(p, unpacked));
}

// The decoder's record, each component's samples (and, for a progressive
// file, its coefficients, two bytes each) in whole MCUs, a line buffer per
// component, and the picture of one or three channels.
int64_t jpegDecodingBytes(const JpegLayout& j) {
    int hMax = 1, vMax = 1;
    for (int i = 0; i < j.components; i++) {
        hMax = static_cast<int>(largest(hMax, j.h[i]));
        vMax = static_cast<int>(largest(vMax, j.v[i]));
    }
    int64_t mcuX = (j.width + 8 * hMax - 1) / (8 * hMax);
    int64_t mcuY = (j.height + 8 * vMax - 1) / (8 * vMax);
    int64_t total = static_cast<int64_t>(sizeof(stbi__jpeg));
    for (int i = 0; i < j.components; i++) {
        int64_t samples = mcuX * j.h[i] * 8 * mcuY * j.v[i] * 8;
        total += samples + 15 + j.width + 3;
        if (j.progressive) total += 2 * samples + 15;
    }
    int channels = j.components >= 3 ? 3 : 1;
    return total + channels * j.width * j.height + 1;
}

bool decodeSourcePicture(int64_t limit, DecodedPicture* picture) {
    *picture = DecodedPicture{};
    allowance.limit = limit;
    allowance.peak = allowance.held;
    allowance.hit = false;
    seekSource(0, DOS_SEEK_SET);
    int width = 0, height = 0, channels = 0;
    uint8_t* pixels = stbi_load_from_callbacks(&SOURCE_CALLBACKS, nullptr, &width, &height, &channels, 0);
    if (!pixels) return false;
    if (width < 1 || height < 1 || channels < 1 || channels > 4) {
        countedRelease(pixels);
        return false;
    }
    *picture = DecodedPicture{pixels, width, height, channels};
    return true;
}

void releaseDecodedPicture(DecodedPicture* picture) {
    countedRelease(picture->pixels);
    *picture = DecodedPicture{};
}

int64_t decodingPeakBytes() { return allowance.peak; }

bool decodingHitAllowance() { return allowance.hit; }
