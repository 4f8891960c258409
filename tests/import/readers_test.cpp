// The BMP, PCX, TGA, GPM and PUT readers: pictures made by other encoders
// compared pixel for pixel, and files built byte by byte for the variants,
// the row orders, the limits and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoder_probe.h"
#include "gif_builder.h"
#include "import_test_support.h"
#include "picture_builders.h"

using namespace import_test;

namespace {

// Holds the step shared by the tests below: convert one built file, check the result code and hand
// back the container. Refusal tests call convertBytes directly, since they have no container to
// look at.
class ReaderTest : public ImportTest {
protected:
    // The code is checked with EXPECT because gtest's ASSERT macros need a function that returns
    // void. A wrong code is therefore recorded but does not stop the test, and callers assert
    // out.valid before they use the pixels.
    Container convertFile(const std::string& name, const Bytes& file, int expectedCode = CONVERTED) {
        EXPECT_EQ(convertBytes(name, file), expectedCode) << name;
        return readContainer("OUT.Z");
    }
};

// ---- Pictures made by other encoders ------------------------------------------------

struct EncoderCase {
    const char* name;
    const char* tool;
    const char* command;  // %s: the PPM, then the picture
    const char* extension;
    int width;
    int height;
    // Compared with the return value before anything else; a value other than CONVERTED ends the
    // test after a check that no output exists.
    int code;  // the conversion's result
    // 8 for pictures with a palette, 24 for three bytes a pixel. The refused cases carry 0, which
    // is never compared.
    int kind;
    bool alpha = false;  // the input is a PAM with an alpha sample
};

// Joins the fixture with gtest's parameter interface, so that each EncoderCase runs as a test of
// its own and can be skipped on its own when its tool does not work.
class EncoderTest : public ReaderTest, public ::testing::WithParamInterface<EncoderCase> {};

// The second search finds the second %s only because the first has already been replaced, so `a`
// must not contain %s itself. A pattern with fewer than two would make replace throw
// std::out_of_range.
std::string commandFor(const char* pattern, const std::string& a, const std::string& b) {
    std::string out = pattern;
    out.replace(out.find("%s"), 2, a);
    out.replace(out.find("%s"), 2, b);
    return out;
}

// The reference picture goes through an outside encoder and then through the converter, and the
// rendered result must equal the reference. Encoder and reader are thus checked against each other
// rather than against the builders of this test suite.
TEST_P(EncoderTest, ConvertsPixelForPixelOrRefuses) {
    const EncoderCase& c = GetParam();
    SKIP_UNLESS_ENCODER_WORKS(c.tool);
    RgbPicture reference = referencePicture(c.width, c.height);
    std::string input = c.alpha ? "in.pam" : "in.ppm";
    // Only the input differs here. The result is still compared with the same RGB reference, so an
    // alpha sample must leave no trace in the output.
    if (c.alpha) {
        writePamWithAlpha(input, reference);
    } else {
        writePpm(input, reference);
    }
    std::string picture = std::string("PIC") + c.extension;
    // A failing encoder must stop the test here; otherwise a missing picture could be mistaken for
    // the converter's own refusal.
    ASSERT_TRUE(runQuietly(commandFor(c.command, input, picture)));
    ASSERT_EQ(convertPictureWithCode(picture.c_str(), "OUT.Z"), c.code);
    if (c.code != CONVERTED) {
        // A refused picture must not leave a partial output file behind.
        EXPECT_FALSE(fs::exists("OUT.Z"));
        return;
    }
    Container out = readContainer("OUT.Z");
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.kind, c.kind);
    EXPECT_EQ(out.width, c.width);
    EXPECT_EQ(out.height, c.height);
    EXPECT_EQ(out.trailing, 0u);
    // Rendering first lets both kinds be compared as plain RGB, so the encoder is free to order
    // its palette as it likes. A result of -1 stands for no difference.
    EXPECT_EQ(firstDifference(renderContainer(out), reference), -1);
}

