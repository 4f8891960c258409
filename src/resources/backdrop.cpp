// The level picture backdrop: reading the picture, shading and scaling it,
// and the fallback wall.
#include "resources/backdrop.h"

#include <cstring>

#include "platform/dos_file.h"
#include "resources/level_pictures.h"
#include "ui/bitmap.h"
#include "ui/scratch_buffer.h"

// Turns a level's picture into the grey backdrop, or tiles a wall when the picture cannot be used.
// prepareBackdrop drives it: opening leaves the file at the entry's body, the palette comes next
// for kind 8, and buildShadeMap must run before renderBackdrop, whose rows are translated through
// shadeMap. Pixels stay masked in scratchBuffer until scaleRow looks them up, so
// levelPictureHeader must still describe the open picture.
uint8_t backdropBuffer[BACKDROP_BUFFER_SIZE];
uint8_t shadeMap[256];
ZEntryHeader levelPictureHeader;

namespace {

constexpr int SPAN_HEIGHT = BACKDROP_HEIGHT;  // the height fits, the right side is cut
constexpr int SPAN_WIDTH = BACKDROP_WIDTH;    // the width fits, the bottom is cut

bool isPictureSide(int side) { return side >= MIN_PICTURE_SIDE && side <= MAX_PICTURE_SIDE; }

int bytesPerPixel(int kind) {
    if (kind == Z_KIND_INDEXED) return 1;
    if (kind == Z_KIND_TRUE_COLOUR) return 3;
    return 0;
}

// The scaling of one source row into one backdrop row: each sampled byte
// (offset first, first + b, ...) fills as many columns as the accumulator
// allows.
void scaleRow(const uint8_t* row, int32_t length, int first, int b, int32_t step, int32_t span, uint8_t* out) {
    const uint8_t* mask = levelPictureHeader.mask;
    int32_t q = span;
    int x = 0;
    for (int32_t o = first; o < length && x < BACKDROP_WIDTH; o += b) {
        // The mask index comes from the offset within the row, because each row is masked from its
        // own first byte.
        uint8_t shade = shadeMap[row[o] ^ mask[o & 3]];
        // With step 100 and span 275, q runs 275, 175, 75, -25, so the first pixel fills three
        // columns; four pixels fill 3 + 3 + 3 + 2 = 11. When step exceeds span, some pixels fill
        // none and are skipped.
        while (q > 0 && x < BACKDROP_WIDTH) {
            out[x++] = shade;
            q -= step;
        }
        q += span;
    }
}

void closeAndFallBack(int handle) {
    dosClose(handle);
    buildFallbackBackdrop();
}

}  // namespace

int openPicture(const char* name, int* width, int* height) {
    int handle = dosOpen(name, DOS_READ);
    if (handle < 0) return -1;
    ZArchive archive;
    // The sides are tested only once seekEntry has filled the header, and a failure here closes
    // the handle before -1 is returned.
    if (readArchiveHeader(handle, &archive) != 0 || seekEntry(handle, 1, &levelPictureHeader) != 0 ||
        !isPictureSide(levelPictureHeader.width) || !isPictureSide(levelPictureHeader.height)) {
        dosClose(handle);
        return -1;
    }
    *width = levelPictureHeader.width;
    *height = levelPictureHeader.height;
    return handle;
}

int openLevelPicture(int level, int* width, int* height) {
    char name[LEVEL_PICTURE_NAME_SIZE];
    levelPictureName(level, ".Z", name);
    return openPicture(name, width, height);
}

void buildShadeMap(int kind, const uint8_t* palette, const uint8_t mask[Z_MASK_SIZE]) {
    for (int i = 0; i < 256; i++) {
        if (kind == Z_KIND_INDEXED) {
            int green = 3 * i + 1;
            // The palette is masked as one run, so the mask follows the byte's place in it: index
            // 2 has its green at byte 7 and uses mask[3]. A green of 255 gives 105 + 63 = 168.
            shadeMap[i] = static_cast<uint8_t>(SHADE_BASE + ((palette[green] ^ mask[green % 4]) >> 2));
        } else {
            shadeMap[i] = static_cast<uint8_t>(SHADE_BASE + (i >> 2));
        }
    }
}

