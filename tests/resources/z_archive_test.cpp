// The picture container: masking, the PictureWriter and writeArchive read
// back byte by byte, the entry loader and its refusals, the resident graphics.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/display.h"
#include "resource_test_support.h"
#include "resources/z_archive.h"
#include "ui/bitmap.h"
#include "ui/scratch_buffer.h"

using namespace resource_test;

namespace {

// Checks the picture container from both sides: what the writers store is unmasked by hand, and
// what the loader returns is compared with archives built by the support header. A picture goes
// from beginPicture through one writePictureRow per row into a file, and loadEntry turns it back
// into a six-bit palette and a bitmap with a four-byte size header. Later tests run the resident
// slots, the display palette and drawing on top of that loader. Files live in the scratch folder,
// while the slots, scratch buffer and shared palette are global, so tests that check for unfilled
// memory set it first.
class ZArchiveTest : public DataFolderTest {};

// Neighbouring bytes differ, so a palette stored or read one byte off shows up. The values fall
// from 255 at byte 0 to 0 at byte 255 and start again at 255 for byte 256.
Bytes palettePattern() {
    Bytes palette(768);
    for (int i = 0; i < 768; i++) palette[i] = static_cast<uint8_t>(255 - i % 256);
    return palette;
}

// Writes a single-entry picture through the PictureWriter.
void writePicture(const char* name, int kind, int width, int height, const Bytes& palette, const Bytes& pixels) {
    // The function returns void because ASSERT_GE leaves with a plain return. It ends this helper
    // and not the calling test, which then goes on to read the file.
    int handle = dosCreate(name);
    ASSERT_GE(handle, 0);
    // The position 12, 34 is fixed here because the header test looks for these two numbers. For
    // kind 24 the palette may be empty, and no palette bytes are expected in the file.
    beginPicture(handle, kind, width, height, 12, 34, palette.data());
    int rowLength = kind == 24 ? 3 * width : width;
    for (int r = 0; r < height; r++) writePictureRow(&pixels[r * rowLength], rowLength);
    EXPECT_FALSE(pictureWriteFailed());
    dosClose(handle);
}

TEST_F(ZArchiveTest, ApplyMaskCyclesFourBytesAndUndoesItself) {
    // The run is longer than the mask, so bytes 4 and 5 use mask bytes 0 and 1 again: 0x10 ^ 1 =
    // 0x11 and 0x10 ^ 2 = 0x12. XOR with the same mask a second time restores the input.
    uint8_t mask[4] = {1, 2, 4, 8};
    uint8_t run[6] = {0, 0, 0, 0, 0x10, 0x10};
    applyMask(run, 6, mask);
    EXPECT_EQ(Bytes(run, run + 6), (Bytes{1, 2, 4, 8, 0x11, 0x12}));
    applyMask(run, 6, mask);
    EXPECT_EQ(Bytes(run, run + 6), (Bytes{0, 0, 0, 0, 0x10, 0x10}));
}

TEST_F(ZArchiveTest, WrittenPicturesHaveTheExpectedLength) {
    struct Case {
        int kind, width, height;
        // The 22 is 16 leading bytes, a two-byte count and one four-byte offset, and the 15 is the
        // entry header. Kind 8 adds 768 palette bytes, so 7 x 3 gives 22 + 15 + 768 + 21 = 826.
        // Rows have no padding, even at odd widths.
        size_t length;
    } cases[] = {
        {8, 320, 200, 22 + 15 + 768 + 64000},
        {24, 320, 200, 22 + 15 + 192000},
        {8, 7, 3, 22 + 15 + 768 + 21},
        {24, 5, 3, 22 + 15 + 45},
    };
    // The same name is written each time. The 826-byte case follows one of 192,037 bytes, so its
    // length is right only if dosCreate drops the old contents.
    for (const Case& c : cases) {
        Bytes pixels(static_cast<size_t>(c.width * c.height * (c.kind / 8)), 0x42);
        writePicture("PIC.Z", c.kind, c.width, c.height, palettePattern(), pixels);
        EXPECT_EQ(fs::file_size("PIC.Z"), c.length) << c.kind << " " << c.width;
    }
}

TEST_F(ZArchiveTest, WrittenPictureStoresMaskedHeaderPaletteAndRows) {
    // Width 6: each row is masked m0 m1 m2 m3 m0 m1 from its own first byte.
    Bytes pixels;
    for (int i = 0; i < 12; i++) pixels.push_back(static_cast<uint8_t>(i * 17));
    Bytes palette = palettePattern();
    writePicture("PIC.Z", 8, 6, 2, palette, pixels);
    Bytes file = readBytes("PIC.Z");
    ASSERT_EQ(file.size(), 22u + 15 + 768 + 12);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 16), Bytes(16, 0));
    EXPECT_EQ(file[16] | file[17] << 8, 1);
    // With a single entry the table ends at byte 22, which is where the entry starts. Count and
    // offset are stored low byte first and unmasked.
    EXPECT_EQ(file[18] | file[19] << 8 | file[20] << 16 | file[21] << 24, 22);
    const uint8_t* entry = &file[22];
    EXPECT_EQ(entry[0], 8);
    // The writer picks the mask, so the test takes it from the entry and checks only its range, 0
    // to 128, before using it to unmask the rest.
    const uint8_t* m = entry + 1;
    for (int i = 0; i < 4; i++) EXPECT_LE(m[i], 128);
    // Width and the first position value use mask bytes 0 and 1, height and the second use 2 and
    // 3. The length of extra bytes that follows them is stored plain.
    EXPECT_EQ((entry[5] ^ m[0]) | (entry[6] ^ m[1]) << 8, 6);
    EXPECT_EQ((entry[7] ^ m[2]) | (entry[8] ^ m[3]) << 8, 2);
    EXPECT_EQ((entry[9] ^ m[0]) | (entry[10] ^ m[1]) << 8, 12);
    EXPECT_EQ((entry[11] ^ m[2]) | (entry[12] ^ m[3]) << 8, 34);
    EXPECT_EQ(entry[13] | entry[14] << 8, 0);
    for (int i = 0; i < 768; i++) ASSERT_EQ(entry[15 + i] ^ m[i % 4], palette[i]) << i;
    const uint8_t* rows = entry + 15 + 768;
    // Six is not a multiple of four, which makes the restart visible: pixel 6 opens the second row
    // with m0, where a mask running on across rows would use m2.
    const int rowMask[6] = {0, 1, 2, 3, 0, 1};
    for (int r = 0; r < 2; r++)
        for (int j = 0; j < 6; j++) EXPECT_EQ(rows[r * 6 + j] ^ m[rowMask[j]], pixels[r * 6 + j]) << r << "," << j;
}