// The widths make the encoders pad: 318 and 37 bytes grow to 320 and 40 in an 8-bit BMP, 37 x 3 =
// 111 grows to 112 in a 24-bit one, and 319 is odd for PCX. The run-length TGA expects 4 where the
// other refusals expect 5. The first field becomes part of the gtest name, so it must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Encoders, EncoderTest,
    ::testing::Values(
        EncoderCase{"Bmp8ImageMagick", "convert", "convert %s -type Palette -compress None BMP3:%s", ".BMP", 318, 5, 0, 8},
        EncoderCase{"Bmp8ImageMagickOdd", "convert", "convert %s -type Palette -compress None BMP3:%s", ".BMP", 37, 23, 0, 8},
        // The newest header version: 124 bytes before the colour table.
        EncoderCase{"Bmp8ImageMagickLongHeader", "convert", "convert %s -type Palette -compress None BMP:%s", ".BMP", 37, 23, 0, 8},
        EncoderCase{"Bmp24ImageMagick", "convert", "convert %s -type TrueColor BMP3:%s", ".BMP", 37, 23, 0, 24},
        EncoderCase{"Bmp8Netpbm", "ppmtobmp", "ppmtobmp -bpp 8 %s > %s", ".BMP", 318, 5, 0, 8},
        EncoderCase{"Bmp24Netpbm", "ppmtobmp", "ppmtobmp -bpp 24 %s > %s", ".BMP", 39, 21, 0, 24},
        EncoderCase{"Bmp8RunLengthRefused", "convert", "convert %s -type Palette -compress RLE BMP3:%s", ".BMP", 37, 23,
                    5, 0},
        EncoderCase{"Bmp4Refused", "convert", "convert %s -colors 16 -type Palette BMP3:%s", ".BMP", 37, 23, 5, 0},
        EncoderCase{"Bmp16Refused", "convert", "convert %s -define bmp:subtype=RGB565 BMP:%s", ".BMP", 37, 23, 5, 0},
        EncoderCase{"Pcx8ImageMagick", "convert", "convert %s -type Palette PCX:%s", ".PCX", 319, 7, 0, 8},
        EncoderCase{"Pcx8Netpbm", "ppmtopcx", "ppmtopcx -8bit %s > %s", ".PCX", 319, 7, 0, 8},
        EncoderCase{"Pcx24Refused", "convert", "convert %s -type TrueColor PCX:%s", ".PCX", 37, 23, 5, 0},
        EncoderCase{"Tga32Netpbm", "pamtotga", "pamtotga -norle %s > %s", ".TGA", 37, 23, 0, 24, true},
        EncoderCase{"Tga8Netpbm", "ppmtotga", "ppmtotga -cmap -norle %s > %s", ".TGA", 37, 23, 0, 8},
        EncoderCase{"Tga24Netpbm", "ppmtotga", "ppmtotga -rgb -norle %s > %s", ".TGA", 37, 23, 0, 24},
        EncoderCase{"TgaRunLengthRefused", "convert", "convert %s -type TrueColor -compress RLE TGA:%s", ".TGA", 37,
                    23, 4, 0}),
    [](const ::testing::TestParamInfo<EncoderCase>& info) { return std::string(info.param.name); });

// ---- BMP -------------------------------------------------------------------------------

TEST_F(ReaderTest, Bmp24RowsStartAtThePixelDataOffset) {
    // 3 x 2 pixels: stride 12, rows of 9 bytes, the bottom row first.
    BmpPicture b;
    b.bitsPerPixel = 24;
    b.width = 3;
    b.height = 2;
    b.rows = ramp(18, 1);
    Bytes file = bmpBytes(b);
    // 54 is the two headers, 14 + 40, with no colour table at 24 bits; 24 is two strides of 12,
    // three bytes of each being padding.
    ASSERT_EQ(file.size(), 54u + 24u);
    Container out = convertFile("PIC.BMP", file);
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.kind, 24);
    // The builder stores the bottom row first, so equality means that the reader turned the rows
    // round, dropped the padding and left the order of the bytes within a pixel alone.
    EXPECT_EQ(out.pixels, b.rows);
    // Bytes after the rows change nothing; bytes put between the header and
    // the rows are passed over when the offset field says so.
    Bytes trailing = file;
    trailing.insert(trailing.end(), 7, 0x55);
    EXPECT_EQ(convertFile("PIC.BMP", trailing).pixels, b.rows);
    Bytes shifted(file.begin(), file.begin() + 54);
    shifted.insert(shifted.end(), 20, 0x55);
    shifted.insert(shifted.end(), file.begin() + 54, file.end());
    // Byte 10 is the low byte of the little-endian offset field. 74 fits in it, so the three bytes
    // above it stay 0.
    shifted[10] = 54 + 20;
    EXPECT_EQ(convertFile("PIC.BMP", shifted).pixels, b.rows);
}