void renderBackdrop(int kind, int handle, int width, int height) {
    int b = bytesPerPixel(kind);
    int32_t rowLength = b * width;
    // Rules out a zero divisor below and a row too long for one chunk; the backdrop is then left
    // untouched.
    if (b == 0 || width <= 0 || height <= 0 || rowLength > BACKDROP_CHUNK_SIZE) return;
    int32_t rowsPerChunk = BACKDROP_CHUNK_SIZE / rowLength;
    // Cross-multiplies to choose the larger of the two scale factors. For 640 x 480, 128000 is
    // less than 132000, so the width fits and about six of 206 scaled rows are cut.
    bool heightFits = SPAN_HEIGHT * static_cast<int32_t>(width) >= SPAN_WIDTH * static_cast<int32_t>(height);
    int32_t step = heightFits ? height : width;
    int32_t span = heightFits ? SPAN_HEIGHT : SPAN_WIDTH;
    int first = b == 1 ? 0 : 1;  // the green byte of blue, green, red

    setBitmapSize(backdropBuffer, BACKDROP_WIDTH, BACKDROP_HEIGHT);
    uint8_t* out = bitmapPixels(backdropBuffer);
    int32_t p = span;
    int y = 0;
    int32_t rowsLeft = height;
    while (y < BACKDROP_HEIGHT && rowsLeft > 0) {
        int32_t wanted = (rowsLeft < rowsPerChunk ? rowsLeft : rowsPerChunk) * rowLength;
        int32_t got = dosRead(handle, scratchBuffer, wanted);
        // A trailing partial row is dropped, and a failed read counts as no rows.
        int32_t rows = got > 0 ? got / rowLength : 0;
        for (int32_t i = 0; i < rows && y < BACKDROP_HEIGHT; i++) {
            if (p > 0) {
                uint8_t* line = out + y * BACKDROP_WIDTH;
                scaleRow(scratchBuffer + i * rowLength, rowLength, first, b, step, span, line);
                // Enlarging repeats the finished line instead of scaling it again. The y + 1 test
                // keeps the copy inside the bitmap.
                for (p -= step; p > 0 && y + 1 < BACKDROP_HEIGHT; p -= step) {
                    std::memcpy(line + BACKDROP_WIDTH, line, BACKDROP_WIDTH);
                    line += BACKDROP_WIDTH;
                    y++;
                }
                y++;
            }
            // Skipped source rows add their span too, which keeps the vertical rhythm when
            // shrinking.
            p += span;
        }
        rowsLeft -= rows;
        if (got < wanted) break;  // the picture ends here
    }
    if (y < BACKDROP_HEIGHT) {
        std::memset(out + y * BACKDROP_WIDTH, SHADE_BASE, static_cast<size_t>(BACKDROP_HEIGHT - y) * BACKDROP_WIDTH);
    }
}

void buildFallbackBackdrop() {
    setBitmapSize(backdropBuffer, BACKDROP_WIDTH, BACKDROP_HEIGHT);
    std::memset(bitmapPixels(backdropBuffer), 0, BACKDROP_WIDTH * BACKDROP_HEIGHT);
    const uint8_t* face = residentTiles[FALLBACK_TILE_CODE];
    for (int y = 0; y < BACKDROP_HEIGHT; y += 26) {
        for (int x = 0; x < BACKDROP_WIDTH; x += 20) pasteBitmap(backdropBuffer, face, x, y);
    }
}

void prepareBackdrop(int level) {
    int width = 0;
    int height = 0;
    int handle = openLevelPicture(level, &width, &height);
    if (handle < 0) {
        buildFallbackBackdrop();
        return;
    }
    int kind = levelPictureHeader.kind;
    if (bytesPerPixel(kind) == 0) return closeAndFallBack(handle);
    if (kind == Z_KIND_INDEXED && dosRead(handle, scratchBuffer, PALETTE_SIZE) != PALETTE_SIZE) {
        return closeAndFallBack(handle);
    }
    // The map must be built before renderBackdrop reads rows over the palette in scratchBuffer.
    // For kind 24 the palette argument is not looked at.
    buildShadeMap(kind, scratchBuffer, levelPictureHeader.mask);
    renderBackdrop(kind, handle, width, height);
    dosClose(handle);
}