TEST_F(ZArchiveTest, KindTwentyFourRowsAreMaskedByPositionInTheRow) {
    Bytes pixels;
    for (int i = 0; i < 2 * 15; i++) pixels.push_back(static_cast<uint8_t>(200 - i));
    writePicture("PIC.Z", 24, 5, 2, Bytes(), pixels);
    Bytes file = readBytes("PIC.Z");
    ASSERT_EQ(file.size(), 22u + 15 + 30);
    // The mask follows the kind byte at 22. Rows begin at 37, directly after the header, as this
    // kind has no palette. With 15 bytes to a row, a mask that ran on would start the second row
    // at m3.
    const uint8_t* m = &file[23];
    for (int r = 0; r < 2; r++)
        for (int j = 0; j < 15; j++) EXPECT_EQ(file[37 + r * 15 + j] ^ m[j % 4], pixels[r * 15 + j]);
}

TEST_F(ZArchiveTest, LoadedPictureHasSixBitPaletteAndBigEndianBitmap) {
    // Components are shifted right by two on loading: 0xFF becomes 63, 0x03 becomes 0, 0x80
    // becomes 0x20 and 0x7F becomes 0x1F. The first and last bytes differ from the filling, so
    // both ends of the palette are checked.
    Bytes palette(768, 0x80);
    palette[0] = 0xFF;
    palette[1] = 0x03;
    palette[767] = 0x7F;
    Bytes pixels;
    for (int i = 0; i < 7 * 3; i++) pixels.push_back(static_cast<uint8_t>(i * 11));
    writePicture("PIC.Z", 8, 7, 3, palette, pixels);
    uint8_t loaded[768];
    // Exactly four size bytes and 21 pixels, so the loader has to accept a destination with no
    // room to spare. Its result counts the pixels without the size bytes.
    uint8_t bitmap[4 + 21];
    ASSERT_EQ(loadEntry("PIC.Z", 1, loaded, bitmap, sizeof bitmap), 21);
    EXPECT_EQ(loaded[0], 63);
    EXPECT_EQ(loaded[1], 0);
    EXPECT_EQ(loaded[2], 0x20);
    EXPECT_EQ(loaded[767], 0x1F);
    EXPECT_EQ(Bytes(bitmap, bitmap + 4), (Bytes{0, 7, 0, 3}));
    EXPECT_EQ(Bytes(bitmap + 4, bitmap + 25), pixels);
}