// Each 318-byte row is followed by two 0xEE bytes up to its stride of 320. A reader that took the
// width for the stride would shift each further row by two more bytes. The lower-case file name is
// accepted as well.
TEST_F(ReaderTest, Bmp8KeepsItsPaletteAndUnskewedRows) {
    BmpPicture b;
    b.width = 318;
    b.height = 3;
    b.palette = colourTable(256, 5);
    b.rows = ramp(318 * 3, 7, 3);
    Container out = convertFile("pic.bmp", bmpBytes(b));
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.kind, 8);
    EXPECT_EQ(out.width, 318);
    // The file stores each colour as blue, green, red, 0, while the container holds red, green,
    // blue.
    EXPECT_EQ(out.palette, b.palette);
    EXPECT_EQ(out.pixels, b.rows);
}

TEST_F(ReaderTest, BmpRowsPastTheEndOfTheFileAreZero) {
    // One pixel per row, stride 4, 2 rows stored in a file that claims 20:
    // the stored rows are the bottom two, rows 0..17 lie past its end.
    BmpPicture b;
    b.bitsPerPixel = 24;
    b.width = 1;
    b.height = 2;
    b.rows = {1, 2, 3, 4, 5, 6};
    Bytes file = bmpBytes(b);
    // Byte 22 is the low byte of the height. Only the claim changes; the file keeps its 62 bytes.
    // Row 19 is read at offset 54 and row 18 at 58, so row 17 would begin at 62, just where the
    // file ends.
    file[22] = 20;
    Container out = convertFile("PIC.BMP", file);
    ASSERT_TRUE(out.valid);
    ASSERT_EQ(out.height, 20);
    EXPECT_EQ(Bytes(out.pixels.begin(), out.pixels.begin() + 18 * 3), Bytes(18 * 3, 0));
    EXPECT_EQ(Bytes(out.pixels.begin() + 18 * 3, out.pixels.end()), b.rows);
    // An offset past the end of the file: every row is zero.
    file[10] = 200;
    // 200 lies beyond the 62 bytes of the file, yet the picture is still converted: a BMP without
    // row data is not a refusal.
    out = convertFile("PIC.BMP", file);
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.pixels, Bytes(20 * 3, 0));
}

TEST_F(ReaderTest, BmpRefusals) {
    // No rows are given, so these files end after the header or the colour table. The cases that
    // expect CONVERTED still pass because absent BMP rows are read as zero, which keeps the files
    // for wide pictures small.
    auto bmp = [](int bits, int32_t width, int32_t height) {
        BmpPicture b;
        b.bitsPerPixel = bits;
        b.width = width;
        b.height = height;
        b.palette = colourTable(256);
        return bmpBytes(b);
    };
    Bytes good = bmp(8, 2, 2);
    Bytes wrongSignature = good;
    wrongSignature[1] = 'X';
    Bytes compressed = good;
    // Byte 30 is the low byte of the compression field, and 1 means 8-bit run-length coding.
    compressed[30] = 1;
    struct Case {
        const char* name;
        Bytes file;
        int code;
    };
    // The size limits are tried just beyond their edge: 3001 is refused as width and as height
    // while 3000 converts, and the rows meant to exceed the row buffer take 4001 x 3 = 12003 and
    // 12001 bytes. 70000 needs more than 16 bits, so a width cut to 16 bits would look like 4464.
    const Case cases[] = {
        {"BX", wrongSignature, CONVERSION_HEADER_REFUSED},
        {"short file header", Bytes(good.begin(), good.begin() + 10), CONVERSION_HEADER_REFUSED},
        {"short information header", Bytes(good.begin(), good.begin() + 30), CONVERSION_HEADER_REFUSED},
        {"4 bits", bmp(4, 2, 2), CONVERSION_HEADER_REFUSED},
        {"16 bits", bmp(16, 2, 2), CONVERSION_HEADER_REFUSED},
        {"32 bits", bmp(32, 2, 2), CONVERSION_HEADER_REFUSED},
        {"run-length compressed", compressed, CONVERSION_HEADER_REFUSED},
        {"top-down (negative height)", bmp(8, 2, -2), CONVERSION_HEADER_REFUSED},
        {"width above 65535", bmp(8, 70000, 1), CONVERSION_HEADER_REFUSED},
        {"24-bit row wider than the row buffer", bmp(24, 4001, 1), CONVERSION_HEADER_REFUSED},
        {"8-bit row wider than the row buffer", bmp(8, 12001, 1), CONVERSION_HEADER_REFUSED},
        {"wider than a picture may be", bmp(8, 3001, 1), CONVERSION_HEADER_REFUSED},
        {"taller than a picture may be", bmp(8, 1, 3001), CONVERSION_HEADER_REFUSED},
        {"as wide as a picture may be", bmp(8, 3000, 1), CONVERTED},
        {"24-bit row of 3000 pixels", bmp(24, 3000, 1), CONVERTED},
        {"no rows", bmp(8, 5, 0), CONVERSION_HEADER_REFUSED},
        {"no columns", bmp(24, 0, 5), CONVERSION_HEADER_REFUSED},
    };
    for (const Case& c : cases) EXPECT_EQ(convertBytes("PIC.BMP", c.file), c.code) << c.name;
}

