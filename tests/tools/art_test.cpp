// The artwork in RESOURCE.Z as the game loads it: every entry fits its slot
// and has its size, the game palette keeps its fixed roles, the faces and
// frames are usable, and the panels draw their buttons where the click
// areas are.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "game/screen_layout.h"
#include "levels/layout_editor.h"
#include "levels/level_manager.h"
#include "levels/panel_layout.h"
#include "platform/host.h"
#include "resources/z_archive.h"
#include "shell/high_scores.h"
#include "ui/dialog.h"

namespace {

// Loads entries of the artwork archive through the game's own loadEntry and checks the decoded
// pixels and palettes by number. The ArtArchive fixture starts the test host and makes the data
// folder current before anything is loaded; load() then turns one entry into a Loaded value for
// the tests to measure. The panel tests go a step further: they paste Loaded pieces into a
// 45-column PanelScreen, which expectButtons and expectPipPlaces examine in screen coordinates.
// Tests load what they need afresh and share no pixels.
constexpr int SCREEN_CAPACITY = 4 + 320 * 200;

// After a result of zero or less, width and height stay 0 and pixels stays empty, so at() needs a
// successful load first. It does not check its coordinates.
struct Loaded {
    int32_t result = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;  // 6-bit components
    uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

class ArtArchive : public ::testing::Test {
protected:
    void SetUp() override {
        startHeadlessHost();
        ASSERT_NE(getcwd(oldDir, sizeof oldDir), nullptr);
        ASSERT_EQ(chdir(PAIRPIX_DATA_DIR), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(oldDir), 0);
        stopHeadlessHost();
    }

    // The capacity is both the buffer's size and the limit given to loadEntry, so passing a slot's
    // own size tests whether the entry loads within that slot.
    static Loaded load(int n, int capacity) {
        Loaded e;
        std::vector<uint8_t> bitmap(size_t(capacity), 0);
        e.palette.assign(PALETTE_SIZE, 0);
        e.result = loadEntry(RESOURCE_ARCHIVE, n, e.palette.data(), bitmap.data(), capacity);
        if (e.result <= 0) return e;
        // Width and height are two bytes each, high byte first: 0x01 0x40 gives 1 * 256 + 64 =
        // 320. The pixels follow from byte 4, row by row without padding.
        e.width = bitmap[0] << 8 | bitmap[1];
        e.height = bitmap[2] << 8 | bitmap[3];
        e.pixels.assign(bitmap.begin() + 4, bitmap.begin() + 4 + size_t(e.width) * e.height);
        return e;
    }

