// The conversion pipeline: format table, the conversion itself with its
// safe write, the buffered source and the RowAssembler.
#include "import/conversion.h"

#include <cstring>
#include <new>

#include "import/bmp_reader.h"
#include "import/gif_reader.h"
#include "import/gpm_reader.h"
#include "import/pcx_reader.h"
#include "import/photo_reader.h"
#include "import/put_reader.h"
#include "import/tga_reader.h"
#include "platform/dos_file.h"
#include "resources/z_archive.h"

// Turns a picture in one of eight formats into the game's own picture file. A reader is chosen by
// the source's first bytes or else its extension, its header fills conversionState, and its body
// delivers rows to the picture writer, either straight or through the RowAssembler. The result
// grows in a temporary file that takes the target's name only after full success. State, palette,
// row buffer, read-ahead buffer and assembler are single globals, so only one conversion can run
// at a time. The source must be attached before a read, and rows begun before pixels are added and
// finished after the last one.
ConversionState conversionState;
uint8_t importPalette[768];
uint8_t importRowBuffer[IMPORT_ROW_BUFFER_SIZE];

namespace {

constexpr int NAME_CAPACITY = 300;
constexpr int EXTENSION_LENGTH = 4;  // the dot and three letters
constexpr const char* TEMPORARY_EXTENSION = ".$$$";

// Both searches take the first entry that fits. An entry with signature size 0 is passed over by
// formatBySignature and can be reached through its extension alone.
const PictureFormat FORMAT_TABLE[] = {
    {".PCX", nullptr, 0, readPcxHeader, readPcxBody}, {".GPM", nullptr, 0, readGpmHeader, readGpmBody},
    {".GIF", nullptr, 0, readGifHeader, readGifBody}, {".BMP", nullptr, 0, readBmpHeader, readBmpBody},
    {".PUT", nullptr, 0, readPutHeader, readPutBody}, {".TGA", nullptr, 0, readTgaHeader, readTgaBody},
    {".PNG", PNG_SIGNATURE, sizeof PNG_SIGNATURE, readPngHeader, readPhotoBody},
    {".JPG", JPEG_SIGNATURE, sizeof JPEG_SIGNATURE, readJpegHeader, readPhotoBody},
};

char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The colon counts as a break so that in "C:PIC.BMP" the last component starts after the drive.
bool isPathBreak(char c) { return c == '\\' || c == '/' || c == ':'; }

// Where the last path component of `name` starts.
const char* lastComponent(const char* name) {
    const char* start = name;
    for (const char* p = name; *p; p++) {
        if (isPathBreak(*p)) start = p + 1;
    }
    return start;
}

// The last "." of the last path component, or nullptr.
const char* extensionOf(const char* name) { return std::strrchr(lastComponent(name), '.'); }

// Looks at four characters at most, so ".bmp" followed by spaces or more letters still matches
// ".BMP". A shorter ".pc" fails at its terminator, which differs from the 'X', and the loop never
// reads past the end of the string.
bool sameExtension(const char* extension, const char* tableExtension) {
    for (int i = 0; i < EXTENSION_LENGTH; i++) {
        char a = extension[i] ? upperCase(extension[i]) : '\0';
        if (a != tableExtension[i]) return false;
        if (a == '\0') return true;
    }
    return true;
}

// Copies `name` without the trailing spaces that DOS ignores in a name.
void copyTrimmed(const char* name, char* out, int capacity) {
    // The name is cut to capacity - 1 characters first, which keeps room for the terminator, and
    // trimmed afterwards.
    int length = 0;
    while (name[length] && length < capacity - 1) length++;
    while (length > 0 && name[length - 1] == ' ') length--;
    std::memcpy(out, name, static_cast<size_t>(length));
    out[length] = '\0';
}

bool isShowableSize(const ConversionState& s) {
    return s.width >= MIN_IMPORT_SIDE && s.width <= MAX_IMPORT_SIDE && s.height >= MIN_IMPORT_SIDE &&
           s.height <= MAX_IMPORT_SIDE;
}

// The header, the container's start and the body of one conversion. A
// picture the game can never show is refused before anything is written.
int runReaders(const PictureFormat& format) {
    // The header must run first: it sets the kind, size and origin that beginPicture receives
    // below, and the palette of an indexed picture. Its different refusals all become one code
    // here.
    if (format.readHeader() != 0) return CONVERSION_HEADER_REFUSED;
    ConversionState& s = conversionState;
    if (!isShowableSize(s)) return CONVERSION_HEADER_REFUSED;
    const uint8_t* palette = s.kind == Z_KIND_INDEXED ? importPalette : nullptr;
    beginPicture(s.target, s.kind & 0xFF, s.width, s.height, s.originX, s.originY, palette);
    int body = format.readBody();
    // A body result of -1 is let through like 0; any other value fails the conversion. Write
    // errors are not part of that result, so the writer is asked separately afterwards.
    if (body != 0 && body != -1) return CONVERSION_BODY_FAILED;
    return pictureWriteFailed() ? CONVERSION_TARGET_UNWRITABLE : CONVERTED;
}

// ---- The buffered source --------------------------------------------------------

constexpr int32_t READ_AHEAD_SIZE = 8192;

// The file handle stands at start + filled, and the next byte to hand out is at file position
// start + at, with at between 0 and filled. Whatever moves the handle must restore it or update
// these fields, or later reads and seeks land on wrong bytes.
struct SourceBuffer {
    uint8_t bytes[READ_AHEAD_SIZE];
    int32_t start = 0;   // file position of bytes[0]
    int32_t filled = 0;  // bytes held
    int32_t at = 0;      // read position within bytes
};

SourceBuffer sourceBuffer;

// Call only when at equals filled, since unread bytes would be overwritten. A read error and the
// end of the file both give false and leave the buffer empty.
bool refillSource() {
    SourceBuffer& b = sourceBuffer;
    b.start += b.filled;
    b.at = 0;
    int32_t got = dosRead(conversionState.source, b.bytes, READ_AHEAD_SIZE);
    b.filled = got > 0 ? got : 0;
    return b.filled > 0;
}

// ---- The RowAssembler -----------------------------------------------------------

struct RowAssembler {
    uint8_t* memory = nullptr;  // one row of width + 1 bytes, or the whole picture
    int32_t width = 0;
    int32_t height = 0;
    int32_t fill = 0;           // pixels of the current row
    int32_t rowsDone = 0;       // rows completed
    bool interlaced = false;
};

RowAssembler assembler;

// The picture row of the n-th row to arrive in the four interlace passes
// (rows 0, 8, 16...; 4, 12...; 2, 6...; 1, 3...).
int32_t interlacedRow(int32_t n, int32_t height) {
    // Each pass holds the rows from its start in its step, rounded up; n loses the rows of the
    // passes before it. With height 10 the passes hold 2, 1, 2 and 5 rows, so n = 4 becomes 2,
    // then 1, and lands in the third pass on row 2 + 1 * 4 = 6. An n at or above the height gives
    // -1.
    const int32_t starts[4] = {0, 4, 2, 1};
    const int32_t steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; pass++) {
        int32_t rows = height > starts[pass] ? (height - starts[pass] + steps[pass] - 1) / steps[pass] : 0;
        if (n < rows) return starts[pass] + n * steps[pass];
        n -= rows;
    }
    return -1;
}