// ---- PCX -------------------------------------------------------------------------------

PcxPicture pcx(int width, int height, int bytesPerLine, const Bytes& data) {
    PcxPicture p;
    // The PCX bounds are inclusive: with xmin at 0, a width of 4 gives xmax 3. Tests that set
    // another origin must set xmax and ymax again.
    p.xmax = width - 1;
    p.ymax = height - 1;
    p.bytesPerLine = bytesPerLine;
    p.data = data;
    p.palette = colourTable(256, 3);
    return p;
}

TEST_F(ReaderTest, PcxRunsAreCutAtTheEndOfTheirRow) {
    struct Case {
        const char* name;
        Bytes data;
        Bytes pixels;
    };
    // Each case fills two rows of four bytes. In the second, 0xC6 asks for six ones; four fill the
    // first row, two are dropped, and the next row starts at the following byte. A count of 0
    // (0xC0) uses up its value byte and writes nothing. The byte after a count is always a value,
    // so 0xC4 0xC8 gives four times 0xC8.
    const Case cases[] = {
        {"run of three", {0xC3, 0x07, 1, 2, 0xC4, 9}, {7, 7, 7, 1, 2, 9, 9, 9}},
        {"run crossing the row end is cut", {0xC6, 0x01, 2, 3, 4, 5}, {1, 1, 1, 1, 2, 3, 4, 5}},
        {"empty run", {0xC0, 0x09, 1, 2, 3, 4, 0xC4, 0xC8}, {1, 2, 3, 4, 0xC8, 0xC8, 0xC8, 0xC8}},
        {"literal bytes", {0x3F, 0xBF, 0x00, 0x80, 0xC1, 0xFF, 1, 2, 3}, {0x3F, 0xBF, 0, 0x80, 0xFF, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        Container out = convertFile("PIC.PCX", pcxBytes(pcx(4, 2, 4, c.data)));
        ASSERT_TRUE(out.valid) << c.name;
        EXPECT_EQ(out.pixels, c.pixels) << c.name;
        EXPECT_EQ(out.palette, colourTable(256, 3)) << c.name;
    }
}

TEST_F(ReaderTest, PcxPaddedRowsAndOrigin) {
    // Width 319 in rows of 320 bytes: the padding byte is not written.
    Bytes data;
    Bytes expected;
    for (int r = 0; r < 3; r++) {
        Bytes row = ramp(320, r * 50, 1);
        // The padding byte gets a value of its own, and it is encoded with the row, so the decoder
        // has to unpack all 320 bytes before it drops the last.
        row[319] = 0xAA;
        append(data, pcxRow(row));
        expected.insert(expected.end(), row.begin(), row.begin() + 319);
    }
    PcxPicture p = pcx(319, 3, 320, data);
    p.xmin = 10;
    // Width and height come from the differences: 328 - 10 + 1 = 319 and 22 - 20 + 1 = 3. The
    // lower bounds are kept as the picture's origin.
    p.xmax = 10 + 318;
    p.ymin = 20;
    p.ymax = 22;
    Container out = convertFile("PIC.PCX", pcxBytes(p));
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.width, 319);
    EXPECT_EQ(out.height, 3);
    EXPECT_EQ(out.originX, 10);
    EXPECT_EQ(out.originY, 20);
    EXPECT_EQ(out.pixels, expected);
}

TEST_F(ReaderTest, PcxEndOfFileLeavesTheRestZero) {
    // One row of data, then the palette block is decoded as pixels (its
    // values are below 0xC0) until the file ends inside row 3.
    const int width = 300;
    Bytes data;
    // 0xFC is a run of 60, the longest multiple of ten a count byte can hold; five of them make
    // exactly one row of 300.
    for (int i = 0; i < 5; i++) data.insert(data.end(), {0xFC, 0x11});
    PcxPicture p = pcx(width, 5, width, data);
    p.palette = ramp(768, 0, 1);
    // Values stay within 0 to 190, so the decoder takes each palette byte as a literal. One of
    // 0xC0 or more would start a run and upset the expected bytes.
    for (uint8_t& v : p.palette) v = static_cast<uint8_t>(v % 0xBF);
    Container out = convertFile("PIC.PCX", pcxBytes(p));
    ASSERT_TRUE(out.valid);
    Bytes expected(width, 0x11);
    // The marker before the palette is decoded as a pixel too. With it 300 + 1 + 768 = 1069 bytes
    // are filled, so the data ends 169 bytes into row 3, and resize adds the zeros up to 1500.
    expected.push_back(12);
    append(expected, p.palette);
    expected.resize(5 * width, 0);
    EXPECT_EQ(out.pixels, expected);
}

TEST_F(ReaderTest, PcxRefusals) {
    // Takes a plain function pointer, which works because the lambdas passed in capture nothing.
    // Each case starts from the same valid picture and changes only what it tests.
    auto with = [](void (*change)(PcxPicture&)) {
        PcxPicture p = pcx(4, 2, 4, {0xC8, 1});
        change(p);
        return pcxBytes(p);
    };
    Bytes good = with([](PcxPicture&) {});
    struct Case {
        const char* name;
        Bytes file;
        int code;
    };
    // An xmax of 4 means five pixels in a line of four bytes, and xmin 5 with xmax 2 gives a width
    // below zero. The limit of 3000 counts visible pixels: the last case stores 3002 bytes a line
    // and still converts.
    const Case cases[] = {
        {"valid", good, CONVERTED},
        {"first byte 5", with([](PcxPicture& p) { p.manufacturer = 5; }), CONVERSION_HEADER_REFUSED},
        {"encoding 0", with([](PcxPicture& p) { p.encoding = 0; }), CONVERSION_HEADER_REFUSED},
        {"three planes", with([](PcxPicture& p) { p.planes = 3; }), CONVERSION_HEADER_REFUSED},
        {"4 bits per plane", with([](PcxPicture& p) { p.bitsPerPlane = 4; }), CONVERSION_HEADER_REFUSED},
        {"no 12 before the palette", with([](PcxPicture& p) { p.paletteMarker = 11; }), CONVERSION_HEADER_REFUSED},
        {"no palette", with([](PcxPicture& p) { p.palette.clear(); }), CONVERSION_HEADER_REFUSED},
        {"short header", Bytes(good.begin(), good.begin() + 100), CONVERSION_HEADER_REFUSED},
        {"width above bytesPerLine", with([](PcxPicture& p) { p.xmax = 4; }), CONVERSION_HEADER_REFUSED},
        {"row wider than the row buffer", with([](PcxPicture& p) { p.xmax = 12000; p.bytesPerLine = 12002; }),
         CONVERSION_HEADER_REFUSED},
        {"xmax below xmin", with([](PcxPicture& p) { p.xmin = 5; p.xmax = 2; }), CONVERSION_HEADER_REFUSED},
        {"row wider than a picture may be", with([](PcxPicture& p) { p.xmax = 3000; p.bytesPerLine = 3002; }),
         CONVERSION_HEADER_REFUSED},
        {"as wide as a picture may be, padded", with([](PcxPicture& p) { p.xmax = 2999; p.bytesPerLine = 3002; }),
         CONVERTED},
    };
    for (const Case& c : cases) EXPECT_EQ(convertBytes("PIC.PCX", c.file), c.code) << c.name;
}

// ---- TGA -------------------------------------------------------------------------------

TgaPicture tga24(int width, int height, uint8_t descriptor, const Bytes& pixels) {
    // The image type and depth keep their defaults of 2 and 24. The pixels go in as stored, so the
    // descriptor alone tells the reader which row is on top.
    TgaPicture t;
    t.width = width;
    t.height = height;
    t.descriptor = descriptor;
    t.pixels = pixels;
    return t;
}

// The rows of `stored` (rowLength bytes each) in the opposite order.
Bytes reversedRows(const Bytes& stored, size_t rowLength) {
    Bytes out;
    // Testing r before lowering it ends the loop after row 0 without the unsigned counter
    // wrapping. An incomplete last row would be left out.
    for (size_t r = stored.size() / rowLength; r-- > 0;) {
        out.insert(out.end(), stored.begin() + static_cast<long>(r * rowLength),
                   stored.begin() + static_cast<long>((r + 1) * rowLength));
    }
    return out;
}

TEST_F(ReaderTest, TgaOriginBitsChooseTheRowOrder) {
    Bytes stored = ramp(4 * 3 * 3, 1);
    struct Case {
        uint8_t descriptor;
        bool topFirst;
    };
    // Bottom left, then top left in the same run; the right-hand origins are
    // not mirrored; alpha bits are not used.
    const Case cases[] = {{0x00, false}, {0x20, true}, {0x10, false}, {0x30, true}, {0x08, false}, {0x28, true}};
    for (const Case& c : cases) {
        Container out = convertFile("PIC.TGA", tgaBytes(tga24(4, 3, c.descriptor, stored)));
        ASSERT_TRUE(out.valid);
        // Bit 0x20 alone decides the order. Rows are 4 x 3 = 12 bytes, and the cast prints the
        // descriptor as a number instead of a character.
        EXPECT_EQ(out.pixels, c.topFirst ? stored : reversedRows(stored, 12)) << int(c.descriptor);
    }
}

TEST_F(ReaderTest, TgaImageIdAndOrigin) {
    TgaPicture t = tga24(2, 2, 0x20, ramp(12, 40));
    t.imageId = ramp(10, 200);
    t.originX = 7;
    t.originY = 9;
    Bytes file = tgaBytes(t);
    // Guards the test's own setup: an 18-byte header and a 10-byte image ID put the first pixel
    // byte, 40, at offset 28.
    ASSERT_EQ(file[28], 40);  // the pixel data starts at offset 28
    Container out = convertFile("PIC.TGA", file);
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.pixels, ramp(12, 40));
    EXPECT_EQ(out.originX, 7);
    EXPECT_EQ(out.originY, 9);
}

