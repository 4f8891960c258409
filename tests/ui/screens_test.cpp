#include <gtest/gtest.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/power_up_counters.h"
#include "input/pointer.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/script.h"
#include "platform/speaker.h"
#include "resources/backdrop.h"
#include "resources/z_archive.h"
#include "sound/speaker_effects.h"
#include "ui/bitmap.h"
#include "ui/font.h"
#include "ui/screen_driver.h"
#include "ui/screens.h"

#include "support/scratch_folder.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

uint8_t screenAt(int x, int y) { return displayMemory()[y * 320 + x]; }
Bytes screenCopy() { return Bytes(displayMemory(), displayMemory() + 64000); }
Bytes dacCopy() {
    Bytes dac(768);
    getDacBlock(0, 256, dac.data());
    return dac;
}

// The divisor of timer channel 2 as read back: the last tone's, or 0 (the
// power-on count) when none sounded since clearSpeaker.
int timerDivisor() {
    int low = speakerPortRead(0x42);
    int high = speakerPortRead(0x42);
    return high << 8 | low;
}
constexpr int CLICK_DIVISOR = 1193280 / 2300;

void fillScreenWithPattern() {
    for (int i = 0; i < 64000; i++) displayMemory()[i] = static_cast<uint8_t>((i * 13 + i / 320) % 251 + 1);
}

// True when the 5 x 7 cell at (x, y) shows the character in colour 223 on 0.
bool cellShows(int x, int y, char ch) {
    const uint8_t* glyph = glyphOf(ch);
    for (int r = 0; r < 7; r++)
        for (int c = 0; c < 5; c++)
            if (screenAt(x + c, y + r) != (glyph[r * 5 + c] ? 223 : 0)) return false;
    return true;
}

bool fieldShows(int x, int y, const std::string& text) {
    for (size_t i = 0; i < text.size(); i++)
        if (!cellShows(x + 6 * static_cast<int>(i), y, text[i])) return false;
    return true;
}

// The pixel (c, r) of fixture entry n: never 0, distinct per entry.
uint8_t fixturePixel(int n, int c, int r) { return static_cast<uint8_t>((n * 5 + c + 3 * r) % 200 + 20); }

// The title's palette, 8-bit as stored; entry i is (4i, 255 - 4i, 2i) mod 256.
Bytes titlePalette() {
    Bytes palette(768);
    for (int i = 0; i < 256; i++) {
        palette[3 * i] = static_cast<uint8_t>(4 * i);
        palette[3 * i + 1] = static_cast<uint8_t>(255 - 4 * i);
        palette[3 * i + 2] = static_cast<uint8_t>(2 * i);
    }
    return palette;
}

// A RESOURCE.Z with the entries the fixed screens load (49..52, 71, 73..76)
// in their sizes; every other entry is one pixel.
void writeFixtureArchive() {
    struct Size {
        int n, width, height;
    } sizes[] = {{49, 45, 63}, {50, 45, 137}, {51, 45, 117}, {52, 45, 83}, {71, 320, 200},
                 {73, 320, 200}, {74, 207, 49}, {75, 297, 20}, {76, 209, 20}};
    std::vector<Bytes> pixels(76);
    std::vector<ZPictureEntry> entries(76);
    static Bytes palette = titlePalette();
    for (int n = 1; n <= 76; n++) {
        int width = 1, height = 1;
        for (const Size& s : sizes)
            if (s.n == n) width = s.width, height = s.height;
        Bytes& p = pixels[n - 1];
        p.resize(static_cast<size_t>(width) * height);
        for (int r = 0; r < height; r++)
            for (int c = 0; c < width; c++) p[r * width + c] = fixturePixel(n, c, r);
        if (n == 74 || n == 75 || n == 76) {
            // Sparse shapes: only every third pixel set.
            for (size_t i = 0; i < p.size(); i++) p[i] = (i % 3 == 0) ? 1 : 0;
        }
        entries[n - 1] = ZPictureEntry{8, width, height, 0, 0, palette.data(), p.data()};
    }
    ASSERT_EQ(writeArchive("RESOURCE.Z", entries.data(), 76), 0);
}