// Valid only while rowsDone is below the height: past it interlacedRow gives -1 and the address
// would lie before the block. The callers ask rowsComplete first.
uint8_t* currentRow() {
    RowAssembler& a = assembler;
    if (!a.interlaced) return a.memory;
    return a.memory + static_cast<int64_t>(interlacedRow(a.rowsDone, a.height)) * a.width;
}

// An interlaced row stays in memory, because the writer takes rows from top to bottom and these
// arrive out of order; finishRows writes them.
void completeRow() {
    RowAssembler& a = assembler;
    if (!a.interlaced) writePictureRow(a.memory, a.width);
    a.rowsDone++;
    a.fill = 0;
}

}  // namespace

const PictureFormat* formatOf(const char* name) {
    if (!name) return nullptr;
    const char* extension = extensionOf(name);
    if (!extension) return nullptr;
    for (const PictureFormat& format : FORMAT_TABLE) {
        if (sameExtension(extension, format.extension)) return &format;
    }
    return nullptr;
}

// Swaps the extension for the temporary one, or appends it when there is none: "PICTURES\A.BMP"
// gives "PICTURES\A.$$$". The capacity must be at least 5, for the four characters and the
// terminator.
void temporaryTargetName(const char* targetName, char* name, int capacity) {
    copyTrimmed(targetName, name, capacity);
    char* dot = const_cast<char*>(extensionOf(name));
    int32_t keep = dot ? static_cast<int32_t>(dot - name) : static_cast<int32_t>(std::strlen(name));
    int32_t room = capacity - 1 - keep;
    int32_t length = static_cast<int32_t>(std::strlen(TEMPORARY_EXTENSION));
    // Too little room shortens the name, never the extension. With capacity 10 and nine characters
    // without a dot, keep drops from 9 to 5 and the result fills all nine places.
    if (room < length) {
        keep = capacity - 1 - length;
        if (keep < 0) keep = 0;
    }
    std::memcpy(name + keep, TEMPORARY_EXTENSION, static_cast<size_t>(length));
    name[keep + length] = '\0';
}

