// The level pictures the build draws into the data folder: their files,
// sizes and kinds, the contrast of the green channel that shades the
// backdrop, that they differ, that the backdrop uses them, and that with the
// data set's RESOURCE.CFG each fills the viewer's screen in its own colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/board.h"
#include "platform/display.h"
#include "platform/dos_file.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "resources/backdrop.h"
#include "resources/picture_viewer.h"
#include "resources/z_archive.h"
#include "shell/startup.h"
#include "ui/bitmap.h"

#include "support/scratch_folder.h"

namespace {

// Checks the thirty level pictures at three depths: the bytes of each file, the green values the
// game's entry reader gets from it, and the backdrop the game makes of it. readGreen turns a file
// into one green value per pixel, and spread and thumbnail boil these down to numbers that are
// held against fixed limits. The planned kinds and sizes are written out here, so a change to the
// pictures needs the same change in planned. The last test works through the global game state and
// the working directory, and puts both back at its end.
constexpr int PICTURE_COUNT = 30;
// Used twice: as the offset stored right after the file header, and as the start of the expected
// file size.
constexpr int BUILT_IN_ENTRY_OFFSET = 22;
// Below this spread (standard deviation of green, 0..255) a picture is no
// more than a flat wash behind the board.
constexpr double MIN_GREEN_SPREAD = 24.0;
// Two pictures whose 32 x 20 green thumbnails differ by less than this on
// average (0..255) would look alike behind the board.
constexpr double MIN_THUMBNAIL_DIFFERENCE = 12.0;
// The planned sizes divide evenly into this grid: a cell covers 10 x 10 pixels of a 320 x 200
// picture and 20 x 24 of a 640 x 480 one.
constexpr int THUMB_W = 32;
constexpr int THUMB_H = 20;

struct PlannedPicture {
    int width;
    int height;
    int kind;
};

PlannedPicture planned(int n) {
    switch (n) {
        case 5: case 26: return {640, 480, Z_KIND_TRUE_COLOUR};
        case 8: case 16: return {320, 240, Z_KIND_TRUE_COLOUR};
        default: return {320, 200, Z_KIND_INDEXED};
    }
}

std::string picturePath(int n) { return std::string(PAIRPIX_DATA_DIR) + "/PICTURES/" + std::to_string(n) + ".Z"; }

// The top byte is widened before its shift, because a value of 128 or more would not fit a signed
// int.
uint32_t little32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

// The green component of every pixel, read with the game's entry reader.
struct GreenPicture {
    ZEntryHeader header{};
    std::vector<uint8_t> green;
};

// Appends to picture->green, so the caller passes a fresh picture. Once a step fails, ok skips the
// rest, but the handle is still closed.
bool readGreen(const std::string& path, GreenPicture* picture) {
    int handle = dosOpen(path.c_str(), DOS_READ);
    if (handle < 0) return false;
    ZArchive archive;
    bool ok = readArchiveHeader(handle, &archive) == 0 && archive.entryCount == 1 &&
              seekEntry(handle, 1, &picture->header) == 0;
    uint8_t palette[PALETTE_SIZE] = {};
    if (ok && picture->header.kind == Z_KIND_INDEXED) ok = readEntryPalette(handle, picture->header, palette) == 0;
    // After a failure the header may not be filled in, so its row length is not used.
    std::vector<uint8_t> row(ok ? size_t(entryRowLength(picture->header)) : 0);
    for (int y = 0; ok && y < picture->header.height; y++) {
        ok = readEntryRow(handle, picture->header, row.data()) == 0;
        for (int x = 0; ok && x < picture->header.width; x++) {
            // Green is the middle one of three components: palette index 10 takes palette[31], and
            // true-colour pixel 10 takes row[31].
            picture->green.push_back(picture->header.kind == Z_KIND_INDEXED ? palette[3 * row[size_t(x)] + 1]
                                                                             : row[3 * size_t(x) + 1]);
        }
    }
    dosClose(handle);
    return ok;
}

// Every pixel as red, green, blue: through the palette at the DAC's six bits
// (kind 8), or its own three bytes (kind 24).
struct ColourPicture {
    ZEntryHeader header{};
    std::vector<uint8_t> rgb;
};

bool readColours(const std::string& path, ColourPicture* picture) {
    int handle = dosOpen(path.c_str(), DOS_READ);
    if (handle < 0) return false;
    ZArchive archive;
    bool ok = readArchiveHeader(handle, &archive) == 0 && seekEntry(handle, 1, &picture->header) == 0;
    uint8_t palette[PALETTE_SIZE] = {};
    bool indexed = picture->header.kind == Z_KIND_INDEXED;
    if (ok && indexed) ok = readEntryPalette(handle, picture->header, palette) == 0;
    std::vector<uint8_t> row(ok ? size_t(entryRowLength(picture->header)) : 0);
    for (int y = 0; ok && y < picture->header.height; y++) {
        ok = readEntryRow(handle, picture->header, row.data()) == 0;
        for (int x = 0; ok && x < picture->header.width; x++) {
            for (int c = 0; c < 3; c++) {
                uint8_t sixBits = uint8_t(palette[3 * row[size_t(x)] + c] >> 2);
                picture->rgb.push_back(indexed ? uint8_t(sixBits << 2 | sixBits >> 4) : row[3 * size_t(x) + 2 - c]);
            }
        }
    }
    dosClose(handle);
    return ok;
}

// Standard deviation as the root of the mean square less the squared mean; half 0 and half 255
// gives 127.5. The floor of 0 catches a tiny negative rounding result on flat input.
double spread(const std::vector<uint8_t>& values) {
    double sum = 0, squares = 0;
    for (uint8_t v : values) sum += v, squares += double(v) * v;
    double mean = sum / double(values.size());
    return std::sqrt(std::max(0.0, squares / double(values.size()) - mean * mean));
}

std::vector<double> thumbnail(const GreenPicture& picture) {
    std::vector<double> thumb(THUMB_W * THUMB_H, 0.0);
    std::vector<int> counts(THUMB_W * THUMB_H, 0);
    int w = picture.header.width, h = picture.header.height;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            // Multiplying before dividing keeps the fraction: in a 320 x 200 picture, pixel (319,
            // 199) falls in column 31 of row 19, which is cell 639, the last.
            size_t cell = size_t(y * THUMB_H / h) * THUMB_W + size_t(x * THUMB_W / w);
            thumb[cell] += picture.green[size_t(y) * w + x];
            counts[cell]++;
        }
    }
    // Needs a picture of at least 32 x 20 pixels, or some cell would have a count of 0.
    for (size_t i = 0; i < thumb.size(); i++) thumb[i] /= counts[i];
    return thumb;
}