TEST_F(ReaderTest, Tga8MapIsReadAsItsHeaderDescribesIt) {
    // 3- and 4-byte entries, with and without the footer and with bytes after
    // the pixels: the header's entry size decides, never the footer.
    Bytes palette = colourTable(256, 11);
    for (int entryBytes : {3, 4}) {
        for (bool footer : {false, true}) {
            // A fresh picture on each pass, because the colour map is built by appending to it.
            TgaPicture t;
            t.depth = 8;
            t.imageType = 1;
            t.width = 5;
            t.height = 2;
            t.descriptor = 0x20;
            t.imageId = {1, 2, 3};
            for (int k = 0; k < 256; k++) {
                t.colourMap.insert(t.colourMap.end(), {palette[3 * k + 2], palette[3 * k + 1], palette[3 * k]});
                // The fourth byte of an entry must not reach the palette, so it is set to
                // something other than 0.
                if (entryBytes == 4) t.colourMap.push_back(0x80);
            }
            // The values run from 250 to 255 and on from 0 to 3, so pixels use both ends of the
            // colour table.
            t.pixels = ramp(10, 250);
            t.footer = footer;
            // With these bytes in between, the map and the pixels can only be found by counting
            // from the start of the file, not back from its end.
            t.trailing = ramp(300, 9);
            Container out = convertFile("PIC.TGA", tgaBytes(t));
            ASSERT_TRUE(out.valid) << entryBytes << footer;
            EXPECT_EQ(out.kind, 8);
            EXPECT_EQ(out.palette, palette) << entryBytes << footer;
            EXPECT_EQ(out.pixels, t.pixels) << entryBytes << footer;
        }
    }
}