TEST_F(ZArchiveTest, ExtraBytesAfterTheHeaderAreSkipped) {
    ArchiveEntry plain = indexedEntry(6, 4, [](int c, int r) { return c * 10 + r; });
    ArchiveEntry extra = plain;
    // Five filler bytes of 0xEE now stand between header and palette. A loader that ignored the
    // length would take them as palette and shift everything after them.
    extra.extraLength = 5;
    writeBytes("PLAIN.Z", archiveBytes({plain}));
    writeBytes("EXTRA.Z", archiveBytes({extra}));
    uint8_t paletteA[768], paletteB[768], bitmapA[28], bitmapB[28];
    ASSERT_EQ(loadEntry("PLAIN.Z", 1, paletteA, bitmapA, 28), 24);
    ASSERT_EQ(loadEntry("EXTRA.Z", 1, paletteB, bitmapB, 28), 24);
    EXPECT_EQ(Bytes(bitmapA, bitmapA + 28), Bytes(bitmapB, bitmapB + 28));
    EXPECT_EQ(Bytes(paletteA, paletteA + 768), Bytes(paletteB, paletteB + 768));
}

TEST_F(ZArchiveTest, EntryNumbersOutsideTheArchiveAreOutOfRange) {
    ArchiveEntry e = indexedEntry(4, 4, [](int, int) { return 1; });
    writeBytes("TWO.Z", archiveBytes({e, e}));
    writeBytes("NONE.Z", archiveBytes({e}, 0));
    // The count is kept in 16 bits, so -3 is stored as 0xFFFD and has to be read as signed. The
    // entry and its offset are intact in both files, so the refusal rests on the count alone.
    writeBytes("NEG.Z", archiveBytes({e}, -3));
    uint8_t palette[768], bitmap[20];
    struct Case {
        const char* name;
        int n;
        int32_t result;
    } cases[] = {
        {"TWO.Z", 0, Z_ENTRY_OUT_OF_RANGE}, {"TWO.Z", -1, Z_ENTRY_OUT_OF_RANGE}, {"TWO.Z", 3, Z_ENTRY_OUT_OF_RANGE},
        {"TWO.Z", 2, 16},                   {"NONE.Z", 1, Z_ENTRY_OUT_OF_RANGE}, {"NEG.Z", 1, Z_ENTRY_OUT_OF_RANGE},
    };
    for (const Case& c : cases) EXPECT_EQ(loadEntry(c.name, c.n, palette, bitmap, 20), c.result) << c.name << c.n;
}

TEST_F(ZArchiveTest, UnreadableEntriesFail) {
    ArchiveEntry indexed = indexedEntry(4, 4, [](int, int) { return 1; });
    ArchiveEntry trueColour = indexed;
    // This entry is complete, with 4 x 4 x 3 = 48 pixel bytes, and is refused for its kind. The
    // other files are damaged: one pixel short, 700 of 768 palette bytes, and 17 bytes where the
    // count ends at 18.
    trueColour.kind = 24;
    trueColour.palette.clear();
    trueColour.pixels.assign(48, 7);
    writeBytes("TRUE.Z", archiveBytes({trueColour}));
    Bytes cut = archiveBytes({indexed});
    cut.resize(cut.size() - 1);
    writeBytes("CUT.Z", cut);
    Bytes noPalette = archiveBytes({indexed});
    noPalette.resize(22 + 15 + 700);
    writeBytes("NOPAL.Z", noPalette);
    writeBytes("SHORT.Z", Bytes(17, 0));
    uint8_t palette[768], bitmap[20];
    for (const char* name : {"TRUE.Z", "CUT.Z", "NOPAL.Z", "SHORT.Z", "MISSING.Z"}) {
        EXPECT_EQ(loadEntry(name, 1, palette, bitmap, 20), Z_READ_FAILED) << name;
    }
}

