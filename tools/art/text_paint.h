// Lettering and bevelled shapes shared by the panel and screen drawings:
// two pixel fonts of our own (a 3 x 5 label font of varying width and a 5 x 7
// display font that is drawn enlarged), masks made from text, and the raised
// and sunken boxes of the interface, lit from the top left.
#pragma once

#include <cstddef>  // size_t, used by art.h

#include "art.h"

#include <cstdint>

// Label font: glyphs 5 rows high, 1..5 pixels wide, one pixel apart.
int labelTextWidth(const char* text);
void drawLabelText(ArtImage& image, int x, int y, const char* text, uint8_t colour);
// The text centred on column centreX.
void drawLabelCentred(ArtImage& image, int centreX, int y, const char* text, uint8_t colour);

// Display font: glyphs 7 rows high and up to 5 wide, each pixel drawn as a
// blockWidth x blockHeight block, glyphs `gap` pixels apart, a space as wide
// as three glyph columns. The mask holds 1 where the text is, 0 elsewhere.
ArtImage displayTextMask(const char* text, int blockWidth, int blockHeight, int gap);

// Every pixel set in the mask drawn at (x, y) in one colour.
void stampMask(ArtImage& image, const ArtImage& mask, int x, int y, uint8_t colour);
// The mask grown by `radius` pixels in every direction (a square brush).
ArtImage growMask(const ArtImage& mask, int radius);
// The mask with a margin of `margin` clear pixels around it.
ArtImage padMask(const ArtImage& mask, int margin);

// Lettering with depth: a dark outline, a drop shadow `depth` pixels down
// and right, a face shaded down a ramp of `rampCount` colours from
// rampFirst (top), a highlight on top of every stroke and a shade beneath.
struct LetterStyle {
    uint8_t outline;
    uint8_t shadow;
    int depth;
    uint8_t rampFirst;
    int rampCount;
    bool rampRising;  // true: the ramp's colours get lighter with the index
    uint8_t highlight;
    uint8_t edgeShade;
};
void drawLettering(ArtImage& image, const ArtImage& mask, int x, int y, const LetterStyle& style);

// Filled rectangle, corners inclusive, clipped to the image.
void fillRect(ArtImage& image, int x1, int y1, int x2, int y2, uint8_t colour);
// Rectangle outline, corners inclusive.
void frameRect(ArtImage& image, int x1, int y1, int x2, int y2, uint8_t colour);
// Outline lit from the top left: top and left in `light`, bottom and right
// in `dark`.
void bevelRect(ArtImage& image, int x1, int y1, int x2, int y2, uint8_t light, uint8_t dark);
void setPixel(ArtImage& image, int x, int y, uint8_t colour);

// A raised interface button on the rectangle (corners inclusive): light top
// and left edges, dark bottom and right edges, face in the button face
// colour, and a dark outline just outside the rectangle.
void drawRaisedButton(ArtImage& image, int x1, int y1, int x2, int y2);
// A sunken well: dark top/left rim, light bottom/right rim, filled with
// colour 0 inside.
void drawSunkenWell(ArtImage& image, int x1, int y1, int x2, int y2);

// A small picture written as text rows: each character picks a colour from
// `key` (pairs of character and colour, ended by a zero character); '.' and
// characters not in the key are left alone.
struct SpriteKey {
    char symbol;
    uint8_t colour;
};
void drawSprite(ArtImage& image, int x, int y, const char* const* rows, int rowCount, const SpriteKey* key);

// Deterministic pseudo-random numbers for textures (a small LCG).
struct ArtRandom {
    uint32_t state;
    explicit ArtRandom(uint32_t seed) : state(seed) {}
    uint32_t next();
    int below(int limit);  // 0..limit-1
};