TEST_F(ReaderTest, Tga8MapOfFewerEntriesFrom16BitColours) {
    // Four entries of 16 bits (5 bits per component) for pixel values 10..13;
    // the other colours are black.
    TgaPicture t;
    t.depth = 8;
    t.imageType = 1;
    t.width = 4;
    t.height = 1;
    t.descriptor = 0x20;
    // The first map entry belongs to colour 10, so the four colours land in bytes 30 to 41 of the
    // palette and pixel values need no shift.
    t.mapFirst = 10;
    t.mapLength = 4;
    t.mapEntryBits = 16;
    // Entries are little-endian with red in the top five bits: 0x00, 0x7C is 0x7C00, red 31. It
    // must become 255, so the reader scales to the full range; a plain shift by three would stop
    // at 248.
    t.colourMap = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F};  // red, green, blue, white
    t.pixels = {10, 11, 12, 13};
    Container out = convertFile("PIC.TGA", tgaBytes(t));
    ASSERT_TRUE(out.valid);
    Bytes expected(768, 0);
    const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int i = 0; i < 4; i++) std::copy(colours[i], colours[i] + 3, expected.begin() + 3 * (10 + i));
    EXPECT_EQ(out.palette, expected);
    EXPECT_EQ(out.pixels, t.pixels);
    // A 24-bit picture with a colour map: the map is passed over.
    TgaPicture rgb = tga24(2, 1, 0x20, ramp(6, 60));
    rgb.colourMap = Bytes(256 * 3, 0x33);
    EXPECT_EQ(convertFile("PIC.TGA", tgaBytes(rgb)).pixels, ramp(6, 60));
    // An 8-bit picture without a colour map is refused.
    TgaPicture bare = t;
    // With an empty map the builder also writes 0 for the map type, length and entry size,
    // whatever mapLength and mapEntryBits say.
    bare.colourMap.clear();
    EXPECT_EQ(convertBytes("PIC.TGA", tgaBytes(bare)), CONVERSION_HEADER_REFUSED);
}

