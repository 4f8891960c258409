// The archive tool for artwork: pictures and packed archives made from PNG
// files, listed and exported again.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "resource_test_support.h"
#include "resources/z_archive.h"
#include "stb_image.h"
#include "stb_image_write.h"

using namespace resource_test;

namespace {

// Runs the built archive tool as a separate process on generated PNG files and checks what it
// leaves behind. Each test saves pictures in the scratch folder, calls the tool through the shell
// with relative names, and then looks at the exit status, the captured output, the files, or the
// result of the game's own loader. Exported pictures are compared pixel by pixel with the
// generated pattern. The captured output is replaced on each run, so it has to be read before the
// next one.
const std::string TOOL = PAIRPIX_BUILD_DIR "/tools/zar/pairpix-zar";

// Rows run from top to bottom with three bytes per pixel and no padding.
struct Rgb {
    int width = 0, height = 0;
    Bytes pixels;
};

Rgb pattern(int width, int height, int colours) {
    Rgb picture{width, height, {}};
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            int k = (x * 31 + y * 17) % colours;
            picture.pixels.push_back(static_cast<uint8_t>(k * 7));
            // This component is needed to tell k = 0 from k = 256, whose other two bytes are
            // equal: 0 and 255. Here they give 0 and 128. Colours repeat from k = 512 on.
            picture.pixels.push_back(static_cast<uint8_t>(k >> 1));
            picture.pixels.push_back(static_cast<uint8_t>(255 - k));
        }
    }
    return picture;
}

void savePng(const std::string& path, const Rgb& picture) {
    ASSERT_TRUE(stbi_write_png(path.c_str(), picture.width, picture.height, 3, picture.pixels.data(),
                               picture.width * 3));
}

Rgb loadPng(const std::string& path) {
    Rgb picture;
    int components = 0;
    uint8_t* data = stbi_load(path.c_str(), &picture.width, &picture.height, &components, 3);
    // A missing or unreadable file gives an empty pixel list, which cannot equal a generated
    // picture, so the caller's comparison fails.
    if (!data) return picture;
    picture.pixels.assign(data, data + picture.width * picture.height * 3);
    stbi_image_free(data);
    return picture;
}

// Runs the tool with the arguments; its exit status, its output in `output`.
int runTool(const std::string& arguments, std::string* output = nullptr) {
    // The quotes keep a tool path with spaces in one piece, while the arguments are left for the
    // shell to split.
    std::string command = "'" + TOOL + "' " + arguments + " > tool.out 2> tool.err";
    int status = std::system(command.c_str());
    if (output) *output = readText("tool.out");
    // std::system returns an encoded wait status, not the exit code. The -1 lies outside the range
    // of exit codes, so it cannot pass for an expected one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ZarToolTest : public DataFolderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(TOOL)) << "build the pairpix-zar target first";
        // The base class changes into the scratch folder, so the export folder has to be made
        // after it.
        DataFolderTest::SetUp();
        fs::create_directory("out");
    }
};

TEST_F(ZarToolTest, PictureRoundTripKeepsEveryPixel) {
    struct Case {
        const char* kind;
        // The first pattern uses all 256 colours a palette can hold. The second has 512 different
        // ones, more than an indexed picture could keep.
        int width, height, colours, entryKind;
    } cases[] = {{"8", 61, 53, 256, 8}, {"24", 57, 50, 3000, 24}};
    for (const Case& c : cases) {
        Rgb original = pattern(c.width, c.height, c.colours);
        savePng("in.png", original);
        ASSERT_EQ(runTool(std::string("picture in.png PIC.Z --kind ") + c.kind), 0) << c.kind;
        EXPECT_EQ(fs::file_size("PIC.Z"),
                  22u + 15 + (c.entryKind == 8 ? 768 : 0) + c.width * c.height * (c.entryKind / 8));
        ASSERT_EQ(runTool("export PIC.Z 1 out"), 0);
        Rgb exported = loadPng("out/1.png");
        EXPECT_EQ(exported.width, c.width);
        EXPECT_EQ(exported.height, c.height);
        EXPECT_TRUE(exported.pixels == original.pixels) << c.kind;
        // Both cases export to the same name. Removing the file keeps the second from passing on
        // the first one's picture.
        fs::remove("out/1.png");
    }
}

