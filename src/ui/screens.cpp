#include "ui/screens.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/board.h"
#include "game/board_drawing.h"
#include "game/power_up_counters.h"
#include "input/pointer.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "resources/backdrop.h"
#include "resources/z_archive.h"
#include "sound/delay.h"
#include "sound/speaker_effects.h"
#include "ui/bitmap.h"
#include "ui/dialog.h"
#include "ui/font.h"
#include "ui/scratch_buffer.h"
#include "ui/screen_driver.h"

namespace {

// ---- Button press ----

constexpr uint8_t PRESSED_TOP = 123, PRESSED_BOTTOM = 159, PRESSED_LEFT = 127, PRESSED_RIGHT = 156;
constexpr uint8_t PRESSED_TOP_LEFT = 125, PRESSED_TOP_RIGHT = 137;
constexpr uint8_t PRESSED_BOTTOM_LEFT = 158, PRESSED_BOTTOM_RIGHT = 157;
constexpr uint8_t FACE_LIGHT = 166, FACE_DARK = 126;
constexpr int16_t CLICK_HZ = 2300;
constexpr float CLICK_SECONDS = 0.035f;
constexpr float PRESSED_SECONDS = 0.02f;

void paintRow(uint8_t* pixels, int width, int row, uint8_t colour) {
    std::fill(pixels + row * width, pixels + (row + 1) * width, colour);
}

void paintColumn(uint8_t* pixels, int width, int height, int column, uint8_t colour) {
    for (int r = 0; r < height; r++) pixels[r * width + column] = colour;
}

// ---- Fixed screens ----

constexpr uint8_t SEPARATOR_COLOUR = 0;
constexpr uint8_t FIELD_COLOUR = 223;
constexpr uint8_t FIELD_BACKGROUND = 0;
constexpr int PLAY_PANEL_TOP_ENTRY = 49, PLAY_PANEL_BOTTOM_ENTRY = 50, PLAY_PANEL_SPLIT = 63;
constexpr int EDITOR_PANEL_TOP_ENTRY = 51, EDITOR_PANEL_BOTTOM_ENTRY = 52, EDITOR_PANEL_SPLIT = 117;
constexpr int MENU_ENTRY = 71;
constexpr int PANEL_RIGHT = 44;
constexpr int EDITOR_LEVEL_X = 11, EDITOR_LEVEL_Y = 17;
constexpr int EDITOR_TIME_X = 11, EDITOR_TIME_Y = 39;
constexpr int EDITOR_PASSWORD_X = 4, EDITOR_PASSWORD_Y = 52;
constexpr int EDITOR_PIPS_TOP = 65;

void drawBackdrop() { putBitmap(BACKDROP_X, BACKDROP_Y, backdropBuffer); }

void resetBoardForDrawing() {
    std::fill(cellTimers, cellTimers + BOARD_CELLS, 0);
    for (int cell = 0; cell < BOARD_CELLS; cell++) {
        int8_t& code = board.cells[cell];
        if (isGate(-code)) code = static_cast<int8_t>(-code);
    }
}

void drawPlayFields() {
    drawNumber(SCORE_FIELD_X, SCORE_FIELD_Y, gameState.score, SCORE_DIGITS, FIELD_COLOUR, FIELD_BACKGROUND);
    drawNumber(LEVEL_FIELD_X, LEVEL_FIELD_Y, gameState.level, LEVEL_DIGITS, FIELD_COLOUR, FIELD_BACKGROUND);
    drawNumber(TIME_FIELD_X, TIME_FIELD_Y, gameState.timeLeft, TIME_DIGITS, FIELD_COLOUR, FIELD_BACKGROUND);
    drawText(PASSWORD_FIELD_X, PASSWORD_FIELD_Y, currentPassword, FIELD_COLOUR, FIELD_BACKGROUND);
}

// ---- Title ----

constexpr int TITLE_WIDTH = SCREEN_WIDTH, TITLE_HEIGHT = SCREEN_HEIGHT;
constexpr int LETTERING_X = 56, LETTERING_Y = 6, LETTERING_WIDTH = 207, LETTERING_HEIGHT = 49;
constexpr int STRIP_Y = 169, STRIP_HEIGHT = 30;
constexpr int BANNER_START_X = 319, BANNER_STEP = 4;
constexpr int FIRST_BANNER_END_X = -297, SECOND_BANNER_END_X = -209;
constexpr float TITLE_STEP_SECONDS = 0.03f;
constexpr int DAC_COMPONENT_RANGE = 64;

// The work bitmaps of the title, laid one after the other in backdropBuffer.
struct TitleWork {
    uint8_t* overlay;
    uint8_t* strip;  // first the cut of the lettering, then the strip
    uint8_t* banners[2];
};

// What is left of backdropBuffer for the next work bitmap.
struct WorkSpace {
    uint8_t* next = backdropBuffer;
    int32_t room = BACKDROP_BUFFER_SIZE;
};

// Loads an entry into the work space; a failed load leaves an empty bitmap.
uint8_t* loadWorkBitmap(WorkSpace& space, int entry) {
    uint8_t unusedPalette[PALETTE_SIZE];
    uint8_t* bitmap = space.next;
    int32_t size = space.room >= BITMAP_HEADER_SIZE
                       ? loadEntry(RESOURCE_ARCHIVE, entry, unusedPalette, bitmap, space.room)
                       : -1;
    if (size < 0) {
        if (space.room < BITMAP_HEADER_SIZE) return nullptr;
        setBitmapSize(bitmap, 0, 0);
        size = 0;
    }
    space.next += BITMAP_HEADER_SIZE + size;
    space.room -= BITMAP_HEADER_SIZE + size;
    return bitmap;
}

uint8_t* reserveWorkBitmap(WorkSpace& space, int32_t bytes) {
    if (space.room < bytes) return nullptr;
    uint8_t* bitmap = space.next;
    space.next += bytes;
    space.room -= bytes;
    return bitmap;
}

constexpr int HUE_CIRCLE = 360;

void randomLetteringColour() {
    DacColour colour = letteringColourOfHue(nextRandom() % HUE_CIRCLE);
    setDacEntry(colour.red, colour.green, colour.blue, TITLE_LETTERING_COLOUR);
}

void discardWaitingKeys() {
    while (dosCharWaiting()) dosReadChar();
}

bool titlePictureLoaded() {
    int32_t size = loadEntry(RESOURCE_ARCHIVE, TITLE_PICTURE_ENTRY, sharedPalette, scratchBuffer, SCRATCH_BUFFER_SIZE);
    return size >= 0 && bitmapWidth(scratchBuffer) == TITLE_WIDTH && bitmapHeight(scratchBuffer) == TITLE_HEIGHT;
}

// The lettering of the title in colour 12 wherever the overlay is set.
void drawLettering(const uint8_t* overlay, uint8_t* cut) {
    cutBitmap(cut, scratchBuffer, LETTERING_X, LETTERING_Y, LETTERING_WIDTH, LETTERING_HEIGHT);
    int overlayWidth = bitmapWidth(overlay);
    int width = std::min(overlayWidth, LETTERING_WIDTH);
    int height = std::min(bitmapHeight(overlay), LETTERING_HEIGHT);
    for (int r = 0; r < height; r++) {
        for (int c = 0; c < width; c++) {
            if (bitmapPixels(overlay)[r * overlayWidth + c] != 0)
                bitmapPixels(cut)[r * LETTERING_WIDTH + c] = TITLE_LETTERING_COLOUR;
        }
    }
    putBitmap(LETTERING_X, LETTERING_Y, cut);
}

void blackOutTitle() {
    setBitmapSize(scratchBuffer, TITLE_WIDTH, TITLE_HEIGHT);
    std::memset(bitmapPixels(scratchBuffer), 0, TITLE_WIDTH * TITLE_HEIGHT);
    putBitmap(0, 0, scratchBuffer);
}

// One step of the banner at x; false when a key ended the title.
bool titleStep(const TitleWork& work, const uint8_t* banner, int x) {
    randomLetteringColour();
    if (dosCharWaiting()) {
        discardWaitingKeys();
        blackOutTitle();
        return false;
    }
    cutBitmap(work.strip, scratchBuffer, 0, STRIP_Y, TITLE_WIDTH, STRIP_HEIGHT);
    stampShape(work.strip, banner, x, 0);
    putBitmap(0, STRIP_Y, work.strip);
    randomLetteringColour();
    delaySeconds(TITLE_STEP_SECONDS);
    return true;
}

bool scrollBanner(const TitleWork& work, const uint8_t* banner, int endX) {
    for (int x = BANNER_START_X; x >= endX; x -= BANNER_STEP) {
        if (!titleStep(work, banner, x)) return false;
    }
    return true;
}

// A fresh backdrop and the left panel from two entries, the lower one from
// row `split` on, with the separator line just above it. The pointer stays
// hidden.
void drawSplitPanel(int topEntry, int bottomEntry, int split) {
    setPointerVisible(0);
    prepareBackdrop(gameState.level);
    showEntry(0, 0, RESOURCE_ARCHIVE, topEntry);
    showEntry(0, split, RESOURCE_ARCHIVE, bottomEntry);
    setPointerVisible(0);
    drawFrame(0, split - 1, PANEL_RIGHT, split - 1, SEPARATOR_COLOUR);
}

}  // namespace