TEST_F(ReaderTest, Tga32IsWrittenAsKind24WithoutAlpha) {
    // 3000 pixels of four bytes make a row of 12000, the widest 32-bit row these tests expect to
    // convert; 3001 is refused further down. Descriptor 0x28 means top row first with eight alpha
    // bits.
    TgaPicture t = tga24(3000, 2, 0x28, {});
    t.depth = 32;
    Bytes expected;
    for (int i = 0; i < 3000 * 2; i++) {
        uint8_t b = static_cast<uint8_t>(i), g = static_cast<uint8_t>(i >> 3), r = static_cast<uint8_t>(i * 7);
        t.pixels.insert(t.pixels.end(), {b, g, r, 0x7F});
        // Three of the four bytes remain, still in the order blue, green, red.
        expected.insert(expected.end(), {b, g, r});
    }
    Container out = convertFile("PIC.TGA", tgaBytes(t));
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.kind, 24);
    EXPECT_EQ(out.width, 3000);
    EXPECT_EQ(out.pixels, expected);
}

TEST_F(ReaderTest, TgaWithoutImageDataIsRefused) {
    for (int depth : {8, 24, 32}) {
        TgaPicture t = tga24(6, 4, 0, {});
        t.imageType = 0;
        t.depth = static_cast<uint8_t>(depth);
        // The header code tells this refusal apart from one for missing rows, which the cut-short
        // case in the next test gets as CONVERSION_BODY_FAILED.
        EXPECT_EQ(convertBytes("PIC.TGA", tgaBytes(t)), CONVERSION_HEADER_REFUSED) << depth;
        EXPECT_FALSE(fs::exists("OUT.Z")) << depth;
    }
}

TEST_F(ReaderTest, TgaImageTypesAndRefusals) {
    Bytes stored = ramp(2 * 2 * 3, 1);
    // Only the type byte changes and the pixels stay uncompressed, so the result depends on how
    // the reader treats the type.
    auto withType = [&](int type) {
        TgaPicture t = tga24(2, 2, 0x20, stored);
        t.imageType = static_cast<uint8_t>(type);
        return tgaBytes(t);
    };
    auto withDepth = [&](int depth) {
        TgaPicture t = tga24(2, 2, 0x20, stored);
        t.depth = static_cast<uint8_t>(depth);
        return tgaBytes(t);
    };
    Bytes good = withType(2);
    TgaPicture wide = tga24(4001, 1, 0x20, Bytes(4001 * 3, 1));
    TgaPicture wide32 = tga24(3001, 1, 0x20, Bytes(3001 * 4, 1));
    wide32.depth = 32;
    struct Case {
        const char* name;
        Bytes file;
        int code;
    };
    // Types 1 and 7 are read like type 2, while the grey and the other run-length types fail in
    // the body stage. Unlike BMP and PCX, a TGA that lacks even the last of its 12 pixel bytes
    // fails instead of being filled with zeros.
    const Case cases[] = {
        {"type 1 read uncompressed", withType(1), CONVERTED},
        {"type 7 read uncompressed", withType(7), CONVERTED},
        {"grey scale", withType(3), CONVERSION_BODY_FAILED},
        {"run-length 9", withType(9), CONVERSION_BODY_FAILED},
        {"run-length 10", withType(10), CONVERSION_BODY_FAILED},
        {"run-length 11", withType(11), CONVERSION_BODY_FAILED},
        {"16 bits", withDepth(16), CONVERSION_HEADER_REFUSED},
        {"15 bits", withDepth(15), CONVERSION_HEADER_REFUSED},
        {"short header", Bytes(good.begin(), good.begin() + 17), CONVERSION_HEADER_REFUSED},
        {"pixel data cut short", Bytes(good.begin(), good.end() - 1), CONVERSION_BODY_FAILED},
        {"24-bit row wider than the row buffer", tgaBytes(wide), CONVERSION_HEADER_REFUSED},
        {"32-bit row wider than the row buffer", tgaBytes(wide32), CONVERSION_HEADER_REFUSED},
    };
    for (const Case& c : cases) EXPECT_EQ(convertBytes("PIC.TGA", c.file), c.code) << c.name;
    // Type 7 names run-length data, but the bytes must come out exactly as stored.
    EXPECT_EQ(convertFile("PIC.TGA", withType(7)).pixels, stored);
}