TEST_F(ZArchiveTest, NamesAreMatchedWithoutCaseAndGetTheArchiveExtension) {
    writeBytes("RESOURCE.Z", archiveBytes({indexedEntry(3, 2, [](int c, int) { return c; })}));
    // The picture really exists under this path. The load still fails because the name is cut to
    // "art" before the extension is added.
    fs::create_directory("art.d");
    writeBytes("art.d/PIC.Z", archiveBytes({indexedEntry(3, 2, [](int c, int) { return c; })}));
    uint8_t palette[768], bitmap[10];
    for (const char* name : {"RESOURCE.Z", "resource.z", "RESOURCE", "Resource.BMP", "RESOURCE.Z.OLD"}) {
        EXPECT_EQ(loadEntry(name, 1, palette, bitmap, 10), 6) << name;
    }
    // The name is cut at its first dot, even inside a folder name.
    EXPECT_EQ(loadEntry("art.d\\PIC.Z", 1, palette, bitmap, 10), Z_READ_FAILED);
}

TEST_F(ZArchiveTest, EntriesLargerThanTheirDestinationAreRefusedUntouched) {
    // Each entry needs its pixels plus four size bytes. In the 530-byte slot, 21 x 26 needs 550
    // and 20 x 26 needs 524. The last needs 65,540, which would wrap to 4 in 16 bits and seem to
    // fit.
    writeBytes("RESOURCE.Z", archiveBytes({
                                    indexedEntry(21, 26, [](int, int) { return 9; }),   // one column too wide
                                    indexedEntry(20, 26, [](int, int) { return 9; }),   // fits exactly
                                    indexedEntry(651, 2, [](int, int) { return 9; }),   // wider than the row buffer
                                    indexedEntry(650, 2, [](int, int) { return 9; }),
                                    indexedEntry(320, 200, [](int, int) { return 9; }),
                                    indexedEntry(256, 256, [](int, int) { return 9; }),  // 65,540 bytes
                                }));
    uint8_t palette[768];
    // The fill values differ from the entry's data, so a refusal that comes after part of the
    // palette or bitmap was stored is noticed.
    std::memset(palette, 0xAB, sizeof palette);
    static uint8_t slot[530];
    std::memset(slot, 0xCD, sizeof slot);
    EXPECT_EQ(loadEntry("RESOURCE.Z", 1, palette, slot, 530), Z_READ_FAILED);
    EXPECT_EQ(Bytes(slot, slot + 530), Bytes(530, 0xCD));
    EXPECT_EQ(Bytes(palette, palette + 768), Bytes(768, 0xAB));
    EXPECT_EQ(loadEntry("RESOURCE.Z", 2, palette, slot, 530), 520);
    EXPECT_EQ(loadEntry("RESOURCE.Z", 3, palette, scratchBuffer, SCRATCH_BUFFER_SIZE), Z_READ_FAILED);
    EXPECT_EQ(loadEntry("RESOURCE.Z", 4, palette, scratchBuffer, SCRATCH_BUFFER_SIZE), 1300);
    EXPECT_EQ(loadEntry("RESOURCE.Z", 5, palette, scratchBuffer, SCRATCH_BUFFER_SIZE), 64000);
    EXPECT_EQ(loadEntry("RESOURCE.Z", 6, palette, scratchBuffer, SCRATCH_BUFFER_SIZE), Z_READ_FAILED);
}

TEST_F(ZArchiveTest, WriteFailuresAreReported) {
    Bytes pixels(64 * 10, 1);
    int handle = dosCreate("FULL.Z");
    ASSERT_GE(handle, 0);
    // The limit lets through the 805 bytes before the pixels, five full rows and ten bytes of the
    // sixth.
    dosSetWriteLimit(22 + 15 + 768 + 64 * 5 + 10);
    // The palette is a temporary that ends with this statement, so beginPicture must be done with
    // it when it returns.
    beginPicture(handle, 8, 64, 10, 0, 0, palettePattern().data());
    EXPECT_FALSE(pictureWriteFailed());
    // Rows are still sent after the failing one. The failure has to stay on record until the next
    // beginPicture, which lets callers ask once at the end.
    for (int r = 0; r < 10; r++) writePictureRow(&pixels[r * 64], 64);
    EXPECT_TRUE(pictureWriteFailed());
    dosClose(handle);

    // A new picture starts with a clean record.
    dosSetWriteLimit(-1);
    handle = dosCreate("OK.Z");
    beginPicture(handle, 8, 64, 1, 0, 0, palettePattern().data());
    writePictureRow(pixels.data(), 64);
    EXPECT_FALSE(pictureWriteFailed());
    dosClose(handle);

    // With no bytes allowed, the failure must be known from beginPicture itself, before a row is
    // written.
    dosSetWriteLimit(0);
    handle = dosCreate("HEAD.Z");
    beginPicture(handle, 24, 64, 1, 0, 0, nullptr);
    EXPECT_TRUE(pictureWriteFailed());
    dosClose(handle);
}