// Pip k: a 7 x 8 block of colour 200 + k (the size its slot holds).
void setPipIcons() {
    for (int k = 0; k < 4; k++) {
        setBitmapSize(counterIcons[k], 7, 8);
        std::memset(bitmapPixels(counterIcons[k]), 200 + k, 56);
    }
}

class ScreensTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        startHeadlessHost();
        clearKeyboard();
        clearScript();
        setVideoMode(99, 0);
        resetPointer();
        soundOn = 1;
        resetGameState();
        clearSpeaker();
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_screens_"));
    }
    void TearDown() override {
        leaveScratchFolder();
        for (auto& icon : counterIcons) std::memset(icon, 0, sizeof icon);
        clearScript();
        clearKeyboard();
        resetPointer();
        stopHeadlessHost();
    }
};

// ---- Fade --------------------------------------------------------------------------------

TEST_F(ScreensTest, FadeStepsOfOneEntry) {
    // Entry (63, 0, 20): (10, 0, 10), (15, 0, 15), (20, 0, 20), (25, 0, 20), ...
    struct Case {
        int step;
        uint8_t red, green, blue;
    } cases[] = {{1, 10, 0, 10}, {2, 15, 0, 15}, {3, 20, 0, 20}, {4, 25, 0, 20}, {11, 60, 0, 20}, {12, 63, 0, 20},
                 {13, 63, 0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(fadeLevel(63, c.step), c.red);
        EXPECT_EQ(fadeLevel(0, c.step), c.green);
        EXPECT_EQ(fadeLevel(20, c.step), c.blue);
    }
    EXPECT_EQ(fadeLevel(3, 1), 3);
}

TEST_F(ScreensTest, FadeInReachesTheTargetInItsRangeOnly) {
    Bytes start(768, 40);
    setDacBlock(0, 256, start.data());
    Bytes target(768);
    for (int i = 0; i < 768; i++) target[i] = static_cast<uint8_t>(i % 64);
    double begin = hostSeconds();
    fadeIn(target.data(), 10, 20);
    EXPECT_NEAR(hostSeconds() - begin, 13 * 0.03, 0.02);
    Bytes dac = dacCopy();
    for (int i = 0; i < 768; i++) EXPECT_EQ(dac[i], (i >= 30 && i < 60) ? target[i] : 40) << i;

    // The whole palette, and a range beyond it cut to 0..256.
    fadeIn(target.data(), -5, 300);
    EXPECT_EQ(dacCopy(), target);
}

// ---- Button press -----------------------------------------------------------------------

TEST_F(ScreensTest, PressedLook) {
    // A 6 x 5 face: a vertical run of 166 in column 2 (rows 1..4: only its
    // top turns 126, the bottom edge stays), a 126 in the bottom row, a 166
    // under a 126 in column 4.
    const uint8_t face[5][6] = {
        {1, 1, 1, 1, 1, 1},
        {1, 9, 166, 9, 126, 1},
        {1, 9, 166, 9, 166, 1},
        {1, 9, 166, 9, 9, 1},
        {1, 126, 166, 9, 9, 1},
    };
    const uint8_t expected[5][6] = {
        {125, 123, 123, 123, 123, 137},
        {127, 9, 126, 9, 166, 156},
        {127, 9, 166, 9, 126, 156},
        {127, 9, 166, 9, 9, 156},
        {158, 166, 159, 159, 159, 157},
    };
    Bytes saved(bitmapBytes(6, 5)), pressed(bitmapBytes(6, 5));
    setBitmapSize(saved.data(), 6, 5);
    std::memcpy(bitmapPixels(saved.data()), face, 30);
    makePressedLook(saved.data(), pressed.data());
    EXPECT_EQ(bitmapWidth(pressed.data()), 6);
    EXPECT_EQ(bitmapHeight(pressed.data()), 5);
    for (int r = 0; r < 5; r++)
        for (int c = 0; c < 6; c++) EXPECT_EQ(bitmapPixels(pressed.data())[r * 6 + c], expected[r][c]) << c << "," << r;
}

TEST_F(ScreensTest, ButtonPressRestoresTheScreenInBothCornerOrders) {
    fillScreenWithPattern();
    fillBox(29, 134, 41, 143, 166);
    Bytes before = screenCopy();
    for (auto corners : {std::vector<int>{41, 143, 29, 134}, std::vector<int>{29, 134, 41, 143}}) {
        clearSpeaker();
        double begin = hostSeconds();
        buttonPressEffect(corners[0], corners[1], corners[2], corners[3]);
        EXPECT_NEAR(hostSeconds() - begin, 0.055, 0.002);
        EXPECT_EQ(timerDivisor(), CLICK_DIVISOR);
        EXPECT_EQ(pointerVisible, 1);
        setPointerVisible(0);
        EXPECT_EQ(screenCopy(), before);
    }
}

TEST_F(ScreensTest, ButtonPressLeavesATooLargeRectangleAlone) {
    double begin = hostSeconds();
    buttonPressEffect(0, 0, 31, 15);  // 512 pixels
    EXPECT_EQ(timerDivisor(), 0);
    EXPECT_LT(hostSeconds() - begin, 0.01);
}

// ---- Pips ----------------------------------------------------------------------------------

TEST_F(ScreensTest, PipsShowTheCounts) {
    setPipIcons();
    struct Case {
        int count;
        bool shown[3];  // at x 4, 12, 20
    } cases[] = {{0, {false, false, false}}, {1, {false, false, true}}, {2, {false, true, true}},
                 {3, {true, true, true}},    {5, {true, true, true}}};
    const int xs[3] = {4, 12, 20};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        fillScreenWithPattern();
        for (int k = 0; k < 4; k++) gameState.powerUps[k] = static_cast<int16_t>(c.count);
        drawPowerUpCounters(65);
        for (int k = 0; k < 4; k++)
            for (int place = 0; place < 3; place++) {
                uint8_t colour = c.shown[place] ? 200 + k : 0;
                int x = xs[place], y = 65 + 12 * k;
                EXPECT_EQ(screenAt(x, y), colour);
                EXPECT_EQ(screenAt(x + 6, y + 7), colour);
                if (!c.shown[place]) {
                    EXPECT_EQ(screenAt(x + 7, y + 7), 0);
                }
            }
        EXPECT_NE(screenAt(28, 65), 0);  // beside the last place: untouched
        EXPECT_NE(screenAt(4, 64), 0);
    }
    // One row alone; k outside 0..3 draws nothing.
    fillScreenWithPattern();
    Bytes before = screenCopy();
    drawPowerUpCounter(149, 4);
    drawPowerUpCounter(149, -1);
    EXPECT_EQ(screenCopy(), before);
    gameState.powerUps[2] = 1;
    drawPowerUpCounter(149, 2);
    EXPECT_EQ(screenAt(20, 173), 202);
    EXPECT_EQ(screenAt(12, 173), 0);
    EXPECT_EQ(screenAt(20, 149), before[149 * 320 + 20]);
}