uint8_t fadeLevel(uint8_t target, int step) {
    return static_cast<uint8_t>(std::min<int>(FADE_START + FADE_STEP * step, target));
}

void fadeIn(const uint8_t* target, int first, int end) {
    first = std::clamp(first, 0, PALETTE_COLOURS);
    end = std::clamp(end, first, PALETTE_COLOURS);
    uint8_t working[PALETTE_SIZE];
    getDacBlock(0, PALETTE_COLOURS, working);
    for (int step = 1; step <= FADE_STEPS; step++) {
        for (int i = 3 * first; i < 3 * end; i++) working[i] = fadeLevel(target[i], step);
        setDacBlock(0, PALETTE_COLOURS, working);
        delaySeconds(FADE_STEP_SECONDS);
    }
}

void makePressedLook(const uint8_t* saved, uint8_t* pressed) {
    int w = bitmapWidth(saved), h = bitmapHeight(saved);
    std::memcpy(pressed, saved, static_cast<size_t>(bitmapBytes(w, h)));
    if (w < 1 || h < 1) return;
    uint8_t* out = bitmapPixels(pressed);
    const uint8_t* in = bitmapPixels(saved);
    paintRow(out, w, 0, PRESSED_TOP);
    paintRow(out, w, h - 1, PRESSED_BOTTOM);
    paintColumn(out, w, h, 0, PRESSED_LEFT);
    paintColumn(out, w, h, w - 1, PRESSED_RIGHT);
    out[0] = PRESSED_TOP_LEFT;
    out[w - 1] = PRESSED_TOP_RIGHT;
    out[(h - 1) * w] = PRESSED_BOTTOM_LEFT;
    out[(h - 1) * w + w - 1] = PRESSED_BOTTOM_RIGHT;
    for (int c = 1; c <= w - 2; c++) {
        for (int r = 1; r <= h - 1; r++) {
            uint8_t pixel = in[r * w + c];
            if (pixel == FACE_LIGHT && in[(r - 1) * w + c] != FACE_LIGHT) out[r * w + c] = FACE_DARK;
            if (pixel == FACE_DARK) out[r * w + c] = FACE_LIGHT;
        }
    }
}

