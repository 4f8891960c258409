// The level picture behind the board: the level's picture file scaled into a
// 275 x 200 bitmap of 64 grey shades (palette entries 105..168, taken from
// the picture's green component), drawn at (45, 0) by its callers. Without a
// usable picture it is a wall of tile faces. Stands on the archive format,
// the levels' picture names, the DOS file layer, the bitmaps and the scratch
// buffer.
#pragma once

#include <cstdint>

#include "resources/z_archive.h"

constexpr int BACKDROP_WIDTH = 275;
constexpr int BACKDROP_HEIGHT = 200;
// The buffer also serves the picture viewer as one 64,000-byte band and the
// title sequence as work space before the first backdrop is built.
constexpr int BACKDROP_BUFFER_SIZE = 65536;
extern uint8_t backdropBuffer[BACKDROP_BUFFER_SIZE];

constexpr int SHADE_BASE = 105;   // the darkest shade; SHADE_BASE + 63 the brightest
constexpr int SHADE_COUNT = 64;
// The backdrop value for each stored pixel value of the picture being rendered.
extern uint8_t shadeMap[256];

// Pictures outside 50..3000 pixels in either direction are not used.
constexpr int MIN_PICTURE_SIDE = 50;
constexpr int MAX_PICTURE_SIDE = 3000;
// At most this many bytes of whole rows are read into scratchBuffer at a time.
constexpr int BACKDROP_CHUNK_SIZE = 64000;

// The header (mask included) of the picture opened last.
extern ZEntryHeader levelPictureHeader;

// Builds the backdrop of the given level: its picture, or the wall of tile
// faces when the picture is missing or unusable.
void prepareBackdrop(int level);

// Opens the picture file of the given level ("PICTURES\<level>.Z") or the
// named one, reads its first entry's header into levelPictureHeader and
// gives the open handle positioned at the entry's body (its palette for
// kind 8, else its first row), or -1 when the file is missing, too short or
// its size lies outside 50..3000 either way.
int openLevelPicture(int level, int* width, int* height);
int openPicture(const char* name, int* width, int* height);

// Fills shadeMap: for kind 8 from the green components of the stored (still
// masked) 768-byte palette, else the stored value itself is the level.
void buildShadeMap(int kind, const uint8_t* palette, const uint8_t mask[Z_MASK_SIZE]);

// Scales the rows of the open picture (kind 8 or 24, masked with
// levelPictureHeader's mask) into the backdrop by nearest neighbour, one
// factor both ways so that the backdrop is covered, anchored top left, the
// overhang cut. Rows the picture does not reach (it ended early) are filled
// with the darkest shade.
void renderBackdrop(int kind, int handle, int width, int height);

// The wall: tile face 46 repeated every 20 x 26 pixels from (0, 0).
void buildFallbackBackdrop();
