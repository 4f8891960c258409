// The title sequence on the headless host: how a key ends it, the length of
// its steps, the lettering's colours, and the title without its picture and
// on the generated archive.
#include "shell/title.h"

#include <gtest/gtest.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/script.h"
#include "resources/backdrop.h"
#include "resources/z_archive.h"
#include "ui/bitmap.h"

#include "support/fixed_screens.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;
using namespace fixed_screens;
using TitleTest = FixedScreenTest;

TEST_F(TitleTest, TitleEndsAtAKeyOnceTheBannersRun) {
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
TEST_F(TitleTest, BannerStepsKeepTheirLength) {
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
// top-left pixel) keeps its brightness and changes colour from step to
// step by small moves of its hue, never a jump across the colour circle,
// while over the run the hue travels on.
TEST_F(TitleTest, TitleLetteringShimmersAtOneBrightness) {
    writeFixtureArchive();
    constexpr int SHOTS = 60;
    std::string script = "wait 1000\n";
    for (int i = 0; i < SHOTS; i++) script += "shot title" + std::to_string(i) + ".png\nwait 31\n";
    installScriptFromNow(script + "key space\n");
    runTitleSequence();
    std::vector<std::vector<int>> colours;
    std::vector<double> hues;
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
        hues.push_back(hueOf(red, green, blue));
    }
    int changes = 0;
    double travelled = 0;
    for (int i = 1; i < SHOTS; i++) {
        changes += colours[i] != colours[i - 1];
        // Two steps of at most 6 degrees between shots, and what rounding
        // to the DAC's levels adds.
        EXPECT_LE(hueDistance(hues[i], hues[i - 1]), 16.0) << "shot " << i;
        travelled += hueDistance(hues[i], hues[i - 1]);
    }
    EXPECT_GE(changes, SHOTS / 2);
    EXPECT_GE(travelled, 60.0);
}

TEST_F(TitleTest, TitleWithoutItsPictureOnlyDarkens) {
    Bytes white(768, 63);
    setDacBlock(0, 256, white.data());
    double begin = hostSeconds();
    runTitleSequence();
    EXPECT_LT(hostSeconds() - begin, 0.05);
    EXPECT_EQ(dacCopy(), Bytes(768, 0));
}

TEST_F(TitleTest, TitleRunsOnTheGeneratedArchive) {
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
