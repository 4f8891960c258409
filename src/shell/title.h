// The title sequence shown once at start-up. Stands on the archive, the
// backdrop buffer (its work space), the fade-in, the video driver, the
// bitmaps, the scratch buffer, the delays, the keyboard and the random
// numbers.
#pragma once

#include <cstdint>

// The title: the picture (entry 73) fades in, its lettering shimmers
// through random hues and the two banners (entries 75 and 76) scroll along
// its bottom until a key is pressed; keys typed before the banners start are
// dropped. Ends with the screen black and the title's palette in the DAC.
// Without a 320 x 200 title picture it only leaves the DAC black.
constexpr int TITLE_PICTURE_ENTRY = 73;
constexpr int TITLE_OVERLAY_ENTRY = 74;
constexpr int TITLE_FIRST_BANNER_ENTRY = 75;
constexpr int TITLE_SECOND_BANNER_ENTRY = 76;
constexpr uint8_t TITLE_LETTERING_COLOUR = 12;
void runTitleSequence();

// The lettering's colour changes twice at every step of the title, its hue
// taking a small random step from the last (a random walk from a random
// start), and keeps one brightness (luma 0.299 R + 0.587 G + 0.114 B of
// LETTERING_LUMA on the DAC's 0..63), so that it shimmers and never flashes
// between dark and light. The colour of a hue 0..359 (0 red, 120 green,
// 240 blue; others taken modulo 360): as saturated as that brightness allows.
constexpr int LETTERING_LUMA = 40;
struct DacColour {
    uint8_t red, green, blue;
};
DacColour letteringColourOfHue(int hue);