void buttonPressEffect(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    int w = x2 - x1 + 1, h = y2 - y1 + 1;
    if (w * h > BUTTON_MAX_PIXELS) return;
    uint8_t saved[bitmapBytes(BUTTON_MAX_PIXELS, 1)];
    uint8_t pressed[bitmapBytes(BUTTON_MAX_PIXELS, 1)];
    setPointerVisible(0);
    getBitmap(x1, y1, w, h, saved);
    makePressedLook(saved, pressed);
    putBitmap(x1, y1, pressed);
    tone(CLICK_HZ, CLICK_SECONDS, 1);
    delaySeconds(PRESSED_SECONDS);
    putBitmap(x1, y1, saved);
    setPointerVisible(1);
}

void drawMenuScreen() {
    setPointerVisible(0);
    showEntry(0, 0, RESOURCE_ARCHIVE, MENU_ENTRY);
    setPointerVisible(1);
    setPointerShape(POINTER_HAND);
}

void drawPlayScreen() {
    drawSplitPanel(PLAY_PANEL_TOP_ENTRY, PLAY_PANEL_BOTTOM_ENTRY, PLAY_PANEL_SPLIT);
    drawBackdrop();
    resetBoardForDrawing();
    drawBoard();
    setPointerVisible(0);
    drawPowerUpCounters(PIPS_TOP);
    drawPlayFields();
    setPointerVisible(1);
}

void drawEditorScreen() {
    drawSplitPanel(EDITOR_PANEL_TOP_ENTRY, EDITOR_PANEL_BOTTOM_ENTRY, EDITOR_PANEL_SPLIT);
    drawNumber(EDITOR_LEVEL_X, EDITOR_LEVEL_Y, gameState.level, LEVEL_DIGITS, FIELD_COLOUR, FIELD_BACKGROUND);
    drawNumber(EDITOR_TIME_X, EDITOR_TIME_Y, gameState.timeLeft, TIME_DIGITS, FIELD_COLOUR, FIELD_BACKGROUND);
    drawText(EDITOR_PASSWORD_X, EDITOR_PASSWORD_Y, currentPassword, FIELD_COLOUR, FIELD_BACKGROUND);
    drawPowerUpCounters(EDITOR_PIPS_TOP);
    drawBackdrop();
    setPointerVisible(1);
}

