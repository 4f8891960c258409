// PNG pictures of the display and the header of WAV recordings.
#include "platform/image_file.h"

#include "stb_image_write.h"

namespace {

// Builds a WAV header byte by byte in memory and writes RGB pictures through stb. The header goes
// out through small helpers that append to one vector, so the order of the calls is the layout of
// the file.
constexpr int RGB_COMPONENTS = 3;
constexpr uint32_t WAV_HEADER_AFTER_SIZE = 36;  // bytes of the header after the RIFF size field

// Appends the low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void putLittle16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putLittle32(std::vector<uint8_t>& out, uint32_t value) {
    putLittle16(out, static_cast<uint16_t>(value & 0xFFFF));
    putLittle16(out, static_cast<uint16_t>(value >> 16));
}

// Writes exactly four characters and no terminator, so a shorter name needs padding, as in "fmt "
// with its space.
void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> wavHeader(uint32_t dataBytes, uint32_t sampleRate) {
    constexpr uint16_t PCM_FORMAT = 1;
    constexpr uint16_t CHANNELS = 1;
    constexpr uint16_t BITS_PER_SAMPLE = 16;
    constexpr uint16_t BLOCK_ALIGN = CHANNELS * BITS_PER_SAMPLE / 8;
    std::vector<uint8_t> header;
    putTag(header, "RIFF");
    // Counts what follows this field: 1000 bytes of samples give 1036, in a file of 1044.
    putLittle32(header, WAV_HEADER_AFTER_SIZE + dataBytes);
    putTag(header, "WAVE");
    putTag(header, "fmt ");
    // Size of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    putLittle32(header, 16);
    putLittle16(header, PCM_FORMAT);
    putLittle16(header, CHANNELS);
    putLittle32(header, sampleRate);
    // Bytes per second: at 22050 samples of 2 bytes, 44100.
    putLittle32(header, sampleRate * BLOCK_ALIGN);
    putLittle16(header, BLOCK_ALIGN);
    putLittle16(header, BITS_PER_SAMPLE);
    putTag(header, "data");
    putLittle32(header, dataBytes);
    return header;
}

bool writePng(const std::string& path, const RgbImage& image) {
    if (image.width <= 0 || image.height <= 0) return false;
    // Widened before multiplying so the product is not computed in int. A 320 x 200 picture needs
    // 192000 bytes; a shorter buffer is refused because stb would read past its end.
    size_t needed = static_cast<size_t>(image.width) * image.height * RGB_COMPONENTS;
    if (image.pixels.size() < needed) return false;
    return stbi_write_png(path.c_str(), image.width, image.height, RGB_COMPONENTS, image.pixels.data(),
                          image.width * RGB_COMPONENTS) != 0;
}

bool saveScreenshot(const std::string& path) {
    RgbImage image;
    renderDisplay(image);
    return writePng(path, image);
}
