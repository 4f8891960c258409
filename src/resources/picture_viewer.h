// The full-screen picture viewer: shows a level's picture ("PICTURES\" +
// level number + ".Z") when the level is won, until the player dismisses it.
// The viewer takes over the display and the DAC; the caller hides the
// pointer before and afterwards sets the graphics mode again, restores the
// game palette and redraws. Stands on the display hardware (display memory,
// the DAC, the video BIOS and the cards' registers through the I/O ports),
// the DOS file and keyboard services, the picture container's layout and
// the wait for a key or a click.
//
// A palette picture (kind 8) is shown in 320 x 200 x 256 and scrolled with
// the arrow keys when it is larger. A true-colour picture (kind 24) is shown
// in the high-colour mode of the card named by displayCardType (1, 2 or 3)
// or, without one or when its mode cannot be set, in 256 shades of grey.
// The viewer uses all four pictureBands, so the backdrop buffer and
// scratchBuffer hold nothing useful afterwards.
#pragma once

#include <cstdint>

#include "resources/z_archive.h"

// The display card of "RESOURCE.CFG", 0..3 (0: none of the high-colour
// cards); start-up reads it.
extern int16_t displayCardType;

// The viewer's four memory bands of PICTURE_BAND_SIZE bytes: start-up
// reserves bands 0 and 1 and points 2 and 3 at the backdrop buffer and
// scratchBuffer.
constexpr int PICTURE_BAND_SIZE = 64000;
extern uint8_t* pictureBands[4];

// Pictures larger than this either way are refused.
constexpr int VIEWER_MAX_WIDTH = 1280;
constexpr int VIEWER_MAX_HEIGHT = 1024;

// The picture being shown: the open file, its mask and its size. The height
// may be lowered to what the bands hold.
struct ViewerPicture {
    int handle;
    uint8_t mask[Z_MASK_SIZE];
    uint16_t width;
    uint16_t height;
};
extern ViewerPicture viewerPicture;

// Shows the picture file `path` until the player dismisses it: a palette
// picture until an ordinary key (the arrows scroll), a high-colour one until
// a key or a click. A file that cannot be used, or missing pictureBands,
// show nothing. The caller's string is left as it is.
void viewPicture(char* path);

// Opens entry n (from 1) of the picture file `path` (its extension forced to
// ".Z"), fills viewerPicture and leaves the file at the entry's body: the
// kind (8 or 24), or -1 (the file closed) when the file is missing or short,
// has no such entry, or the size is 0 or beyond 1280 x 1024.
int openViewerPicture(const char* path, int n);
void closeViewerPicture();

// Shows the open picture from pictureBands and scrolls it with the arrow
// keys until an ordinary key. palette 1: a kind-8 picture, read here (mode
// 13h and its palette are set); 0: the grey bytes left by makeGreyPicture.
void showIndexedPicture(int palette);

// Turns the open true-colour picture into grey bytes (its green component)
// in bands 0..2, sets mode 13h and the grey palette.
void makeGreyPicture();

// The mode of a high-colour card: 1 when it is in force, else 0.
int setCard1Mode(int mode);    // BIOS mode 70h or 71h
int probeCard2Mode(int mode);  // 13h or 2Eh of the BIOS extension (15-bit)
int probeCard3Mode(int mode);  // 2Eh of the BIOS extension, 24-bit

// Draw the open true-colour picture in the mode set above, then wait for a
// key or a click. big: the 640 x 480 mode of the card.
void showCard1Picture(int big);
void showCard2Picture(int big);
void showCard3Picture();