namespace {

// The format the source's first bytes announce, or nullptr.
const PictureFormat* formatBySignature(int source) {
    // Reads the handle directly, before the buffered source is attached, and rewinds so that the
    // reader starts at byte 0. A file shorter than a signature cannot match it, nor can a failed
    // read.
    uint8_t start[MAX_SIGNATURE_SIZE] = {};
    int32_t got = dosRead(source, start, MAX_SIGNATURE_SIZE);
    dosSeek(source, 0, DOS_SEEK_SET);
    for (const PictureFormat& format : FORMAT_TABLE) {
        int32_t size = format.signatureSize;
        if (size > 0 && got >= size && std::memcmp(start, format.signature, static_cast<size_t>(size)) == 0)
            return &format;
    }
    return nullptr;
}

// Makes the folder of `name` when it is missing (one level: "PICTURES").
void ensureFolderOf(const char* name) {
    const char* last = lastComponent(name);
    int32_t length = static_cast<int32_t>(last - name);
    // The length includes the separator, so 0 means no folder and 1 a lone separator; neither
    // leaves a name to create. A failure to make the folder is not reported here but shows when
    // the temporary file cannot be created.
    if (length <= 1 || length >= NAME_CAPACITY) return;
    char folder[NAME_CAPACITY];
    std::memcpy(folder, name, static_cast<size_t>(length - 1));
    folder[length - 1] = '\0';
    if (!dosNameExists(folder)) dosMakeFolder(folder);
}

// Writes the conversion into a fresh temporary file beside the target and
// puts it in the target's place once it is whole and on the disk.
int convertInto(const PictureFormat& format, int source, const char* targetName) {
    char temporary[NAME_CAPACITY];
    temporaryTargetName(targetName, temporary, NAME_CAPACITY);
    ensureFolderOf(temporary);
    // A stale temporary file, or a link planted under its name, goes first.
    int target = dosCreateNew(temporary);
    if (target < 0) return CONVERSION_TARGET_UNCREATABLE;
    // The reset has to come before attachSource, which stores the source handle in this same
    // state.
    conversionState = ConversionState{};
    attachSource(source);
    conversionState.target = target;
    int code = runReaders(format);
    // The picture is on the disk before the rename makes it the level's.
    if (code == CONVERTED && dosFlush(target) != 0) code = CONVERSION_TARGET_UNWRITABLE;
    // The close stands first in the condition so that it also runs after a failure. An earlier
    // error code is kept. The replacement comes only after the close, and until then an existing
    // target is untouched.
    if (dosClose(target) != 0 && code == CONVERTED) code = CONVERSION_TARGET_UNWRITABLE;
    if (code == CONVERTED && dosReplace(temporary, targetName) != 0) code = CONVERSION_TARGET_UNWRITABLE;
    if (code != CONVERTED) dosDelete(temporary);
    return code;
}

}  // namespace