TEST_F(ZarToolTest, IndexedPictureWithTooManyColoursIsRefused) {
    // At this size the pattern reaches all 257 values, one colour more than the palette has room
    // for. Without --kind the tool makes an indexed picture.
    savePng("in.png", pattern(40, 40, 257));
    EXPECT_NE(runTool("picture in.png PIC.Z"), 0);
    EXPECT_FALSE(fs::exists("PIC.Z"));
    EXPECT_NE(runTool("picture missing.png PIC.Z"), 0);
    EXPECT_NE(runTool("picture in.png PIC.Z --kind 16"), 0);
}

TEST_F(ZarToolTest, PackedArchiveListsLoadsAndExportsEveryEntry) {
    savePng("a.png", pattern(20, 26, 40));
    savePng("b.png", pattern(7, 3, 5));
    savePng("c.png", pattern(320, 200, 200));
    ASSERT_EQ(runTool("pack PACK.Z a.png b.png c.png"), 0);

    std::string listing;
    ASSERT_EQ(runTool("list PACK.Z", &listing), 0);
    EXPECT_NE(listing.find("3 entries"), std::string::npos) << listing;
    EXPECT_NE(listing.find("20x26"), std::string::npos) << listing;
    // The listing gives the stored length of an entry, header and palette included: 15 + 768 + 21
    // = 804.
    EXPECT_NE(listing.find(std::to_string(15 + 768 + 7 * 3)), std::string::npos) << listing;
    EXPECT_NE(listing.find("320x200"), std::string::npos) << listing;

    uint8_t palette[768];
    static uint8_t bitmap[4 + 64000];
    EXPECT_EQ(loadEntry("PACK.Z", 1, palette, bitmap, sizeof bitmap), 520);
    EXPECT_EQ(loadEntry("PACK.Z", 2, palette, bitmap, sizeof bitmap), 21);
    EXPECT_EQ(loadEntry("PACK.Z", 3, palette, bitmap, sizeof bitmap), 64000);

    ASSERT_EQ(runTool("export PACK.Z all out"), 0);
    EXPECT_TRUE(loadPng("out/1.png").pixels == pattern(20, 26, 40).pixels);
    EXPECT_TRUE(loadPng("out/2.png").pixels == pattern(7, 3, 5).pixels);
    EXPECT_TRUE(loadPng("out/3.png").pixels == pattern(320, 200, 200).pixels);
    EXPECT_NE(runTool("export PACK.Z 4 out"), 0);
    EXPECT_NE(runTool("export PACK.Z 0 out"), 0);
}

// A file that is no archive, or an archive whose entries cannot be read, is
// reported and fails; an archive of no entries is its header alone.
TEST_F(ZarToolTest, WhatIsNoArchiveFailsWithAMessage) {
    savePng("picture.png", pattern(20, 26, 40));
    ASSERT_EQ(runTool("pack PACK.Z picture.png"), 0);
    Bytes archive = readBytes("PACK.Z");
    // The single entry starts at byte 22, so 30 bytes keep 8 of its 15 header bytes. Cutting at 20
    // leaves half of the four-byte offset.
    Bytes entryCut(archive.begin(), archive.begin() + 30);
    Bytes tableCut(archive.begin(), archive.begin() + 20);
    Bytes negative = archive;
    // Byte 17 is the high half of the count, so 1 becomes 0x8001, which is -32767 as a signed
    // 16-bit number.
    negative[17] = 0x80;
    Bytes empty(18, 0);
    const struct {
        const char* what;
        Bytes bytes;
        int status;
    } cases[] = {
        {"a PNG", readBytes("picture.png"), 1},
        {"an entry cut short", entryCut, 1},
        {"the entry table cut short", tableCut, 1},
        {"a negative count", negative, 1},
        {"no entries", empty, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("FILE.Z", c.bytes);
        std::string listing;
        EXPECT_EQ(runTool("list FILE.Z", &listing), c.status) << listing;
        std::string errors = readText("tool.err");
        // On failure the message must start the error output, at position 0. On success the prefix
        // must not appear at all.
        EXPECT_EQ(errors.find("pairpix-zar: "), c.status == 0 ? std::string::npos : 0u) << errors;
        // Export has to agree with list on success or failure, though its exact failing status is
        // left open.
        EXPECT_EQ(runTool("export FILE.Z all out") == 0, c.status == 0);
    }
}

}  // namespace