TEST_F(ZArchiveTest, WrittenArchiveLoadsEveryEntry) {
    Bytes paletteA = palettePattern();
    Bytes paletteB(768, 0x40);
    Bytes pixelsA, pixelsB, pixelsC(2 * 3 * 3, 0x77);
    for (int i = 0; i < 5 * 3; i++) pixelsA.push_back(static_cast<uint8_t>(i));
    for (int i = 0; i < 20 * 26; i++) pixelsB.push_back(static_cast<uint8_t>(i * 3));
    ZPictureEntry entries[] = {
        {8, 5, 3, 0, 0, paletteA.data(), pixelsA.data()},
        {24, 3, 2, 0, 0, nullptr, pixelsC.data()},
        {8, 20, 26, 0, 0, paletteB.data(), pixelsB.data()},
    };
    ASSERT_EQ(writeArchive("PACK.Z", entries, 3), 0);
    uint8_t palette[768];
    uint8_t bitmap[4 + 520];
    ASSERT_EQ(loadEntry("PACK", 1, palette, bitmap, sizeof bitmap), 15);
    EXPECT_EQ(Bytes(bitmap + 4, bitmap + 19), pixelsA);
    EXPECT_EQ(palette[0], 255 >> 2);
    EXPECT_EQ(loadEntry("PACK", 2, palette, bitmap, sizeof bitmap), Z_READ_FAILED);  // kind 24
    // The refused second entry must not disturb later loads. Each call is given the file name and
    // number afresh.
    ASSERT_EQ(loadEntry("PACK", 3, palette, bitmap, sizeof bitmap), 520);
    EXPECT_EQ(Bytes(bitmap + 4, bitmap + 524), pixelsB);
    EXPECT_EQ(palette[100], 0x10);

    // The kind-24 entry reads back through the entry reader.
    int handle = dosOpen("PACK.Z", DOS_READ);
    ZEntryHeader header;
    // seekEntry fills the header and leaves the handle at the pixel rows. readEntryRow continues
    // from there and needs that header, so the order matters. A row here is 3 x 3 = 9 bytes.
    ASSERT_EQ(seekEntry(handle, 2, &header), 0);
    EXPECT_EQ(header.kind, 24);
    uint8_t row[9];
    ASSERT_EQ(readEntryRow(handle, header, row), 0);
    EXPECT_EQ(Bytes(row, row + 9), Bytes(9, 0x77));
    dosClose(handle);

    ZPictureEntry bad = {16, 5, 3, 0, 0, nullptr, pixelsA.data()};
    EXPECT_EQ(writeArchive("BAD.Z", &bad, 1), Z_BAD_ENTRY);
    EXPECT_FALSE(fs::exists("BAD.Z"));
    // The tables take 30 bytes and the first header 15, so writing stops 55 bytes into the first
    // palette. TearDown lifts the limit again.
    dosSetWriteLimit(100);
    EXPECT_EQ(writeArchive("CUT.Z", entries, 3), Z_WRITE_FAILED);
}

// A RESOURCE.Z with entries 1..count in the sizes of the resident slots.
void writeResourceArchive(int count, int tileWidth = 20) {
    std::vector<ArchiveEntry> entries;
    for (int n = 1; n <= count; n++) {
        int width = 16, height = 16;
        if (n <= 48) width = tileWidth, height = 26;
        if (n >= 54 && n <= 57) width = 7, height = 8;
        if (n == 58) width = 5, height = 5;
        if (n >= 59 && n <= 70) width = 29, height = 33;
        ArchiveEntry e = indexedEntry(width, height, [n](int c, int r) { return n + c + r; });
        // After the shift to six bits, byte i is (i + n) mod 64, so a loaded palette also tells
        // which entry it came from.
        for (int i = 0; i < 768; i++) e.palette[i] = static_cast<uint8_t>((i + n) * 4);
        entries.push_back(e);
    }
    writeBytes("RESOURCE.Z", archiveBytes(entries));
}

