// The GIF reader: pictures made by other encoders, the header's refusals,
// the LZW details (code sizes, codes not yet in the table, bad codes, data
// that ends early or runs on), interlaced row order and the size limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoder_probe.h"
#include "gif_builder.h"
#include "import/gif_reader.h"
#include "import_test_support.h"

using namespace import_test;

namespace {

class GifTest : public ImportTest {
protected:
    // Converts a GIF built in memory; the container read back.
    Container convertGif(const Bytes& file, int expectedCode = CONVERTED) {
        EXPECT_EQ(convertBytes("PIC.GIF", file), expectedCode);
        return readContainer("OUT.Z");
    }

    // The header reader's own result for the bytes.
    int gifHeaderResult(const Bytes& file) {
        writeBytes("HEAD.GIF", file);
        int handle = dosOpen("HEAD.GIF", DOS_READ);
        EXPECT_GE(handle, 0);
        conversionState = ConversionState{};
        attachSource(handle);
        int result = readGifHeader();
        dosClose(handle);
        return result;
    }
};

// ---- Pictures made by other encoders ------------------------------------------------

struct EncoderCase {
    const char* name;
    const char* tool;      // must be on the path
    const char* command;   // %s: the PPM, then the GIF
    bool interlaced;
    const char* signature;
};

class GifEncoderTest : public GifTest, public ::testing::WithParamInterface<EncoderCase> {};

std::string commandFor(const char* pattern, const std::string& a, const std::string& b) {
    std::string out = pattern;
    out.replace(out.find("%s"), 2, a);
    out.replace(out.find("%s"), 2, b);
    return out;
}

TEST_P(GifEncoderTest, ConvertsPixelForPixel) {
    const EncoderCase& c = GetParam();
    SKIP_UNLESS_ENCODER_WORKS(c.tool);
    for (auto [width, height] : {std::pair{320, 200}, std::pair{37, 23}}) {
        RgbPicture reference = referencePicture(width, height);
        writePpm("in.ppm", reference);
        ASSERT_TRUE(runQuietly(commandFor(c.command, "in.ppm", "PIC.GIF")));
        Bytes file = readBytes("PIC.GIF");
        ASSERT_GE(file.size(), 13u);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 6), c.signature);
        EXPECT_EQ(file[10] & 0x87, 0x87) << "a global table of 256 colours";
        ASSERT_EQ(convertPictureWithCode("PIC.GIF", "OUT.Z"), CONVERTED);
        EXPECT_EQ(conversionState.interlaced, c.interlaced);
        Container out = readContainer("OUT.Z");
        ASSERT_TRUE(out.valid);
        EXPECT_EQ(out.kind, 8);
        EXPECT_EQ(out.width, width);
        EXPECT_EQ(out.height, height);
        EXPECT_EQ(out.trailing, 0u);
        EXPECT_EQ(firstDifference(renderContainer(out), reference), -1) << width << " x " << height;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, GifEncoderTest,
    ::testing::Values(
        EncoderCase{"ImageMagick87a", "convert", "convert %s -type Palette GIF87:%s", false, "GIF87a"},
        EncoderCase{"ImageMagick89a", "convert", "convert %s -type Palette -set comment pairpix GIF:%s", false,
                    "GIF89a"},
        EncoderCase{"ImageMagickInterlaced", "convert", "convert %s -type Palette -interlace GIF GIF:%s", true,
                    "GIF89a"},
        EncoderCase{"Netpbm", "ppmtogif", "ppmtogif %s > %s", false, "GIF87a"},
        EncoderCase{"NetpbmInterlaced", "ppmtogif", "ppmtogif -interlace %s > %s", true, "GIF87a"}),
    [](const ::testing::TestParamInfo<EncoderCase>& info) { return std::string(info.param.name); });

// ---- Header ---------------------------------------------------------------------------

