// The picture viewer through the headless host: palette pictures scrolled,
// true-colour ones in grey or on the high-colour cards, files refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "input/input.h"
#include "platform/display.h"
#include "platform/dos_file.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "resource_test_support.h"
#include "resources/picture_viewer.h"
#include "resources/z_archive.h"
#include "shell/startup.h"

using namespace resource_test;

namespace {

// Palette pictures: a pattern in which neighbouring pixels, and pixels a
// scroll step or a band apart, differ.
uint8_t indexAt(int c, int r) { return static_cast<uint8_t>(c * 7 + r * 13); }

// The members stand in the order the picture file stores a pixel, blue first. The rendered screen
// image is read the other way round, red first.
struct Bgr {
    uint8_t blue, green, red;
};
// Each component has its own formula, cut to eight bits, so swapped components or a shifted row or
// column show up as mismatches. Pixel (1, 0) is blue 5, green 3, red 1.
Bgr colourAt(int c, int r) {
    return {static_cast<uint8_t>(c * 5 + r), static_cast<uint8_t>(r * 3 + c * 2 + 1), static_cast<uint8_t>(c ^ (r * 7))};
}

// A picture file written by the system's own writer; `rows` of its rows
// are present (all when -1).
void writeIndexedPicture(const char* name, int width, int height, int rows = -1) {
    uint8_t palette[PALETTE_SIZE];
    // The cast wraps, so byte 256 is 255 again, like byte 0.
    for (int i = 0; i < PALETTE_SIZE; i++) palette[i] = static_cast<uint8_t>(255 - i);
    int handle = dosCreate(name);
    // A failed assertion leaves just this helper, which has to return void for it; the calling
    // test runs on.
    ASSERT_GE(handle, 0);
    beginPicture(handle, 8, width, height, 0, 0, palette);
    std::vector<uint8_t> row(width);
    // The header has already announced the full height, so a smaller `rows` makes a file that ends
    // before its picture does.
    for (int r = 0; r < (rows < 0 ? height : rows); r++) {
        for (int c = 0; c < width; c++) row[c] = indexAt(c, r);
        writePictureRow(row.data(), width);
    }
    dosClose(handle);
}

void writeTrueColourPicture(const char* name, int width, int height, int rows = -1) {
    int handle = dosCreate(name);
    ASSERT_GE(handle, 0);
    // Kind 24 carries its colours in the pixels, three bytes each, so there is no palette to hand
    // over.
    beginPicture(handle, 24, width, height, 0, 0, nullptr);
    std::vector<uint8_t> row(3 * width);
    for (int r = 0; r < (rows < 0 ? height : rows); r++) {
        for (int c = 0; c < width; c++) {
            Bgr colour = colourAt(c, r);
            row[3 * c] = colour.blue;
            row[3 * c + 1] = colour.green;
            row[3 * c + 2] = colour.red;
        }
        writePictureRow(row.data(), 3 * width);
    }
    dosClose(handle);
}

// Keys for the viewer: each word a script key name, "name*n" repeating it.
void scriptKeys(const std::string& words) {
    // The words become script text, then commands, then the installed script. "right*3 x" gives
    // three pairs of "wait 5" and "key right", then one pair for x; the waits keep the key presses
    // apart in time.
    std::string text;
    size_t start = 0;
    while (start < words.size()) {
        size_t end = words.find(' ', start);
        if (end == std::string::npos) end = words.size();
        std::string word = words.substr(start, end - start);
        // After the last word this is one past the string's size, which ends the loop. Two spaces
        // in a row give an empty word, skipped below.
        start = end + 1;
        if (word.empty()) continue;
        int count = 1;
        size_t star = word.find('*');
        if (star != std::string::npos) {
            count = std::stoi(word.substr(star + 1));
            word = word.substr(0, star);
        }
        for (int i = 0; i < count; i++) text += "wait 5\nkey " + word + "\n";
    }
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parseScript(text, commands, error)) << error;
    // Script times are on the game's clock, which earlier cases moved on.
    for (ScriptCommand& command : commands) command.time += hostBackend()->now();
    installScript(commands);
}

void view(const char* name) {
    // viewPicture takes a writable name, so a literal is copied first, its closing zero included.
    std::vector<char> path(name, name + std::strlen(name) + 1);
    viewPicture(path.data());
}

