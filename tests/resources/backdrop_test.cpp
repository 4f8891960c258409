// The backdrop: pictures scaled to cover it, shaded from their green
// component, cut short or unusable (the wall of tile faces).
#include <gtest/gtest.h>

#include <cstring>

#include "resource_test_support.h"
#include "resources/backdrop.h"
#include "resources/z_archive.h"
#include "ui/bitmap.h"

using namespace resource_test;

namespace {

// The shade level each source pixel carries in these tests: a pattern in
// which a neighbouring row or column always differs.
int levelAt(int c, int r) { return (c * 7 + r * 13) % 64; }

// A kind-24 picture whose green byte is levelAt(c, r) << 2 plus noise in
// the low bits, with blue and red bytes that would give other shades.
ArchiveEntry trueColourPicture(int width, int height) {
    ArchiveEntry e;
    e.kind = 24;
    e.width = width;
    e.height = height;
    for (int r = 0; r < height; r++) {
        for (int c = 0; c < width; c++) {
            e.pixels.push_back(static_cast<uint8_t>(255 - levelAt(c, r)));        // blue
            e.pixels.push_back(static_cast<uint8_t>(levelAt(c, r) << 2 | (c & 3)));  // green
            e.pixels.push_back(static_cast<uint8_t>(levelAt(c, r) ^ 0x2A));       // red
        }
    }
    return e;
}

Bytes cut(Bytes bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

// The level whose picture the tests write.
constexpr int LEVEL = 12;

uint8_t backdropAt(int x, int y) { return bitmapPixels(backdropBuffer)[y * BACKDROP_WIDTH + x]; }

class BackdropTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        fs::create_directory("pictures");
        // Tile face 46 with a pattern of its own, for the fallback wall.
        setBitmapSize(residentTiles[FALLBACK_TILE_CODE], 20, 26);
        for (int i = 0; i < 520; i++) bitmapPixels(residentTiles[FALLBACK_TILE_CODE])[i] = static_cast<uint8_t>(i % 251);
        std::memset(backdropBuffer, 0x33, sizeof backdropBuffer);
    }
    void writeLevelPicture(const Bytes& bytes) { writeBytes("pictures/12.z", bytes); }

    bool showsFallbackWall() {
        if (bitmapWidth(backdropBuffer) != 275 || bitmapHeight(backdropBuffer) != 200) return false;
        const uint8_t* face = bitmapPixels(residentTiles[FALLBACK_TILE_CODE]);
        // Faces repeat unscaled from the top left. 275 is 13 faces of 20 plus 15 pixels and 200 is
        // 7 faces of 26 plus 18 rows, so the last column and row of faces are cut.
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 275; x++)
                if (backdropAt(x, y) != face[(y % 26) * 20 + x % 20]) return false;
        return true;
    }
};

