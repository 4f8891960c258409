// The masked picture container: reading entries, the resident graphics and
// writing pictures and archives.
#include "resources/z_archive.h"

#include <cstring>

#include "input/pointer.h"
#include "platform/dos_file.h"
#include "platform/random.h"
#include "ui/bitmap.h"
#include "ui/scratch_buffer.h"
#include "ui/screen_driver.h"

// Each slot has a fixed size, which loadResidentResources passes on as the capacity. An entry too
// large for its slot is therefore refused instead of running into the next one.
uint8_t residentTiles[RESIDENT_TILE_COUNT][TILE_SLOT_SIZE];
uint8_t counterIcons[COUNTER_ICON_COUNT][COUNTER_ICON_SLOT_SIZE];
uint8_t pathMarker[PATH_MARKER_SLOT_SIZE];
uint8_t removalFrames[REMOVAL_FRAME_COUNT][REMOVAL_FRAME_SLOT_SIZE];
// Every load through showEntry, loadResidentResources or restoreGamePalette overwrites this, and
// the DAC changes only when applySharedPalette is called.
uint8_t sharedPalette[PALETTE_SIZE];

namespace {

constexpr int ARCHIVE_NAME_SIZE = 260;
constexpr int PICTURE_ENTRY_OFFSET = Z_FILE_HEADER_SIZE + 4;  // 22: a single entry's header
constexpr int WRITE_CHUNK_SIZE = 4096;                        // a multiple of the mask length
constexpr int MAX_ARCHIVE_ENTRIES = 32767;
constexpr int MAX_PICTURE_SIDE = 65535;

// One row on its way from the file to a bitmap. loadOpenEntry refuses entries wider than this
// before it reads a row.
uint8_t entryRowBuffer[Z_ROW_BUFFER_SIZE];
// Masking happens in this copy, because the callers' rows and palettes are const and must keep
// their plain values.
uint8_t writeBuffer[WRITE_CHUNK_SIZE];

// The PictureWriter's state for the picture being written.
int pictureHandle = -1;
// Drawn once in beginPicture and kept for writePictureRow, since a reader unmasks each row with
// the mask stored in the entry header.
uint8_t pictureMask[Z_MASK_SIZE];
// Stays set once a write fails; only beginPicture clears it. A caller can write all rows and ask
// pictureWriteFailed once at the end.
bool pictureFailed = false;

uint16_t readLittle16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// The bytes are widened to unsigned before shifting, since a top byte of 128 or more shifted by 24
// would not fit a signed int.
uint32_t readLittle32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void writeLittle16(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

void writeLittle32(uint8_t* bytes, uint32_t value) {
    writeLittle16(bytes, value);
    writeLittle16(bytes + 2, value >> 16);
}

// A 16-bit field stored low byte XOR mask[first], high byte XOR mask[first + 1].
uint16_t maskedField(const uint8_t* bytes, const uint8_t* mask, int first) {
    // With mask bytes 10h and 22h, width 320 (0140h) is stored as 50h, 23h; the XOR gives back 40h
    // and 01h, which is 320 again.
    return static_cast<uint16_t>((bytes[0] ^ mask[first]) | ((bytes[1] ^ mask[first + 1]) << 8));
}

void storeMaskedField(uint8_t* bytes, uint16_t value, const uint8_t* mask, int first) {
    bytes[0] = static_cast<uint8_t>(value ^ mask[first]);
    bytes[1] = static_cast<uint8_t>((value >> 8) ^ mask[first + 1]);
}

// A short read counts as a failure just like an error, so no caller goes on with a partly filled
// buffer.
bool readExactly(int handle, void* buffer, int32_t count) { return dosRead(handle, buffer, count) == count; }

// The archive's file name: the name cut at its first "." with ".z" appended.
bool archiveFileName(const char* name, char* out) {
    size_t length = 0;
    while (name[length] != '\0' && name[length] != '.') length++;
    // The 3 covers ".z" and the terminating zero, so the longest name before the dot is 257
    // characters.
    if (length + 3 > ARCHIVE_NAME_SIZE) return false;
    std::memcpy(out, name, length);
    std::memcpy(out + length, ".z", 3);
    return true;
}

// A fresh mask: four values of 0..32767 divided by 255, each 0..128.
void drawMask(uint8_t mask[Z_MASK_SIZE]) {
    for (int i = 0; i < Z_MASK_SIZE; i++) mask[i] = static_cast<uint8_t>(nextRandom() / 255);
}

// Writes a run masked from its first byte, in chunks; false on a failed or
// short write.
bool writeMasked(int handle, const uint8_t* bytes, int32_t length, const uint8_t mask[Z_MASK_SIZE]) {
    int32_t done = 0;
    while (done < length) {
        // A run of 10000 bytes goes out as 4096, 4096 and 1808. A run of length 0 writes nothing
        // and succeeds.
        int32_t chunk = length - done < WRITE_CHUNK_SIZE ? length - done : WRITE_CHUNK_SIZE;
        std::memcpy(writeBuffer, bytes + done, static_cast<size_t>(chunk));
        applyMask(writeBuffer, chunk, mask);  // chunks start at multiples of 4: the cycle goes on
        if (dosWrite(handle, writeBuffer, chunk) != chunk) return false;
        done += chunk;
    }
    return true;
}

bool writeAll(int handle, const uint8_t* bytes, int32_t length) { return dosWrite(handle, bytes, length) == length; }

// The entry header and, for kind 8, the palette.
bool writeEntryStart(int handle, const ZEntryHeader& header, const uint8_t* palette) {
    // The order written here must match what seekEntry and the readers expect: header, then
    // palette, then rows. headerOf leaves extraLength at 0, so no bytes lie between header and
    // body.
    uint8_t stored[Z_ENTRY_HEADER_SIZE];
    encodeEntryHeader(header, stored);
    if (!writeAll(handle, stored, Z_ENTRY_HEADER_SIZE)) return false;
    if (header.kind != Z_KIND_INDEXED) return true;
    return writeMasked(handle, palette, PALETTE_SIZE, header.mask);
}

// The file header of an archive of `count` entries at the given offsets.
bool writeFileHeader(int handle, const uint32_t* offsets, int count) {
    // Zero-filled, so the reserved bytes are written as zeros and only the count is set.
    uint8_t fixed[Z_FILE_HEADER_SIZE] = {};
    writeLittle16(fixed + Z_ENTRY_COUNT_OFFSET, static_cast<uint32_t>(count));
    if (!writeAll(handle, fixed, Z_FILE_HEADER_SIZE)) return false;
    for (int i = 0; i < count; i++) {
        uint8_t offset[4];
        writeLittle32(offset, offsets[i]);
        if (!writeAll(handle, offset, 4)) return false;
    }
    return true;
}

// The mask is left at zero and has to be filled in before the header is written. Sizes are cut to
// 16 bits here, so writeArchive checks them first with isWritableEntry.
ZEntryHeader headerOf(const ZPictureEntry& entry) {
    ZEntryHeader header = {};
    header.kind = static_cast<uint8_t>(entry.kind);
    header.width = static_cast<uint16_t>(entry.width);
    header.height = static_cast<uint16_t>(entry.height);
    header.originX = static_cast<uint16_t>(entry.originX);
    header.originY = static_cast<uint16_t>(entry.originY);
    return header;
}

bool isWritableEntry(const ZPictureEntry& entry) {
    bool knownKind = entry.kind == Z_KIND_INDEXED || entry.kind == Z_KIND_TRUE_COLOUR;
    bool sizesFit = entry.width >= 0 && entry.width <= MAX_PICTURE_SIDE && entry.height >= 0 &&
                    entry.height <= MAX_PICTURE_SIDE;
    // Null pixels are accepted when either side is 0, because no pixel byte is then read.
    bool hasData = entry.pixels != nullptr || entry.width == 0 || entry.height == 0;
    bool hasPalette = entry.kind != Z_KIND_INDEXED || entry.palette != nullptr;
    return knownKind && sizesFit && hasData && hasPalette;
}

// Does the work of loadEntry on an open handle. It can return early at any step because loadEntry
// closes the file whatever the result.
int32_t loadOpenEntry(int handle, int n, uint8_t palette[PALETTE_SIZE], uint8_t* bitmap, int32_t capacity) {
    ZArchive archive;
    if (readArchiveHeader(handle, &archive) != 0) return Z_READ_FAILED;
    // The count is signed, so a stored value of 32768 or more reads as negative and is refused
    // here too.
    if (archive.entryCount <= 0 || n < 1 || n > archive.entryCount) return Z_ENTRY_OUT_OF_RANGE;
    ZEntryHeader header;
    if (seekEntry(handle, n, &header) != 0 || header.kind != Z_KIND_INDEXED) return Z_READ_FAILED;
    // 65535 x 65535 is 4294836225, more than 32 bits signed can hold, so the product is formed in
    // 64 bits before it is compared with the capacity.
    int64_t pixels = static_cast<int64_t>(header.width) * header.height;  // up to 65535 squared
    // Both limits are tested before anything is stored, so a refused entry leaves palette and
    // bitmap untouched. The first protects entryRowBuffer, the second the destination.
    if (header.width > Z_ROW_BUFFER_SIZE || BITMAP_HEADER_SIZE + pixels > capacity) {
        return Z_READ_FAILED;
    }
    if (!readExactly(handle, palette, PALETTE_SIZE)) return Z_READ_FAILED;
    applyMask(palette, PALETTE_SIZE, header.mask);
    // The file holds 8-bit components and the DAC takes 6-bit ones: 255 becomes 63.
    // readEntryPalette leaves this step out.
    for (int i = 0; i < PALETTE_SIZE; i++) palette[i] = static_cast<uint8_t>(palette[i] >> 2);
    setBitmapSize(bitmap, header.width, header.height);
    for (int row = 0; row < header.height; row++) {
        if (readEntryRow(handle, header, entryRowBuffer) != 0) return Z_READ_FAILED;
        std::memcpy(bitmap + BITMAP_HEADER_SIZE + row * header.width, entryRowBuffer, header.width);
    }
    // This is 0 for an entry with an empty side, which loadResidentResources treats as a failure
    // and showEntry does not.
    return static_cast<int32_t>(pixels);
}

}  // namespace

void applyMask(uint8_t* bytes, int32_t length, const uint8_t mask[Z_MASK_SIZE]) {
    for (int32_t i = 0; i < length; i++) bytes[i] ^= mask[i & 3];
}

void decodeEntryHeader(const uint8_t stored[Z_ENTRY_HEADER_SIZE], ZEntryHeader* header) {
    header->kind = stored[0];
    // The mask has to be copied before the fields below are decoded with it. Width and height use
    // its four bytes in turn, and the origin starts again at the first.
    std::memcpy(header->mask, stored + 1, Z_MASK_SIZE);
    header->width = maskedField(stored + 5, header->mask, 0);
    header->height = maskedField(stored + 7, header->mask, 2);
    header->originX = maskedField(stored + 9, header->mask, 0);
    header->originY = maskedField(stored + 11, header->mask, 2);
    header->extraLength = readLittle16(stored + 13);
}

// The byte positions 1, 5, 7, 9, 11 and 13 must stay the same as in decodeEntryHeader.
void encodeEntryHeader(const ZEntryHeader& header, uint8_t stored[Z_ENTRY_HEADER_SIZE]) {
    stored[0] = header.kind;
    std::memcpy(stored + 1, header.mask, Z_MASK_SIZE);
    storeMaskedField(stored + 5, header.width, header.mask, 0);
    storeMaskedField(stored + 7, header.height, header.mask, 2);
    storeMaskedField(stored + 9, header.originX, header.mask, 0);
    storeMaskedField(stored + 11, header.originY, header.mask, 2);
    writeLittle16(stored + 13, header.extraLength);
}

// A width of 320 gives 320 bytes for kind 8 and 960 for kind 24.
int32_t entryRowLength(const ZEntryHeader& header) {
    if (header.kind == Z_KIND_INDEXED) return header.width;
    if (header.kind == Z_KIND_TRUE_COLOUR) return 3 * static_cast<int32_t>(header.width);
    return 0;
}

// A kind-8 entry of 320 x 200 takes 15 + 768 + 64000 = 64783 bytes. writeArchive adds these sizes
// up to place the entries, so this must agree with what it writes.
int64_t entryStoredSize(const ZEntryHeader& header) {
    int64_t size = Z_ENTRY_HEADER_SIZE + header.extraLength;
    if (header.kind == Z_KIND_INDEXED) size += PALETTE_SIZE;
    return size + static_cast<int64_t>(entryRowLength(header)) * header.height;
}

int readArchiveHeader(int handle, ZArchive* archive) {
    uint8_t bytes[Z_FILE_HEADER_SIZE];
    // Seeks to the start first, so the header can be read wherever the file position was.
    if (dosSeek(handle, 0, DOS_SEEK_SET) != 0 || !readExactly(handle, bytes, Z_FILE_HEADER_SIZE)) {
        return Z_READ_FAILED;
    }
    archive->entryCount = static_cast<int16_t>(readLittle16(bytes + Z_ENTRY_COUNT_OFFSET));
    return 0;
}

int seekEntry(int handle, int n, ZEntryHeader* header) {
    if (n < 1) return Z_READ_FAILED;
    uint8_t offsetBytes[4];
    // The offset table follows the file header with 4 bytes per entry: the offset of entry 3 lies
    // at 18 + 4 x 2 = 26.
    if (dosSeek(handle, Z_FILE_HEADER_SIZE + 4 * (n - 1), DOS_SEEK_SET) < 0 || !readExactly(handle, offsetBytes, 4)) {
        return Z_READ_FAILED;
    }
    uint32_t offset = readLittle32(offsetBytes);
    // dosSeek is given a signed 32-bit position, so a larger offset would turn negative in the
    // cast below.
    if (offset > INT32_MAX) return Z_READ_FAILED;
    uint8_t stored[Z_ENTRY_HEADER_SIZE];
    if (dosSeek(handle, static_cast<int32_t>(offset), DOS_SEEK_SET) < 0 ||
        !readExactly(handle, stored, Z_ENTRY_HEADER_SIZE)) {
        return Z_READ_FAILED;
    }
    decodeEntryHeader(stored, header);
    if (header->extraLength != 0 && dosSeek(handle, header->extraLength, DOS_SEEK_CUR) < 0) return Z_READ_FAILED;
    return 0;
}

// Reads from the current position, so it belongs directly after seekEntry and before the first
// readEntryRow.
int readEntryPalette(int handle, const ZEntryHeader& header, uint8_t palette[PALETTE_SIZE]) {
    if (header.kind != Z_KIND_INDEXED || !readExactly(handle, palette, PALETTE_SIZE)) return Z_READ_FAILED;
    applyMask(palette, PALETTE_SIZE, header.mask);
    return 0;
}

// The file position is the only row counter, so rows come in order. The caller's buffer must hold
// entryRowLength bytes, three times the width for kind 24.
int readEntryRow(int handle, const ZEntryHeader& header, uint8_t* row) {
    int32_t length = entryRowLength(header);
    if (!readExactly(handle, row, length)) return Z_READ_FAILED;
    applyMask(row, length, header.mask);
    return 0;
}

int32_t loadEntry(const char* name, int n, uint8_t palette[PALETTE_SIZE], uint8_t* bitmap, int32_t capacity) {
    char fileName[ARCHIVE_NAME_SIZE];
    if (!archiveFileName(name, fileName)) return Z_READ_FAILED;
    int handle = dosOpen(fileName, DOS_READ);
    if (handle < 0) return Z_READ_FAILED;
    int32_t result = loadOpenEntry(handle, n, palette, bitmap, capacity);
    dosClose(handle);
    return result;
}

int32_t showEntry(int x, int y, const char* name, int n) {
    int32_t result = loadEntry(name, n, sharedPalette, scratchBuffer, SCRATCH_BUFFER_SIZE);
    if (result < 0) return result;
    // The pointer is hidden only after a successful load, so a failed one returns without touching
    // it.
    setPointerVisible(0);
    putBitmap(x, y, scratchBuffer);
    setPointerVisible(1);
    return result;
}

// The loading order matters: the last removal frame is entry 59 + 11 = 70, the game palette's
// entry, so sharedPalette holds the game palette when it is applied at the end.
int loadResidentResources() {
    for (int i = 0; i < RESIDENT_TILE_COUNT; i++) {
        if (loadEntry(RESOURCE_ARCHIVE, FIRST_TILE_ENTRY + i, sharedPalette, residentTiles[i], TILE_SLOT_SIZE) <= 0) {
            return -1;
        }
    }
    for (int i = 0; i < COUNTER_ICON_COUNT; i++) {
        if (loadEntry(RESOURCE_ARCHIVE, FIRST_COUNTER_ICON_ENTRY + i, sharedPalette, counterIcons[i],
                      COUNTER_ICON_SLOT_SIZE) <= 0) {
            return -1;
        }
    }
    if (loadEntry(RESOURCE_ARCHIVE, PATH_MARKER_ENTRY, sharedPalette, pathMarker, PATH_MARKER_SLOT_SIZE) <= 0) {
        return -1;
    }
    for (int i = 0; i < REMOVAL_FRAME_COUNT; i++) {
        if (loadEntry(RESOURCE_ARCHIVE, FIRST_REMOVAL_FRAME_ENTRY + i, sharedPalette, removalFrames[i],
                      REMOVAL_FRAME_SLOT_SIZE) <= 0) {
            return -1;
        }
    }
    applySharedPalette();
    return 0;
}

// The pixels are decoded along with the palette, which costs the contents of scratchBuffer. On
// success the result is the entry's positive size, as loadEntry gives it.
int32_t restoreGamePalette() {
    int32_t result = loadEntry(RESOURCE_ARCHIVE, GAME_PALETTE_ENTRY, sharedPalette, scratchBuffer, SCRATCH_BUFFER_SIZE);
    if (result > 0) applySharedPalette();
    return result;
}

void applySharedPalette() { setDacBlock(0, PALETTE_COLOURS, sharedPalette); }

// The handle stays the caller's to close. Failures are not returned but noted in pictureFailed.
void beginPicture(int handle, int kind, int width, int height, int originX, int originY, const uint8_t* palette) {
    pictureHandle = handle;
    pictureFailed = false;
    seedRandom(timeSeed());
    drawMask(pictureMask);
    // The pixels are null because rows arrive later through writePictureRow; headerOf does not
    // look at them.
    ZPictureEntry entry = {kind, width, height, originX, originY, palette, nullptr};
    ZEntryHeader header = headerOf(entry);
    std::memcpy(header.mask, pictureMask, Z_MASK_SIZE);
    uint32_t offset = PICTURE_ENTRY_OFFSET;
    if (!writeFileHeader(handle, &offset, 1) || !writeEntryStart(handle, header, palette)) pictureFailed = true;
}

// The mask starts afresh at each call, so a row must be passed whole. Split as 5 + 5 bytes, its
// sixth byte would be masked with mask[0] but read back with mask[1].
void writePictureRow(const uint8_t* row, int32_t length) {
    if (pictureHandle < 0 || length < 0 || !writeMasked(pictureHandle, row, length, pictureMask)) pictureFailed = true;
}

bool pictureWriteFailed() { return pictureFailed; }

// Works in two passes: the first checks every entry and computes its offset, because the offset
// table precedes the entries in the file; the second writes them in the same order.
int writeArchive(const char* name, const ZPictureEntry* entries, int count) {
    if (count < 1 || count > MAX_ARCHIVE_ENTRIES) return Z_BAD_ENTRY;
    // The first entry starts behind the offset table. With two entries that is 18 + 8 = 26, and if
    // the first takes 64783 bytes the second starts at 64809.
    int64_t offset = Z_FILE_HEADER_SIZE + 4 * static_cast<int64_t>(count);
    // Static keeps these 131068 bytes off the stack; all calls share the one table.
    static uint32_t offsets[MAX_ARCHIVE_ENTRIES];
    for (int i = 0; i < count; i++) {
        // An offset beyond INT32_MAX is refused because seekEntry could not reach that entry.
        if (!isWritableEntry(entries[i]) || offset > INT32_MAX) return Z_BAD_ENTRY;
        offsets[i] = static_cast<uint32_t>(offset);
        offset += entryStoredSize(headerOf(entries[i]));
    }
    int handle = dosCreate(name);
    if (handle < 0) return Z_CREATE_FAILED;
    seedRandom(timeSeed());
    bool written = writeFileHeader(handle, offsets, count);
    for (int i = 0; written && i < count; i++) {
        ZEntryHeader header = headerOf(entries[i]);
        // Masks can be drawn this late because an entry's size, and so its offset, does not depend
        // on its mask.
        drawMask(header.mask);
        written = writeEntryStart(handle, header, entries[i].palette);
        const uint8_t* row = entries[i].pixels;
        for (int r = 0; written && r < header.height; r++, row += entryRowLength(header)) {
            written = writeMasked(handle, row, entryRowLength(header), header.mask);
        }
    }
    // The file is closed even after a failed write, and a failing close also turns the result into
    // Z_WRITE_FAILED.
    if (dosClose(handle) != 0) written = false;
    return written ? 0 : Z_WRITE_FAILED;
}