// ---- Fixed screens -------------------------------------------------------------------------

TEST_F(ScreensTest, MenuScreenKeepsThePalette) {
    writeFixtureArchive();
    setPointerShape(POINTER_ARROW);
    Bytes dac = dacCopy();
    drawMenuScreen();
    setPointerVisible(0);
    EXPECT_EQ(screenAt(0, 0), fixturePixel(71, 0, 0));
    EXPECT_EQ(screenAt(319, 199), fixturePixel(71, 319, 199));
    EXPECT_EQ(pointerState.shape, pointerShapeImage(POINTER_HAND));
    // Only the pointer's own entries change with its shape.
    Bytes after = dacCopy();
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 750), Bytes(dac.begin(), dac.begin() + 750));
}

TEST_F(ScreensTest, PlayScreen) {
    writeFixtureArchive();
    setPipIcons();
    fillScreenWithPattern();
    for (int8_t& cell : board.cells) cell = EMPTY;
    board.cells[10] = -GATE_MEDIUM;
    board.cells[11] = -GATE_SHORT;
    board.cells[12] = WALL;
    cellTimers[10] = 5;
    cellTimers[90] = 7;
    gameState.score = 1234;
    gameState.level = 42;
    gameState.timeLeft = 317;
    for (int k = 0; k < 4; k++) gameState.powerUps[k] = static_cast<int16_t>(k);
    std::memcpy(currentPassword, "AB12", 5);

    drawPlayScreen();
    EXPECT_EQ(pointerVisible, 1);
    setPointerVisible(0);

    EXPECT_EQ(board.cells[10], GATE_MEDIUM);
    EXPECT_EQ(board.cells[11], GATE_SHORT);
    EXPECT_EQ(board.cells[12], WALL);
    for (int16_t timer : cellTimers) EXPECT_EQ(timer, 0);
    // The panel pieces and the separator between them.
    EXPECT_EQ(screenAt(44, 0), fixturePixel(49, 44, 0));
    EXPECT_EQ(screenAt(44, 61), fixturePixel(49, 44, 61));
    for (int x = 0; x <= 44; x++) EXPECT_EQ(screenAt(x, 62), 0) << x;
    EXPECT_EQ(screenAt(44, 63), fixturePixel(50, 44, 0));
    EXPECT_EQ(screenAt(44, 199), fixturePixel(50, 44, 136));
    // The backdrop (the wall of empty faces here) fills the rest.
    for (int y = 0; y < 200; y += 7)
        for (int x = 45; x < 320; x += 11) ASSERT_EQ(screenAt(x, y), 0) << x << "," << y;
    // Fields and pips.
    EXPECT_TRUE(fieldShows(5, 79, "001234"));
    EXPECT_TRUE(fieldShows(11, 101, "0042"));
    EXPECT_TRUE(fieldShows(11, 123, "0317"));
    EXPECT_TRUE(fieldShows(4, 136, "AB12"));
    EXPECT_EQ(screenAt(20, 149), 0);  // power-up 0: none
    EXPECT_EQ(screenAt(20, 161), 201);
    EXPECT_EQ(screenAt(12, 161), 0);
    EXPECT_EQ(screenAt(4, 185), 203);
}