TEST_F(BackdropTest, PicturesAreScaledToCoverTheBackdrop) {
    // The backdrop pixel (x, y) shows source pixel (x * step / span, y * step / span).
    struct Case {
        int width, height, step, span;
    } cases[] = {
        {275, 200, 200, 200},  // one to one
        {320, 200, 200, 200},  // one to one, the right 45 columns cut
        {640, 480, 640, 275},  // 207 rows, the last 7 cut
        {100, 100, 100, 275},  // enlarged by 2.75
        {3000, 50, 50, 200},   // a wide strip: the height fits
        {50, 3000, 50, 275},   // a tall strip: the width fits
        {51, 77, 51, 275},
        {50, 50, 50, 275},     // the smallest picture used
    };
    for (const Case& c : cases) {
        ArchiveEntry picture = trueColourPicture(c.width, c.height);
        picture.mask[1] = 0x7C;  // four different mask bytes
        writeLevelPicture(archiveBytes({picture}));
        prepareBackdrop(LEVEL);
        ASSERT_EQ(bitmapWidth(backdropBuffer), 275);
        ASSERT_EQ(bitmapHeight(backdropBuffer), 200);
        int mismatches = 0;
        for (int y = 0; y < 200; y++) {
            for (int x = 0; x < 275; x++) {
                int expected = SHADE_BASE + levelAt(x * c.step / c.span, y * c.step / c.span);
                if (backdropAt(x, y) != expected && mismatches++ < 3) {
                    ADD_FAILURE() << c.width << "x" << c.height << " at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << c.width << "x" << c.height;
    }
}

TEST_F(BackdropTest, EnlargedPictureRepeatsColumnsThreeThreeThreeTwo) {
    writeLevelPicture(archiveBytes({trueColourPicture(100, 100)}));
    prepareBackdrop(LEVEL);
    // Row 0: source columns 0, 1, 2, 3 give 3, 3, 3 and 2 output columns.
    const int expectedColumns[11] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3};
    for (int x = 0; x < 11; x++) EXPECT_EQ(backdropAt(x, 0), SHADE_BASE + levelAt(expectedColumns[x], 0)) << x;
    // The bottom row shows source row 72: only the top 73 rows are used.
    EXPECT_EQ(backdropAt(0, 199), SHADE_BASE + levelAt(0, 72));
}

TEST_F(BackdropTest, IndexedPicturesAreShadedByTheirPalettesGreen) {
    ArchiveEntry picture = indexedEntry(275, 200, [](int c, int) { return c % 4; });
    for (int i = 0; i < 768; i++) picture.palette[i] = 0x55;  // red and blue are ignored
    picture.palette[0 * 3 + 1] = 0xFF;
    picture.palette[1 * 3 + 1] = 0x00;
    picture.palette[2 * 3 + 1] = 0x83;
    picture.palette[3 * 3 + 1] = 0x04;
    writeLevelPicture(archiveBytes({picture}));
    prepareBackdrop(LEVEL);
    EXPECT_EQ(backdropAt(0, 0), 168);
    EXPECT_EQ(backdropAt(1, 0), 105);
    EXPECT_EQ(backdropAt(2, 199), 105 + 0x20);
    EXPECT_EQ(backdropAt(3, 100), 106);
    EXPECT_EQ(shadeMap[4], 105 + (0x55 >> 2));
}

TEST_F(BackdropTest, ShadeMapOfStoredPalette) {
    uint8_t mask[4] = {0x01, 0x40, 0x7F, 0x10};
    uint8_t palette[768];
    // The palette is passed still masked. Green bytes sit at 3 * i + 1, so they meet all four mask
    // bytes; green of entry 100 is 301 & 0xFF = 45, which gives shade 116.
    for (int i = 0; i < 768; i++) palette[i] = static_cast<uint8_t>(i) ^ mask[i % 4];
    buildShadeMap(8, palette, mask);
    for (int i = 0; i < 256; i++) ASSERT_EQ(shadeMap[i], 105 + (((3 * i + 1) & 0xFF) >> 2)) << i;
    // For kind 24 the index is the green byte itself, and the palette must have no influence.
    buildShadeMap(24, palette, mask);
    for (int v = 0; v < 256; v++) ASSERT_EQ(shadeMap[v], 105 + (v >> 2)) << v;
}

TEST_F(BackdropTest, UnusablePicturesGiveTheWallOfTileFaces) {
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"width 49", archiveBytes({trueColourPicture(49, 100)})},
        {"width 3001", archiveBytes({trueColourPicture(3001, 50)})},
        {"height 49", archiveBytes({trueColourPicture(100, 49)})},
        {"height 3001", archiveBytes({trueColourPicture(50, 3001)})},
        {"short header", cut(archiveBytes({trueColourPicture(60, 60)}), 30)},
        {"palette cut", cut(archiveBytes({indexedEntry(60, 60, [](int, int) { return 0; })}), 400)},
        {"kind 16", [] {
             ArchiveEntry e = trueColourPicture(60, 60);
             e.kind = 16;
             return archiveBytes({e});
         }()},
    };
    for (const Case& c : cases) {
        writeLevelPicture(c.file);
        std::memset(backdropBuffer, 0x33, sizeof backdropBuffer);
        prepareBackdrop(LEVEL);
        EXPECT_TRUE(showsFallbackWall()) << c.what;
    }
    fs::remove("pictures/12.z");
    std::memset(backdropBuffer, 0x33, sizeof backdropBuffer);
    prepareBackdrop(LEVEL);
    EXPECT_TRUE(showsFallbackWall()) << "no picture";
}

TEST_F(BackdropTest, EntryCountIsNotExamined) {
    writeLevelPicture(archiveBytes({trueColourPicture(275, 200)}, 0));
    prepareBackdrop(LEVEL);
    EXPECT_EQ(backdropAt(10, 10), SHADE_BASE + levelAt(10, 10));
}

TEST_F(BackdropTest, PictureEndingEarlyStopsAtTheLastWholeRow) {
    Bytes file = archiveBytes({trueColourPicture(275, 200)});
    file.resize(22 + 15 + 50 * 275 * 3 + 100);  // 50 rows and part of one
    writeLevelPicture(file);
    prepareBackdrop(LEVEL);
    EXPECT_EQ(backdropAt(7, 49), SHADE_BASE + levelAt(7, 49));
    for (int y : {50, 51, 199}) EXPECT_EQ(backdropAt(7, y), SHADE_BASE) << y;
}

TEST_F(BackdropTest, OpenLevelPictureKeepsTheHeaderAndStopsAtTheBody) {
    ArchiveEntry picture = indexedEntry(60, 55, [](int, int) { return 0; });
    picture.extraLength = 3;
    writeLevelPicture(archiveBytes({picture}));
    int width = 0, height = 0;
    int handle = openLevelPicture(LEVEL, &width, &height);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(width, 60);
    EXPECT_EQ(height, 55);
    EXPECT_EQ(levelPictureHeader.kind, 8);
    EXPECT_EQ(Bytes(levelPictureHeader.mask, levelPictureHeader.mask + 4), Bytes(picture.mask, picture.mask + 4));
    uint8_t first;
    ASSERT_EQ(dosRead(handle, &first, 1), 1);
    EXPECT_EQ(first ^ picture.mask[0], picture.palette[0]);
    dosClose(handle);
    EXPECT_EQ(openLevelPicture(LEVEL + 1, &width, &height), -1);
}

}  // namespace