// The tests that read or write files by the game's names enter a scratch
// folder of their own.
class LevelPictures : public ScratchFolderTest {
protected:
    void SetUp() override { startHeadlessHost(); }
    void TearDown() override {
        leaveScratchFolder();
        stopHeadlessHost();
    }
};

TEST_F(LevelPictures, EveryFileHasOneEntryOfItsPlannedKindAndSize) {
    for (int n = 1; n <= PICTURE_COUNT; n++) {
        SCOPED_TRACE("picture " + std::to_string(n));
        std::vector<uint8_t> bytes = readBytes(picturePath(n));
        // A file that cannot be opened reads as empty and stops here, before the unchecked
        // indexing below.
        ASSERT_GE(bytes.size(), size_t(BUILT_IN_ENTRY_OFFSET + Z_ENTRY_HEADER_SIZE));
        EXPECT_EQ(bytes[Z_ENTRY_COUNT_OFFSET] | bytes[Z_ENTRY_COUNT_OFFSET + 1] << 8, 1);
        EXPECT_EQ(little32(bytes, Z_FILE_HEADER_SIZE), uint32_t(BUILT_IN_ENTRY_OFFSET));

        GreenPicture picture;
        ASSERT_TRUE(readGreen(picturePath(n), &picture));
        PlannedPicture plan = planned(n);
        EXPECT_EQ(picture.header.kind, plan.kind);
        EXPECT_EQ(picture.header.width, plan.width);
        EXPECT_EQ(picture.header.height, plan.height);
        EXPECT_EQ(picture.header.extraLength, 0);
        // Compared for equality, so trailing bytes fail as well as missing ones. The pixels alone
        // take 64,000 bytes at 320 x 200 indexed and 921,600 at 640 x 480 in true colour.
        size_t expected = BUILT_IN_ENTRY_OFFSET + Z_ENTRY_HEADER_SIZE + (plan.kind == Z_KIND_INDEXED ? PALETTE_SIZE : 0) +
                          size_t(plan.width) * plan.height * (plan.kind == Z_KIND_INDEXED ? 1 : 3);
        EXPECT_EQ(bytes.size(), expected);
        // The viewer shows palette pictures of at most 256,000 pixels whole.
        if (plan.kind == Z_KIND_INDEXED) {
            // The 640 x 400 pictures have exactly 256,000 pixels, so equality has to pass.
            EXPECT_LE(plan.width * plan.height, 256000);
        }
    }
}

