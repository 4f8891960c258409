// The PNG and JPEG readers: pictures made by ImageMagick and netpbm
// converted and compared with what those tools decode themselves (PNG
// pixel for pixel, JPEG within the rounding of two decoders), transparency
// laid over black, EXIF orientation, the choice of a palette or true
// colour, the fit to the viewer, the bounds of the decoding, files cut
// short, and the choice of reader by signature.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "encoder_probe.h"
#include "import/jpeg_check.h"
#include "import/photo_fit.h"
#include "import/photo_reader.h"
#include "import/png_check.h"
#include "import/stb_decoder.h"
#include "import_test_support.h"
#include "picture_builders.h"

using namespace import_test;

namespace {

class PhotoTest : public ImportTest {};

// ---- Pictures and files for the encoders ---------------------------------------

// Many colours in smooth runs, as a photograph has (kind 24 once converted).
RgbPicture smoothPicture(int width, int height) {
    RgbPicture p{width, height, {}};
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            p.rgb.push_back(static_cast<uint8_t>(x * 255 / std::max(1, width - 1)));
            p.rgb.push_back(static_cast<uint8_t>(y * 255 / std::max(1, height - 1)));
            p.rgb.push_back(static_cast<uint8_t>((x + y) * 255 / std::max(1, width + height - 2)));
        }
    }
    return p;
}

// `colours` grey levels spread over 0..255 (a grey picture).
RgbPicture greyPicture(int width, int height, int colours) {
    RgbPicture p{width, height, {}};
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            int level = ((x + 3 * y) % colours) * 255 / (colours - 1);
            p.rgb.insert(p.rgb.end(), 3, static_cast<uint8_t>(level));
        }
    }
    return p;
}

// 16 of the reference colours: a palette PNG of 4 bits.
RgbPicture sixteenColours(int width, int height) {
    RgbPicture p{width, height, {}};
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint8_t c[3];
            referenceColour(((x / 3 + y) % 16) * 13, c);
            p.rgb.insert(p.rgb.end(), c, c + 3);
        }
    }
    return p;
}

// A PPM or PGM of 16-bit samples: value v stored as v * 256 + 100, which no
// encoder can write in 8 bits without a loss (the reader keeps the high
// byte, v).
void writePnm16(const std::string& path, const RgbPicture& p, bool grey) {
    std::string header = std::string(grey ? "P5" : "P6") + "\n" + std::to_string(p.width) + " " +
                         std::to_string(p.height) + "\n65535\n";
    Bytes file(header.begin(), header.end());
    for (size_t i = 0; i < p.rgb.size(); i += grey ? 3 : 1) file.insert(file.end(), {p.rgb[i], 100});
    writeBytes(path, file);
}

void writePgm(const std::string& path, const RgbPicture& p) {
    std::string header = "P5\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    Bytes file(header.begin(), header.end());
    for (size_t i = 0; i < p.rgb.size(); i += 3) file.push_back(p.rgb[i]);
    writeBytes(path, file);
}

// Alpha (x * 5 + y) per pixel, as writePamWithAlpha stores (x * 5).
uint8_t alphaAt(int x) { return static_cast<uint8_t>(x * 5); }

// The picture laid over black by its alpha, as the readers do it.
RgbPicture overBlack(const RgbPicture& p) {
    RgbPicture out = p;
    for (int i = 0; i < p.width * p.height; i++) {
        int alpha = alphaAt(i % p.width);
        for (int c = 0; c < 3; c++) out.rgb[3 * i + c] = static_cast<uint8_t>((p.rgb[3 * i + c] * alpha + 127) / 255);
    }
    return out;
}

// A PNM (P5 or P6, 8-bit) as RGB; width 0 when it cannot be read.
RgbPicture readPnm(const std::string& path) {
    Bytes file = readBytes(path);
    RgbPicture p;
    std::string text(file.begin(), file.begin() + static_cast<long>(std::min<size_t>(file.size(), 64)));
    int maxval = 0;
    char kind[3] = {};
    int used = 0;
    if (std::sscanf(text.c_str(), "%2s %d %d %d%n", kind, &p.width, &p.height, &maxval, &used) != 4 || maxval != 255) {
        return RgbPicture{};
    }
    bool grey = std::string(kind) == "P5";
    size_t at = static_cast<size_t>(used) + 1;
    size_t samples = static_cast<size_t>(p.width) * p.height * (grey ? 1 : 3);
    if (file.size() < at + samples) return RgbPicture{};
    for (size_t i = 0; i < samples; i++) p.rgb.insert(p.rgb.end(), grey ? 3 : 1, file[at + i]);
    return p;
}

// The largest difference of any sample, and the mean difference.
struct Closeness {
    int largest = 256;
    double mean = 256;
};

Closeness closeness(const RgbPicture& a, const RgbPicture& b) {
    Closeness c;
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() || a.rgb.empty()) return c;
    c.largest = 0;
    double total = 0;
    for (size_t i = 0; i < a.rgb.size(); i++) {
        int d = std::abs(a.rgb[i] - b.rgb[i]);
        c.largest = std::max(c.largest, d);
        total += d;
    }
    c.mean = total / static_cast<double>(a.rgb.size());
    return c;
}

// What the look at the file reckons its decoding holds at most, -1 when
// the look refuses it.
int64_t reckonedDecoding(const std::string& path, bool jpeg) {
    int handle = dosOpen(path.c_str(), DOS_READ);
    if (handle < 0) return -1;
    attachSource(handle);
    int64_t bytes = -1;
    if (jpeg) {
        JpegLayout layout;
        if (examineJpeg(&layout) == JPEG_LOOKS_WHOLE) bytes = jpegDecodingBytes(layout);
    } else {
        PngLayout layout;
        if (examinePng(&layout) == PNG_LOOKS_WHOLE) bytes = pngDecodingBytes(layout);
    }
    dosClose(handle);
    return bytes;
}