TEST_F(ScreensTest, EditorScreen) {
    writeFixtureArchive();
    setPipIcons();
    fillScreenWithPattern();
    gameState.level = 31;
    gameState.timeLeft = 100;
    gameState.powerUps[0] = 2;
    std::memcpy(currentPassword, "????", 5);

    drawEditorScreen();
    EXPECT_EQ(pointerVisible, 1);
    setPointerVisible(0);
    EXPECT_EQ(screenAt(44, 115), fixturePixel(51, 44, 115));
    for (int x = 0; x <= 44; x++) EXPECT_EQ(screenAt(x, 116), 0) << x;
    EXPECT_EQ(screenAt(44, 117), fixturePixel(52, 44, 0));
    EXPECT_EQ(screenAt(44, 199), fixturePixel(52, 44, 82));
    EXPECT_TRUE(fieldShows(11, 17, "0031"));
    EXPECT_TRUE(fieldShows(11, 39, "0100"));
    EXPECT_TRUE(fieldShows(4, 52, "????"));
    EXPECT_EQ(screenAt(12, 65), 200);
    EXPECT_EQ(screenAt(4, 65), 0);
    EXPECT_EQ(screenAt(100, 100), 0);  // the backdrop
}

// ---- Title -----------------------------------------------------------------------------------