TEST_F(GifTest, PlainPictureKeepsSizeOriginAndPalette) {
    Bytes pixels;
    for (int i = 0; i < 6 * 4; i++) pixels.push_back(static_cast<uint8_t>(i * 11));
    GifPicture g;
    g.width = 6;
    g.height = 4;
    g.left = 12;
    g.top = 300;
    g.data = packCodes(plainCodes(pixels));
    Container out = convertGif(gifBytes(g));
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.kind, 8);
    EXPECT_EQ(out.width, 6);
    EXPECT_EQ(out.height, 4);
    EXPECT_EQ(out.originX, 12);
    EXPECT_EQ(out.originY, 300);
    EXPECT_EQ(out.palette, colourTable(256));
    EXPECT_EQ(out.pixels, pixels);
}

TEST_F(GifTest, ExtensionsBeforeTheImageChangeNothing) {
    Bytes pixels(5 * 3, 0);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<uint8_t>(200 - i);
    GifPicture plain;
    plain.signature = "GIF89a";
    plain.width = 5;
    plain.height = 3;
    plain.data = packCodes(plainCodes(pixels));
    Container without = convertGif(gifBytes(plain));
    GifPicture extended = plain;
    // A graphic control extension, a comment of two sub-blocks, an
    // application extension.
    extended.beforeImage = {0x21, 0xF9, 4, 1, 10, 0, 7, 0,
                            0x21, 0xFE, 3, 'a', 'b', 'c', 2, 'd', 'e', 0,
                            0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    Container with = convertGif(gifBytes(extended));
    ASSERT_TRUE(without.valid);
    ASSERT_TRUE(with.valid);
    EXPECT_EQ(with.pixels, without.pixels);
    EXPECT_EQ(with.palette, without.palette);
    EXPECT_EQ(with.pixels, pixels);
}

struct HeaderCase {
    const char* name;
    GifPicture picture;
    int result;
};

GifPicture twoPixelGif(void (*change)(GifPicture&)) {
    GifPicture g;
    g.width = 2;
    g.height = 1;
    g.data = packCodes(plainCodes({1, 2}));
    change(g);
    return g;
}

TEST_F(GifTest, HeaderAcceptsOnlyTablesOf256Colours) {
    const HeaderCase cases[] = {
        {"valid", twoPixelGif([](GifPicture&) {}), 0},
        {"lower-case signature", twoPixelGif([](GifPicture& g) { g.signature = "gif89a"; }), -1},
        {"GIF88a", twoPixelGif([](GifPicture& g) { g.signature = "GIF88a"; }), -1},
        {"trailer before image", twoPixelGif([](GifPicture& g) { g.beforeImage = {0x3B}; }), -1},
        {"0x2A before image", twoPixelGif([](GifPicture& g) { g.beforeImage = {0x2A}; }), -1},
        {"16 global colours", twoPixelGif([](GifPicture& g) { g.globalBits = 4; }), -3},
        {"no colour table", twoPixelGif([](GifPicture& g) { g.globalBits = 0; }), -3},
        {"256 global, 16 local", twoPixelGif([](GifPicture& g) { g.localBits = 4; }), -3},
        {"16 global, 256 local", twoPixelGif([](GifPicture& g) { g.globalBits = 4; g.localBits = 8; }), 0},
        {"2 global, 256 local", twoPixelGif([](GifPicture& g) { g.globalBits = 1; g.localBits = 8; }), 0},
    };
    for (const HeaderCase& c : cases) {
        Bytes file = gifBytes(c.picture);
        EXPECT_EQ(gifHeaderResult(file), c.result) << c.name;
        int code = convertBytes("PIC.GIF", file);
        EXPECT_EQ(code, c.result == 0 ? CONVERTED : CONVERSION_HEADER_REFUSED) << c.name;
    }
}

TEST_F(GifTest, LocalTableReplacesTheGlobalOne) {
    GifPicture g = twoPixelGif([](GifPicture& s) { s.globalBits = 4; s.localBits = 8; });
    Container out = convertGif(gifBytes(g));
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.palette, colourTable(256, 99));
}