class PictureViewerTest : public DataFolderTest {
protected:
    // The tests start with the bands reserved and card 0, on which a true-colour picture is shown
    // in grey. A test that wants another card sets it after this.
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_EQ(reservePictureBands(), 0);
        displayCardType = 0;
    }
    // Some tests end with a key still waiting, and the card and the script outlive a test too.
    // They are put back here so that the next test does not inherit them; the base class is torn
    // down last, mirroring SetUp.
    void TearDown() override {
        clearScript();
        clearKeyboard();
        releasePictureBands();
        displayCardType = 0;
        DataFolderTest::TearDown();
    }
};

uint8_t screenAt(int x, int y) { return displayMemory()[y * 320 + x]; }

// Counts screen pixels of mode 13h that differ from the palette picture
// seen from (sx, sy) and drawn at x0, or from 0 outside it.
int indexedMismatches(int width, int height, int x0, int sx, int sy) {
    // A 200 by 100 picture at x0 = 60 is expected in columns 60 to 259 of rows 0 to 99, with 0
    // elsewhere. The caller must pass a scroll position whose window lies inside the picture, as
    // the pattern itself has no edges.
    int shownWidth = std::min(width, 320), shownHeight = std::min(height, 200);
    int bad = 0;
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            bool inside = x >= x0 && x < x0 + shownWidth && y < shownHeight;
            uint8_t expected = inside ? indexAt(sx + x - x0, sy + y) : 0;
            if (screenAt(x, y) != expected) bad++;
        }
    }
    return bad;
}

TEST_F(PictureViewerTest, PalettePictureFillsTheScreenWithItsPaletteAndArrowsDoNotMoveIt) {
    writeIndexedPicture("1.Z", 320, 200);
    scriptKeys("right down left up x");
    view("1.Z");
    EXPECT_EQ(currentDisplayLayout().kind, DisplayKind::Indexed);
    EXPECT_EQ(indexedMismatches(320, 200, 0, 0, 0), 0);
    uint8_t dac[PALETTE_SIZE];
    biosGetDacBlock(0, PALETTE_COLOURS, dac);
    // The DAC keeps six bits of a component, so the file's 255 reads back as 63.
    for (int i = 0; i < PALETTE_SIZE; i++) ASSERT_EQ(dac[i], static_cast<uint8_t>(255 - i) >> 2) << "DAC byte " << i;
    // No key left over means that the viewer took the four arrows as well as the x that ended it.
    EXPECT_FALSE(dosCharWaiting());
}

TEST_F(PictureViewerTest, LargePalettePictureScrollsInStepsOfFourWithinItsEdges) {
    struct Case {
        const char* keys;
        int sx, sy;
    };
    // The far edges are 640 - 320 = 320 and 400 - 200 = 200. 85 steps right would reach 340 and 55
    // down 220, so both stop at the edge. The last case steps back from there, to 320 - 8 = 312
    // and 200 - 12 = 188, which fails if the overshoot were remembered.
    const Case cases[] = {
        {"up left", 0, 0},
        {"right*3 down*2", 12, 8},
        {"right*85 down*55", 320, 200},
        {"right*85 down*55 left*2 up*3", 312, 188},
    };
    writeIndexedPicture("2.Z", 640, 400);
    for (const Case& c : cases) {
        scriptKeys(std::string(c.keys) + " enter");
        view("2.Z");
        EXPECT_EQ(indexedMismatches(640, 400, 0, c.sx, c.sy), 0) << c.keys;
        EXPECT_FALSE(dosCharWaiting()) << c.keys;
    }
}

TEST_F(PictureViewerTest, NarrowPictureIsCentredAndDrawnFromTheTop) {
    writeIndexedPicture("3.Z", 200, 100);
    enterCharacter('q');
    view("3.Z");
    // The left margin is (320 - 200) / 2 = 60; the rows below the picture stay 0.
    EXPECT_EQ(indexedMismatches(200, 100, 60, 0, 0), 0);
}

TEST_F(PictureViewerTest, TallPictureIsCutToWhatTheFourBandsHold) {
    // 1000 pixels a row: 64 rows a band, 256 rows kept of 600.
    writeIndexedPicture("4.Z", 1000, 600);
    // Twenty steps ask for row 80, but with 256 rows kept the last full screen starts at 256 - 200
    // = 56.
    scriptKeys("down*20 x");
    view("4.Z");
    EXPECT_EQ(indexedMismatches(1000, 256, 0, 0, 56), 0);
}