std::string fill(std::string pattern, const std::string& a, const std::string& b) {
    pattern.replace(pattern.find("%s"), 2, a);
    pattern.replace(pattern.find("%s"), 2, b);
    return pattern;
}

// ---- PNG from other encoders ----------------------------------------------------

enum class Input { Reference, Smooth, Grey256, Grey2, Sixteen, Smooth16, Grey16, Alpha, GreyAlpha };

struct PngCase {
    const char* name;
    const char* tool;
    const char* command;  // %s: the input picture, then the PNG
    Input input;
    int kind;
};

class PngEncoderTest : public PhotoTest, public ::testing::WithParamInterface<PngCase> {};

// Writes the case's input and gives it with the picture it shows.
std::string writeInput(Input input, RgbPicture* shows) {
    const int w = 37, h = 23;
    switch (input) {
        case Input::Reference: *shows = referencePicture(w, h); writePpm("in.ppm", *shows); return "in.ppm";
        case Input::Smooth: *shows = smoothPicture(w, h); writePpm("in.ppm", *shows); return "in.ppm";
        case Input::Grey256: *shows = greyPicture(w, h, 256); writePgm("in.pgm", *shows); return "in.pgm";
        case Input::Grey2: *shows = greyPicture(w, h, 2); writePgm("in.pgm", *shows); return "in.pgm";
        case Input::Sixteen: *shows = sixteenColours(w, h); writePpm("in.ppm", *shows); return "in.ppm";
        case Input::Smooth16: *shows = smoothPicture(w, h); writePnm16("in.ppm", *shows, false); return "in.ppm";
        case Input::Grey16: *shows = greyPicture(w, h, 256); writePnm16("in.pgm", *shows, true); return "in.pgm";
        case Input::Alpha: {
            RgbPicture p = smoothPicture(w, h);
            writePamWithAlpha("in.pam", p);
            *shows = overBlack(p);
            return "in.pam";
        }
        case Input::GreyAlpha: {
            RgbPicture p = greyPicture(w, h, 256);
            std::string header = "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) +
                                 "\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n";
            Bytes file(header.begin(), header.end());
            for (int i = 0; i < w * h; i++) file.insert(file.end(), {p.rgb[3 * i], alphaAt(i % w)});
            writeBytes("in.pam", file);
            *shows = overBlack(p);
            return "in.pam";
        }
    }
    return "";
}