TEST_F(GifTest, ShortHeadersAreShortReads) {
    Bytes file =
        gifBytes(twoPixelGif([](GifPicture& g) { g.beforeImage = {0x21, 0xFE, 5, 'a', 'b', 'c', 'd', 'e', 0}; }));
    // Cut inside the signature, the screen descriptor, the table, the
    // extension and the image descriptor.
    for (size_t length : {3u, 10u, 13u + 700u, 13u + 768u + 4u, 13u + 768u + 9u + 5u}) {
        EXPECT_EQ(gifHeaderResult(Bytes(file.begin(), file.begin() + static_cast<long>(length))), -2) << length;
    }
    // The end of the file where the image separator is expected.
    EXPECT_EQ(gifHeaderResult(Bytes(file.begin(), file.begin() + 13 + 768)), -1);
}

// ---- LZW --------------------------------------------------------------------------

// A picture one row of `width` pixels high whose data are these codes.
GifPicture oneRowOfCodes(const std::vector<GifCode>& codes, int width) {
    GifPicture g;
    g.width = width;
    g.height = 1;
    g.data = packCodes(codes);
    return g;
}

TEST_F(GifTest, CodeNotYetInTheTableRepeatsTheOldStringAndItsFirstPixel) {
    Container out = convertGif(gifBytes(oneRowOfCodes({{256, 9}, {65, 9}, {258, 9}, {257, 9}}, 3)));
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.pixels, (Bytes{65, 65, 65}));
}

TEST_F(GifTest, CodesGrowToTenBitsAfterCode511IsAssigned) {
    // After the clear code, 255 pixel codes of 9 bits assign codes 258..511;
    // the next code is read with 10 bits: 300 is pixels 42 and 43 of the run.
    std::vector<GifCode> codes{{256, 9}};
    Bytes expected;
    for (int i = 0; i < 255; i++) {
        codes.push_back({i, 9});
        expected.push_back(static_cast<uint8_t>(i));
    }
    codes.push_back({300, 10});
    codes.push_back({511, 10});  // pixels 253, 254
    codes.push_back({257, 10});
    expected.insert(expected.end(), {42, 43, 253, 254});
    Container out = convertGif(gifBytes(oneRowOfCodes(codes, static_cast<int>(expected.size()))));
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.pixels, expected);
}

TEST_F(GifTest, SmallRootSizesAndTwelveBitTables) {
    // Root size 2: clear 4, end 5, codes of 3 bits growing to 4 after code 7.
    GifPicture g;
    g.width = 8;
    g.height = 1;
    g.rootSize = 2;
    g.data = packCodes({{4, 3}, {1, 3}, {2, 3}, {6, 3}, {3, 4}, {8, 4}, {5, 4}});
    // 1, 2, "1 2" (code 6), 3, code 8 = "1 2 3"... table: 6 = 1 2, 7 = 2 1, 8 = 1 2 3
    Container out = convertGif(gifBytes(g));
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.pixels, (Bytes{1, 2, 1, 2, 3, 1, 2, 3}));
}

TEST_F(GifTest, FullTableTakesNoMoreEntriesUntilTheNextClear) {
    // Pixel codes fill the table up to 4095 (code sizes 9..12); further codes
    // stay 12 bits and add nothing; after a clear the codes are 9 bits again.
    std::vector<GifCode> codes{{256, 9}};
    Bytes expected;
    int slot = 258;
    int size = 9;
    for (int i = 0; i < 3900; i++) {
        codes.push_back({i & 0xFF, size});
        expected.push_back(static_cast<uint8_t>(i & 0xFF));
        if (i > 0 && slot < 4096) slot++;
        if (slot == (1 << size) && size < 12) size++;
    }
    ASSERT_EQ(slot, 4096);
    ASSERT_EQ(size, 12);
    codes.push_back({4095, 12});  // the last code assigned: pixels 3837, 3838 of the run
    expected.insert(expected.end(), {static_cast<uint8_t>(3837 & 0xFF), static_cast<uint8_t>(3838 & 0xFF)});
    codes.push_back({256, 12});
    codes.push_back({7, 9});
    codes.push_back({8, 9});
    codes.push_back({258, 9});  // "7 8" again in the new table
    codes.push_back({257, 9});
    expected.insert(expected.end(), {7, 8, 7, 8});
    // Two rows: one row of all these pixels would be wider than a picture may be.
    ASSERT_EQ(expected.size() % 2, 0u);
    GifPicture g = oneRowOfCodes(codes, static_cast<int>(expected.size() / 2));
    g.height = 2;
    Container out = convertGif(gifBytes(g));
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.pixels, expected);
}