    char oldDir[4096] = {};
};

// The weights add up to 100, so 6-bit components give a result on the same 0 to 63 scale.
// Components 10, 20, 30 give (300 + 1180 + 330) / 100 = 18, rounded down. The limits in the
// palette tests are on this scale.
int luminance(const std::vector<uint8_t>& pal, int i) {
    return (pal[i * 3] * 30 + pal[i * 3 + 1] * 59 + pal[i * 3 + 2] * 11) / 100;
}

// ---- Sizes and slots ---------------------------------------------------------------

struct SizeRule {
    // Entry numbers and size limits include both ends. maxPixels limits the area separately from
    // the sides.
    int first, last;
    int capacity;
    int minW, maxW, minH, maxH;
    int maxPixels;
};

TEST_F(ArtArchive, EveryEntryFitsItsSlotWithItsSize) {
    // The ranges join up from 1 to 76 with no gap. The area limit matters for 54 to 57: 8 x 7
    // passes with 56 pixels, 8 x 8 does not, though both sides are within 8. INT_MAX leaves the
    // area to the side limits.
    const SizeRule rules[] = {
        {1, 48, TILE_SLOT_SIZE, 20, 20, 26, 26, INT_MAX},
        {49, 53, SCREEN_CAPACITY, 45, 45, 1, 200, INT_MAX},
        {54, 57, COUNTER_ICON_SLOT_SIZE, 1, 8, 1, 8, 56},
        {58, 58, PATH_MARKER_SLOT_SIZE, 1, 8, 1, 8, 64},
        {59, 70, REMOVAL_FRAME_SLOT_SIZE, 29, 29, 33, 33, INT_MAX},
        {71, 73, SCREEN_CAPACITY, 320, 320, 200, 200, INT_MAX},
        {74, 74, SCREEN_CAPACITY, 207, 207, 49, 49, INT_MAX},
        {75, 76, SCREEN_CAPACITY, 1, 320, 1, 30, INT_MAX},
    };
    for (const SizeRule& rule : rules)
        for (int n = rule.first; n <= rule.last; ++n) {
            Loaded e = load(n, rule.capacity);
            // This one is fatal because a failed load leaves the sizes at 0, and the checks below
            // would then only repeat the failure.
            ASSERT_GT(e.result, 0) << "entry " << n;
            EXPECT_EQ(e.result, e.width * e.height) << "entry " << n;
            // The 4 header bytes take up room in the slot along with the pixels.
            EXPECT_LE(e.width * e.height + 4, rule.capacity) << "entry " << n;
            EXPECT_LE(e.width * e.height, rule.maxPixels) << "entry " << n;
            EXPECT_TRUE(e.width >= rule.minW && e.width <= rule.maxW) << "entry " << n << " width " << e.width;
            EXPECT_TRUE(e.height >= rule.minH && e.height <= rule.maxH) << "entry " << n << " height " << e.height;
        }
    std::vector<uint8_t> palette(PALETTE_SIZE);
    std::vector<uint8_t> bitmap(SCREEN_CAPACITY);
    // The loop has loaded entry 76, so the refusal of 77 fixes the end of the archive there.
    EXPECT_EQ(loadEntry(RESOURCE_ARCHIVE, 77, palette.data(), bitmap.data(), SCREEN_CAPACITY), Z_ENTRY_OUT_OF_RANGE);
}

TEST_F(ArtArchive, PanelPiecesMeetAtTheirSeparators) {
    // Play screen: 49 at (0, 0), 50 below the separator line; level
    // manager: 51 at (0, 0), 52 at (0, 117), separator at y 116; editor: 53.
    int h49 = load(49, SCREEN_CAPACITY).height, h50 = load(50, SCREEN_CAPACITY).height;
    int h51 = load(51, SCREEN_CAPACITY).height, h52 = load(52, SCREEN_CAPACITY).height;
    EXPECT_GE(h49, PLAY_PANEL_SEPARATOR_Y);
    EXPECT_EQ(PLAY_PANEL_SEPARATOR_Y + 1 + h50, 200);
    EXPECT_GE(h51, 116);
    EXPECT_EQ(117 + h52, 200);
    EXPECT_EQ(load(53, SCREEN_CAPACITY).height, 200);
}

// ---- Palette -----------------------------------------------------------------------

TEST_F(ArtArchive, GamePaletteKeepsItsFixedRoles) {
    std::vector<uint8_t> pal = load(GAME_PALETTE_ENTRY, REMOVAL_FRAME_SLOT_SIZE).palette;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(pal[c], 0) << "colour 0 is black";
    EXPECT_GT(luminance(pal, 15), 55) << "banner text is white";
    // The backdrop shades rise from dark to light.
    for (int i = 106; i <= 168; ++i) EXPECT_GE(luminance(pal, i), luminance(pal, i - 1)) << "shade " << i;
    EXPECT_LT(luminance(pal, 105), 6);
    EXPECT_GT(luminance(pal, 168), 54);
    // Pressed buttons: top and left edges dark, bottom and right light.
    EXPECT_LT(luminance(pal, 123) + 20, luminance(pal, 159));
    EXPECT_LT(luminance(pal, 127) + 20, luminance(pal, 156));
    EXPECT_LT(luminance(pal, 126) + 20, luminance(pal, 166));
    EXPECT_GT(luminance(pal, 224) - luminance(pal, 0), 15) << "flip back side on 0";
    EXPECT_GT(std::abs(luminance(pal, 226) - luminance(pal, 182)), 20) << "dialog outline visible";
    EXPECT_GT(luminance(pal, 14) - luminance(pal, 0), 40) << "slot marks visible on dark shades";
    // The path dot stands out from the marker it is drawn on.
    Loaded marker = load(PATH_MARKER_ENTRY, PATH_MARKER_SLOT_SIZE);
    ASSERT_GT(marker.result, 0);
    ASSERT_GT(marker.width, 2);
    ASSERT_GT(marker.height, 2);
    EXPECT_GT(std::abs(luminance(pal, 172) - luminance(pal, marker.at(2, 2))), 15);
}

// Relative luminance of a 6-bit palette colour, from its linear light.
double relativeLuminance(const std::vector<uint8_t>& pal, int i) {
    double linear[3];
    for (int c = 0; c < 3; ++c) {
        double v = pal[size_t(i) * 3 + c] / 63.0;
        linear[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
}

double contrastRatio(const std::vector<uint8_t>& pal, int a, int b) {
    double la = relativeLuminance(pal, a), lb = relativeLuminance(pal, b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every text the game writes in the game palette reads on what it stands
// on: at least 4.5 : 1.
TEST_F(ArtArchive, EveryTextStandsOutFromItsBackground) {
    std::vector<uint8_t> pal = load(GAME_PALETTE_ENTRY, REMOVAL_FRAME_SLOT_SIZE).palette;
    struct TextPair {
        const char* what;
        int text, background;
    };
    const TextPair pairs[] = {
        {"number fields and passwords", ENTRY_FRONT_COLOUR, 0},
        {"dialog text", BOX_TEXT_COLOUR, BOX_COLOUR},
        {"score table title", TOP_TWENTY_TITLE_COLOUR, HIGH_SCORE_SECOND_COLOUR},
        {"score table places", HIGH_SCORE_PLACE_COLOUR, HIGH_SCORE_SECOND_COLOUR},
        {"score table names", HIGH_SCORE_NAME_COLOUR, HIGH_SCORE_SECOND_COLOUR},
        {"score table scores", HIGH_SCORE_SCORE_COLOUR, HIGH_SCORE_SECOND_COLOUR},
        {"name being typed", NAME_ENTRY_COLOUR, NAME_ENTRY_SECOND_COLOUR},
    };
    for (const TextPair& p : pairs) EXPECT_GE(contrastRatio(pal, p.text, p.background), 4.5) << p.what;
}

TEST_F(ArtArchive, EveryScreenButTheTitleUsesTheGamePalette) {
    std::vector<uint8_t> game = load(GAME_PALETTE_ENTRY, REMOVAL_FRAME_SLOT_SIZE).palette;
    for (int n = 1; n <= 76; ++n) {
        if (n == 73) continue;
        // The palettes are compared byte for byte, so one component that is off by one step fails.
        // The screen capacity serves for small entries too, as their slots are not the subject
        // here.
        EXPECT_EQ(load(n, SCREEN_CAPACITY).palette, game) << "entry " << n;
    }
    EXPECT_NE(load(73, SCREEN_CAPACITY).palette, game) << "the title brings its own palette";
}

// ---- Faces, pips and frames --------------------------------------------------------

TEST_F(ArtArchive, FacesAreTellApartAndTheirBodiesFillTheCell) {
    std::vector<std::vector<uint8_t>> faces;
    for (int n = 1; n <= 48; ++n) faces.push_back(load(n, TILE_SLOT_SIZE).pixels);
    for (int a = 0; a < 46; ++a)
        for (int b = a + 1; b < 46; ++b) {
            int differing = 0;
            for (size_t i = 0; i < faces[a].size(); ++i) differing += faces[a][i] != faces[b][i];
            EXPECT_GE(differing, 12) << "codes " << a << " and " << b << " look alike";
        }
    // Outside the corner places the picture never shows: the bodies of the
    // board tiles are solid (colour 0 would read as a hole).
    for (int code = 0; code < 46; ++code)
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 20; ++x) {
                if (!isTileCornerPixel(x, y)) {
                    EXPECT_NE(faces[code][size_t(y) * 20 + x], 0) << "code " << code << " at " << x << "," << y;
                }
            }
}

// A face softened by a 3 x 3 box, in RGB: what the eye takes in at a glance.
std::vector<double> softened(const Loaded& face, const std::vector<uint8_t>& pal) {
    std::vector<double> out(size_t(face.width) * face.height * 3, 0.0);
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= face.width || sy >= face.height) continue;
                        sum += pal[size_t(face.at(sx, sy)) * 3 + c];
                        ++n;
                    }
                out[(size_t(y) * face.width + x) * 3 + c] = sum / n;
            }
    return out;
}

TEST_F(ArtArchive, NoTwoFacesLookAlikeAtAGlance) {
    // Root mean square difference of the softened faces, in 6-bit DAC
    // levels: two faces that differ only in a few details (a count of thin
    // sticks, one coin more in the same block) come out below the bound.
    std::vector<uint8_t> pal = load(GAME_PALETTE_ENTRY, REMOVAL_FRAME_SLOT_SIZE).palette;
    std::vector<std::vector<double>> faces;
    for (int code = 0; code < 42; ++code) faces.push_back(softened(load(1 + code, TILE_SLOT_SIZE), pal));
    for (int a = 0; a < 42; ++a)
        for (int b = a + 1; b < 42; ++b) {
            double sum = 0;
            for (size_t i = 0; i < faces[a].size(); ++i) sum += (faces[a][i] - faces[b][i]) * (faces[a][i] - faces[b][i]);
            EXPECT_GT(std::sqrt(sum / double(faces[a].size())), 6.0) << "codes " << a << " and " << b;
        }
}

// The title picture through its own palette, as luminance.
struct TitleLook {
    Loaded picture;
    int lum(int x, int y) const { return luminance(picture.palette, picture.at(x, y)); }
};

TEST_F(ArtArchive, TitleLakeHasNoSeamAndItsTilesAreFacesOfTheGame) {
    TitleLook title{load(73, SCREEN_CAPACITY)};
    ASSERT_EQ(title.picture.width, 320);
    ASSERT_EQ(title.picture.height, 200);
    // Under the sun no column of the lake is much darker than the columns
    // beside it (a seam running down the water).
    std::vector<double> column(320, 0.0);
    for (int x = 0; x < 320; ++x) {
        for (int y = 122; y < 166; ++y) column[size_t(x)] += title.lum(x, y);
        column[size_t(x)] /= 44;
    }
    for (int x = 130; x <= 190; ++x) {
        double around = 0;
        for (int d = 3; d <= 8; ++d) around += column[size_t(x - d)] + column[size_t(x + d)];
        EXPECT_GT(column[size_t(x)], around / 12 * 0.7) << "column " << x;
    }
    // The tiles standing in the lake are faces of the game, pixel for pixel
    // in colour, in pairs.
    std::vector<uint8_t> game = load(GAME_PALETTE_ENTRY, REMOVAL_FRAME_SLOT_SIZE).palette;
    std::vector<Loaded> faces;
    for (int code = 0; code < 42; ++code) faces.push_back(load(1 + code, TILE_SLOT_SIZE));
    auto sameColour = [&](uint8_t titleIndex, uint8_t gameIndex) {
        for (int c = 0; c < 3; ++c)
            if (title.picture.palette[titleIndex * 3 + c] != game[gameIndex * 3 + c]) return false;
        return true;
    };
    auto faceAt = [&](const Loaded& face, int x0, int y0) {
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 20; ++x) {
                uint8_t g = face.at(x, y);
                if (g != 0 && !sameColour(title.picture.at(x0 + x, y0 + y), g)) return false;
            }
        return true;
    };
    std::vector<int> found(42, 0);
    for (int y0 = 100; y0 + 26 <= 200; ++y0)
        for (int x0 = 0; x0 + 20 <= 320; ++x0)
            for (int code = 0; code < 42; ++code)
                if (faceAt(faces[size_t(code)], x0, y0)) ++found[size_t(code)];
    int pairs = int(std::count_if(found.begin(), found.end(), [](int n) { return n >= 2; }));
    EXPECT_GE(pairs, 2) << "two pairs of the game's faces";
}

TEST_F(ArtArchive, PipsDifferAndBurstFramesAreTransparentAtTheCorners) {
    // Distinct pictures kept in a list: a set of byte vectors draws a false
    // bounds warning from GCC 12's optimiser.
    std::vector<std::vector<uint8_t>> pips;
    for (int n = 54; n <= 57; ++n) {
        Loaded pip = load(n, COUNTER_ICON_SLOT_SIZE);
        EXPECT_TRUE(std::any_of(pip.pixels.begin(), pip.pixels.end(), [](uint8_t v) { return v != 0; }));
        if (std::find(pips.begin(), pips.end(), pip.pixels) == pips.end()) pips.push_back(pip.pixels);
    }
    EXPECT_EQ(pips.size(), 4u);
    std::vector<uint8_t> previous;
    for (int n = 59; n <= 70; ++n) {
        Loaded f = load(n, REMOVAL_FRAME_SLOT_SIZE);
        ASSERT_EQ(f.result, 29 * 33);
        EXPECT_EQ(f.at(0, 0), 0) << "frame " << n;
        EXPECT_EQ(f.at(28, 0), 0) << "frame " << n;
        EXPECT_EQ(f.at(0, 32), 0) << "frame " << n;
        EXPECT_EQ(f.at(28, 32), 0) << "frame " << n;
        long drawn = std::count_if(f.pixels.begin(), f.pixels.end(), [](uint8_t v) { return v != 0; });
        EXPECT_GT(drawn, 10) << "frame " << n;
        EXPECT_NE(f.pixels, previous) << "frame " << n << " repeats the one before";
        previous = f.pixels;
    }
}

// ---- Panels ------------------------------------------------------------------------

using Rect = ButtonRectangle;

// The left 45 columns of a screen put together from its panel pieces, with
// the separator line in colour 0.
struct PanelScreen {
    std::vector<uint8_t> px = std::vector<uint8_t>(45 * 200, 0);
    uint8_t at(int x, int y) const { return px[size_t(y) * 45 + x]; }
    // Rows and columns beyond the panel are cut off. A later piece overwrites an earlier one, so
    // the upper piece goes first and any rows it has below the separator give way to the lower
    // piece.
    void paste(const Loaded& e, int top) {
        for (int y = 0; y < e.height && top + y < 200; ++y)
            for (int x = 0; x < e.width && x < 45; ++x) px[size_t(top + y) * 45 + x] = e.at(x, y);
    }
};

// Share of the rectangle's outline pixels that differ from the pixel just
// outside them: a drawn button stands apart from what surrounds it.
double outlineContrast(const PanelScreen& s, const Rect& r) {
    int differ = 0, total = 0;
    auto compare = [&](int x, int y, int ox, int oy) {
        // Neighbours off the panel are left out of the total too, so a button at the edge is
        // judged by its remaining sides.
        if (ox < 0 || oy < 0 || ox >= 45 || oy >= 200) return;
        ++total;
        differ += s.at(x, y) != s.at(ox, oy);
    };
    // Corner pixels are compared twice, once vertically and once horizontally. A 13 x 10 button
    // makes 2 * 13 + 2 * 10 = 46 comparisons, so the 0.75 limit asks for at least 35 differences.
    for (int x = r.x1; x <= r.x2; ++x) {
        compare(x, r.y1, x, r.y1 - 1);
        compare(x, r.y2, x, r.y2 + 1);
    }
    for (int y = r.y1; y <= r.y2; ++y) {
        compare(r.x1, y, r.x1 - 1, y);
        compare(r.x2, y, r.x2 + 1, y);
    }
    return total ? double(differ) / total : 0;
}

// The outline is left out, so a plain face counts as one colour even inside a contrasting border.
// A second colour is taken as the label.
int interiorColours(const PanelScreen& s, const Rect& r) {
    std::set<uint8_t> colours;
    for (int y = r.y1 + 1; y < r.y2; ++y)
        for (int x = r.x1 + 1; x < r.x2; ++x) colours.insert(s.at(x, y));
    return int(colours.size());
}

void expectButtons(const PanelScreen& s, const std::vector<Rect>& buttons, const char* screen) {
    for (const Rect& r : buttons) {
        EXPECT_GE(outlineContrast(s, r), 0.75)
            << screen << " button (" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")";
        EXPECT_GE(interiorColours(s, r), 2)
            << screen << " button (" << r.x1 << "," << r.y1 << ") has no label or symbol";
    }
}

void expectPipPlaces(const PanelScreen& s, int y0, const char* screen) {
    for (int k = 0; k < 4; ++k)
        for (int x0 : PIP_X)
            for (int y = 0; y < PIP_SIZE; ++y)
                for (int x = 0; x < PIP_SIZE; ++x)
                    EXPECT_EQ(s.at(x0 + x, y0 + PIPS_ROW_STEP * k + y), 0)
                        << screen << " pip place " << x0 << "," << y0 + PIPS_ROW_STEP * k;
}

TEST_F(ArtArchive, PlayPanelDrawsItsButtonsAtTheClickAreas) {
    PanelScreen s;
    s.paste(load(49, SCREEN_CAPACITY), 0);
    s.paste(load(50, SCREEN_CAPACITY), PLAY_PANEL_SEPARATOR_Y + 1);
    expectButtons(s, {std::begin(SIDE_BUTTON_RECTANGLES), std::end(SIDE_BUTTON_RECTANGLES)}, "play");
    expectPipPlaces(s, PIPS_TOP, "play");
}

// The drawn buttons of a panel's items from `first` to `last`.
std::vector<Rect> buttonsOf(const PanelItem* items, int first, int last) {
    std::vector<Rect> buttons;
    for (int item = first; item <= last; ++item) buttons.push_back(items[item - PANEL_FIRST_ITEM].button);
    return buttons;
}

TEST_F(ArtArchive, ManagerPanelDrawsItsButtonsAtTheClickAreas) {
    PanelScreen s;
    s.paste(load(51, SCREEN_CAPACITY), 0);
    s.paste(load(52, SCREEN_CAPACITY), MANAGER_PANEL_SEPARATOR_Y + 1);
    expectButtons(s, buttonsOf(MANAGER_ITEMS, MANAGER_LEVEL_FIELD, MANAGER_LAST_ITEM), "manager");
    expectPipPlaces(s, PANEL_PIPS_TOP, "manager");
}

TEST_F(ArtArchive, EditorPanelDrawsItsButtonsAtTheClickAreas) {
    PanelScreen s;
    s.paste(load(53, SCREEN_CAPACITY), 0);
    expectButtons(s, buttonsOf(EDITOR_ITEMS, EDITOR_TIME, EDITOR_LAST_ITEM), "editor");
    expectPipPlaces(s, PANEL_PIPS_TOP, "editor");
}

}  // namespace