void editTopStripField(const char* label, int column, int row, char* buffer, int visibleWidth, int maxLength) {
    setPointerVisible(0);
    getBitmap(TOP_STRIP_X, TOP_STRIP_Y, TOP_STRIP_WIDTH, TOP_STRIP_HEIGHT, scratchBuffer);
    drawLabel(TOP_STRIP_X, TOP_STRIP_Y + 1, label);
    editTextField(column, row, buffer, BOX_TEXT_COLOUR, BOX_COLOUR, visibleWidth, maxLength);
    setPointerVisible(0);
    putBitmap(TOP_STRIP_X, TOP_STRIP_Y, scratchBuffer);
    setPointerVisible(1);
}

void runTitleSequence() {
    uint8_t black[PALETTE_SIZE] = {};
    setDacBlock(0, PALETTE_COLOURS, black);
    if (!titlePictureLoaded()) return;
    putBitmap(0, 0, scratchBuffer);
    fadeIn(sharedPalette, 0, PALETTE_COLOURS);

    WorkSpace space;
    TitleWork work{};
    work.overlay = loadWorkBitmap(space, TITLE_OVERLAY_ENTRY);
    int32_t workBytes = std::max(bitmapBytes(LETTERING_WIDTH, LETTERING_HEIGHT), bitmapBytes(TITLE_WIDTH, STRIP_HEIGHT));
    work.strip = reserveWorkBitmap(space, workBytes);
    if (!work.overlay || !work.strip) {
        blackOutTitle();
        return;
    }
    drawLettering(work.overlay, work.strip);
    cutBitmap(work.strip, scratchBuffer, 0, STRIP_Y, TITLE_WIDTH, STRIP_HEIGHT);
    work.banners[0] = loadWorkBitmap(space, TITLE_FIRST_BANNER_ENTRY);
    work.banners[1] = loadWorkBitmap(space, TITLE_SECOND_BANNER_ENTRY);
    if (!work.banners[0] || !work.banners[1]) {
        blackOutTitle();
        return;
    }

    discardWaitingKeys();
    for (;;) {
        if (!scrollBanner(work, work.banners[0], FIRST_BANNER_END_X)) return;
        if (!scrollBanner(work, work.banners[1], SECOND_BANNER_END_X)) return;
    }
}

namespace {

constexpr float LUMA_WEIGHTS[3] = {0.299f, 0.587f, 0.114f};
constexpr float DAC_TOP = static_cast<float>(DAC_COMPONENT_RANGE - 1);

// The fully saturated colour of a hue 0..359, components 0..1: red peaks at
// 0, green at 120, blue at 240.
void pureColourOfHue(int hue, float out[3]) {
    float sector = static_cast<float>(hue) / 60.0f;
    for (int c = 0; c < 3; c++) {
        float distance = std::fabs(std::fmod(sector - 2.0f * static_cast<float>(c) + 6.0f, 6.0f) - 3.0f);
        out[c] = std::clamp(distance - 1.0f, 0.0f, 1.0f);
    }
}

}  // namespace

// The pure colour is moved towards the grey of the wanted luma until it has
// that luma itself: luma is linear, so grey plus any multiple of (colour -
// its own luma) keeps the grey's luma; the largest multiple up to 1 that
// stays inside the DAC's range is taken.
DacColour letteringColourOfHue(int hue) {
    float pure[3];
    pureColourOfHue(((hue % HUE_CIRCLE) + HUE_CIRCLE) % HUE_CIRCLE, pure);
    float pureLuma = LUMA_WEIGHTS[0] * pure[0] + LUMA_WEIGHTS[1] * pure[1] + LUMA_WEIGHTS[2] * pure[2];
    float grey = static_cast<float>(LETTERING_LUMA) / DAC_TOP;
    float saturation = 1.0f;
    for (float component : pure) {
        float away = component - pureLuma;
        if (away > 0.0f) saturation = std::min(saturation, (1.0f - grey) / away);
        if (away < 0.0f) saturation = std::min(saturation, grey / -away);
    }
    uint8_t out[3];
    for (int c = 0; c < 3; c++) {
        float value = (grey + saturation * (pure[c] - pureLuma)) * DAC_TOP;
        out[c] = static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, DAC_TOP)));
    }
    return DacColour{out[0], out[1], out[2]};
}
