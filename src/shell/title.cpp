// The title's work bitmaps, its lettering and banners and their steps, and
// the colours of the lettering's hues.
#include "shell/title.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/random.h"
#include "resources/backdrop.h"
#include "resources/z_archive.h"
#include "sound/delay.h"
#include "ui/bitmap.h"
#include "ui/scratch_buffer.h"
#include "ui/screen_driver.h"
#include "ui/screens.h"

namespace {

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

// The lettering's hue walks at random: each change moves it by 2 to 6
// degrees one way or the other, so that it shimmers round the colour circle
// instead of flashing from one hue to any other.
constexpr int HUE_STEP_LEAST = 2, HUE_STEP_SPREAD = 5;
int letteringHue = 0;

void randomLetteringColour() {
    int draw = nextRandom();
    int step = HUE_STEP_LEAST + draw % HUE_STEP_SPREAD;
    if (draw / HUE_STEP_SPREAD % 2) step = -step;
    letteringHue = (letteringHue + step + HUE_CIRCLE) % HUE_CIRCLE;
    DacColour colour = letteringColourOfHue(letteringHue);
    setDacEntry(colour.red, colour.green, colour.blue, TITLE_LETTERING_COLOUR);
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

}  // namespace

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
    letteringHue = static_cast<int>(nextRandom() % HUE_CIRCLE);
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
