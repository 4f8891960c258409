// The fixture of the fixed screens (the play screen, the level manager's
// frame, the main menu and the title): a scratch folder for a small
// "RESOURCE.Z" whose entries the screens load, the host in graphics with
// sound on and a fresh game state, and ways to read back what they drew.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/board.h"
#include "input/pointer.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "platform/speaker.h"
#include "resources/z_archive.h"
#include "sound/speaker_effects.h"
#include "ui/bitmap.h"
#include "ui/font.h"
#include "ui/screen_driver.h"

#include "support/scratch_folder.h"
#include "support/test_host.h"

namespace fixed_screens {

using Bytes = std::vector<uint8_t>;

inline uint8_t screenAt(int x, int y) { return displayMemory()[y * 320 + x]; }
inline Bytes screenCopy() { return Bytes(displayMemory(), displayMemory() + 64000); }
inline Bytes dacCopy() {
    Bytes dac(768);
    getDacBlock(0, 256, dac.data());
    return dac;
}

inline void fillScreenWithPattern() {
    for (int i = 0; i < 64000; i++) displayMemory()[i] = static_cast<uint8_t>((i * 13 + i / 320) % 251 + 1);
}

// True when the 5 x 7 cell at (x, y) shows the character in colour 223 on 0.
inline bool cellShows(int x, int y, char ch) {
    const uint8_t* glyph = glyphOf(ch);
    for (int r = 0; r < 7; r++)
        for (int c = 0; c < 5; c++)
            if (screenAt(x + c, y + r) != (glyph[r * 5 + c] ? 223 : 0)) return false;
    return true;
}

inline bool fieldShows(int x, int y, const std::string& text) {
    for (size_t i = 0; i < text.size(); i++)
        if (!cellShows(x + 6 * static_cast<int>(i), y, text[i])) return false;
    return true;
}

// The pixel (c, r) of fixture entry n: never 0, distinct per entry.
inline uint8_t fixturePixel(int n, int c, int r) { return static_cast<uint8_t>((n * 5 + c + 3 * r) % 200 + 20); }

// The title's palette, 8-bit as stored; entry i is (4i, 255 - 4i, 2i) mod 256.
inline Bytes titlePalette() {
    Bytes palette(768);
    for (int i = 0; i < 256; i++) {
        palette[3 * i] = static_cast<uint8_t>(4 * i);
        palette[3 * i + 1] = static_cast<uint8_t>(255 - 4 * i);
        palette[3 * i + 2] = static_cast<uint8_t>(2 * i);
    }
    return palette;
}

// A RESOURCE.Z with the entries the fixed screens load (49..52, 71, 73..76)
// in their sizes; every other entry is one pixel.
inline void writeFixtureArchive() {
    struct Size {
        int n, width, height;
    } sizes[] = {{49, 45, 63}, {50, 45, 137}, {51, 45, 117}, {52, 45, 83}, {71, 320, 200},
                 {73, 320, 200}, {74, 207, 49}, {75, 297, 20}, {76, 209, 20}};
    std::vector<Bytes> pixels(76);
    std::vector<ZPictureEntry> entries(76);
    static Bytes palette = titlePalette();
    for (int n = 1; n <= 76; n++) {
        int width = 1, height = 1;
        for (const Size& s : sizes)
            if (s.n == n) width = s.width, height = s.height;
        Bytes& p = pixels[n - 1];
        p.resize(static_cast<size_t>(width) * height);
        for (int r = 0; r < height; r++)
            for (int c = 0; c < width; c++) p[r * width + c] = fixturePixel(n, c, r);
        if (n == 74 || n == 75 || n == 76) {
            // Sparse shapes: only every third pixel set.
            for (size_t i = 0; i < p.size(); i++) p[i] = (i % 3 == 0) ? 1 : 0;
        }
        entries[n - 1] = ZPictureEntry{8, width, height, 0, 0, palette.data(), p.data()};
    }
    ASSERT_EQ(writeArchive("RESOURCE.Z", entries.data(), 76), 0);
}

// Pip k: a 7 x 8 block of colour 200 + k (the size its slot holds).
inline void setPipIcons() {
    for (int k = 0; k < 4; k++) {
        setBitmapSize(counterIcons[k], 7, 8);
        std::memset(bitmapPixels(counterIcons[k]), 200 + k, 56);
    }
}

class FixedScreenTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        startScreenTestHost();
        resetGameState();
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_screens_"));
    }
    void TearDown() override {
        leaveScratchFolder();
        for (auto& icon : counterIcons) std::memset(icon, 0, sizeof icon);
        stopScreenTestHost();
    }
};

}  // namespace fixed_screens
