// A WAV recording written to its file as the sound is rendered: 16-bit mono
// PCM, appended in blocks, with the header's sizes brought up to date every
// few seconds of sound and when the recording is closed, so that memory
// stays flat however long the run and the file is readable even when the
// program is stopped in the middle. Stands on the C standard library and
// the WAV header of image_file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct WavStream {
    std::FILE* file = nullptr;
    uint32_t sampleRate = 0;
    uint64_t samplesWritten = 0;
    uint64_t samplesAtLastHeader = 0;
    bool failed = false;  // a write failed: the file ends before the run did
    bool full = false;    // the format's 4 GiB limit was reached
};

// Creates (or truncates) the file and writes a header for no samples.
// 0 on success, -1 when the file cannot be created.
int openWavStream(WavStream& stream, const std::string& path, uint32_t sampleRate);

// Appends samples. Past the largest size a WAV file can state, the rest is
// dropped and `full` is set; a failed write sets `failed` and stops the
// writing.
void appendWavStream(WavStream& stream, const int16_t* samples, size_t count);

// Writes the final sizes and closes the file. 0 when every sample was
// written, -1 otherwise (a write failed, the limit was reached, or the
// file could not be closed).
int closeWavStream(WavStream& stream);
