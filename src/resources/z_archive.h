// The masked picture container ("RESOURCE.Z" and the level pictures): its
// byte layout, the entry loader, the resident graphics loaded at start-up,
// the shared palette buffer and the game palette, and the writing side (the
// PictureWriter for single-entry pictures, writeArchive for many entries).
// Stands on the DOS file layer, the random generator (fresh masks), the
// bitmaps, the video driver (the DAC), the scratch buffer and the pointer.
//
// File: 16 reserved bytes, entryCount (signed 16-bit), then one 32-bit
// offset per entry. Entry: a 15-byte header (kind, four mask bytes, masked
// width, height and origin, unmasked extraLength), extraLength bytes to
// skip, for kind 8 a masked 768-byte palette of 8-bit components, then the
// rows, each masked from its own first byte. Numbers are little-endian.
//
// Results: 0 or a positive size on success; Z_READ_FAILED (-2) the file
// cannot be opened or read, the entry is not kind 8, or it does not fit its
// destination; Z_ENTRY_OUT_OF_RANGE (-3) no such entry.
#pragma once

#include <cstdint>

constexpr int Z_FILE_HEADER_SIZE = 18;
constexpr int Z_ENTRY_COUNT_OFFSET = 16;
constexpr int Z_ENTRY_HEADER_SIZE = 15;
constexpr int Z_MASK_SIZE = 4;
constexpr int Z_KIND_INDEXED = 8;       // one palette index per pixel, a palette first
constexpr int Z_KIND_TRUE_COLOUR = 24;  // blue, green, red per pixel, no palette
constexpr int PALETTE_SIZE = 768;       // 256 entries of red, green, blue
constexpr int PALETTE_COLOURS = 256;
constexpr int Z_ROW_BUFFER_SIZE = 650;  // the loader's row buffer: widest loadable entry

constexpr int32_t Z_READ_FAILED = -2;
constexpr int32_t Z_ENTRY_OUT_OF_RANGE = -3;

// The file header as read.
struct ZArchive {
    int16_t entryCount;
};

// An entry header with its fields unmasked.
struct ZEntryHeader {
    uint8_t kind;
    uint8_t mask[Z_MASK_SIZE];
    uint16_t width;
    uint16_t height;
    uint16_t originX;
    uint16_t originY;
    uint16_t extraLength;
};

// XORs byte i of the run with mask[i mod 4], in place; twice restores it.
void applyMask(uint8_t* bytes, int32_t length, const uint8_t mask[Z_MASK_SIZE]);

// The 15 header bytes as stored, and back (masking the sizes and origins).
void decodeEntryHeader(const uint8_t stored[Z_ENTRY_HEADER_SIZE], ZEntryHeader* header);
void encodeEntryHeader(const ZEntryHeader& header, uint8_t stored[Z_ENTRY_HEADER_SIZE]);

// Bytes per pixel row of an entry (0 for an unknown kind).
int32_t entryRowLength(const ZEntryHeader& header);
// Bytes an entry takes in its file: header, extra bytes, palette and rows.
int64_t entryStoredSize(const ZEntryHeader& header);

// Reading an open archive (used by the loader, the backdrop and the tools).
// Reads the 18-byte file header: 0 or Z_READ_FAILED.
int readArchiveHeader(int handle, ZArchive* archive);
// Reads the header of entry n (n from 1, the count not examined) and leaves
// the file at the entry's body, past the extra bytes: 0 or Z_READ_FAILED.
int seekEntry(int handle, int n, ZEntryHeader* header);
// The palette of a kind-8 entry, unmasked, still 8-bit: 0 or Z_READ_FAILED.
int readEntryPalette(int handle, const ZEntryHeader& header, uint8_t palette[PALETTE_SIZE]);
// The next row (entryRowLength bytes), unmasked: 0 or Z_READ_FAILED.
int readEntryRow(int handle, const ZEntryHeader& header, uint8_t* row);

// Loads entry n of the archive `name` (letter case ignored, the extension
// forced to ".z") as a Bitmap into `bitmap`, which holds `capacity` bytes,
// and its palette, in 6-bit components, into `palette`. Gives width x height,
// Z_READ_FAILED (also for an entry wider than the row buffer or larger than
// the destination, which is then left as it was) or Z_ENTRY_OUT_OF_RANGE.
int32_t loadEntry(const char* name, int n, uint8_t palette[PALETTE_SIZE], uint8_t* bitmap,
                  int32_t capacity);