int convertPictureWithCode(const char* sourceName, const char* targetName) {
    if (!sourceName || !targetName) return CONVERSION_UNKNOWN_EXTENSION;
    const PictureFormat* byName = formatOf(sourceName);
    char sourcePath[NAME_CAPACITY];
    copyTrimmed(sourceName, sourcePath, NAME_CAPACITY);
    int source = dosOpen(sourcePath, DOS_READ);
    if (source < 0) return byName ? CONVERSION_SOURCE_UNREADABLE : CONVERSION_UNKNOWN_EXTENSION;
    const PictureFormat* bySignature = formatBySignature(source);
    // The content wins over the name: a PNG file called "A.BMP" goes to the PNG reader. The
    // extension decides only when no signature matches.
    const PictureFormat* format = bySignature ? bySignature : byName;
    int code = format ? convertInto(*format, source, targetName) : CONVERSION_UNKNOWN_EXTENSION;
    dosClose(source);
    return code;
}

int convertPicture(const char* sourceName, const char* targetName) {
    return convertPictureWithCode(sourceName, targetName) == CONVERTED ? 0 : -1;
}

// ---- The buffered source --------------------------------------------------------

void attachSource(int handle) {
    // Starts from wherever the handle stands and drops the bytes held from an earlier source.
    conversionState.source = handle;
    int32_t position = dosSeek(handle, 0, DOS_SEEK_CUR);
    sourceBuffer.start = position > 0 ? position : 0;
    sourceBuffer.filled = 0;
    sourceBuffer.at = 0;
}

int32_t readSource(void* buffer, int32_t count) {
    SourceBuffer& b = sourceBuffer;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        // With nothing held and at least 8192 bytes still wanted, the read goes straight into the
        // caller's memory. For 20000 bytes with 100 held, those 100 are copied first and the other
        // 19900 bypass the buffer. start moves past what was read, so positions stay right. The
        // result is below count only at the end of the file or on an error.
        if (b.at == b.filled && count - done >= READ_AHEAD_SIZE) {
            b.start += b.filled;
            b.filled = b.at = 0;
            int32_t got = dosRead(conversionState.source, out + done, count - done);
            if (got <= 0) break;
            b.start += got;
            done += got;
            continue;
        }
        if (b.at == b.filled && !refillSource()) break;
        int32_t chunk = b.filled - b.at < count - done ? b.filled - b.at : count - done;
        std::memcpy(out + done, b.bytes + b.at, static_cast<size_t>(chunk));
        b.at += chunk;
        done += chunk;
    }
    return done;
}

int readSourceByte() {
    SourceBuffer& b = sourceBuffer;
    if (b.at == b.filled && !refillSource()) return -1;
    return b.bytes[b.at++];
}

// Lends the held bytes without moving on; consumeSource then says how many were used. The pointer
// holds only until the next refill, and it is not set when the result is 0.
int32_t peekSource(const uint8_t** bytes) {
    SourceBuffer& b = sourceBuffer;
    if (b.at == b.filled && !refillSource()) return 0;
    *bytes = b.bytes + b.at;
    return b.filled - b.at;
}

void consumeSource(int32_t count) {
    SourceBuffer& b = sourceBuffer;
    if (count > 0) b.at = count < b.filled - b.at ? b.at + count : b.filled;
}

int32_t sourcePosition() { return sourceBuffer.start + sourceBuffer.at; }

// A negative count skips nothing and succeeds. A skip beyond the end goes to the end and gives
// false; the length is checked because a seek past the end of a file can succeed by itself.
bool skipSource(int32_t count) {
    SourceBuffer& b = sourceBuffer;
    if (count <= b.filled - b.at) {
        b.at += count > 0 ? count : 0;
        return true;
    }
    int32_t position = b.start + b.at;
    int32_t length = sourceLength();
    // Compared by subtraction, since position + count could overflow for a large count.
    if (length < 0 || count > length - position) {
        seekSource(0, DOS_SEEK_END);
        return false;
    }
    return seekSource(position + count, DOS_SEEK_SET) >= 0;
}