TEST_F(PictureViewerTest, ShortPalettePictureShowsTheRowsItHas) {
    writeIndexedPicture("5.Z", 320, 200, 50);
    enterCharacter('q');
    view("5.Z");
    // Just the 50 rows in the file are compared; the test leaves open what stands below them.
    int bad = 0;
    for (int y = 0; y < 50; y++)
        for (int x = 0; x < 320; x++) bad += screenAt(x, y) != indexAt(x, y);
    EXPECT_EQ(bad, 0);
}

// The grey palette: entry 4L + k is level L with one component a step
// darker for k = 0, 1, 2.
void expectGreyPalette() {
    uint8_t dac[PALETTE_SIZE];
    biosGetDacBlock(0, PALETTE_COLOURS, dac);
    // Level 0 has no darker step, so its four entries are plain black.
    for (int e = 0; e < 4; e++) EXPECT_EQ(dac[3 * e] | dac[3 * e + 1] | dac[3 * e + 2], 0);
    for (int e = 4; e < 256; e++) {
        // Entry 128 is level 32 with green a step down, (32, 31, 32); 129 lowers red, 130 blue,
        // and 131 is the full (32, 32, 32). A green byte can thus serve directly as the palette
        // index.
        int level = e / 4, k = e % 4;
        EXPECT_EQ(dac[3 * e], k == 1 ? level - 1 : level) << e;
        EXPECT_EQ(dac[3 * e + 1], k == 0 ? level - 1 : level) << e;
        EXPECT_EQ(dac[3 * e + 2], k == 2 ? level - 1 : level) << e;
    }
}

TEST_F(PictureViewerTest, TrueColourWithoutACardIsShownInGreyFromItsGreenComponent) {
    struct Case {
        int width, height;
        int rowsShown;  // what the three grey bands hold
        const char* keys;
        int sx;
    };
    // In the second case 144 rows are fewer than the screen's 200, so "down" has nowhere to go and
    // the rows from 144 on stay 0, while two steps right move the view by 8 columns.
    const Case cases[] = {
        {320, 200, 200, "down left x", 0},
        {1280, 300, 144, "right*2 down x", 8},  // 16 rows a read, 9 reads
    };
    for (const Case& c : cases) {
        writeTrueColourPicture("6.Z", c.width, c.height);
        scriptKeys(c.keys);
        view("6.Z");
        ASSERT_EQ(currentDisplayLayout().kind, DisplayKind::Indexed);
        expectGreyPalette();
        int bad = 0;
        for (int y = 0; y < 200; y++) {
            for (int x = 0; x < 320; x++) {
                uint8_t expected = y < c.rowsShown ? colourAt(c.sx + x, y).green : 0;
                bad += screenAt(x, y) != expected;
            }
        }
        EXPECT_EQ(bad, 0) << c.width << " x " << c.height;
    }
}

// What a true-colour picture should look like on a high-colour screen.
struct Placement {
    int card;
    int width, height;
    DisplayKind kind;
    int screenWidth, screenHeight;
    // `left` counts screen pixels and is half the free width, rounded down: 401 columns on 640
    // leave 239, so 119. Doubling comes first, so 100 columns take 200 and leave 220 on the left.
    // A picture wider than the screen starts at 0.
    int left, zoom;
    int rowsPresent;  // rows in the file (-1: all)
};

// Pixels of the rendered screen that differ from the picture placed at
// `left`, magnified by `zoom` and cut at the screen, or from black outside
// it; 15-bit screens compare the five bits kept.
int highColourMismatches(const Placement& p) {
    RgbImage image;
    renderDisplay(image);
    // A screen of the wrong size gives -1, which cannot pass for a count of 0.
    if (image.width != p.screenWidth || image.height != p.screenHeight) return -1;
    int rows = p.rowsPresent < 0 ? p.height : p.rowsPresent;
    int shift = p.kind == DisplayKind::Rgb15 ? 3 : 0;
    int bad = 0;
    for (int y = 0; y < image.height; y++) {
        for (int x = 0; x < image.width; x++) {
            const uint8_t* pixel = &image.pixels[(y * image.width + x) * 3];
            // Division rounds towards zero: with left 220 and zoom 2, x = 219 also gives column 0.
            // Hence the test below looks at x itself and not at c.
            int c = (x - p.left) / p.zoom, r = y / p.zoom;
            bool inside = x >= p.left && c < p.width && r < rows;
            Bgr expected = inside ? colourAt(c, r) : Bgr{0, 0, 0};
            // A pixel counts once, however many of its components differ.
            bad += (pixel[0] >> shift) != (expected.red >> shift) ||
                   (pixel[1] >> shift) != (expected.green >> shift) ||
                   (pixel[2] >> shift) != (expected.blue >> shift);
        }
    }
    return bad;
}

