// The streamed WAV recording: samples go out through a small buffer; the
// header is rewritten in place from time to time and at the close.
#include "platform/wav_stream.h"

#include <algorithm>
#include <vector>

#include "platform/image_file.h"

namespace {

constexpr uint64_t HEADER_BYTES = 44;
constexpr uint64_t BYTES_PER_SAMPLE = 2;
// The RIFF size field counts 36 header bytes besides the data.
constexpr uint64_t LARGEST_DATA_BYTES = 0xFFFFFFFFull - 36;
// Whole samples only: 4294967259 bytes hold 2147483629 samples, and the odd byte is dropped.
constexpr uint64_t LARGEST_SAMPLES = LARGEST_DATA_BYTES / BYTES_PER_SAMPLE;
constexpr uint32_t HEADER_EVERY_SECONDS = 5;
constexpr size_t OUT_CHUNK = 4096;

// Leaves the file position just past the samples written so far, so that the next block is
// appended and does not overwrite the data. The sizes fit in 32 bits because appendWavStream stops
// at LARGEST_SAMPLES.
bool writeHeader(WavStream& stream) {
    auto dataBytes = static_cast<uint32_t>(stream.samplesWritten * BYTES_PER_SAMPLE);
    std::vector<uint8_t> header = wavHeader(dataBytes, stream.sampleRate);
    if (std::fseek(stream.file, 0, SEEK_SET) != 0) return false;
    if (std::fwrite(header.data(), 1, header.size(), stream.file) != header.size()) return false;
    long end = static_cast<long>(HEADER_BYTES + stream.samplesWritten * BYTES_PER_SAMPLE);
    if (std::fseek(stream.file, end, SEEK_SET) != 0) return false;
    stream.samplesAtLastHeader = stream.samplesWritten;
    return true;
}

bool writeSamples(WavStream& stream, const int16_t* samples, size_t count) {
    uint8_t bytes[OUT_CHUNK * BYTES_PER_SAMPLE];
    for (size_t done = 0; done < count;) {
        size_t chunk = std::min(OUT_CHUNK, count - done);
        for (size_t i = 0; i < chunk; ++i) {
            // Low byte first whatever the host's byte order: -2 becomes 0xFFFE and goes out as FE,
            // FF.
            auto value = static_cast<uint16_t>(samples[done + i]);
            bytes[2 * i] = static_cast<uint8_t>(value & 0xFF);
            bytes[2 * i + 1] = static_cast<uint8_t>(value >> 8);
        }
        size_t size = chunk * BYTES_PER_SAMPLE;
        if (std::fwrite(bytes, 1, size, stream.file) != size) return false;
        // Counted only once the whole chunk is out, so the header never claims samples of a chunk
        // that failed.
        stream.samplesWritten += chunk;
        done += chunk;
    }
    return true;
}

}  // namespace

int openWavStream(WavStream& stream, const std::string& path, uint32_t sampleRate) {
    stream = WavStream();
    if (sampleRate == 0) return -1;
    stream.file = std::fopen(path.c_str(), "wb");
    if (!stream.file) return -1;
    stream.sampleRate = sampleRate;
    if (!writeHeader(stream)) {
        std::fclose(stream.file);
        stream = WavStream();
        return -1;
    }
    return 0;
}

void appendWavStream(WavStream& stream, const int16_t* samples, size_t count) {
    if (!stream.file || stream.failed || stream.full) return;
    uint64_t room = LARGEST_SAMPLES - stream.samplesWritten;
    // A block that fits the room exactly does not set `full`; the flag means that samples were
    // dropped.
    if (count > room) {
        count = static_cast<size_t>(room);
        stream.full = true;
    }
    if (!writeSamples(stream, samples, count)) {
        stream.failed = true;
        return;
    }
    // Checked once per block, after it is written: at 44100 Hz the header is renewed at the first
    // block end 220500 or more samples after the last one.
    if (stream.samplesWritten - stream.samplesAtLastHeader >= uint64_t(HEADER_EVERY_SECONDS) * stream.sampleRate) {
        if (!writeHeader(stream) || std::fflush(stream.file) != 0) stream.failed = true;
    }
}

// The header is rewritten even after a failed write, to cover the samples that did get out. The
// file is closed on every path, and a second call returns -1.
int closeWavStream(WavStream& stream) {
    if (!stream.file) return -1;
    bool good = !stream.failed && !stream.full;
    if (!writeHeader(stream)) good = false;
    if (std::fclose(stream.file) != 0) good = false;
    stream.file = nullptr;
    return good ? 0 : -1;
}