// ---- GPM and PUT -------------------------------------------------------------------

TEST_F(ReaderTest, GpmPaletteIsWidenedAndRotatedByOneColour) {
    Bytes palette6;
    for (int k = 0; k < 256; k++) {
        palette6.insert(palette6.end(), {static_cast<uint8_t>(k % 64), static_cast<uint8_t>((k / 4) % 64),
                                         static_cast<uint8_t>(63 - k % 64)});
    }
    // The last stored colour is the one that must move to the front, so it gets an easily
    // recognised value.
    palette6[3 * 255] = 63;  // colour 255: (63, 0, 0)
    palette6[3 * 255 + 1] = 0;
    palette6[3 * 255 + 2] = 0;
    Bytes pixels = ramp(7 * 3, 0, 13);
    Container out = convertFile("PIC.GPM", rawBytes(7, 3, pixels, palette6));
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.kind, 8);
    EXPECT_EQ(out.pixels, pixels);
    // Stored colour 255 becomes colour 0, and 63 x 4 = 252, not 255. The extra parentheses keep
    // the macro from splitting the braced list at its commas.
    EXPECT_EQ(Bytes(out.palette.begin(), out.palette.begin() + 3), (Bytes{252, 0, 0}));
    for (int k = 1; k < 256; k++) {
        for (int c = 0; c < 3; c++) {
            // Each other colour moves up by one: stored colour 0, (0, 0, 63), comes out as colour
            // 1, (0, 0, 252). The pixel values themselves are not changed to match.
            ASSERT_EQ(out.palette[3 * k + c], palette6[3 * (k - 1) + c] * 4) << k;
        }
    }
}

TEST_F(ReaderTest, PutKeepsThePaletteOfTheConversionBefore) {
    Bytes gifPixels(4, 1);
    // Must run first and succeed: a PUT holds only its size and pixels, so the palette checked
    // below can come only from this conversion.
    ASSERT_EQ(convertBytes("FIRST.GIF", plainGif(2, 2, gifPixels)), CONVERTED);
    Bytes pixels = ramp(320 * 2, 3);
    Container out = convertFile("PIC.PUT", rawBytes(320, 2, pixels));
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.pixels, pixels);
    // The expected table is the GIF's palette, carried over to the second conversion.
    EXPECT_EQ(out.palette, colourTable(256));
}

TEST_F(ReaderTest, RawLayoutRefusals) {
    struct Case {
        const char* name;
        Bytes file;
        int code;
    };
    // Both formats share the size header and its checks, so the same cases and codes hold for
    // each.
    for (const char* extension : {".GPM", ".PUT"}) {
        // The 2 x 2 file has 4 bytes for 4 pixels and is refused at the header. With 97 of 100
        // pixels the file has 101 bytes, more than the pixel count, so it gets past that check and
        // fails in the rows. 65535 x 65535 does not fit a signed 32-bit number; wrapped, it would
        // be -131071 and seem smaller than the file. The 768 bytes after the complete picture are
        // the GPM's palette and are tolerated in a PUT.
        const Case cases[] = {
            {"short size header", {1, 0, 1}, CONVERSION_HEADER_REFUSED},
            {"as many pixels as bytes", rawBytes(2, 2, {}), CONVERSION_HEADER_REFUSED},
            {"65535 x 65535", rawBytes(65535, 65535, Bytes(800, 1)), CONVERSION_HEADER_REFUSED},
            {"row wider than the row buffer", rawBytes(12001, 1, Bytes(12001, 1)), CONVERSION_HEADER_REFUSED},
            {"rows cut short", rawBytes(10, 10, Bytes(97, 1)), CONVERSION_BODY_FAILED},
            {"complete", rawBytes(10, 10, Bytes(100 + 768, 1)), CONVERTED},
            {"empty picture", rawBytes(0, 0, Bytes(768, 1)), CONVERSION_HEADER_REFUSED},
            {"wider than a picture may be", rawBytes(3001, 1, Bytes(3001 + 768, 1)), CONVERSION_HEADER_REFUSED},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(convertBytes(std::string("PIC") + extension, c.file), c.code) << extension << " " << c.name;
        }
    }
}

}  // namespace