TEST_F(PictureViewerTest, HighColourCardsShowTrueColourCentredCutAndDoubled) {
    // Cards 1 and 2 go from 320 by 200 to 640 by 480 when the picture does not fit. Card 3 stays
    // at 640 by 480 and doubles a picture of 320 by 240, but not one of 321 columns. The case with
    // 333 rows has a file ending early, and expects black below them.
    const Placement cases[] = {
        {1, 200, 100, DisplayKind::Bgr24, 320, 200, 60, 1, -1},
        {1, 320, 200, DisplayKind::Bgr24, 320, 200, 0, 1, -1},
        {1, 400, 300, DisplayKind::Bgr24, 640, 480, 120, 1, -1},
        {1, 700, 500, DisplayKind::Bgr24, 640, 480, 0, 1, -1},
        {2, 200, 100, DisplayKind::Rgb15, 320, 200, 60, 1, -1},
        {2, 401, 300, DisplayKind::Rgb15, 640, 480, 119, 1, -1},
        {2, 700, 500, DisplayKind::Rgb15, 640, 480, 0, 1, -1},
        {2, 640, 480, DisplayKind::Rgb15, 640, 480, 0, 1, 333},
        {3, 320, 240, DisplayKind::Bgr24, 640, 480, 0, 2, -1},
        {3, 100, 50, DisplayKind::Bgr24, 640, 480, 220, 2, -1},
        {3, 321, 200, DisplayKind::Bgr24, 640, 480, 159, 1, -1},
        {3, 1280, 1024, DisplayKind::Bgr24, 640, 480, 0, 1, -1},
    };
    for (const Placement& p : cases) {
        displayCardType = static_cast<int16_t>(p.card);
        writeTrueColourPicture("7.Z", p.width, p.height, p.rowsPresent);
        enterCharacter('x');
        view("7.Z");
        std::string label = "card " + std::to_string(p.card) + ", " + std::to_string(p.width) + " x " +
                            std::to_string(p.height);
        ASSERT_EQ(currentDisplayLayout().kind, p.kind) << label;
        EXPECT_EQ(highColourMismatches(p), 0) << label;
        EXPECT_FALSE(dosCharWaiting()) << label;
    }
}

TEST_F(PictureViewerTest, HighColourPictureIsDismissedByAClick) {
    displayCardType = 3;
    writeTrueColourPicture("8.Z", 64, 64);
    initMouse();
    ASSERT_NE(mousePresent, 0);
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parseScript("wait 20\nclick 10 10\n", commands, error)) << error;
    installScript(commands);
    // No key is queued, so the view can end only through the click.
    view("8.Z");
    EXPECT_EQ(currentDisplayLayout().kind, DisplayKind::Bgr24);
}