// Loads entry n into scratchBuffer (palette into sharedPalette) and draws it
// opaque at (x, y) with the pointer hidden. Nothing is drawn when the load
// fails; the load's result is given back.
int32_t showEntry(int x, int y, const char* name, int n);

// ---- Resident graphics ---------------------------------------------------------

constexpr const char* RESOURCE_ARCHIVE = "RESOURCE.Z";

constexpr int RESIDENT_TILE_COUNT = 48;       // entries 1..48: the face of code n - 1
constexpr int TILE_SLOT_SIZE = 530;           // 20 x 26 and the header
constexpr int FIRST_TILE_ENTRY = 1;
constexpr int FALLBACK_TILE_CODE = 46;        // entry 47 walls the backdrop without a picture
constexpr int COUNTER_ICON_COUNT = 4;         // entries 54..57: counters of buttons 92..95
constexpr int COUNTER_ICON_SLOT_SIZE = 60;
constexpr int FIRST_COUNTER_ICON_ENTRY = 54;
constexpr int PATH_MARKER_ENTRY = 58;
constexpr int PATH_MARKER_SLOT_SIZE = 68;     // up to 8 x 8 and the header
constexpr int REMOVAL_FRAME_COUNT = 12;       // entries 59..70, 29 x 33, pixel 0 transparent
constexpr int REMOVAL_FRAME_SLOT_SIZE = 965;
constexpr int FIRST_REMOVAL_FRAME_ENTRY = 59;
constexpr int GAME_PALETTE_ENTRY = 70;        // its palette is the game palette

extern uint8_t residentTiles[RESIDENT_TILE_COUNT][TILE_SLOT_SIZE];
extern uint8_t counterIcons[COUNTER_ICON_COUNT][COUNTER_ICON_SLOT_SIZE];
extern uint8_t pathMarker[PATH_MARKER_SLOT_SIZE];
extern uint8_t removalFrames[REMOVAL_FRAME_COUNT][REMOVAL_FRAME_SLOT_SIZE];

// The palette (6-bit components) of the entry loaded last by showEntry,
// loadResidentResources or restoreGamePalette.
extern uint8_t sharedPalette[PALETTE_SIZE];

// Loads every resident slot from "RESOURCE.Z" in entry order and applies the
// palette of entry 70 to the DAC: 0, or -1 as soon as one entry fails (the
// slots loaded so far stay).
int loadResidentResources();

// Loads entry 70 into scratchBuffer and applies its palette to all 256 DAC
// entries: 0, or the load's failure (the DAC then left as it was).
int32_t restoreGamePalette();

// Loads all 256 DAC entries from sharedPalette.
void applySharedPalette();

// ---- Writing -------------------------------------------------------------------------

// The PictureWriter: one single-entry picture file (its entry at offset 22)
// written to an open handle. beginPicture writes the file and entry headers
// with a fresh mask and, for kind 8, the palette (768 bytes of 8-bit
// components); writePictureRow then appends one row (width bytes for kind 8,
// 3 x width for kind 24), masked from its first byte.
void beginPicture(int handle, int kind, int width, int height, int originX, int originY,
                  const uint8_t* palette);
void writePictureRow(const uint8_t* row, int32_t length);
// True when a write since the last beginPicture failed or was cut short.
bool pictureWriteFailed();

// One entry to write with writeArchive: pixels are height rows of
// entryRowLength bytes; palette is 768 bytes of 8-bit components (kind 8).
struct ZPictureEntry {
    int kind;
    int width;
    int height;
    int originX;
    int originY;
    const uint8_t* palette;
    const uint8_t* pixels;
};

constexpr int Z_CREATE_FAILED = -1;
constexpr int Z_WRITE_FAILED = -2;
constexpr int Z_BAD_ENTRY = -3;

// Creates the archive `name` with the entries in order, each with a fresh
// mask: 0, Z_CREATE_FAILED, Z_WRITE_FAILED, or Z_BAD_ENTRY (no entries, too
// many, an unknown kind or a size outside 0..65535; nothing is created).
int writeArchive(const char* name, const ZPictureEntry* entries, int count);
