// PNG screenshots and WAV recordings, written to a temporary directory and
// read back.
#include "platform/image_file.h"
#include "platform/wav_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "stb_image.h"

#include "support/scratch_folder.h"

namespace {

// ASSERT_NO_FATAL_FAILURE makes SetUp itself stop when the folder helper fails fatally, since a
// fatal assertion otherwise returns only from the function it stands in. GoogleTest then skips the
// test body but still calls TearDown.
class ImageFileTest : public ScratchFolderTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_image_file_")); }
    void TearDown() override { leaveScratchFolder(); }
};

// Works from the highest byte down, so 22 56 00 00 (hex) gives 0x5622, or 22050. The cast to
// uint8_t keeps a byte of 0x80 or more from being sign-extended over the others. The caller must
// make sure that at + 3 lies inside the string.
uint32_t little32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; i--) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

uint16_t little16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// Loads a PNG as RGB; width and height 0 when it cannot be read.
RgbImage loadPng(const std::string& path) {
    RgbImage image;
    int components = 0;
    // The final 3 makes stb_image deliver three channels whatever the file holds; components
    // receives the file's own count and is not used.
    unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &components, 3);
    if (!data) return RgbImage{};
    // The pixels must be copied before stb_image's buffer is freed.
    image.pixels.assign(data, data + static_cast<size_t>(image.width) * image.height * 3);
    stbi_image_free(data);
    return image;
}

TEST_F(ImageFileTest, ScreenshotsReadBackAsRendered) {
    struct Case {
        const char* name;
        void (*draw)();
        int width, height;
    };
    const Case cases[] = {
        {"mode 13h",
         [] {
             biosSetVideoMode(0x13);
             // A row of 320 pixels is not a multiple of 251, so each row starts 69 values further
             // on and a shifted row would show.
             for (int i = 0; i < 64000; i++) displayMemory()[i] = static_cast<uint8_t>(i % 251);
         },
         320, 200},
        {"text",
         [] {
             biosSetVideoMode(3);
             biosWriteChar('#', 0x4F, 0, 200);
         },
         640, 200},
        {"24-bit 640 x 480",
         [] {
             biosVideoExtension(0x10F0, 0x2EFF);
             for (int i = 0; i < VGA_WINDOW_SIZE; i++) vgaWindow()[i] = static_cast<uint8_t>(i * 13);
         },
         640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.draw();
        // All cases share one file name, so going on after a failed save could compare against the
        // previous case's picture.
        ASSERT_TRUE(saveScreenshot("shot.png"));
        RgbImage expected;
        renderDisplay(expected);
        RgbImage loaded = loadPng("shot.png");
        EXPECT_EQ(loaded.width, c.width);
        EXPECT_EQ(loaded.height, c.height);
        EXPECT_TRUE(loaded.pixels == expected.pixels);
    }
}

TEST_F(ImageFileTest, WritePngRefusesWhatItCannotWrite) {
    RgbImage tooShort;
    tooShort.width = 4;
    tooShort.height = 4;
    // 47 bytes, one short of the 48 that 4 x 4 RGB pixels need.
    tooShort.pixels.assign(4 * 4 * 3 - 1, 0);
    EXPECT_FALSE(writePng("short.png", tooShort));
    EXPECT_FALSE(writePng("empty.png", RgbImage{}));

    RgbImage small;
    small.width = 2;
    small.height = 1;
    small.pixels = {1, 2, 3, 250, 251, 252};
    EXPECT_FALSE(writePng("no/such/dir/small.png", small));
    ASSERT_TRUE(writePng("small.png", small));
    EXPECT_EQ(loadPng("small.png").pixels, small.pixels);
}

// The samples written as a WAV file through the stream the runs record with.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t sampleRate) {
    WavStream stream;
    if (openWavStream(stream, path, sampleRate) != 0) return false;
    appendWavStream(stream, samples.data(), samples.size());
    return closeWavStream(stream) == 0;
}

TEST_F(ImageFileTest, WavHasItsRiffHeaderAndSamples) {
    const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768};
    ASSERT_TRUE(writeWav("sound.wav", samples, 22050));
    std::string bytes = readText("sound.wav");
    // A 44-byte header and five samples of two bytes. It has to be an ASSERT, because the reads
    // below index into the string unchecked.
    ASSERT_EQ(bytes.size(), 44u + 10u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out the first eight bytes: 54 - 8 = 46.
    EXPECT_EQ(little32(bytes, 4), 36u + 10u);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(little32(bytes, 16), 16u);
    EXPECT_EQ(little16(bytes, 20), 1);  // PCM
    EXPECT_EQ(little16(bytes, 22), 1);  // mono
    EXPECT_EQ(little32(bytes, 24), 22050u);
    EXPECT_EQ(little32(bytes, 28), 44100u);  // bytes per second
    EXPECT_EQ(little16(bytes, 32), 2);       // block align
    EXPECT_EQ(little16(bytes, 34), 16);      // bits per sample
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(little32(bytes, 40), 10u);
    for (size_t i = 0; i < samples.size(); i++) {
        // The cast back to int16_t restores the sign: 0xFFFF becomes -1 and 0x8000 becomes -32768.
        EXPECT_EQ(static_cast<int16_t>(little16(bytes, 44 + 2 * i)), samples[i]) << i;
    }

    // No samples is still a valid recording, consisting of the header alone, whereas a sample rate
    // of zero is refused.
    ASSERT_TRUE(writeWav("silent.wav", {}, 8000));
    EXPECT_EQ(readText("silent.wav").size(), 44u);
    EXPECT_FALSE(writeWav("bad.wav", samples, 0));
    EXPECT_FALSE(writeWav("no/such/dir/sound.wav", samples, 22050));
}

}  // namespace
