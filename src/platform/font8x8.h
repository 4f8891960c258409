// The 8 x 8 character set of the BIOS character output and of text mode:
// printable ASCII 32..126; other codes draw as blank cells. A table of its
// own; it stands on nothing.
#pragma once

#include <cstdint>

// Eight rows of the glyph, bit 7 the leftmost pixel.
const uint8_t* glyph8x8(uint8_t character);
