// Damaged and hostile files for every format: each valid file cut at every
// length, and many copies with bytes changed at random. No reader may read
// or write outside a buffer (the sanitizers of the debug build watch); a
// conversion either succeeds with a container of the promised layout or
// fails and leaves no file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gif_builder.h"
#include "import_test_support.h"
#include "picture_builders.h"

using namespace import_test;

namespace {

struct Sample {
    const char* name;
    std::string fileName;
    Bytes file;
};

std::vector<Sample> samples() {
    std::vector<Sample> out;
    Bytes pixels = ramp(23 * 9, 5, 3);
    out.push_back({"gif", "PIC.GIF", plainGif(23, 9, pixels)});
    out.push_back({"interlaced gif", "PIC.GIF", plainGif(23, 9, pixels, true)});
    BmpPicture b8;
    b8.width = 23;
    b8.height = 9;
    b8.palette = colourTable(256);
    b8.rows = pixels;
    out.push_back({"bmp 8", "PIC.BMP", bmpBytes(b8)});
    BmpPicture b24 = b8;
    b24.bitsPerPixel = 24;
    b24.width = 5;
    b24.rows = ramp(5 * 9 * 3);
    out.push_back({"bmp 24", "PIC.BMP", bmpBytes(b24)});
    PcxPicture p;
    p.xmax = 22;
    p.ymax = 8;
    p.bytesPerLine = 24;
    for (int r = 0; r < 9; r++) {
        Bytes row(pixels.begin() + r * 23, pixels.begin() + (r + 1) * 23);
        row.push_back(0);
        append(p.data, pcxRow(row));
    }
    p.palette = colourTable(256);
    out.push_back({"pcx", "PIC.PCX", pcxBytes(p)});
    TgaPicture t8;
    t8.depth = 8;
    t8.imageType = 1;
    t8.width = 23;
    t8.height = 9;
    t8.imageId = {1, 2, 3, 4};
    t8.colourMap = ramp(768);
    t8.pixels = pixels;
    out.push_back({"tga 8", "PIC.TGA", tgaBytes(t8)});
    TgaPicture t32 = t8;
    t32.depth = 32;
    t32.imageType = 2;
    t32.colourMap.clear();
    t32.width = 5;
    t32.descriptor = 0x20;
    t32.pixels = ramp(5 * 9 * 4);
    t32.footer = true;
    out.push_back({"tga 32", "PIC.TGA", tgaBytes(t32)});
    Bytes palette6(768, 21);
    out.push_back({"gpm", "PIC.GPM", rawBytes(23, 9, pixels, palette6)});
    out.push_back({"put", "PIC.PUT", rawBytes(23, 9, pixels, {0})});
    Bytes rgba;
    for (int i = 0; i < 23 * 9; i++) rgba.insert(rgba.end(), {pixels[i], static_cast<uint8_t>(i), 77, 200});
    out.push_back({"png", "PIC.PNG", encodedWithStb(false, 23, 9, 4, rgba)});
    out.push_back({"jpeg", "PIC.JPG", encodedWithStb(true, 23, 9, 4, rgba)});
    return out;
}

class RobustnessTest : public ImportTest {
protected:
    // Converts the damaged file; checks the result's promise.
    void check(const Sample& s, const Bytes& file, const std::string& what) {
        fs::remove("OUT.Z");
        int code = convertBytes(s.fileName, file);
        if (code != CONVERTED) {
            EXPECT_FALSE(fs::exists("OUT.Z")) << s.name << " " << what;
            EXPECT_FALSE(fs::exists("OUT.$$$")) << s.name << " " << what;
            return;
        }
        Bytes written = readBytes("OUT.Z");
        Container out = parseContainer(written);
        // Every success holds every row and nothing after them.
        EXPECT_TRUE(out.valid) << s.name << " " << what;
        EXPECT_EQ(out.trailing, 0u) << s.name << " " << what;
    }
};

TEST_F(RobustnessTest, EveryTruncation) {
    for (const Sample& s : samples()) {
        ASSERT_EQ(convertBytes(s.fileName, s.file), CONVERTED) << s.name;
        // Every length through the headers, then steps through the palettes
        // and rows, and every length near the end.
        for (size_t length = 0; length < s.file.size(); length += length < 100 || length + 40 > s.file.size() ? 1 : 11) {
            check(s, Bytes(s.file.begin(), s.file.begin() + static_cast<long>(length)), std::to_string(length));
        }
    }
}

TEST_F(RobustnessTest, RandomlyChangedBytes) {
    // Large sizes that slip through are cut short by a full disk.
    dosSetWriteLimit(-1);
    uint32_t state = 2024;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    for (const Sample& s : samples()) {
        for (int round = 0; round < 200; round++) {
            Bytes file = s.file;
            int changes = 1 + static_cast<int>(next() % 8);
            for (int i = 0; i < changes; i++) {
                size_t at = next() % file.size();
                // Mostly the first bytes, where the sizes and flags are.
                if (next() % 2) at = next() % std::min<size_t>(file.size(), 40);
                file[at] = static_cast<uint8_t>(next());
            }
            dosSetWriteLimit(1 << 20);
            check(s, file, "round " + std::to_string(round));
            dosSetWriteLimit(-1);
        }
    }
}

TEST_F(RobustnessTest, GarbageAfterValidHeaders) {
    uint32_t state = 77;
    for (const Sample& s : samples()) {
        size_t headerLength = s.fileName == "PIC.GIF" ? 13 + 768 + 10 : 18;
        for (int round = 0; round < 50; round++) {
            Bytes file(s.file.begin(), s.file.begin() + static_cast<long>(std::min(headerLength, s.file.size())));
            size_t extra = 50 + (round * 97) % 2000;
            for (size_t i = 0; i < extra; i++) {
                state = state * 1103515245u + 12345u;
                file.push_back(static_cast<uint8_t>(state >> 16));
            }
            check(s, file, "garbage " + std::to_string(round));
        }
    }
}

}  // namespace
