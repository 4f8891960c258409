// The screens whose layout is fixed and the small effects several screens
// share: the fade-in of a palette, the pressed look of a screen button, the
// main menu picture, the frames of the play screen and of the level manager,
// the text field over the top strip, and the title sequence shown once at
// start-up.
#pragma once

#include <cstdint>

// Fades DAC entries first..end - 1 from dark to the target palette (768
// bytes, 6-bit components) in 13 steps of 0.03 s; the other entries keep
// their values. The range is cut to 0..256.
constexpr int FADE_STEPS = 13;
constexpr int FADE_START = 5;
constexpr int FADE_STEP = 5;
constexpr float FADE_STEP_SECONDS = 0.03f;
void fadeIn(const uint8_t* target, int first, int end);
// A component at fade step 1..13: 5 + 5 x step, but never above the target.
uint8_t fadeLevel(uint8_t target, int step);

// The pressed look of a button for 0.02 s with a click (2300 Hz, 0.035 s),
// then the rectangle as it was. Corners in either order, both inclusive.
// Rectangles of more than BUTTON_MAX_PIXELS pixels are left alone.
constexpr int BUTTON_MAX_PIXELS = 496;
void buttonPressEffect(int x1, int y1, int x2, int y2);

// The pressed look of a saved button picture: top row 123, bottom row 159,
// left column 127, right column 156, the corners 125, 137, 158 and 157; then
// inside the columns 1..w-2 and rows 1..h-1, judged on the saved picture,
// colour 126 becomes 166, and 166 becomes 126 where the pixel above is not
// 166. `pressed` holds as many bytes as `saved`.
void makePressedLook(const uint8_t* saved, uint8_t* pressed);

// The main menu picture (entry 71) without changing the palette; pointer
// shape 1.
void drawMenuScreen();

// The play screen: a fresh backdrop, the left panel (entries 49 and 50), the
// board with its timers reset and open gates closed, the pips and the score,
// level, time and password fields.
void drawPlayScreen();

// The level manager's frame: a fresh backdrop, the panel (entries 51 and
// 52), level number, time allowance, password and pips. The caller draws the
// board.
void drawEditorScreen();

// A text field over the strip at the top of the play area, 240 x 16 from
// (50, 4): with the pointer hidden the strip is saved in scratchBuffer, the
// label drawn one pixel lower, and the player types into `buffer` with
// editTextField at BIOS cell (column, row) in the box colours; then the strip
// comes back and the pointer is shown.
constexpr int TOP_STRIP_X = 50, TOP_STRIP_Y = 4, TOP_STRIP_WIDTH = 240, TOP_STRIP_HEIGHT = 16;
void editTopStripField(const char* label, int column, int row, char* buffer, int visibleWidth, int maxLength);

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

// The lettering's colour changes at every step of the title to a random hue
// but keeps one brightness (luma 0.299 R + 0.587 G + 0.114 B of
// LETTERING_LUMA on the DAC's 0..63), so that it shimmers and never flashes
// between dark and light. The colour of a hue 0..359 (0 red, 120 green,
// 240 blue; others taken modulo 360): as saturated as that brightness allows.
constexpr int LETTERING_LUMA = 40;
struct DacColour {
    uint8_t red, green, blue;
};
DacColour letteringColourOfHue(int hue);