TEST_F(ScreensTest, TitleEndsAtAKeyOnceTheBannersRun) {
    writeFixtureArchive();
    fillScreenWithPattern();
    enterCharacter('x');  // typed during the fade: dropped
    installScriptFromNow("wait 3000\nkey space\n");
    double begin = hostSeconds();
    runTitleSequence();
    double length = hostSeconds() - begin;
    EXPECT_GE(length, 3.0);
    EXPECT_LT(length, 3.2);
    EXPECT_FALSE(dosCharWaiting());
    for (int i = 0; i < 64000; i++) ASSERT_EQ(displayMemory()[i], 0) << i;
    // The title's palette stays, entry 12 aside.
    Bytes dac = dacCopy();
    Bytes palette = titlePalette();
    for (int i = 0; i < 768; i++) {
        if (i / 3 == 12) continue;
        ASSERT_EQ(dac[i], palette[i] >> 2) << i;
    }
    // The banner was stamped in colour 15 over the title's bottom rows.
    const uint8_t* strip = backdropBuffer + bitmapBytes(207, 49);
    EXPECT_EQ(bitmapWidth(strip), 320);
    EXPECT_EQ(bitmapHeight(strip), 30);
    int stamped = 0;
    for (int i = 0; i < 320 * 30; i++) stamped += bitmapPixels(strip)[i] == 15;
    EXPECT_GT(stamped, 0);
}

// The random draws the title made before a key `milliseconds` from now
// ended it: two a banner step (the lettering colour before and after it),
// and one of the step the key ends.
int titleDrawsBeforeKeyAt(int milliseconds) {
    constexpr uint32_t SEED = 99;
    constexpr int COMPARED = 4;
    seedRandom(SEED);
    installScriptFromNow("wait " + std::to_string(milliseconds) + "\nkey space\n");
    runTitleSequence();
    std::vector<int> after, drawn;
    for (int i = 0; i < COMPARED; i++) after.push_back(nextRandom());
    seedRandom(SEED);
    for (int i = 0; i < COMPARED; i++) drawn.push_back(nextRandom());
    for (int draws = 0; draws < 100000; draws++) {
        if (drawn == after) return draws;
        drawn.erase(drawn.begin());
        drawn.push_back(nextRandom());
    }
    return -1;
}

// Every banner step lasts its 30 ms: three seconds more of the title are
// exactly 100 steps more, whatever the key checks between them cost.
TEST_F(ScreensTest, BannerStepsKeepTheirLength) {
    writeFixtureArchive();
    int shorter = titleDrawsBeforeKeyAt(1015);
    int longer = titleDrawsBeforeKeyAt(4015);
    ASSERT_GT(shorter, 0);
    EXPECT_EQ(longer - shorter, 2 * 100);
}

// Luma on 0..63 of a 6-bit DAC colour.
double lumaOf(double red, double green, double blue) { return 0.299 * red + 0.587 * green + 0.114 * blue; }

// The hue 0..360 of a colour (0 red, 120 green, 240 blue); -1 for a grey.
double hueOf(double red, double green, double blue) {
    double high = std::max({red, green, blue}), low = std::min({red, green, blue}), chroma = high - low;
    if (chroma <= 0) return -1;
    double sector = high == red ? std::fmod((green - blue) / chroma + 6.0, 6.0)
                    : high == green ? (blue - red) / chroma + 2.0
                                    : (red - green) / chroma + 4.0;
    return sector * 60.0;
}

double hueDistance(double a, double b) {
    double d = std::fabs(a - b);
    return std::min(d, 360.0 - d);
}

TEST(LetteringColour, EveryHueKeepsTheOneBrightnessAndItsHue) {
    for (int hue = 0; hue < 360; hue++) {
        SCOPED_TRACE("hue " + std::to_string(hue));
        DacColour c = letteringColourOfHue(hue);
        ASSERT_LE(std::max({c.red, c.green, c.blue}), 63);
        EXPECT_NEAR(lumaOf(c.red, c.green, c.blue), LETTERING_LUMA, 0.75);
        // A colour, not a grey: at least a quarter of the range between its
        // strongest and weakest component.
        EXPECT_GE(std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue}), 16);
        EXPECT_LE(hueDistance(hueOf(c.red, c.green, c.blue), hue), 4.0);
    }
    // Hues outside 0..359 wrap round.
    for (auto [outside, inside] : {std::pair{360, 0}, std::pair{-120, 240}, std::pair{725, 5}}) {
        DacColour a = letteringColourOfHue(outside), b = letteringColourOfHue(inside);
        EXPECT_EQ(std::vector<int>({a.red, a.green, a.blue}), std::vector<int>({b.red, b.green, b.blue})) << outside;
    }
}

