// The zip archive of a level pack, read and written through libzip: the
// list of its entries with what their headers say, one entry's bytes read
// with a bound on how many may come out, and a new archive written from
// named byte runs and files. What the entries must be is the pack's own
// business (game/level_pack.h); this layer only reports what is there.
// Stands on libzip (and through it zlib).
//
// Results: 0 success; PACK_ARCHIVE_UNREADABLE (-1) the file cannot be
// opened or is no zip archive; PACK_ARCHIVE_TOO_LARGE (-2) an entry gives
// more bytes than the bound; PACK_ARCHIVE_DAMAGED (-3) an entry's data do not
// unpack (a CRC error, a broken stream, fewer bytes than its header says);
// PACK_ARCHIVE_WRITE_FAILED (-4) the new archive could not be written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int PACK_ARCHIVE_OK = 0;
constexpr int PACK_ARCHIVE_UNREADABLE = -1;
constexpr int PACK_ARCHIVE_TOO_LARGE = -2;
constexpr int PACK_ARCHIVE_DAMAGED = -3;
constexpr int PACK_ARCHIVE_WRITE_FAILED = -4;

// One entry as the archive's central directory describes it.
struct PackArchiveEntry {
    std::string name;          // the stored bytes, unconverted
    uint64_t size = 0;         // the size it says it unpacks to
    bool isFolder = false;     // the name ends in "/"
    bool isLink = false;       // made on a Unix system as a symbolic link
    bool isSpecial = false;    // made on a Unix system as neither file, folder nor link
    bool encrypted = false;
    bool methodKnown = true;   // stored or deflated: what libzip unpacks
};

struct PackArchive {
    void* zip = nullptr;  // libzip's archive, while open
    std::vector<PackArchiveEntry> entries;
};

// Opens the archive at a host path, or over bytes that must outlive it.
int openPackArchive(const std::string& path, PackArchive* archive);
int openPackArchiveBytes(const uint8_t* bytes, size_t size, PackArchive* archive);
void closePackArchive(PackArchive* archive);

// The whole of entry `index` into `bytes`: more than `limit` bytes (whatever
// the header says) give PACK_ARCHIVE_TOO_LARGE; the CRC is checked.
int readPackEntry(PackArchive& archive, size_t index, uint64_t limit, std::vector<uint8_t>* bytes);

// What goes into a new archive, in this order: a run of bytes, or the file
// at a host path (read when the archive is written), or a folder entry
// (a name ending in "/").
struct PackArchiveItem {
    std::string name;
    std::vector<uint8_t> bytes;
    std::string hostPath;  // when not empty, the item's bytes come from this file
};

// Writes the items as a new zip archive at `path`, deflated, every entry
// dated alike so that the same items give the same file. The archive is
// written beside `path` and renamed into place when whole.
int writePackArchive(const std::string& path, const std::vector<PackArchiveItem>& items);