TEST_F(LevelPictures, GreenCarriesContrastAndNoTwoPicturesLookAlike) {
    std::vector<std::vector<double>> thumbs;
    for (int n = 1; n <= PICTURE_COUNT; n++) {
        SCOPED_TRACE("picture " + std::to_string(n));
        GreenPicture picture;
        ASSERT_TRUE(readGreen(picturePath(n), &picture));
        ASSERT_EQ(picture.green.size(), size_t(picture.header.width) * picture.header.height);
        EXPECT_GT(spread(picture.green), MIN_GREEN_SPREAD);
        thumbs.push_back(thumbnail(picture));
    }
    for (size_t a = 0; a < thumbs.size(); a++) {
        // Starting after a compares each pair once, 435 pairs for 30 pictures.
        for (size_t b = a + 1; b < thumbs.size(); b++) {
            double difference = 0;
            for (size_t i = 0; i < thumbs[a].size(); i++) difference += std::fabs(thumbs[a][i] - thumbs[b][i]);
            difference /= double(thumbs[a].size());
            EXPECT_GT(difference, MIN_THUMBNAIL_DIFFERENCE) << "pictures " << a + 1 << " and " << b + 1;
        }
    }
}

// Shown when its level is won with the data set's own display card: a
// palette picture covers the 320 x 200 screen exactly (nothing left to
// scroll to), a true-colour one the 640 x 480 screen, doubled when it is at
// most 320 x 240, in its own colours and not in grey.
TEST_F(LevelPictures, EveryRewardPictureFillsTheScreenWithTheShippedCardType) {
    ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_rewards_"));
    copyGeneratedData(folder, {"RESOURCE.CFG"});
    readDisplayConfig();
    EXPECT_EQ(displayCardType, 3);
    ASSERT_EQ(reservePictureBands(), 0);
    for (int n = 1; n <= PICTURE_COUNT; n++) {
        SCOPED_TRACE("picture " + std::to_string(n));
        ColourPicture picture;
        ASSERT_TRUE(readColours(picturePath(n), &picture));
        bool trueColour = picture.header.kind == Z_KIND_TRUE_COLOUR;
        int width = picture.header.width, height = picture.header.height;
        int zoom = trueColour && width <= 320 && height <= 240 ? 2 : 1;
        enterCharacter('x');
        std::string path = picturePath(n);
        viewPicture(path.data());
        EXPECT_FALSE(dosCharWaiting());
        DisplayLayout layout = currentDisplayLayout();
        EXPECT_EQ(layout.kind, trueColour ? DisplayKind::Bgr24 : DisplayKind::Indexed);
        RgbImage shown;
        renderDisplay(shown);
        ASSERT_EQ(shown.width, zoom * width);
        ASSERT_EQ(shown.height, zoom * height);
        long mismatches = 0;
        for (int y = 0; y < shown.height; y++) {
            for (int x = 0; x < shown.width; x++) {
                const uint8_t* got = &shown.pixels[(size_t(y) * shown.width + x) * 3];
                const uint8_t* want = &picture.rgb[(size_t(y / zoom) * width + x / zoom) * 3];
                mismatches += got[0] != want[0] || got[1] != want[1] || got[2] != want[2];
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
    releasePictureBands();
    displayCardType = 0;
}

TEST_F(LevelPictures, BackdropIsDrawnFromEveryPicture) {
    ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_pictures_"));
    std::filesystem::create_directories("PICTURES");
    int16_t savedLevel = gameState.level;
    buildFallbackBackdrop();
    std::vector<uint8_t> wall(backdropBuffer, backdropBuffer + BITMAP_HEADER_SIZE + BACKDROP_WIDTH * BACKDROP_HEIGHT);
    for (int n = 1; n <= PICTURE_COUNT; n++) {
        SCOPED_TRACE("picture " + std::to_string(n));
        std::filesystem::copy_file(picturePath(n), folder / "PICTURES" / (std::to_string(n) + ".Z"),
                                   std::filesystem::copy_options::overwrite_existing);
        gameState.level = int16_t(n);
        std::memset(backdropBuffer, 0, sizeof backdropBuffer);
        prepareBackdrop(gameState.level);
        const uint8_t* shades = bitmapPixels(backdropBuffer);
        std::vector<uint8_t> levels;
        bool allShades = true;
        for (int i = 0; i < BACKDROP_WIDTH * BACKDROP_HEIGHT; i++) {
            allShades = allShades && shades[i] >= SHADE_BASE && shades[i] < SHADE_BASE + SHADE_COUNT;
            levels.push_back(uint8_t(shades[i] - SHADE_BASE));
        }
        // Every pixel is one of the 64 shades, and the picture, not the wall, is shown.
        EXPECT_TRUE(allShades);
        EXPECT_NE(std::memcmp(backdropBuffer, wall.data(), wall.size()), 0);
        EXPECT_GT(spread(levels), MIN_GREEN_SPREAD / 4);
    }
    gameState.level = savedLevel;
}

}  // namespace
