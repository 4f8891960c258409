// The picture conversion pipeline: turns one picture file of a foreign
// format (chosen by the file name's extension) into a single-entry picture
// container. It holds the format table, the ConversionState the header
// readers fill, the importPalette, the shared row buffer, the buffered
// reading of the source that every reader uses, and the RowAssembler that
// turns a stream of pixels into rows. Stands on the DOS file layer and the
// picture container's writer; the readers of the format table lie beside it.
//
// The target is written under a temporary name beside it (created afresh,
// never through a link planted there), put on the disk and put in its
// place only when the whole conversion succeeded: a failed conversion leaves
// an earlier picture of that name as it was and no incomplete file.
#pragma once

#include <cstdint>

// Inner result codes of a conversion.
constexpr int CONVERTED = 0;
constexpr int CONVERSION_UNKNOWN_EXTENSION = 1;  // the extension is not in the format table
constexpr int CONVERSION_SOURCE_UNREADABLE = 2;  // the source cannot be opened
constexpr int CONVERSION_TARGET_UNCREATABLE = 3; // the target (its temporary file) cannot be created
constexpr int CONVERSION_BODY_FAILED = 4;        // the body reader failed
constexpr int CONVERSION_HEADER_REFUSED = 5;     // the header reader refused the source
constexpr int CONVERSION_TARGET_UNWRITABLE = 6;  // writing, closing or renaming the target failed

// Results of the header readers.
constexpr int READER_WRONG_SIGNATURE = -1;
constexpr int READER_SHORT_READ = -2;
constexpr int READER_UNSUPPORTED = -3;

// The shared row buffer: the widest source row any reader accepts (3000
// pixels of 4 bytes). Readers refuse wider rows with READER_UNSUPPORTED.
constexpr int32_t IMPORT_ROW_BUFFER_SIZE = 12000;

struct ConversionState {
    int source;           // the open picture file
    int target;           // the open container being written
    int32_t originX;      // the source's own origin (0 where the format has none)
    int32_t originY;
    int32_t width;        // as the header says; converted only within the import sides
    int32_t height;
    int32_t planes;       // colour planes per stored row (1 except PCX)
    int32_t kind;         // the container kind to write: 8 or 24
    int32_t bytesPerLine; // stored bytes per row and plane
    int32_t bitsPerPixel; // the source's depth; 8 means a palette is written
    bool interlaced;      // GIF: rows arrive in the four interlace passes
    int refusal;          // why a header reader refused the source: a REFUSAL_ code
};

// What a refusing header reader may tell beyond its result, for the tools'
// messages (the game shows one message for any failure).
constexpr int REFUSAL_UNSAID = 0;
constexpr int REFUSAL_CUT_SHORT = 1;  // the file ends before its picture is complete
constexpr int REFUSAL_TOO_LARGE = 2;  // decoding it would take more memory or time than an import may

extern ConversionState conversionState;

// 256 colours of 8-bit red, green, blue. Kept between conversions: zeros
// before the first, afterwards what the last reader put there.
extern uint8_t importPalette[768];

// Where readers assemble a row; its content is kept between conversions.
extern uint8_t importRowBuffer[IMPORT_ROW_BUFFER_SIZE];

// The sizes a picture may have: what the level picture can show. Any other
// is refused (CONVERSION_HEADER_REFUSED) before anything is written, so
// that no header can make a conversion write more than such a picture.
constexpr int32_t MIN_IMPORT_SIDE = 1;
constexpr int32_t MAX_IMPORT_SIDE = 3000;

// One entry of the format table.
constexpr int MAX_SIGNATURE_SIZE = 8;
struct PictureFormat {
    const char* extension;     // ".PCX", the dot and three letters
    const uint8_t* signature;  // the first bytes of every such file, or nullptr
    int32_t signatureSize;     // 1..MAX_SIGNATURE_SIZE, or 0 without a signature
    int (*readHeader)();       // 0 accepts the source, any other value refuses it
    int (*readBody)();         // 0 or -1 success, any other value failure
};

// The format of a file name by its extension (the last path component from
// its last "." on, at most four characters, letter case ignored), or nullptr.
const PictureFormat* formatOf(const char* name);

// Converts the picture `sourceName` into the container `targetName`:
// CONVERTED or one of the codes above. A source that starts with a format's
// signature is read as that format whatever its name; any other by its
// extension (an unknown extension and no signature: UNKNOWN_EXTENSION, as
// for such a name that cannot be opened). The target's folder is made when
// it is missing.
int convertPictureWithCode(const char* sourceName, const char* targetName);
// The same: 0 on success, -1 on any failure.
int convertPicture(const char* sourceName, const char* targetName);

// The temporary name a conversion writes before it renames over
// `targetName` (the same folder and file name, the extension ".$$$").
void temporaryTargetName(const char* targetName, char* name, int capacity);

// ---- Reading the source (buffered; for the readers) ----------------------------

// Makes `handle` the conversion's source and empties the read-ahead buffer.
void attachSource(int handle);
// Up to `count` bytes from the current position: the number read (0 at the
// end of the file or on a failure).
int32_t readSource(void* buffer, int32_t count);
// The next byte, or -1 at the end of the file.
int readSourceByte();
// The bytes already read ahead from the current position (read anew when
// none are left), for readers that decode straight from the buffer: their
// count, 0 at the end of the file. consumeSource then moves past `count`
// of them (at most that count).
int32_t peekSource(const uint8_t** bytes);
void consumeSource(int32_t count);
// The current position in the source.
int32_t sourcePosition();
// Skips `count` bytes forward: true when all of them were there.
bool skipSource(int32_t count);
// Moves to `offset` from the start or (DOS_SEEK_END) the end: the new
// position, or -1 (the position is then unchanged).
int32_t seekSource(int32_t offset, int from);
// The source file's length in bytes, or -1.
int32_t sourceLength();

// ---- RowAssembler ------------------------------------------------------------------

// Prepares rows of conversionState.width pixels (for an interlaced picture
// the whole picture, at most MAX_COLLECTED_PIXELS): 0, or -1 when the memory
// cannot be obtained.
constexpr int64_t MAX_COLLECTED_PIXELS = 16777216;
int beginRows();
// Adds one pixel; a completed row goes to writePictureRow (or to its place
// in the collected picture). Pixels after the last row are dropped.
int addPixel(uint8_t value);
// Adds `count` pixels in order: false once all rows are complete.
bool addPixels(const uint8_t* values, int32_t count);
// True once all rows are complete.
bool rowsComplete();
// Writes a partly filled last row (its rest zero) and zero rows up to the
// picture's height (for an interlaced picture: all rows, top to bottom),
// then releases the memory.
void finishRows();
