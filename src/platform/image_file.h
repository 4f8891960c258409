// Writing what the program showed and played: PNG pictures and WAV sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display.h"

bool writePng(const std::string& path, const RgbImage& image);
// The current display as a PNG (mode 13h, text or high colour).
bool saveScreenshot(const std::string& path);

// The 44-byte RIFF header of a 16-bit mono PCM file with dataBytes of
// samples.
std::vector<uint8_t> wavHeader(uint32_t dataBytes, uint32_t sampleRate);
bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int sampleRate);
