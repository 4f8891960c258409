// Hand-made CMF songs for the FM driver and music player tests: the header
// fields the player reads, the instrument block after the header and the
// music block after the instruments.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

using CmfInstrument = std::array<uint8_t, 16>;

constexpr int CMF_HEADER_SIZE = 0x28;

// Instruments whose bytes are easy to tell apart: byte i of instrument n is
// 0x10 * (n + 1) + i (the level bytes keep their top bits clear).
inline CmfInstrument testInstrument(int n) {
    CmfInstrument instrument{};
    for (int i = 0; i < 11; ++i) instrument[i] = static_cast<uint8_t>(0x10 * (n + 1) + i);
    instrument[2] &= 0x3F;
    instrument[3] &= 0x3F;
    return instrument;
}

inline void putWord(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline std::vector<uint8_t> makeCmf(const std::vector<CmfInstrument>& instruments,
                                    const std::vector<uint8_t>& music, uint16_t ticksPerSecond) {
    std::vector<uint8_t> bytes(CMF_HEADER_SIZE, 0);
    bytes[0] = 'C';
    bytes[1] = 'T';
    bytes[2] = 'M';
    bytes[3] = 'F';
    putWord(bytes, 0x04, 0x0101);
    uint16_t instrumentOffset = CMF_HEADER_SIZE;
    uint16_t musicOffset = static_cast<uint16_t>(CMF_HEADER_SIZE + 16 * instruments.size());
    putWord(bytes, 0x06, instrumentOffset);
    putWord(bytes, 0x08, musicOffset);
    putWord(bytes, 0x0A, 48);
    putWord(bytes, 0x0C, ticksPerSecond);
    putWord(bytes, 0x24, static_cast<uint16_t>(instruments.size()));
    putWord(bytes, 0x26, 120);
    for (const CmfInstrument& instrument : instruments) bytes.insert(bytes.end(), instrument.begin(), instrument.end());
    bytes.insert(bytes.end(), music.begin(), music.end());
    return bytes;
}

// The end-of-track meta event.
inline const std::vector<uint8_t> END_OF_TRACK = {0xFF, 0x2F, 0x00};

inline std::vector<uint8_t> joined(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}