TEST_F(GifTest, BadCodesDecodeToFixedPixelsRatherThanFailing) {
    struct LzwCase {
        const char* name;
        std::vector<GifCode> codes;
        Bytes pixels;
    };
    const LzwCase cases[] = {
        // The first code after a clear code beyond the table stands for 0.
        {"beyond the table after clear", {{256, 9}, {400, 9}, {65, 9}, {257, 9}}, {0, 65}},
        // Repeated clear codes are passed over.
        {"clear clear", {{256, 9}, {256, 9}, {256, 9}, {66, 9}, {257, 9}}, {66}},
        // A code far beyond the table gives the old string and its first pixel.
        {"far beyond the table", {{256, 9}, {65, 9}, {66, 9}, {300, 9}, {257, 9}}, {65, 66, 66, 66}},
        // No clear code at the start: read as if the table had just been
        // cleared, so the first code makes no entry and 258 is "70 71".
        {"no clear first", {{70, 9}, {71, 9}, {258, 9}, {257, 9}}, {70, 71, 70, 71}},
        {"no clear first, beyond the table", {{400, 9}, {65, 9}, {258, 9}, {257, 9}}, {0, 65, 0, 65}},
    };
    for (const LzwCase& c : cases) {
        GifPicture g;
        g.width = static_cast<int>(c.pixels.size());
        g.height = 1;
        g.data = packCodes(c.codes);
        Container out = convertGif(gifBytes(g));
        ASSERT_TRUE(out.valid) << c.name;
        EXPECT_EQ(out.pixels, c.pixels) << c.name;
    }
}

TEST_F(GifTest, RandomCodesStayInsideTheTables) {
    // Codes of every size chosen at random, chains of entries that point at
    // each other included: the decoder must stay inside its tables and its
    // stack (the sanitizers watch) and still give a complete picture.
    uint32_t state = 12345;
    for (int round = 0; round < 40; round++) {
        std::vector<GifCode> codes;
        int size = 9;
        for (int i = 0; i < 3000; i++) {
            state = state * 1103515245u + 12345u;
            int code = static_cast<int>((state >> 8) & ((1 << size) - 1));
            if (code == 257) code = 258;
            codes.push_back({code, size});
            if (i % 300 == 299 && size < 12) size++;
        }
        GifPicture g;
        g.width = 64;
        g.height = 64;
        g.data = packCodes(codes);
        int code = convertBytes("PIC.GIF", gifBytes(g));
        EXPECT_EQ(code, CONVERTED);
        Container out = readContainer("OUT.Z");
        EXPECT_TRUE(out.valid);
        EXPECT_EQ(out.trailing, 0u);
    }
}

TEST_F(GifTest, DataThatEndsEarlyIsFilledWithZeroRows) {
    Bytes pixels = {9, 8, 7, 6, 5};
    struct EndCase {
        const char* name;
        Bytes data;
        bool trailer;
    };
    Bytes full = packCodes(plainCodes(pixels));
    std::vector<GifCode> noEnd = plainCodes(pixels);
    noEnd.pop_back();
    const EndCase cases[] = {
        {"end code", full, true},
        {"block terminator without end code", packCodes(noEnd), true},
        {"file ends after the data", packCodes(noEnd), false},
        {"file ends inside a sub-block", Bytes(full.begin(), full.end() - 2), false},
    };
    for (const EndCase& c : cases) {
        GifPicture g;
        g.width = 4;
        g.height = 3;
        g.data = c.data;
        g.trailer = c.trailer;
        Container out = convertGif(gifBytes(g));
        ASSERT_TRUE(out.valid) << c.name;
        EXPECT_EQ(out.trailing, 0u) << c.name;
        Bytes expected = {9, 8, 7, 6, 5, 0, 0, 0, 0, 0, 0, 0};
        if (std::string(c.name) == "file ends inside a sub-block") {
            expected = Bytes(12, 0);  // a short sub-block ends the data before its bytes are used
        }
        EXPECT_EQ(out.pixels, expected) << c.name;
    }
}