// Shots while the banners run: the lettering (the fixture overlay sets its
// top-left pixel) changes colour from step to step, round the whole colour
// circle, and its brightness stays put.
TEST_F(ScreensTest, TitleLetteringShimmersAtOneBrightness) {
    writeFixtureArchive();
    constexpr int SHOTS = 30;
    std::string script = "wait 1000\n";
    for (int i = 0; i < SHOTS; i++) script += "shot title" + std::to_string(i) + ".png\nwait 31\n";
    installScriptFromNow(script + "key space\n");
    runTitleSequence();
    std::vector<std::vector<int>> colours;
    double lowestHue = 360, highestHue = -1;
    for (int i = 0; i < SHOTS; i++) {
        std::string shot = "title" + std::to_string(i) + ".png";
        int width = 0, height = 0, components = 0;
        uint8_t* rgb = stbi_load(shot.c_str(), &width, &height, &components, 3);
        ASSERT_NE(rgb, nullptr) << shot;
        ASSERT_EQ(width, 320);
        const uint8_t* p = rgb + 3 * (6 * width + 56);
        // 8-bit components back on the DAC's 0..63.
        double red = p[0] * 63.0 / 255.0, green = p[1] * 63.0 / 255.0, blue = p[2] * 63.0 / 255.0;
        colours.push_back({p[0], p[1], p[2]});
        stbi_image_free(rgb);
        EXPECT_NEAR(lumaOf(red, green, blue), LETTERING_LUMA, 1.0) << shot;
        double hue = hueOf(red, green, blue);
        lowestHue = std::min(lowestHue, hue);
        highestHue = std::max(highestHue, hue);
    }
    int changes = 0;
    for (int i = 1; i < SHOTS; i++) changes += colours[i] != colours[i - 1];
    EXPECT_GE(changes, SHOTS * 3 / 4);
    EXPECT_GE(highestHue - lowestHue, 240.0);
}

TEST_F(ScreensTest, TitleWithoutItsPictureOnlyDarkens) {
    Bytes white(768, 63);
    setDacBlock(0, 256, white.data());
    double begin = hostSeconds();
    runTitleSequence();
    EXPECT_LT(hostSeconds() - begin, 0.05);
    EXPECT_EQ(dacCopy(), Bytes(768, 0));
}

TEST_F(ScreensTest, TitleRunsOnTheGeneratedArchive) {
    fs::path data = PAIRPIX_DATA_DIR;
    if (!fs::exists(data / "RESOURCE.Z")) GTEST_SKIP() << "no generated game data in " << data;
    fs::current_path(data);
    Bytes palette(768), picture(bitmapBytes(320, 200));
    ASSERT_EQ(loadEntry("RESOURCE.Z", 73, palette.data(), picture.data(), static_cast<int32_t>(picture.size())),
              320 * 200);
    installScriptFromNow("wait 2000\nkey enter\n");
    runTitleSequence();
    EXPECT_GE(hostSeconds(), 2.0);
    EXPECT_LT(hostSeconds(), 2.2);
    for (int i = 0; i < 64000; i++) ASSERT_EQ(displayMemory()[i], 0) << i;
    Bytes dac = dacCopy();
    for (int i = 0; i < 36; i++) EXPECT_EQ(dac[i], palette[i]) << i;
    const uint8_t* strip = backdropBuffer + bitmapBytes(bitmapWidth(backdropBuffer), bitmapHeight(backdropBuffer));
    EXPECT_EQ(bitmapWidth(backdropBuffer), 207);  // the lettering overlay
    EXPECT_EQ(bitmapWidth(strip), 320);
    int stamped = 0;
    for (int i = 0; i < 320 * 30; i++) stamped += bitmapPixels(strip)[i] == 15;
    EXPECT_GT(stamped, 0);
}

}  // namespace