int32_t seekSource(int32_t offset, int from) {
    SourceBuffer& b = sourceBuffer;
    // A place within the held bytes needs no file access. The end of them counts too: at then
    // equals filled and the next read refills.
    if (from == DOS_SEEK_SET && offset >= b.start && offset - b.start <= b.filled) {
        b.at = offset - b.start;
        return offset;
    }
    int32_t position = dosSeek(conversionState.source, offset, from);
    if (position < 0) {
        // After a failed seek the handle returns to the end of the held bytes, so the buffer and
        // the read position remain valid.
        dosSeek(conversionState.source, b.start + b.filled, DOS_SEEK_SET);
        return -1;
    }
    b.start = position;
    b.filled = b.at = 0;
    return position;
}

int32_t sourceLength() {
    int handle = conversionState.source;
    int32_t here = dosSeek(handle, 0, DOS_SEEK_CUR);
    int32_t length = dosSeek(handle, 0, DOS_SEEK_END);
    // The buffer relies on the handle's position, so measuring the length must put it back.
    if (here >= 0) dosSeek(handle, here, DOS_SEEK_SET);
    return length;
}

// ---- The RowAssembler -----------------------------------------------------------

int beginRows() {
    // finishRows must have ended any earlier picture, because this assignment forgets its block
    // without freeing it.
    RowAssembler& a = assembler;
    a = RowAssembler{};
    a.width = conversionState.width;
    a.height = conversionState.height;
    a.interlaced = conversionState.interlaced;
    // The extra byte keeps the allocation above zero for width 0. An interlaced picture needs all
    // its rows at once, hence the limit on its size. After a result of -1 no pixels may be added.
    int64_t size = a.width + 1;
    if (a.interlaced) {
        size = static_cast<int64_t>(a.width) * a.height;
        if (size > MAX_COLLECTED_PIXELS) return -1;
        if (size == 0) size = 1;
    }
    a.memory = new (std::nothrow) uint8_t[static_cast<size_t>(size)]();
    return a.memory ? 0 : -1;
}

bool rowsComplete() {
    // Width 0 counts as complete at once, since no pixel could ever fill such a row. A failed
    // write also ends the picture early.
    return assembler.width == 0 || assembler.rowsDone >= assembler.height || pictureWriteFailed();
}

// Pixels beyond the last row are dropped without an error.
int addPixel(uint8_t value) {
    if (rowsComplete()) return 0;
    RowAssembler& a = assembler;
    currentRow()[a.fill++] = value;
    if (a.fill == a.width) completeRow();
    return 0;
}

bool addPixels(const uint8_t* values, int32_t count) {
    RowAssembler& a = assembler;
    // Strictly less, so a string that fills the row takes the loop below, where the row is
    // completed. With width 10 and fill 7, two pixels fit here; five are split into three that
    // finish the row and two that open the next.
    if (a.fill + count < a.width && !a.interlaced && a.rowsDone < a.height) {
        uint8_t* row = a.memory + a.fill;  // the common case: the string fits in the row
        for (int32_t i = 0; i < count; i++) row[i] = values[i];
        a.fill += count;
        return true;
    }
    while (count > 0 && !rowsComplete()) {
        int32_t chunk = a.width - a.fill < count ? a.width - a.fill : count;
        std::memcpy(currentRow() + a.fill, values, static_cast<size_t>(chunk));
        a.fill += chunk;
        values += chunk;
        count -= chunk;
        if (a.fill == a.width) completeRow();
    }
    // True while the picture still takes pixels, so a caller can stop decoding on false.
    return !rowsComplete();
}

void finishRows() {
    RowAssembler& a = assembler;
    if (!a.memory) return;
    while (!rowsComplete()) {
        // Pixels that never arrived become 0. Without interlacing the one row of memory still
        // holds the previous row, so each missing row has to be cleared before it is written.
        std::memset(currentRow() + a.fill, 0, static_cast<size_t>(a.width - a.fill));
        completeRow();
    }
    if (a.interlaced) {
        for (int32_t row = 0; row < a.height; row++) {
            writePictureRow(a.memory + static_cast<int64_t>(row) * a.width, a.width);
        }
    }
    delete[] a.memory;
    // The null pointer left by this reset makes a second call return at once.
    a = RowAssembler{};
}
