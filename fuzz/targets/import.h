// Fuzz targets: the picture conversion of each foreign format on a fuzzed
// source file. A conversion that succeeds leaves a container of a size the
// game can show whose entry holds no more than it announces; one that fails (also by
// writing more than the limit below) leaves the earlier target as it was;
// neither leaves its temporary file behind.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "import/conversion.h"
#include "import/photo_fit.h"
#include "import/photo_reader.h"
#include "import/stb_decoder.h"
#include "resources/z_archive.h"

namespace fuzz_import {

constexpr const char* TARGET_NAME = "OUT.Z";
constexpr const char* TEMPORARY_NAME = "OUT.$$$";
constexpr uint8_t EARLIER_TARGET[] = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
// Beyond this much written, writes fail as on a full disk. A conversion
// never comes near it: it refuses any picture larger than 3000 x 3000, and
// the container check below insists on that size.
constexpr int64_t WRITE_LIMIT = 32 << 20;

inline std::uintmax_t fileSize(const char* name) {
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(name, error);
    return error ? 0 : size;
}

// The converted container: one entry of a known kind, its headers whole,
// then whole rows, at most as many as the header announces (a source
// without image data gives none). A PNG or JPEG is fitted to what the
// viewer shows whole.
inline void checkContainer(bool fittedToTheView) {
    int handle = dosOpen(TARGET_NAME, DOS_READ);
    if (handle < 0) std::abort();
    ZArchive archive;
    ZEntryHeader header;
    if (readArchiveHeader(handle, &archive) != 0 || archive.entryCount != 1 || seekEntry(handle, 1, &header) != 0)
        std::abort();
    dosClose(handle);
    if (header.kind != Z_KIND_INDEXED && header.kind != Z_KIND_TRUE_COLOUR) std::abort();
    if (header.width < MIN_IMPORT_SIDE || header.width > MAX_IMPORT_SIDE || header.height < MIN_IMPORT_SIDE ||
        header.height > MAX_IMPORT_SIDE)
        std::abort();
    int64_t rowLength = entryRowLength(header);
    int64_t headers = Z_FILE_HEADER_SIZE + 4 + entryStoredSize(header) - rowLength * header.height;
    int64_t rowBytes = static_cast<int64_t>(fileSize(TARGET_NAME)) - headers;
    if (rowBytes < 0 || rowBytes > rowLength * header.height) std::abort();
    if (rowLength > 0 && rowBytes % rowLength != 0) std::abort();
    if (!fittedToTheView) return;
    PictureSize most = header.kind == Z_KIND_INDEXED ? fitPalette(header.width, header.height)
                                                     : fitTrueColour(header.width, header.height);
    if (most.width != header.width || most.height != header.height) std::abort();
}

inline void checkUntouched() {
    if (fileSize(TARGET_NAME) != sizeof EARLIER_TARGET) std::abort();
}

}  // namespace fuzz_import

// extension: ".GIF", ".PCX", ".BMP", ".TGA", ".GPM", ".PUT", ".PNG" or ".JPG".
inline int fuzzImport(const char* extension, const uint8_t* data, size_t size) {
    using namespace fuzz_import;
    fuzz_support::beginInput();
    std::string source = std::string("SOURCE") + extension;
    fuzz_support::writeInputFile(source, data, size);
    fuzz_support::writeInputFile(TARGET_NAME, EARLIER_TARGET, sizeof EARLIER_TARGET);
    // What conversions keep from one to the next starts the same every time.
    std::memset(importPalette, 0, sizeof importPalette);
    std::memset(importRowBuffer, 0, sizeof importRowBuffer);
    std::memset(&conversionState, 0, sizeof conversionState);

    dosSetWriteLimit(WRITE_LIMIT);
    int result = convertPictureWithCode(source.c_str(), TARGET_NAME);
    dosSetWriteLimit(-1);
    // No decoding holds more than an import allows.
    if (decodingPeakBytes() > MAX_DECODING_BYTES) std::abort();
    if (result == CONVERTED) {
        bool photo = std::strcmp(extension, ".PNG") == 0 || std::strcmp(extension, ".JPG") == 0;
        checkContainer(photo);
    } else if (result == CONVERSION_HEADER_REFUSED || result == CONVERSION_BODY_FAILED ||
               result == CONVERSION_TARGET_UNWRITABLE) {
        checkUntouched();
    } else {
        std::abort();  // nothing else can go wrong with a readable source and a writable folder
    }
    if (std::filesystem::exists(TEMPORARY_NAME)) std::abort();
    dosCloseAll();
    return 0;
}

inline int fuzzImportGif(const uint8_t* data, size_t size) { return fuzzImport(".GIF", data, size); }
inline int fuzzImportPcx(const uint8_t* data, size_t size) { return fuzzImport(".PCX", data, size); }
inline int fuzzImportBmp(const uint8_t* data, size_t size) { return fuzzImport(".BMP", data, size); }
inline int fuzzImportTga(const uint8_t* data, size_t size) { return fuzzImport(".TGA", data, size); }
inline int fuzzImportGpm(const uint8_t* data, size_t size) { return fuzzImport(".GPM", data, size); }
inline int fuzzImportPut(const uint8_t* data, size_t size) { return fuzzImport(".PUT", data, size); }
inline int fuzzImportPng(const uint8_t* data, size_t size) { return fuzzImport(".PNG", data, size); }
inline int fuzzImportJpeg(const uint8_t* data, size_t size) { return fuzzImport(".JPG", data, size); }