TEST_F(ZArchiveTest, ResidentResourcesFillTheirSlotsAndSetTheGamePalette) {
    writeResourceArchive(76);
    ASSERT_EQ(loadResidentResources(), 0);
    EXPECT_EQ(bitmapWidth(residentTiles[0]), 20);
    EXPECT_EQ(bitmapPixels(residentTiles[0])[0], 1);
    // Index 21 in a bitmap 20 wide is column 1 of row 1, which also proves the row length.
    EXPECT_EQ(bitmapPixels(residentTiles[47])[21], 48 + 1 + 1);
    EXPECT_EQ(bitmapPixels(counterIcons[3])[0], 57);
    EXPECT_EQ(bitmapWidth(pathMarker), 5);
    EXPECT_EQ(bitmapPixels(pathMarker)[0], 58);
    EXPECT_EQ(bitmapPixels(removalFrames[0])[0], 59);
    EXPECT_EQ(bitmapPixels(removalFrames[11])[29 * 33 - 1], (70 + 28 + 32) & 0xFF);
    uint8_t dac[768];
    getDacBlock(0, 256, dac);
    // The palette in force is that of entry 70, the last removal frame. Its byte 0 is 280, stored
    // as 24 and shifted to 6.
    for (int i = 0; i < 768; i++) ASSERT_EQ(dac[i], static_cast<uint8_t>((i + 70) * 4) >> 2) << i;
    EXPECT_EQ(Bytes(sharedPalette, sharedPalette + 768), Bytes(dac, dac + 768));

    // Restoring after another palette took over.
    uint8_t black[768] = {};
    setDacBlock(0, 256, black);
    // The result is the pixel count of a 29 x 33 frame, 957, so restoring loads an entry again.
    // Byte 3 then reads 73 mod 64 = 9, which the black palette could not give.
    EXPECT_EQ(restoreGamePalette(), 29 * 33);
    getDacBlock(0, 256, dac);
    EXPECT_EQ(Bytes(sharedPalette, sharedPalette + 768), Bytes(dac, dac + 768));
    EXPECT_EQ(dac[3], static_cast<uint8_t>(73 * 4) >> 2);
}

TEST_F(ZArchiveTest, ResidentResourcesStopAtTheFirstFailure) {
    // The slots are global and may hold frames from an earlier load. Clearing them makes width 0
    // mean that the slot was not filled.
    std::memset(removalFrames, 0, sizeof removalFrames);
    writeResourceArchive(65);  // frames 66..70 missing
    EXPECT_EQ(loadResidentResources(), -1);
    EXPECT_EQ(bitmapPixels(removalFrames[6])[0], 65);  // loaded before the failure
    EXPECT_EQ(bitmapWidth(removalFrames[7]), 0);

    writeResourceArchive(76, 21);  // tile faces too large for their slots
    EXPECT_EQ(loadResidentResources(), -1);
}

TEST_F(ZArchiveTest, ShowEntryDrawsTheLoadedPictureOrNothing) {
    writeBytes("RESOURCE.Z", archiveBytes({indexedEntry(4, 3, [](int c, int r) { return 100 + c + 10 * r; })}));
    EXPECT_EQ(showEntry(10, 20, "RESOURCE.Z", 1), 12);
    const uint8_t* screen = displayMemory();
    EXPECT_EQ(screen[20 * 320 + 10], 100);
    // Column 3 of row 2 is 100 + 3 + 20 = 123, the picture's last pixel. The next check looks one
    // pixel past the right edge of the first row.
    EXPECT_EQ(screen[22 * 320 + 13], 123);
    EXPECT_EQ(screen[20 * 320 + 14], 0);
    EXPECT_EQ(sharedPalette[5], 5 >> 2);

    std::memset(scratchBuffer, 0, 8);
    setBitmapSize(scratchBuffer, 2, 2);
    // The archive has one entry, so number 2 yields the loader's error code in place of a pixel
    // count.
    EXPECT_EQ(showEntry(100, 100, "RESOURCE.Z", 2), Z_ENTRY_OUT_OF_RANGE);
    EXPECT_EQ(screen[100 * 320 + 100], 0);
}

}  // namespace