TEST_P(PngEncoderTest, ConvertsPixelForPixel) {
    const PngCase& c = GetParam();
    SKIP_UNLESS_ENCODER_WORKS(c.tool);
    RgbPicture shows;
    std::string input = writeInput(c.input, &shows);
    ASSERT_TRUE(runQuietly(fill(c.command, input, "PIC.PNG"))) << c.command;
    ASSERT_EQ(convertPictureWithCode("PIC.PNG", "OUT.Z"), CONVERTED);
    // The reckoning made before the decoding covers what it held.
    EXPECT_LE(decodingPeakBytes(), reckonedDecoding("PIC.PNG", false));
    Container out = readContainer("OUT.Z");
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.kind, c.kind);
    EXPECT_EQ(out.trailing, 0u);
    EXPECT_EQ(firstDifference(renderContainer(out), shows), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, PngEncoderTest,
    ::testing::Values(
        PngCase{"Palette256ImageMagick", "convert", "convert %s PNG8:%s", Input::Reference, 8},
        PngCase{"Palette256Netpbm", "pnmtopng", "pnmtopng %s > %s", Input::Reference, 8},
        PngCase{"Palette4BitNetpbm", "pnmtopng", "pnmtopng %s > %s", Input::Sixteen, 8},
        PngCase{"InterlacedPaletteNetpbm", "pnmtopng", "pnmtopng -interlace %s > %s", Input::Reference, 8},
        PngCase{"TrueColourImageMagick", "convert", "convert %s PNG24:%s", Input::Smooth, 24},
        PngCase{"TrueColourInterlacedImageMagick", "convert", "convert %s -interlace PNG PNG24:%s", Input::Smooth,
                24},
        PngCase{"TrueColour16BitNetpbm", "pnmtopng", "pnmtopng %s > %s", Input::Smooth16, 24},
        // 256 greys are 64 in the 6-bit palette: true colour.
        PngCase{"Grey8Netpbm", "pnmtopng", "pnmtopng %s > %s", Input::Grey256, 24},
        PngCase{"Grey16Netpbm", "pnmtopng", "pnmtopng %s > %s", Input::Grey16, 24},
        PngCase{"TrueColour16BitImageMagick", "convert", "convert %s PNG48:%s", Input::Smooth16, 24},
        PngCase{"Grey1BitNetpbm", "pnmtopng", "pnmtopng %s > %s", Input::Grey2, 8},
        PngCase{"AlphaImageMagick", "convert", "convert %s PNG32:%s", Input::Alpha, 24},
        PngCase{"AlphaNetpbm", "pamtopng", "pamtopng %s > %s", Input::Alpha, 24},
        PngCase{"GreyAlphaNetpbm", "pamtopng", "pamtopng %s > %s", Input::GreyAlpha, 24}),
    [](const ::testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

TEST_F(PhotoTest, PngTransparentColourOfAPaletteShowsBlack) {
    SKIP_UNLESS_ENCODER_WORKS("pnmtopng");
    RgbPicture p = sixteenColours(20, 9);
    writePpm("in.ppm", p);
    uint8_t hidden[3];
    referenceColour(13, hidden);
    char colour[32];
    std::snprintf(colour, sizeof colour, "rgb:%02x/%02x/%02x", hidden[0], hidden[1], hidden[2]);
    ASSERT_TRUE(runQuietly(std::string("pnmtopng -transparent =") + colour + " in.ppm > PIC.PNG"));
    ASSERT_EQ(convertPictureWithCode("PIC.PNG", "OUT.Z"), CONVERTED);
    Container out = readContainer("OUT.Z");
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.kind, 8);
    RgbPicture shows = p;
    for (size_t i = 0; i < shows.rgb.size(); i += 3) {
        if (std::equal(hidden, hidden + 3, shows.rgb.begin() + static_cast<long>(i)))
            std::fill(shows.rgb.begin() + static_cast<long>(i), shows.rgb.begin() + static_cast<long>(i) + 3, 0);
    }
    EXPECT_EQ(firstDifference(renderContainer(out), shows), -1);
}

TEST_F(PhotoTest, PaletteHoldsExactlyThePicturesColoursInTheOrderTheyAppear) {
    SKIP_UNLESS_ENCODER_WORKS("pnmtopng");
    RgbPicture p{3, 2, {9, 9, 9, 200, 100, 50, 9, 9, 9, 1, 2, 3, 200, 100, 50, 1, 2, 3}};
    writePpm("in.ppm", p);
    ASSERT_TRUE(runQuietly("pnmtopng in.ppm > PIC.PNG"));
    ASSERT_EQ(convertPictureWithCode("PIC.PNG", "OUT.Z"), CONVERTED);
    Container out = readContainer("OUT.Z");
    ASSERT_TRUE(out.valid);
    ASSERT_EQ(out.kind, 8);
    Bytes palette(768, 0);
    const uint8_t colours[] = {9, 9, 9, 200, 100, 50, 1, 2, 3};
    std::copy(colours, colours + 9, palette.begin());
    EXPECT_EQ(out.palette, palette);
    EXPECT_EQ(out.pixels, (Bytes{0, 1, 0, 2, 1, 2}));
}

// ---- JPEG from other encoders ---------------------------------------------------

struct JpegCase {
    const char* name;
    const char* tool;
    const char* encode;  // %s: the PPM, then the JPEG
    const char* decode;  // %s: the JPEG, then the PNM the encoder's own decoder writes
    bool grey;
};

class JpegEncoderTest : public PhotoTest, public ::testing::WithParamInterface<JpegCase> {};

TEST_P(JpegEncoderTest, ConvertsAsTheEncodersOwnDecoderShowsIt) {
    const JpegCase& c = GetParam();
    SKIP_UNLESS_ENCODER_WORKS(c.tool);
    RgbPicture picture = c.grey ? greyPicture(61, 43, 256) : smoothPicture(61, 43);
    writePpm("in.ppm", picture);
    ASSERT_TRUE(runQuietly(fill(c.encode, "in.ppm", "PIC.JPG"))) << c.encode;
    ASSERT_TRUE(runQuietly(fill(c.decode, "PIC.JPG", "ref.pnm"))) << c.decode;
    RgbPicture reference = readPnm("ref.pnm");
    ASSERT_EQ(reference.width, 61);
    ASSERT_EQ(convertPictureWithCode("PIC.JPG", "OUT.Z"), CONVERTED);
    EXPECT_LE(decodingPeakBytes(), reckonedDecoding("PIC.JPG", true));
    Container out = readContainer("OUT.Z");
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.trailing, 0u);
    // Two JPEG decoders may round their transforms and their upsampling of
    // the colour planes differently, by a step or two.
    Closeness near = closeness(renderContainer(out), reference);
    EXPECT_LE(near.largest, 3);
    EXPECT_LE(near.mean, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, JpegEncoderTest,
    ::testing::Values(
        JpegCase{"BaselineNetpbm", "pnmtojpeg", "pnmtojpeg --quality=90 %s > %s", "jpegtopnm %s > %s", false},
        JpegCase{"BaselineFullChromaNetpbm", "pnmtojpeg", "pnmtojpeg --quality=90 --sample=1x1,1x1,1x1 %s > %s",
                 "jpegtopnm %s > %s", false},
        JpegCase{"ProgressiveNetpbm", "pnmtojpeg", "pnmtojpeg --progressive %s > %s", "jpegtopnm %s > %s", false},
        JpegCase{"GreyNetpbm", "pnmtojpeg", "pnmtojpeg --greyscale %s > %s", "jpegtopnm %s > %s", true},
        JpegCase{"BaselineImageMagick", "convert", "convert %s -quality 92 JPG:%s", "convert %s PPM:%s", false},
        JpegCase{"ProgressiveImageMagick", "convert", "convert %s -interlace Plane -quality 85 JPG:%s",
                 "convert %s PPM:%s", false},
        // Successive approximation of DC and AC, the colour planes scanned
        // apart and refined in an order of their own.
        JpegCase{"ProgressiveScanScriptNetpbm", "pnmtojpeg",
                 "printf '0,1,2: 0-0, 0, 1;\\n0: 1-5, 0, 2;\\n2: 1-63, 0, 1;\\n1: 1-63, 0, 1;\\n"
                 "0: 6-63, 0, 2;\\n0: 1-63, 2, 1;\\n0,1,2: 0-0, 1, 0;\\n2: 1-63, 1, 0;\\n1: 1-63, 1, 0;\\n"
                 "0: 1-63, 1, 0;\\n' > scans.txt && pnmtojpeg --scans=scans.txt %s > %s",
                 "jpegtopnm %s > %s", false},
        // Each component in a scan of its own, as a sequential file.
        JpegCase{"SequentialScanPerComponentNetpbm", "pnmtojpeg",
                 "printf '0: 0-63, 0, 0;\\n1: 0-63, 0, 0;\\n2: 0-63, 0, 0;\\n' > scans.txt && "
                 "pnmtojpeg --scans=scans.txt %s > %s",
                 "jpegtopnm %s > %s", false},
        // Restart markers (netpbm 11.1 and ImageMagick here write none).
        JpegCase{"RestartsEveryMcuLibjpegTurbo", "cjpeg", "cjpeg -restart 1B %s > %s", "djpeg %s > %s", false},
        JpegCase{"RestartsEveryRowFullChromaLibjpegTurbo", "cjpeg", "cjpeg -restart 1 -sample 1x1 %s > %s",
                 "djpeg %s > %s", false},
        JpegCase{"ProgressiveRestartsLibjpegTurbo", "cjpeg", "cjpeg -progressive -restart 3B %s > %s",
                 "djpeg %s > %s", false},
        JpegCase{"GreyProgressiveRestartsLibjpegTurbo", "cjpeg", "cjpeg -grayscale -progressive -restart 1B %s > %s",
                 "djpeg %s > %s", true}),
    [](const ::testing::TestParamInfo<JpegCase>& info) { return std::string(info.param.name); });

// ---- EXIF orientation -----------------------------------------------------------

// An APP1 segment with one orientation entry, in either byte order.
Bytes exifSegment(int orientation, bool bigEndian) {
    auto put16 = [&](Bytes& out, int v) {
        if (bigEndian) {
            out.insert(out.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
        } else {
            out.insert(out.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
        }
    };
    auto put32 = [&](Bytes& out, uint32_t v) {
        if (bigEndian) {
            put16(out, static_cast<int>(v >> 16));
            put16(out, static_cast<int>(v & 0xFFFF));
        } else {
            put16(out, static_cast<int>(v & 0xFFFF));
            put16(out, static_cast<int>(v >> 16));
        }
    };
    Bytes tiff = bigEndian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
    put16(tiff, 42);
    put32(tiff, 8);
    put16(tiff, 2);  // two entries: the resolution unit, then the orientation
    put16(tiff, 0x0128);
    put16(tiff, 3);
    put32(tiff, 1);
    put16(tiff, 2);
    put16(tiff, 0);
    put16(tiff, 0x0112);
    put16(tiff, 3);
    put32(tiff, 1);
    put16(tiff, orientation);
    put16(tiff, 0);
    put32(tiff, 0);
    Bytes segment = {0xFF, 0xE1};
    int length = static_cast<int>(2 + 6 + tiff.size());
    segment.insert(segment.end(), {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    segment.insert(segment.end(), {'E', 'x', 'i', 'f', 0, 0});
    append(segment, tiff);
    return segment;
}

// The JPEG with the segment put right after its start-of-image marker.
Bytes withSegment(const Bytes& jpeg, const Bytes& segment) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    append(out, segment);
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

TEST_F(PhotoTest, JpegIsTurnedAsItsExifOrientationSays) {
    SKIP_UNLESS_ENCODER_WORKS("pnmtojpeg");
    SKIP_UNLESS_ENCODER_WORKS("convert");
    writePpm("in.ppm", smoothPicture(40, 24));
    ASSERT_TRUE(runQuietly("pnmtojpeg --quality=95 --sample=1x1,1x1,1x1 in.ppm > plain.jpg"));
    Bytes plain = readBytes("plain.jpg");
    for (int orientation = 1; orientation <= 8; orientation++) {
        for (bool bigEndian : {true, false}) {
            SCOPED_TRACE("orientation " + std::to_string(orientation) + (bigEndian ? " MM" : " II"));
            writeBytes("PIC.JPG", withSegment(plain, exifSegment(orientation, bigEndian)));
            ASSERT_TRUE(runQuietly("convert PIC.JPG -auto-orient PPM:ref.pnm"));
            RgbPicture reference = readPnm("ref.pnm");
            ASSERT_EQ(convertPictureWithCode("PIC.JPG", "OUT.Z"), CONVERTED);
            Container out = readContainer("OUT.Z");
            ASSERT_TRUE(out.valid);
            EXPECT_EQ(out.width, orientation >= 5 ? 24 : 40);
            Closeness near = closeness(renderContainer(out), reference);
            EXPECT_LE(near.largest, 3);
            EXPECT_LE(near.mean, 0.5);
        }
    }
}

TEST(JpegOrientation, DamagedOrMissingExifReadsAsUpright) {
    Bytes start = {0xFF, 0xD8};
    Bytes good = start;
    append(good, exifSegment(6, true));
    Bytes cut = Bytes(good.begin(), good.end() - 10);
    Bytes badOrder = good;
    badOrder[2 + 4 + 6] = 'X';
    Bytes outOfRange = start;
    append(outOfRange, exifSegment(9, false));
    Bytes afterScan = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
    append(afterScan, exifSegment(6, true));
    Bytes afterOther = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F'};
    append(afterOther, exifSegment(8, false));
    struct Case {
        const char* name;
        Bytes bytes;
        int orientation;
    };
    const Case cases[] = {
        {"whole", good, 6},
        {"after another segment", afterOther, 8},
        {"cut short", cut, 1},
        {"unknown byte order", badOrder, 1},
        {"value out of range", outOfRange, 1},
        {"after the scan starts", afterScan, 1},
        {"none", start, 1},
        {"empty", {}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jpegOrientation(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), c.orientation) << c.name;
    }
}

// ---- Size ------------------------------------------------------------------------

TEST_F(PhotoTest, LargeTrueColourPicturesAreAveragedDownToTheView) {
    SKIP_UNLESS_ENCODER_WORKS("pnmtopng");
    SKIP_UNLESS_ENCODER_WORKS("convert");
    struct Case {
        int width, height;
        int scaledWidth, scaledHeight;
    };
    const Case cases[] = {{3300, 60, 640, 12}, {24, 3200, 4, 480}, {700, 500, 640, 457}, {641, 480, 640, 479},
                          {640, 7, 640, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        writePpm("in.ppm", smoothPicture(c.width, c.height));
        ASSERT_TRUE(runQuietly("pnmtopng in.ppm > PIC.PNG"));
        ASSERT_EQ(convertPictureWithCode("PIC.PNG", "OUT.Z"), CONVERTED);
        Container out = readContainer("OUT.Z");
        ASSERT_TRUE(out.valid);
        EXPECT_EQ(out.width, c.scaledWidth);
        EXPECT_EQ(out.height, c.scaledHeight);
        // Against ImageMagick's own area scaling of the same picture (in
        // linear light, as ours): a smooth picture comes out the same within
        // the rounding of two scalers.
        std::string size = std::to_string(c.scaledWidth) + "x" + std::to_string(c.scaledHeight) + "!";
        ASSERT_TRUE(runQuietly("convert PIC.PNG -colorspace RGB -filter Box -resize " + size +
                               " -colorspace sRGB PPM:ref.pnm"));
        Closeness near = closeness(renderContainer(out), readPnm("ref.pnm"));
        EXPECT_LE(near.largest, 6);
        EXPECT_LE(near.mean, 1.0);
    }
}

TEST_F(PhotoTest, LargeTurnedPhotographIsScaledAndTurned) {
    SKIP_UNLESS_ENCODER_WORKS("pnmtojpeg");
    SKIP_UNLESS_ENCODER_WORKS("convert");
    writePpm("in.ppm", smoothPicture(3300, 40));
    ASSERT_TRUE(runQuietly("pnmtojpeg --quality=95 --sample=1x1,1x1,1x1 in.ppm > plain.jpg"));
    for (int orientation : {6, 8}) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        writeBytes("PIC.JPG", withSegment(readBytes("plain.jpg"), exifSegment(orientation, true)));
        ASSERT_EQ(convertPictureWithCode("PIC.JPG", "OUT.Z"), CONVERTED);
        Container out = readContainer("OUT.Z");
        ASSERT_TRUE(out.valid);
        EXPECT_EQ(out.width, 6);
        EXPECT_EQ(out.height, 480);
        ASSERT_TRUE(runQuietly("convert PIC.JPG -auto-orient -colorspace RGB -filter Box -resize 6x480! "
                               "-colorspace sRGB PPM:ref.pnm"));
        Closeness near = closeness(renderContainer(out), readPnm("ref.pnm"));
        EXPECT_LE(near.largest, 8);
        EXPECT_LE(near.mean, 1.5);
    }
}

TEST_F(PhotoTest, HeadersOfMoreThan64MegapixelsAreRefused) {
    SKIP_UNLESS_ENCODER_WORKS("pnmtopng");
    // A valid one-bit picture of 8001 x 8000, small on the disk: refused
    // from its header with nothing written.
    ASSERT_TRUE(runQuietly("pbmmake -white 8001 8000 | pnmtopng > PIC.PNG"));
    ASSERT_LT(fs::file_size("PIC.PNG"), 100000u);
    dosSetWriteLimit(0);
    EXPECT_EQ(convertPictureWithCode("PIC.PNG", "OUT.Z"), CONVERSION_HEADER_REFUSED);
    dosSetWriteLimit(-1);
    EXPECT_FALSE(fs::exists("OUT.Z"));
}

TEST_F(PhotoTest, SmallPicturesKeepTheirSize) {
    SKIP_UNLESS_ENCODER_WORKS("pnmtopng");
    writePpm("in.ppm", smoothPicture(1, 1));
    ASSERT_TRUE(runQuietly("pnmtopng in.ppm > PIC.PNG"));
    ASSERT_EQ(convertPictureWithCode("PIC.PNG", "OUT.Z"), CONVERTED);
    Container out = readContainer("OUT.Z");
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.width, 1);
    EXPECT_EQ(out.height, 1);
}

// ---- Choosing the reader --------------------------------------------------------

TEST_F(PhotoTest, SignatureChoosesTheReaderWhateverTheName) {
    SKIP_UNLESS_ENCODER_WORKS("pnmtopng");
    SKIP_UNLESS_ENCODER_WORKS("pnmtojpeg");
    writePpm("in.ppm", referencePicture(16, 16));
    ASSERT_TRUE(runQuietly("pnmtopng in.ppm > png.bin && pnmtojpeg in.ppm > jpeg.bin"));
    Bytes png = readBytes("png.bin");
    Bytes jpeg = readBytes("jpeg.bin");
    struct Case {
        const char* name;
        const Bytes* file;
        int code;
    };
    Bytes notPng = png;
    notPng[1] = 'Q';
    const Case cases[] = {
        {"PHOTO.PNG", &png, CONVERTED},
        {"photo.png", &png, CONVERTED},
        {"PHOTO.JPG", &jpeg, CONVERTED},
        {"photo.jpeg", &jpeg, CONVERTED},
        {"PHOTO", &jpeg, CONVERTED},
        {"PHOTO.GIF", &png, CONVERTED},
        {"PHOTO.BMP", &jpeg, CONVERTED},
        {"PHOTO.JPG", &png, CONVERTED},
        {"BROKEN.PNG", &notPng, CONVERSION_HEADER_REFUSED},
        {"BROKEN.XYZ", &notPng, CONVERSION_UNKNOWN_EXTENSION},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convertBytes(c.name, *c.file), c.code) << c.name;
        if (c.code == CONVERTED) {
            EXPECT_TRUE(readContainer("OUT.Z").valid) << c.name;
        }
    }
}

TEST_F(PhotoTest, DamagedFilesAreRefusedAndKeepTheEarlierPicture) {
    SKIP_UNLESS_ENCODER_WORKS("pnmtopng");
    SKIP_UNLESS_ENCODER_WORKS("pnmtojpeg");
    writePpm("in.ppm", smoothPicture(40, 30));
    ASSERT_TRUE(runQuietly("pnmtopng in.ppm > png.bin && pnmtojpeg in.ppm > jpeg.bin"));
    Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    for (const char* name : {"png.bin", "jpeg.bin"}) {
        Bytes file = readBytes(name);
        for (size_t cut : {size_t{3}, size_t{20}, file.size() / 3, file.size() - 2}) {
            writeBytes("OUT.Z", earlier);
            std::string source = std::string(name) == "png.bin" ? "CUT.PNG" : "CUT.JPG";
            int code = convertBytes(source, Bytes(file.begin(), file.begin() + static_cast<long>(cut)));
            // Cut anywhere, in the headers or in the picture data: refused as
            // cut short, the earlier picture kept.
            EXPECT_EQ(code, CONVERSION_HEADER_REFUSED) << name << " cut at " << cut;
            EXPECT_EQ(conversionState.refusal, REFUSAL_CUT_SHORT) << name << " cut at " << cut;
            EXPECT_EQ(readBytes("OUT.Z"), earlier) << name << " cut at " << cut;
        }
    }
}

// The files of fuzz/regressions/import_jpeg/ (fuzz/make_jpeg_regressions.py)
// and import_png/: each shows a fault of stb_image (tables read past their
// segment, arrays overrun, memory read that was never set, minutes of
// decoding, gigabytes asked for), and each must be refused before stb_image
// decodes it.
TEST_F(PhotoTest, FilesThatStbImageMisreadsAreRefused) {
    Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    for (const char* format : {"jpeg", "png"}) {
        fs::path folder = fs::path(PAIRPIX_SOURCE_DIR) / "fuzz" / "regressions" / (std::string("import_") + format);
        ASSERT_TRUE(fs::is_directory(folder));
        int files = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().filename().string());
            writeBytes("OUT.Z", earlier);
            std::string name = std::string(format) == "png" ? "BAD.PNG" : "BAD.JPG";
            EXPECT_EQ(convertBytes(name, readBytes(entry.path().string())), CONVERSION_HEADER_REFUSED);
            EXPECT_EQ(readBytes("OUT.Z"), earlier);
            files++;
        }
        EXPECT_GT(files, 0) << format;
    }
}

// A PNG whose data unpacks to far more than its header's picture: the data
// of 16 x 4096 pixels under the header of 16 x 16. The picture with its own
// header converts.
TEST_F(PhotoTest, PngDataUnpackingBeyondItsPictureIsRefused) {
    const int width = 16, height = 4096;
    Bytes tall = encodedWithStb(false, width, height, 3, ramp(static_cast<size_t>(3 * width * height)));
    ASSERT_EQ(convertBytes("TALL.PNG", tall), CONVERTED);
    Bytes shortHeader = tall;
    const size_t heightField = 8 + 8 + 4;  // signature, IHDR's length and type, the width
    ASSERT_EQ(shortHeader[heightField + 2], 0x10);  // 4096, big-endian
    shortHeader[heightField + 2] = 0;
    shortHeader[heightField + 3] = 16;
    EXPECT_EQ(convertBytes("SHORT.PNG", shortHeader), CONVERSION_HEADER_REFUSED);
    // Its data is unpacked once, and no further than a little beyond the
    // rows of its header's picture.
    EXPECT_LT(decodingPeakBytes(), 3 * width * height);
}

TEST_F(PhotoTest, AWriteCutAnywhereKeepsTheEarlierPicture) {
    SKIP_UNLESS_ENCODER_WORKS("pnmtopng");
    for (bool fewColours : {true, false}) {
        SCOPED_TRACE(fewColours ? "kind 8" : "kind 24");
        writePpm("in.ppm", fewColours ? sixteenColours(10, 6) : smoothPicture(30, 12));
        ASSERT_TRUE(runQuietly("pnmtopng in.ppm > PIC.PNG"));
        int64_t whole = 22 + 15 + (fewColours ? 768 + 60 : 3 * 360);
        Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
        for (int64_t limit = 0; limit < whole; limit += 7) {
            writeBytes("PICTURES/3.Z", earlier);
            dosSetWriteLimit(limit);
            EXPECT_EQ(convertPictureWithCode("PIC.PNG", "PICTURES\\3.Z"), CONVERSION_TARGET_UNWRITABLE) << limit;
            dosSetWriteLimit(-1);
            EXPECT_EQ(readBytes("PICTURES/3.Z"), earlier) << limit;
            EXPECT_FALSE(fs::exists("PICTURES/3.$$$")) << limit;
        }
        dosSetWriteLimit(whole);
        EXPECT_EQ(convertPictureWithCode("PIC.PNG", "PICTURES\\3.Z"), CONVERTED);
        dosSetWriteLimit(-1);
        EXPECT_EQ(fs::file_size("PICTURES/3.Z"), static_cast<uintmax_t>(whole));
    }
}

// ---- Palette or true colour, and the fit to the viewer ---------------------------

TEST_F(PhotoTest, PaletteOnlyWhenTheSixBitPaletteKeepsTheColoursApart) {
    struct Case {
        const char* name;
        RgbPicture picture;
        int kind;
    };
    RgbPicture nearColours{2, 1, {100, 100, 100, 101, 100, 100}};  // the same once each loses two bits
    RgbPicture apart{2, 1, {100, 100, 100, 104, 100, 100}};
    const Case cases[] = {
        {"64 greys, 4 apart", greyPicture(64, 16, 64), 8},
        {"256 greys", greyPicture(64, 16, 256), 24},
        {"two colours one step apart", nearColours, 24},
        {"two colours a 6-bit step apart", apart, 8},
        {"many colours", smoothPicture(40, 30), 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes png = encodedWithStb(false, c.picture.width, c.picture.height, 3, c.picture.rgb);
        ASSERT_EQ(convertBytes("PIC.PNG", png), CONVERTED);
        Container out = readContainer("OUT.Z");
        ASSERT_TRUE(out.valid);
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(firstDifference(renderContainer(out), c.picture), -1);
    }
}

// A palette picture fits 1280 x 1024 and the rows the viewer's four bands
// of 64,000 bytes hold at its width; a true-colour one 640 x 480.
TEST(PhotoFit, SizesTheViewerShowsWhole) {
    struct Case {
        int32_t width, height;
        PictureSize palette, trueColour;
    };
    const Case cases[] = {
        {320, 200, {320, 200}, {320, 200}},
        {640, 400, {640, 400}, {640, 400}},
        {2560, 100, {1280, 50}, {640, 25}},
        {100, 3000, {34, 1024}, {16, 480}},
        {1000, 1000, {504, 504}, {480, 480}},
        {4000, 3000, {581, 436}, {640, 480}},
        {1, 16000000, {1, 1024}, {1, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        PictureSize palette = fitPalette(c.width, c.height);
        PictureSize trueColour = fitTrueColour(c.width, c.height);
        EXPECT_EQ(palette.width, c.palette.width);
        EXPECT_EQ(palette.height, c.palette.height);
        EXPECT_LE(palette.height, 4 * (64000 / palette.width));
        EXPECT_EQ(trueColour.width, c.trueColour.width);
        EXPECT_EQ(trueColour.height, c.trueColour.height);
    }
}

// Averaging keeps the ends of the scale: black stays 0 and white 255 (the
// brightest code once took a step past the table of the way back).
TEST(PhotoFit, AveragingKeepsBlackAndWhite) {
    for (uint8_t level : {uint8_t{0}, uint8_t{255}}) {
        Bytes grey(4 * 4, level);
        DecodedPicture p{grey.data(), 4, 4, 1};
        Bytes rgb(3 * 2 * 2);
        averageDown(p, PictureSize{2, 2}, rgb.data());
        EXPECT_EQ(rgb, Bytes(rgb.size(), level));
    }
}

TEST_F(PhotoTest, LargePalettePictureIsSampledDownKeepingItsColours) {
    const int width = 2000, height = 300;
    RgbPicture p = sixteenColours(width, height);
    ASSERT_EQ(convertBytes("PIC.PNG", encodedWithStb(false, width, height, 3, p.rgb)), CONVERTED);
    Container out = readContainer("OUT.Z");
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.kind, 8);
    EXPECT_EQ(out.width, 1280);
    EXPECT_EQ(out.height, 192);
    // Each new pixel is the colour at its centre.
    RgbPicture shows = renderContainer(out);
    int mismatches = 0;
    for (int j = 0; j < out.height; j++) {
        for (int i = 0; i < out.width; i++) {
            int x = (2 * i + 1) * width / (2 * out.width), y = (2 * j + 1) * height / (2 * out.height);
            mismatches += !std::equal(shows.rgb.begin() + 3 * (j * out.width + i),
                                      shows.rgb.begin() + 3 * (j * out.width + i) + 3,
                                      p.rgb.begin() + 3 * (y * width + x));
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// ---- Transparent colour of grey and true-colour pictures -------------------------

TEST_F(PhotoTest, TransparentColourOfGreyAndTrueColourShowsBlack) {
    RgbPicture colours = sixteenColours(20, 9);
    RgbPicture greys = greyPicture(20, 9, 8);
    struct Case {
        const char* name;
        const RgbPicture* picture;
        int channels;
    };
    for (const Case& c : {Case{"true colour", &colours, 3}, Case{"grey", &greys, 1}}) {
        SCOPED_TRACE(c.name);
        const RgbPicture& p = *c.picture;
        Bytes samples;
        for (size_t i = 0; i < p.rgb.size(); i += 3) {
            samples.insert(samples.end(), p.rgb.begin() + static_cast<long>(i),
                           p.rgb.begin() + static_cast<long>(i) + c.channels);
        }
        const uint8_t* hidden = p.rgb.data() + 3 * 5;  // the colour of the sixth pixel
        Bytes transparent;  // a 16-bit sample per channel
        for (int k = 0; k < c.channels; k++) transparent.insert(transparent.end(), {0, hidden[k]});
        Bytes png = withChunkAfterHeader(encodedWithStb(false, p.width, p.height, c.channels, samples), "tRNS",
                                         transparent);
        ASSERT_EQ(convertBytes("PIC.PNG", png), CONVERTED);
        Container out = readContainer("OUT.Z");
        ASSERT_TRUE(out.valid);
        RgbPicture shows = p;
        Bytes colour(hidden, hidden + 3);
        for (size_t i = 0; i < shows.rgb.size(); i += 3) {
            if (std::equal(colour.begin(), colour.end(), shows.rgb.begin() + static_cast<long>(i)))
                std::fill(shows.rgb.begin() + static_cast<long>(i), shows.rgb.begin() + static_cast<long>(i) + 3, 0);
        }
        EXPECT_EQ(firstDifference(renderContainer(out), shows), -1);
    }
}

// ---- The bounds of the decoding --------------------------------------------------

// Files made to be cheap on the disk and dear to decode. Each is refused
// as too large before its data is unpacked, or decodes within the bytes
// reckoned for it (far below MAX_DECODING_BYTES) and is fitted to the view.
TEST_F(PhotoTest, DecodingStaysWithinItsBounds) {
    struct Case {
        const char* name;
        uint32_t width, height;
        int depth, colourType;
        bool interlaced;
        bool accepted;
    };
    const Case cases[] = {
        {"1 x 16,000,000 of 1 bit", 1, 16000000, 1, 0, false, true},
        {"8000 x 8000 of 16-bit true colour", 8000, 8000, 16, 2, false, false},
        {"the same interlaced", 8000, 8000, 16, 2, true, false},
        {"8000 x 8000 of 8-bit true colour and alpha", 8000, 8000, 8, 6, false, false},
        {"4000 x 4000 of 8-bit true colour, interlaced", 4000, 4000, 8, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngLayout layout{c.width, c.height, c.depth, c.colourType, c.interlaced, false, 0, 0};
        int64_t filtered = pngFilteredBytes(layout);
        Bytes png = zeroPng(c.width, c.height, c.depth, c.colourType, c.interlaced, c.accepted ? filtered : 1000);
        int code = convertBytes("BIG.PNG", png);
        if (!c.accepted) {
            // Its data is far too short: refused as too large before it is unpacked.
            EXPECT_EQ(code, CONVERSION_HEADER_REFUSED);
            EXPECT_EQ(conversionState.refusal, REFUSAL_TOO_LARGE);
            continue;
        }
        ASSERT_EQ(code, CONVERTED);
        EXPECT_LE(decodingPeakBytes(), reckonedDecoding("BIG.PNG", false));
        EXPECT_LE(decodingPeakBytes(), MAX_DECODING_BYTES);
        Container out = readContainer("OUT.Z");
        ASSERT_TRUE(out.valid);
        PictureSize fitted = fitPalette(static_cast<int32_t>(c.width), static_cast<int32_t>(c.height));
        EXPECT_EQ(out.width, fitted.width);
        EXPECT_EQ(out.height, fitted.height);
    }
}

// JPEGs of 8000 x 8000 made of headers and scans without data: a
// progressive one in full colour, whose coefficients alone would take
// 384 MB, and a grey one decoded over in eleven scans, 11 million blocks
// (each can be made to take stb_image 0.2 s a million). Both are refused
// from their headers.
Bytes jpegOfScans(uint8_t frame, int components, int scans) {
    Bytes jpeg = {0xFF, 0xD8};
    auto segment = [&](uint8_t marker, const Bytes& body) {
        jpeg.insert(jpeg.end(), {0xFF, marker, static_cast<uint8_t>((body.size() + 2) >> 8),
                                 static_cast<uint8_t>(body.size() + 2)});
        append(jpeg, body);
    };
    Bytes quantisation(65, 1);
    quantisation[0] = 0;
    segment(0xDB, quantisation);
    for (uint8_t tableClass : {uint8_t{0x00}, uint8_t{0x10}}) {
        Bytes huffman(17, 0);  // one code of one bit, for symbol 0
        huffman[0] = tableClass;
        huffman[1] = 1;
        huffman.push_back(0);
        segment(0xC4, huffman);
    }
    Bytes header = {8, 0x1F, 0x40, 0x1F, 0x40, static_cast<uint8_t>(components)};
    Bytes scan = {static_cast<uint8_t>(components)};
    for (int i = 1; i <= components; i++) {
        header.insert(header.end(), {static_cast<uint8_t>(i), 0x11, 0});
        scan.insert(scan.end(), {static_cast<uint8_t>(i), 0x00});
    }
    bool progressive = frame == 0xC2;
    scan.insert(scan.end(), {0, static_cast<uint8_t>(progressive ? 0 : 63), 0});
    segment(frame, header);
    for (int i = 0; i < scans; i++) {
        segment(0xDA, scan);
        jpeg.push_back(0x00);
    }
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

TEST_F(PhotoTest, JpegTooDearToDecodeIsRefusedFromItsHeaders) {
    EXPECT_EQ(convertBytes("BIG.JPG", jpegOfScans(0xC2, 3, 1)), CONVERSION_HEADER_REFUSED);
    EXPECT_EQ(conversionState.refusal, REFUSAL_TOO_LARGE);
    EXPECT_EQ(convertBytes("LONG.JPG", jpegOfScans(0xC0, 1, 11)), CONVERSION_HEADER_REFUSED);
    EXPECT_EQ(conversionState.refusal, REFUSAL_TOO_LARGE);
}

}  // namespace
