// A small picture archive with every entry the play screen and the
// resident slots load, for the tests of play that need no real artwork.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "resources/z_archive.h"

// Tiles 1..48 of 20 x 26 (face n filled with colour 10 + n), 7 x 7 pips,
// 29 x 33 removal frames, small panels; palette entry c is (c, 255 - c, 3c).
inline void writePlayTestArchive() {
    constexpr int ENTRY_COUNT = 72;
    std::vector<uint8_t> palette(768);
    for (int c = 0; c < 256; ++c) {
        palette[3 * c] = static_cast<uint8_t>(c);
        palette[3 * c + 1] = static_cast<uint8_t>(255 - c);
        palette[3 * c + 2] = static_cast<uint8_t>(3 * c);
    }
    std::vector<std::vector<uint8_t>> pixels(ENTRY_COUNT);
    std::vector<ZPictureEntry> entries(ENTRY_COUNT);
    for (int n = 1; n <= ENTRY_COUNT; ++n) {
        int width = 4, height = 4;
        if (n <= RESIDENT_TILE_COUNT) width = 20, height = 26;
        if (n >= FIRST_COUNTER_ICON_ENTRY && n < FIRST_COUNTER_ICON_ENTRY + COUNTER_ICON_COUNT) width = 7, height = 7;
        if (n >= FIRST_REMOVAL_FRAME_ENTRY && n <= GAME_PALETTE_ENTRY) width = 29, height = 33;
        pixels[n - 1].assign(static_cast<size_t>(width * height), static_cast<uint8_t>(10 + n));
        entries[n - 1] = ZPictureEntry{Z_KIND_INDEXED, width, height, 0, 0, palette.data(), pixels[n - 1].data()};
    }
    ASSERT_EQ(writeArchive(RESOURCE_ARCHIVE, entries.data(), ENTRY_COUNT), 0);
}

