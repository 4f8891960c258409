// The PNG and JPEG readers: the look at the file and the reckoning of its
// decoding first, then stb_image decodes within that, and this unit fits,
// turns, counts the colours and writes the rows.
#include "import/photo_reader.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "import/conversion.h"
#include "import/jpeg_check.h"
#include "import/photo_fit.h"
#include "import/png_check.h"
#include "import/stb_decoder.h"
#include "platform/dos_file.h"
#include "resources/z_archive.h"

const uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
const uint8_t JPEG_SIGNATURE[3] = {0xFF, 0xD8, 0xFF};

namespace {

constexpr int RGB = 3;
constexpr int COLOURS = 256;

// The picture as it is kept: red, green, blue per pixel, top row first, at
// its fitted size.
struct Photo {
    uint8_t* rgb = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

Photo photo;

void releasePhoto() {
    std::free(photo.rgb);
    photo = Photo{};
}

void holdPhoto(uint8_t* pixels, int32_t width, int32_t height) {
    releasePhoto();
    photo.rgb = pixels;
    photo.width = width;
    photo.height = height;
}

uint8_t* allocatePixels(int64_t width, int64_t height) {
    return static_cast<uint8_t*>(std::malloc(static_cast<size_t>(RGB * width * height)));
}

bool startsWith(const uint8_t* signature, int32_t size) {
    uint8_t start[8] = {};
    bool same = seekSource(0, DOS_SEEK_SET) == 0 && readSource(start, size) == size &&
                std::memcmp(start, signature, static_cast<size_t>(size)) == 0;
    seekSource(0, DOS_SEEK_SET);
    return same;
}

// A file shorter than the signature that starts as it does: cut short.
bool isCutSignature(const uint8_t* signature, int32_t size) {
    uint8_t start[8] = {};
    int32_t length = sourceLength();
    bool cut = length >= 0 && length < size && seekSource(0, DOS_SEEK_SET) == 0 &&
               readSource(start, length) == length && std::memcmp(start, signature, static_cast<size_t>(length)) == 0;
    seekSource(0, DOS_SEEK_SET);
    return cut;
}

// ---- EXIF orientation -------------------------------------------------------------

constexpr int32_t ORIENTATION_SEARCH_SIZE = 131072;  // APP1 comes first and holds at most 64 KB
constexpr int ORIENTATION_TAG = 0x0112;
constexpr int JPEG_APP1 = 0xE1;
constexpr int JPEG_START_OF_SCAN = 0xDA;
constexpr int JPEG_END_OF_IMAGE = 0xD9;
constexpr int TIFF_ENTRY_SIZE = 12;

struct TiffReader {
    const uint8_t* bytes;
    int32_t size;
    bool bigEndian;
};

uint32_t tiff16(const TiffReader& t, int64_t at) {
    const uint8_t* p = t.bytes + at;
    return t.bigEndian ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8);
}

uint32_t tiff32(const TiffReader& t, int64_t at) {
    return t.bigEndian ? (tiff16(t, at) << 16) | tiff16(t, at + 2) : tiff16(t, at) | (tiff16(t, at + 2) << 16);
}

// The orientation tag of the first image directory of a TIFF block.
int tiffOrientation(const uint8_t* bytes, int32_t size) {
    if (size < 8) return 1;
    TiffReader t{bytes, size, bytes[0] == 'M'};
    bool knownOrder = (bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M');
    if (!knownOrder || tiff16(t, 2) != 42) return 1;
    int64_t directory = tiff32(t, 4);
    if (directory > size - 2) return 1;
    uint32_t entries = tiff16(t, directory);
    for (uint32_t i = 0; i < entries; i++) {
        int64_t entry = directory + 2 + static_cast<int64_t>(TIFF_ENTRY_SIZE) * i;
        if (entry + TIFF_ENTRY_SIZE > size) break;
        if (tiff16(t, entry) != ORIENTATION_TAG) continue;
        uint32_t value = tiff16(t, entry + 8);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

bool isExifBlock(const uint8_t* segment, int32_t length) {
    return length >= 6 && std::memcmp(segment, "Exif\0\0", 6) == 0;
}

}  // namespace

int jpegOrientation(const uint8_t* bytes, int32_t size) {
    int64_t at = 2;  // after the start-of-image marker
    while (at + 4 <= size) {
        if (bytes[at] != 0xFF) return 1;
        int marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            at++;
            continue;
        }
        if (marker == JPEG_START_OF_SCAN || marker == JPEG_END_OF_IMAGE) return 1;
        int32_t length = (bytes[at + 2] << 8) | bytes[at + 3];
        if (length < 2) return 1;
        const uint8_t* segment = bytes + at + 4;
        int32_t held = static_cast<int32_t>(size - at - 4 < length - 2 ? size - at - 4 : length - 2);
        if (marker == JPEG_APP1 && isExifBlock(segment, held)) return tiffOrientation(segment + 6, held - 6);
        at += 2 + length;
    }
    return 1;
}

namespace {

int orientationOfSource() {
    std::vector<uint8_t> start(static_cast<size_t>(ORIENTATION_SEARCH_SIZE));
    seekSource(0, DOS_SEEK_SET);
    int32_t got = readSource(start.data(), ORIENTATION_SEARCH_SIZE);
    seekSource(0, DOS_SEEK_SET);
    return jpegOrientation(start.data(), got);
}

// Where the pixel shown at (x, y) is stored: source = origin + x * alongX +
// y * alongY, in pixels of the stored picture of width w and height h.
struct Turn {
    int64_t origin;
    int64_t alongX;
    int64_t alongY;
    bool swapsSides;
};

Turn turnOf(int orientation, int64_t w, int64_t h) {
    switch (orientation) {
        case 2: return {w - 1, -1, w, false};                  // mirrored
        case 3: return {w * h - 1, -1, -w, false};             // turned half round
        case 4: return {(h - 1) * w, 1, -w, false};            // upside down
        case 5: return {0, w, 1, true};                        // transposed
        case 6: return {(h - 1) * w, -w, 1, true};             // turned a quarter clockwise
        case 7: return {w * h - 1, -w, -1, true};              // transversed
        case 8: return {w - 1, w, -1, true};                   // turned a quarter anticlockwise
        default: return {0, 1, w, false};
    }
}

bool orient(int orientation) {
    if (orientation == 1) return true;
    Turn turn = turnOf(orientation, photo.width, photo.height);
    int32_t width = turn.swapsSides ? photo.height : photo.width;
    int32_t height = turn.swapsSides ? photo.width : photo.height;
    uint8_t* turned = allocatePixels(width, height);
    if (!turned) return false;
    uint8_t* out = turned;
    for (int32_t y = 0; y < height; y++) {
        int64_t source = turn.origin + y * turn.alongY;
        for (int32_t x = 0; x < width; x++, source += turn.alongX, out += RGB) {
            std::memcpy(out, photo.rgb + RGB * source, RGB);
        }
    }
    holdPhoto(turned, width, height);
    return true;
}

bool turnSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// ---- The bounds ------------------------------------------------------------------------

// A little beyond the reckoning, for files with a few bytes more data than
// their rows need; data beyond that fails the decoding.
int64_t allowanceFor(int64_t reckoned) {
    int64_t allowance = reckoned + reckoned / 16 + 65536;
    return allowance < MAX_DECODING_BYTES ? allowance : MAX_DECODING_BYTES;
}

int refuse(int refusal) {
    conversionState.refusal = refusal;
    return READER_UNSUPPORTED;
}

// The file looked through and its decoding reckoned: 0 with the bytes the
// decoding may hold, or a refusal.
int examinePngSource(int64_t* allowance) {
    PngLayout layout;
    int look = examinePng(&layout);
    if (look == PNG_CUT_SHORT) return refuse(REFUSAL_CUT_SHORT);
    if (look != PNG_LOOKS_WHOLE) return READER_UNSUPPORTED;
    if (layout.width < 1 || layout.height < 1) return READER_UNSUPPORTED;
    if (layout.width > MAX_PHOTO_PIXELS / layout.height) return refuse(REFUSAL_TOO_LARGE);
    int64_t reckoned = pngDecodingBytes(layout);
    if (reckoned > MAX_DECODING_BYTES) return refuse(REFUSAL_TOO_LARGE);
    *allowance = allowanceFor(reckoned);
    return 0;
}

int examineJpegSource(int64_t* allowance) {
    JpegLayout layout;
    int look = examineJpeg(&layout);
    if (look == JPEG_CUT_SHORT) return refuse(REFUSAL_CUT_SHORT);
    if (look == JPEG_TOO_MUCH_DECODING) return refuse(REFUSAL_TOO_LARGE);
    if (look != JPEG_LOOKS_WHOLE) return READER_UNSUPPORTED;
    if (layout.width > MAX_PHOTO_PIXELS / layout.height) return refuse(REFUSAL_TOO_LARGE);
    int64_t reckoned = jpegDecodingBytes(layout);
    if (reckoned > MAX_DECODING_BYTES) return refuse(REFUSAL_TOO_LARGE);
    *allowance = allowanceFor(reckoned);
    return 0;
}

// ---- Fitting --------------------------------------------------------------------------

// The decoded picture at the size it is kept at, still as stored (turned
// afterwards): a palette picture sampled, any other averaged.
bool fitDecoded(const DecodedPicture& decoded, int orientation, bool* palette) {
    bool swaps = turnSwapsSides(orientation);
    int32_t shownWidth = swaps ? decoded.height : decoded.width;
    int32_t shownHeight = swaps ? decoded.width : decoded.height;
    *palette = coloursStayApart(decoded);
    PictureSize shown = *palette ? fitPalette(shownWidth, shownHeight) : fitTrueColour(shownWidth, shownHeight);
    PictureSize stored = swaps ? PictureSize{shown.height, shown.width} : shown;
    uint8_t* rgb = allocatePixels(stored.width, stored.height);
    if (!rgb) return false;
    if (*palette) {
        sampleDown(decoded, stored, rgb);
    } else {
        averageDown(decoded, stored, rgb);
    }
    holdPhoto(rgb, stored.width, stored.height);
    return true;
}

// ---- The colours -----------------------------------------------------------------

constexpr int INDEX_SLOTS = 1024;  // a power of two, well above 256

// Colour (24 bits) + 1 per slot, 0 when empty; and its palette index.
uint32_t slotColour[INDEX_SLOTS];
uint8_t slotIndex[INDEX_SLOTS];
int coloursFound = 0;

uint32_t colourAt(const uint8_t* rgb) { return (rgb[0] << 16) | (rgb[1] << 8) | rgb[2]; }

int slotOf(uint32_t colour) {
    uint32_t slot = (colour * 2654435761u) >> 22;  // the top 10 bits
    while (slotColour[slot] != 0 && slotColour[slot] != colour + 1) slot = (slot + 1) & (INDEX_SLOTS - 1);
    return static_cast<int>(slot);
}

// Numbers the colours in the order they first appear: false once there are
// more than 256 of them.
bool indexColours() {
    std::memset(slotColour, 0, sizeof slotColour);
    coloursFound = 0;
    int64_t count = static_cast<int64_t>(photo.width) * photo.height;
    for (int64_t i = 0; i < count; i++) {
        uint32_t colour = colourAt(photo.rgb + RGB * i);
        int slot = slotOf(colour);
        if (slotColour[slot] != 0) continue;
        if (coloursFound == COLOURS) return false;
        slotColour[slot] = colour + 1;
        slotIndex[slot] = static_cast<uint8_t>(coloursFound++);
    }
    return true;
}

void fillPalette() {
    std::memset(importPalette, 0, sizeof importPalette);
    for (int slot = 0; slot < INDEX_SLOTS; slot++) {
        if (slotColour[slot] == 0) continue;
        uint32_t colour = slotColour[slot] - 1;
        uint8_t* entry = importPalette + 3 * slotIndex[slot];
        entry[0] = static_cast<uint8_t>(colour >> 16);
        entry[1] = static_cast<uint8_t>(colour >> 8);
        entry[2] = static_cast<uint8_t>(colour);
    }
}

void describePhoto(bool palette) {
    ConversionState& s = conversionState;
    s.originX = s.originY = 0;
    s.width = photo.width;
    s.height = photo.height;
    s.planes = 1;
    s.bytesPerLine = photo.width;
    if (palette && indexColours()) {
        s.kind = Z_KIND_INDEXED;
        s.bitsPerPixel = 8;
        fillPalette();
    } else {
        s.kind = Z_KIND_TRUE_COLOUR;
        s.bitsPerPixel = 24;
    }
}

int readPhotoHeader(const uint8_t* signature, int32_t signatureSize, bool isJpeg) {
    releasePhoto();
    if (!startsWith(signature, signatureSize)) {
        if (isCutSignature(signature, signatureSize)) conversionState.refusal = REFUSAL_CUT_SHORT;
        return READER_WRONG_SIGNATURE;
    }
    int64_t allowance = 0;
    int look = isJpeg ? examineJpegSource(&allowance) : examinePngSource(&allowance);
    if (look != 0) return look;
    int orientation = isJpeg ? orientationOfSource() : 1;
    DecodedPicture decoded;
    if (!decodeSourcePicture(allowance, &decoded)) {
        return decodingHitAllowance() ? refuse(REFUSAL_TOO_LARGE) : READER_UNSUPPORTED;
    }
    bool palette = false;
    bool fitted = fitDecoded(decoded, orientation, &palette);
    releaseDecodedPicture(&decoded);
    if (!fitted || !orient(orientation)) {
        releasePhoto();
        return READER_UNSUPPORTED;
    }
    describePhoto(palette);
    return 0;
}

// One row into the row buffer: palette indices, or blue, green, red.
int32_t buildRow(int32_t y) {
    const uint8_t* in = photo.rgb + static_cast<int64_t>(RGB) * photo.width * y;
    if (conversionState.kind == Z_KIND_INDEXED) {
        for (int32_t x = 0; x < photo.width; x++) importRowBuffer[x] = slotIndex[slotOf(colourAt(in + RGB * x))];
        return photo.width;
    }
    for (int32_t x = 0; x < photo.width; x++) {
        importRowBuffer[RGB * x] = in[RGB * x + 2];
        importRowBuffer[RGB * x + 1] = in[RGB * x + 1];
        importRowBuffer[RGB * x + 2] = in[RGB * x];
    }
    return RGB * photo.width;
}

}  // namespace

int readPngHeader() { return readPhotoHeader(PNG_SIGNATURE, sizeof PNG_SIGNATURE, false); }

int readJpegHeader() { return readPhotoHeader(JPEG_SIGNATURE, sizeof JPEG_SIGNATURE, true); }

int readPhotoBody() {
    for (int32_t y = 0; y < photo.height && !pictureWriteFailed(); y++) {
        int32_t length = buildRow(y);
        writePictureRow(importRowBuffer, length);
    }
    releasePhoto();
    return 0;
}
