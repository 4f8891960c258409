// Writing what the program showed and played: PNG pictures, and the header
// of WAV sound. Stands on the display's rendering and stb's PNG writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display.h"

bool writePng(const std::string& path, const RgbImage& image);
// The current display as a PNG (mode 13h, text or high colour).
bool saveScreenshot(const std::string& path);

// The 44-byte RIFF header of a 16-bit mono PCM file with dataBytes of
// samples (the recording itself is written by wav_stream.h).
std::vector<uint8_t> wavHeader(uint32_t dataBytes, uint32_t sampleRate);