TEST_F(PictureViewerTest, UnusableFilesShowNothingAndWaitForNothing) {
    // Builds a file from the given header fields with 64 pixel bytes whatever the size says. That
    // is a whole picture for 8 by 8, the good file which later cases cut short or patch.
    auto header = [](uint8_t kind, int width, int height) {
        ArchiveEntry e;
        e.kind = kind;
        e.width = width;
        e.height = height;
        if (width > 0 && height > 0) e.pixels.assign(64, 0x55);
        if (kind == 8) e.palette.assign(768, 0);
        return archiveBytes({e});
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes good = header(8, 8, 8);
    std::vector<Case> cases = {
        {"width 2000", header(8, 2000, 10)},
        {"height 1025", header(24, 10, 1025)},
        {"width 0", header(8, 0, 10)},
        {"height 0", header(24, 10, 0)},
        {"kind 4", header(4, 10, 10)},
        {"no entry", archiveBytes({}, 0)},
        {"short file header", Bytes(good.begin(), good.begin() + 17)},
        {"short entry header", Bytes(good.begin(), good.begin() + 22 + 14)},
        {"entry offset past the end", [&] {
             Bytes b = good;
             // Byte 21 is the last of the 22 before the entry, so a large value there sends the
             // entry's offset far beyond this small file.
             b[21] = 0x7F;
             return b;
         }()},
        {"extra bytes before the start", [&] {
             Bytes b = good;
             // The last two bytes of the 15-byte entry header, low byte first: 0x8000 as a signed
             // 16-bit number.
             b[22 + 13] = 0x00;
             b[22 + 14] = 0x80;  // -32768
             return b;
         }()},
    };
    for (const Case& c : cases) {
        writeBytes("9.Z", c.bytes);
        setVideoMode(CARD_VGA, MODE_GRAPHICS);
        // The marker tells whether the viewer drew or cleared anything, and the queued key whether
        // it waited for one. A picture shown by mistake would use up the k and fail the last
        // check.
        displayMemory()[1234] = 77;
        enterCharacter('k');
        view("9.Z");
        EXPECT_EQ(currentDisplayLayout().kind, DisplayKind::Indexed) << c.what;
        EXPECT_EQ(displayMemory()[1234], 77) << c.what;
        EXPECT_TRUE(dosCharWaiting()) << c.what;
        // The k is still waiting at this point and would otherwise answer for the next case.
        clearKeyboard();
    }
    // The mode and the marker are those of the last case above.
    enterCharacter('k');
    view("missing.Z");
    EXPECT_EQ(displayMemory()[1234], 77);
    EXPECT_TRUE(dosCharWaiting());
}

TEST_F(PictureViewerTest, LargestAcceptedSizeIsShown) {
    // The header gives the full 1280 by 1024, but one screenful of rows is enough for the
    // comparison.
    writeIndexedPicture("10.Z", 1280, 1024, 200);
    enterCharacter('q');
    view("10.Z");
    EXPECT_EQ(indexedMismatches(1280, 200, 0, 0, 0), 0);
}

TEST_F(PictureViewerTest, ExtensionIsForcedAndTheCallersNameKept) {
    fs::create_directory("pictures");
    writeIndexedPicture("pictures\\11.Z", 200, 100);
    char name[] = "PICTURES\\11.BMP";
    enterCharacter('q');
    viewPicture(name);
    EXPECT_STREQ(name, "PICTURES\\11.BMP");
    EXPECT_EQ(indexedMismatches(200, 100, 60, 0, 0), 0);

    // A name without room for the extension behind it.
    char bare[] = {'1', '1', '\0'};
    // The bare name is looked up in the current folder, so a copy of the picture goes there.
    fs::copy_file(dosHostPath("pictures\\11.Z"), "11.Z");
    enterCharacter('q');
    viewPicture(bare);
    EXPECT_STREQ(bare, "11");
    // The q being gone shows that 11.Z was found and displayed, since a missing file leaves the
    // key waiting.
    EXPECT_FALSE(dosCharWaiting());
}

TEST_F(PictureViewerTest, DisplayCardFromTheConfigurationFile) {
    struct Case {
        Bytes file;
        DisplayKind shown;
    };
    // The card number is stored in two bytes, low byte first. 5 and 0xFFFF name no usable card,
    // and the single byte 1 is too short a file to select card 1, so these three end in grey.
    const Case cases[] = {
        {{5, 0}, DisplayKind::Indexed},
        {{0xFF, 0xFF}, DisplayKind::Indexed},
        {{3, 0}, DisplayKind::Bgr24},
        {{2, 0}, DisplayKind::Rgb15},
        {{1}, DisplayKind::Indexed},
    };
    writeTrueColourPicture("12.Z", 320, 200);
    for (const Case& c : cases) {
        writeBytes("RESOURCE.CFG", c.file);
        // Without this the card of the case before would still be set when a file is refused.
        displayCardType = 0;
        readDisplayConfig();
        enterCharacter('x');
        view("12.Z");
        EXPECT_EQ(currentDisplayLayout().kind, c.shown) << int(c.file[0]);
    }
}

}  // namespace
