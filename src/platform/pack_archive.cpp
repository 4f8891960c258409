// Level pack archives through libzip.
#include "platform/pack_archive.h"

#include <zip.h>

#include <cstring>
#include <ctime>

namespace {

// Unix file types in the high half of a Unix-made entry's attributes.
constexpr uint32_t UNIX_TYPE_MASK = 0170000;
constexpr uint32_t UNIX_REGULAR = 0100000;
constexpr uint32_t UNIX_FOLDER = 0040000;
constexpr uint32_t UNIX_LINK = 0120000;
constexpr size_t READ_CHUNK = 65536;
// 2001-01-01 00:00 UTC: every entry of a written pack carries this date.
constexpr time_t PACK_ENTRY_TIME = 978307200;

zip_t* zipOf(PackArchive& archive) { return static_cast<zip_t*>(archive.zip); }

// Gives a description for a bad index too: when libzip cannot describe the entry, methodKnown is
// false and the rest keeps its defaults. openFromSource can thus push one element per index, and
// positions in the list stay equal to libzip's indexes.
PackArchiveEntry describeEntry(zip_t* zip, zip_uint64_t index) {
    PackArchiveEntry entry;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip, index, ZIP_FL_ENC_RAW, &stat) != 0) {
        entry.methodKnown = false;
        return entry;
    }
    // libzip sets a bit in valid for each field it has filled in. A field without its bit is not
    // read, and the entry keeps its default there.
    if ((stat.valid & ZIP_STAT_NAME) && stat.name) entry.name = stat.name;
    if (stat.valid & ZIP_STAT_SIZE) entry.size = stat.size;
    entry.isFolder = !entry.name.empty() && entry.name.back() == '/';
    if (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) entry.encrypted = stat.encryption_method != ZIP_EM_NONE;
    if (stat.valid & ZIP_STAT_COMP_METHOD) {
        entry.methodKnown = stat.comp_method == ZIP_CM_STORE || stat.comp_method == ZIP_CM_DEFLATE;
    }
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
        // The upper 16 bits hold the Unix mode. A link with mode 0120777 masks to 0120000. Type 0
        // means that no type was stored, so it does not count as special.
        uint32_t type = (attributes >> 16) & UNIX_TYPE_MASK;
        entry.isLink = type == UNIX_LINK;
        entry.isSpecial = type != 0 && type != UNIX_REGULAR && type != UNIX_FOLDER && type != UNIX_LINK;
    }
    return entry;
}

// Takes over the source: an opened archive owns it, and after a failed open it is still ours to
// free. Callers must not touch it afterwards.
int openFromSource(zip_source_t* source, PackArchive* archive) {
    zip_error_t error;
    zip_error_init(&error);
    // ZIP_CHECKCONS makes libzip compare the headers with one another and refuse an archive where
    // they disagree.
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!zip) {
        zip_source_free(source);
        return PACK_ARCHIVE_UNREADABLE;
    }
    archive->zip = zip;
    archive->entries.clear();
    zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; i++) archive->entries.push_back(describeEntry(zip, zip_uint64_t(i)));
    return PACK_ARCHIVE_OK;
}

bool addItem(zip_t* zip, const PackArchiveItem& item) {
    zip_int64_t index;
    if (!item.name.empty() && item.name.back() == '/') {
        // A folder entry has no data, so the item's bytes and hostPath are ignored. A folder name
        // added twice makes this call fail.
        index = zip_dir_add(zip, item.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
        // Neither source copies anything here. libzip reads the bytes or the file during
        // zip_close, so the items must stay alive and unchanged until then.
        zip_source_t* source = item.hostPath.empty()
                                   ? zip_source_buffer(zip, item.bytes.data(), item.bytes.size(), 0)
                                   : zip_source_file(zip, item.hostPath.c_str(), 0, -1);
        if (!source) return false;
        // With ZIP_FL_OVERWRITE a later file of the same name replaces the earlier one instead of
        // failing.
        index = zip_file_add(zip, item.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // zip_file_add takes the source over only when it succeeds.
            zip_source_free(source);
            return false;
        }
        if (zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0) return false;
    }
    if (index < 0) return false;
    return zip_file_set_mtime(zip, zip_uint64_t(index), PACK_ENTRY_TIME, 0) == 0;
}

}  // namespace

int openPackArchive(const std::string& path, PackArchive* archive) {
    // Closing first releases an archive that is still open, and leaves the struct closed and empty
    // if the new open fails.
    closePackArchive(archive);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &error);
    zip_error_fini(&error);
    if (!source) return PACK_ARCHIVE_UNREADABLE;
    return openFromSource(source, archive);
}

int openPackArchiveBytes(const uint8_t* bytes, size_t size, PackArchive* archive) {
    closePackArchive(archive);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(size ? bytes : nullptr, size, 0, &error);
    zip_error_fini(&error);
    if (!source) return PACK_ARCHIVE_UNREADABLE;
    return openFromSource(source, archive);
}

void closePackArchive(PackArchive* archive) {
    // zip_discard frees the archive without writing. The pointer is nulled next, so a second close
    // does not free it again.
    if (archive->zip) zip_discard(zipOf(*archive));
    archive->zip = nullptr;
    archive->entries.clear();
}

// Unpacks chunk by chunk into bytes, which ends up empty for every result but PACK_ARCHIVE_OK.
int readPackEntry(PackArchive& archive, size_t index, uint64_t limit, std::vector<uint8_t>* bytes) {
    bytes->clear();
    if (!archive.zip || index >= archive.entries.size()) return PACK_ARCHIVE_DAMAGED;
    zip_file_t* file = zip_fopen_index(zipOf(archive), index, 0);
    if (!file) return PACK_ARCHIVE_DAMAGED;
    int result = PACK_ARCHIVE_OK;
    std::vector<uint8_t> chunk(READ_CHUNK);
    for (;;) {
        zip_int64_t got = zip_fread(file, chunk.data(), chunk.size());
        if (got < 0) {
            result = PACK_ARCHIVE_DAMAGED;
            break;
        }
        if (got == 0) break;
        // Tested before the chunk is appended, so bytes never grows past limit. With a limit of
        // 100000, a first chunk of 65536 fits and a second of the same size would make 131072,
        // which ends the loop. Exactly limit bytes are accepted.
        if (bytes->size() + uint64_t(got) > limit) {
            result = PACK_ARCHIVE_TOO_LARGE;
            break;
        }
        bytes->insert(bytes->end(), chunk.begin(), chunk.begin() + got);
    }
    zip_fclose(file);
    // A stream can end cleanly and still differ from the size in its header. An entry without a
    // stored size counts as 0 here.
    if (result == PACK_ARCHIVE_OK && bytes->size() != archive.entries[index].size) result = PACK_ARCHIVE_DAMAGED;
    if (result != PACK_ARCHIVE_OK) bytes->clear();
    return result;
}

int writePackArchive(const std::string& path, const std::vector<PackArchiveItem>& items) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) return PACK_ARCHIVE_WRITE_FAILED;
    for (const PackArchiveItem& item : items) {
        if (!addItem(zip, item)) {
            // Nothing has been written to path yet, so giving up here leaves a file that was
            // already there as it was.
            zip_discard(zip);
            return PACK_ARCHIVE_WRITE_FAILED;
        }
    }
    // The items are read, compressed and written here. A failed zip_close leaves the archive open,
    // so it still has to be discarded.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return PACK_ARCHIVE_WRITE_FAILED;
    }
    return PACK_ARCHIVE_OK;
}
