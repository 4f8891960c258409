// Fuzz target: the entry loader and the resident graphics on a fuzzed
// "RESOURCE.Z". Each load goes into a heap buffer of exactly the capacity
// it is given, so that a write past it is caught; the resident slots are
// checked to hold bitmaps that fit them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "resources/z_archive.h"
#include "ui/bitmap.h"

namespace fuzz_z_archive {

inline void checkLoad(int32_t result, const uint8_t* bitmap, int32_t capacity) {
    if (result < 0) {
        if (result != Z_READ_FAILED && result != Z_ENTRY_OUT_OF_RANGE) std::abort();
        return;
    }
    int32_t pixels = bitmapWidth(bitmap) * bitmapHeight(bitmap);
    if (pixels != result || BITMAP_HEADER_SIZE + pixels > capacity) std::abort();
}

inline void loadInto(int n, int32_t capacity) {
    auto bitmap = std::make_unique<uint8_t[]>(static_cast<size_t>(capacity));
    auto palette = std::make_unique<uint8_t[]>(PALETTE_SIZE);
    checkLoad(loadEntry("RESOURCE", n, palette.get(), bitmap.get(), capacity), bitmap.get(), capacity);
}

template <size_t COUNT, size_t SIZE>
void checkSlots(const uint8_t (&slots)[COUNT][SIZE]) {
    for (const auto& slot : slots) {
        if (bitmapBytes(bitmapWidth(slot), bitmapHeight(slot)) > static_cast<int>(SIZE)) std::abort();
    }
}

inline void clearResidentSlots() {
    std::memset(residentTiles, 0, sizeof residentTiles);
    std::memset(counterIcons, 0, sizeof counterIcons);
    std::memset(pathMarker, 0, sizeof pathMarker);
    std::memset(removalFrames, 0, sizeof removalFrames);
}

}  // namespace fuzz_z_archive

inline int fuzzZArchive(const uint8_t* data, size_t size) {
    using namespace fuzz_z_archive;
    fuzz_support::beginInput();
    fuzz_support::writeInputFile(RESOURCE_ARCHIVE, data, size);
    int16_t count = size >= Z_FILE_HEADER_SIZE ? static_cast<int16_t>(data[16] | data[17] << 8) : 0;
    for (int n : {0, 1, 2, 3, static_cast<int>(count), count + 1}) {
        loadInto(n, TILE_SLOT_SIZE);
        loadInto(n, 64);
    }
    loadInto(1, BITMAP_MAX_BYTES);
    clearResidentSlots();
    int result = loadResidentResources();
    if (result != 0 && result != -1) std::abort();
    checkSlots(residentTiles);
    checkSlots(counterIcons);
    checkSlots(removalFrames);
    if (bitmapBytes(bitmapWidth(pathMarker), bitmapHeight(pathMarker)) > PATH_MARKER_SLOT_SIZE) std::abort();
    restoreGamePalette();
    dosCloseAll();
    return 0;
}
