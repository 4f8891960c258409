// Fuzz target: the backdrop of a level built from a fuzzed level picture
// ("PICTURES\<level>.Z"), once for each of a few levels' names.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "resources/backdrop.h"
#include "resources/z_archive.h"
#include "ui/bitmap.h"

inline int fuzzBackdrop(const uint8_t* data, size_t size) {
    fuzz_support::beginInput();
    fuzz_support::writeInputFile("PICTURES/7.Z", data, size);
    // The wall's tile face: a 20 x 26 face of colour 9.
    std::memset(residentTiles[FALLBACK_TILE_CODE], 9, TILE_SLOT_SIZE);
    setBitmapSize(residentTiles[FALLBACK_TILE_CODE], 20, 26);
    prepareBackdrop(7);
    if (bitmapWidth(backdropBuffer) != BACKDROP_WIDTH || bitmapHeight(backdropBuffer) != BACKDROP_HEIGHT) std::abort();
    int width = 0;
    int height = 0;
    int handle = openLevelPicture(7, &width, &height);
    if (handle >= 0) {
        if (width < MIN_PICTURE_SIDE || width > MAX_PICTURE_SIDE || height < MIN_PICTURE_SIDE ||
            height > MAX_PICTURE_SIDE) {
            std::abort();
        }
        dosClose(handle);
    }
    prepareBackdrop(8);  // no such picture: the wall
    dosCloseAll();
    return 0;
}
