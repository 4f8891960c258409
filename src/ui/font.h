// The built-in 5 x 7 font: characters, texts and fixed-width number fields
// drawn opaque (set pixels in the foreground colour, clear ones in the
// background colour), and the flip in which a character turns over around
// its horizontal axis and comes back as another. Text advances 6 pixels per
// character. Only "0".."Z" (code order: digits, ":;<=>?@", capitals) and the
// space have glyphs; any other character draws nothing but still takes its
// place. Nothing here hides the mouse pointer. Stands on the bitmaps, and
// on the delays for the pauses of a flip.
#pragma once

#include <array>
#include <cstdint>

constexpr int GLYPH_WIDTH = 5;
constexpr int GLYPH_HEIGHT = 7;
constexpr int GLYPH_SIZE = GLYPH_WIDTH * GLYPH_HEIGHT;
constexpr int GLYPH_COUNT = 44;        // "0".."Z", then the space
constexpr int GLYPH_ADVANCE = 6;
constexpr int FLIP_FRAMES = 13;
constexpr float FLIP_FRAME_PAUSE = 0.02f;

// Glyph i is character 48 + i for i 0..42, glyph 43 the space; 35 bytes of
// 1 (set) or 0 (clear), row by row from the top, each row from the left.
using Glyph = std::array<uint8_t, GLYPH_SIZE>;
extern const std::array<Glyph, GLYPH_COUNT> Font5x7;

// The glyph of a character, or nullptr when it has none.
const uint8_t* glyphOf(char ch);

void drawChar(int x, int y, char ch, uint8_t foreground, uint8_t background);
void drawText(int x, int y, const char* text, uint8_t foreground, uint8_t background);

// A field of exactly `width` characters: the value's lowest `width` digits
// right-aligned, filled with "0" on the left. A negative value has "-" in the
// first place and its own "-" before its digits (the font draws neither).
void drawNumber(int x, int y, int32_t value, int width, uint8_t foreground, uint8_t background);

// Frame 1..13 of a flip from `from` to `to`: frames 1..11 show `from`
// turning over (its back in the back colour in frames 5..10), frames 12 and
// 13 show `to` standing up again. A frame whose character has no glyph, or a
// frame number outside 1..13, draws nothing.
void drawFlipFrame(int x, int y, char from, char to, uint8_t frontColour, uint8_t backColour, uint8_t background,
                   int frame);
// All 13 frames at one place, each followed by a pause of 0.02 s.
void flipChar(int x, int y, char from, char to, uint8_t frontColour, uint8_t backColour, uint8_t background);
// Each frame at all `length` places of the two texts (x + 6j), then one pause.
void flipText(int x, int y, const char* from, const char* to, int length, uint8_t frontColour, uint8_t backColour,
              uint8_t background);
