// The small effects several screens share: the fade-in of a palette, the
// pressed look of a screen button and the text field over the top strip.
// Stand on the video driver, the bitmaps, the scratch buffer, the dialogs,
// the pointer, the delays and the speaker effects.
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

// A text field over the strip at the top of the play area, 240 x 16 from
// (50, 4): with the pointer hidden the strip is saved in scratchBuffer, the
// label drawn one pixel lower, and the player types into `buffer` with
// editTextField at BIOS cell (column, row) in the box colours; then the strip
// comes back and the pointer is shown.
constexpr int TOP_STRIP_X = 50, TOP_STRIP_Y = 4, TOP_STRIP_WIDTH = 240, TOP_STRIP_HEIGHT = 16;
void editTopStripField(const char* label, int column, int row, char* buffer, int visibleWidth, int maxLength);
