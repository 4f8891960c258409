// The little-endian numbers of the picture formats' headers, read from
// their bytes. Stands on nothing but the standard library.
#pragma once

#include <cstdint>

inline int readLittle16(const uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }

inline int32_t readLittle32(const uint8_t* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
}