TEST_F(GifTest, PixelsBeyondThePictureAreDropped) {
    Bytes pixels(4 * 2 + 7, 3);
    Container out = convertGif(plainGif(4, 2, pixels));
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.pixels, Bytes(8, 3));
    EXPECT_EQ(out.trailing, 0u);
}

TEST_F(GifTest, InterlacedRowsLandInTheirOwnPlaces) {
    // Row r of the picture holds the value r; the file sends the rows in the
    // four passes' order.
    for (int height : {1, 2, 3, 4, 5, 7, 8, 9, 13, 17}) {
        const int width = 3;
        std::vector<int> order;
        for (int r = 0; r < height; r += 8) order.push_back(r);
        for (int r = 4; r < height; r += 8) order.push_back(r);
        for (int r = 2; r < height; r += 4) order.push_back(r);
        for (int r = 1; r < height; r += 2) order.push_back(r);
        Bytes sent;
        for (int r : order) sent.insert(sent.end(), width, static_cast<uint8_t>(r));
        Container out = convertGif(plainGif(width, height, sent, true));
        ASSERT_TRUE(out.valid) << height;
        Bytes expected;
        for (int r = 0; r < height; r++) expected.insert(expected.end(), width, static_cast<uint8_t>(r));
        EXPECT_EQ(out.pixels, expected) << height;
    }
}

TEST_F(GifTest, InterlacedPictureEndingEarlyKeepsTheRowsItReached) {
    // 8 rows: the first pass (rows 0 and 8..) and the second (row 4) arrive.
    Bytes sent = {1, 1, 5, 5};
    Container out = convertGif(plainGif(2, 8, sent, true));
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.pixels, (Bytes{1, 1, 0, 0, 0, 0, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0}));
}

TEST_F(GifTest, BodyRefusals) {
    for (int root : {0, 1, 10, 12}) {
        GifPicture g = twoPixelGif([](GifPicture&) {});
        g.rootSize = root;
        EXPECT_EQ(convertBytes("PIC.GIF", gifBytes(g)), CONVERSION_BODY_FAILED) << root;
    }
    // The root size byte missing altogether.
    Bytes file = gifBytes(twoPixelGif([](GifPicture&) {}));
    Bytes cut(file.begin(), file.begin() + 13 + 768 + 10);
    EXPECT_EQ(convertBytes("PIC.GIF", cut), CONVERSION_BODY_FAILED);
    // An interlaced picture larger than a picture may be is refused by its
    // header, before any memory is taken for it.
    GifPicture huge;
    huge.width = 5000;
    huge.height = 5000;
    huge.interlaced = true;
    huge.data = packCodes({{256, 9}, {257, 9}});
    EXPECT_EQ(convertBytes("PIC.GIF", gifBytes(huge)), CONVERSION_HEADER_REFUSED);
    EXPECT_FALSE(fs::exists("OUT.Z"));
}

TEST_F(GifTest, RootSizeNineAndEmptyPictures) {
    // Root size 9: clear 512, end 513, codes of 10 bits; pixel codes above
    // 255 keep their low byte.
    GifPicture g;
    g.width = 3;
    g.height = 1;
    g.rootSize = 9;
    g.data = packCodes({{512, 10}, {300, 10}, {7, 10}, {514, 10}, {513, 10}});
    Container out = convertGif(gifBytes(g));
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.pixels, (Bytes{300 & 0xFF, 7, 300 & 0xFF}));
    // A picture without pixels is refused, as the game could not show it.
    fs::remove("OUT.Z");
    for (auto [width, height] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        for (bool interlaced : {false, true}) {
            EXPECT_EQ(convertBytes("PIC.GIF", plainGif(width, height, {1, 2, 3}, interlaced)),
                      CONVERSION_HEADER_REFUSED)
                << width << " x " << height;
            EXPECT_FALSE(fs::exists("OUT.Z"));
        }
    }
}

}  // namespace
