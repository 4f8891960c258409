// The panels and screens of the generated RESOURCE.Z, loaded with the
// game's own loader: the pieces have their sizes, every button is drawn on
// its click area with a face the press effect can act on, the number fields,
// pip places and the editor's tool area are colour 0 where the game paints
// on colour 0, and the score table's character cells are plain and dark.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/level_file.h"
#include "game/screen_layout.h"
#include "levels/layout_editor.h"
#include "levels/level_manager.h"
#include "levels/panel_layout.h"
#include "platform/host.h"
#include "resources/z_archive.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t FACE = 166;
constexpr uint8_t FACE_MARK = 126;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;  // 6-bit components
    uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

class GeneratedPanels : public ::testing::Test {
protected:
    void SetUp() override {
        startHeadlessHost();
        previous = fs::current_path();
        fs::current_path(PAIRPIX_DATA_DIR);
    }
    void TearDown() override {
        fs::current_path(previous);
        stopHeadlessHost();
    }

    static Picture load(int entry) {
        std::vector<uint8_t> bitmap(4 + 320 * 200);
        Picture picture;
        picture.palette.resize(PALETTE_SIZE);
        int32_t size = loadEntry("RESOURCE.Z", entry, picture.palette.data(), bitmap.data(), int32_t(bitmap.size()));
        if (size <= 0) {
            ADD_FAILURE() << "entry " << entry << " does not load: " << size;
            return picture;
        }
        picture.width = bitmap[0] << 8 | bitmap[1];
        picture.height = bitmap[2] << 8 | bitmap[3];
        picture.pixels.assign(bitmap.begin() + 4, bitmap.begin() + 4 + size);
        return picture;
    }

    // The left strip of a screen as the game composes it: the pieces at
    // their places and the separator line in colour 0.
    static Picture compose(int topEntry, int bottomEntry, int bottomY) {
        Picture strip;
        strip.width = 45;
        strip.height = 200;
        strip.pixels.assign(45 * 200, 0);
        auto place = [&strip](const Picture& piece, int y0) {
            for (int y = 0; y < piece.height && y0 + y < 200; ++y)
                for (int x = 0; x < piece.width && x < 45; ++x) strip.pixels[size_t(y0 + y) * 45 + x] = piece.at(x, y);
        };
        place(load(topEntry), 0);
        if (bottomEntry > 0) place(load(bottomEntry), bottomY);
        return strip;
    }

    fs::path previous;
};

using Rect = ButtonRectangle;

// A button on (x1, y1)-(x2, y2): every pixel of its rim differs from its
// neighbour just outside (so the button shows where the click area is),
// at least a quarter of its inside is the face colour, and its bottom row holds neither
// of the two colours the press effect swaps (which would eat the edge).
void expectButton(const Picture& screen, const Rect& r, const char* name) {
    SCOPED_TRACE(name);
    int rimDiffers = 0, rim = 0;
    for (int x = r.x1; x <= r.x2; ++x) {
        rim += 2;
        rimDiffers += screen.at(x, r.y1) != screen.at(x, r.y1 - 1);
        rimDiffers += screen.at(x, r.y2) != screen.at(x, r.y2 + 1);
    }
    for (int y = r.y1; y <= r.y2; ++y) {
        rim += 2;
        rimDiffers += screen.at(r.x1, y) != screen.at(r.x1 - 1, y);
        rimDiffers += screen.at(r.x2, y) != screen.at(r.x2 + 1, y);
    }
    EXPECT_EQ(rimDiffers, rim) << "rim of (" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")";
    int face = 0, inner = 0;
    for (int y = r.y1 + 1; y < r.y2; ++y)
        for (int x = r.x1 + 1; x < r.x2; ++x) {
            ++inner;
            face += screen.at(x, y) == FACE;
        }
    EXPECT_GE(face * 4, inner) << "face pixels " << face << " of " << inner;
    EXPECT_EQ(screen.at(r.x1 + 1, r.y1 + 1), FACE) << "the face starts inside the top-left edge";
    for (int x = r.x1 + 1; x < r.x2; ++x) {
        EXPECT_NE(screen.at(x, r.y2), FACE) << "bottom edge at x " << x;
        EXPECT_NE(screen.at(x, r.y2), FACE_MARK) << "bottom edge at x " << x;
    }
}

// Every pixel of the rectangle (inclusive) is colour 0.
void expectBlack(const Picture& screen, const Rect& r, const char* name) {
    int other = 0;
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) other += screen.at(x, y) != 0;
    EXPECT_EQ(other, 0) << name << " (" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")";
}

// The drawn buttons of a panel's items from `first` to `last`.
void expectButtons(const Picture& screen, const PanelItem* items, int first, int last, const char* name) {
    for (int item = first; item <= last; ++item) {
        SCOPED_TRACE(item);
        expectButton(screen, items[item - PANEL_FIRST_ITEM].button, name);
    }
}

// The pip places of the four power-ups from base y.
void expectPipPlaces(const Picture& screen, int baseY) {
    for (int k = 0; k < 4; ++k) {
        int y = baseY + PIPS_ROW_STEP * k;
        for (int x : PIP_X) expectBlack(screen, {x, y, x + PIP_SIZE - 1, y + PIP_SIZE - 1}, "pip place");
    }
}

// A number field of `chars` characters of the 5 x 7 font at (x, y).
Rect field(int x, int y, int chars) { return {x, y, x + 6 * chars - 2, y + 6}; }

TEST_F(GeneratedPanels, EntriesHaveTheirSizes) {
    struct Size {
        int entry, width, height;
    };
    const Size sizes[] = {{49, 45, 62},   {50, 45, 137},  {51, 45, 116},  {52, 45, 83},
                          {53, 45, 200},  {71, 320, 200}, {72, 320, 200}, {73, 320, 200},
                          {74, 207, 49}};
    for (const Size& s : sizes) {
        Picture p = load(s.entry);
        EXPECT_EQ(p.width, s.width) << "entry " << s.entry;
        EXPECT_EQ(p.height, s.height) << "entry " << s.entry;
    }
    // The banners scroll off the screen after 297 and 209 pixels and stand
    // in the 30-row strip.
    const Size banners[] = {{75, 297, 30}, {76, 209, 30}};
    for (const Size& s : banners) {
        Picture p = load(s.entry);
        EXPECT_GT(p.width, s.width * 3 / 4) << "entry " << s.entry;
        EXPECT_LE(p.width, s.width) << "entry " << s.entry;
        EXPECT_LE(p.height, s.height) << "entry " << s.entry;
        int set = 0;
        for (uint8_t v : p.pixels) set += v != 0;
        EXPECT_GT(set, p.width) << "entry " << s.entry << " shows text";
    }
    Picture lettering = load(74);
    int set = 0;
    for (uint8_t v : lettering.pixels) set += v != 0;
    EXPECT_GT(set, lettering.width * lettering.height / 8) << "the lettering overlay covers the name";
}

TEST_F(GeneratedPanels, PlayPanelButtonsFieldsAndPips) {
    Picture screen = compose(49, 50, PLAY_PANEL_SEPARATOR_Y + 1);
    for (const Rect& r : SIDE_BUTTON_RECTANGLES) expectButton(screen, r, "side button");
    expectBlack(screen, field(SCORE_FIELD_X, SCORE_FIELD_Y, SCORE_DIGITS), "score");
    expectBlack(screen, field(LEVEL_FIELD_X, LEVEL_FIELD_Y, LEVEL_DIGITS), "level");
    expectBlack(screen, field(TIME_FIELD_X, TIME_FIELD_Y, TIME_DIGITS), "time");
    expectBlack(screen, field(PASSWORD_FIELD_X, PASSWORD_FIELD_Y, 4), "password");
    expectPipPlaces(screen, PIPS_TOP);
}

// The level fields both the manager and the editor show.
void expectLevelFields(const Picture& screen) {
    expectBlack(screen, field(PANEL_LEVEL_FIELD_X, PANEL_LEVEL_FIELD_Y, PANEL_FIELD_DIGITS), "level");
    expectBlack(screen, field(PANEL_TIME_FIELD_X, PANEL_TIME_FIELD_Y, PANEL_FIELD_DIGITS), "time");
    expectBlack(screen, field(PANEL_PASSWORD_FIELD_X, PANEL_PASSWORD_FIELD_Y, LEVEL_PASSWORD_LENGTH), "password");
    expectPipPlaces(screen, PANEL_PIPS_TOP);
}

TEST_F(GeneratedPanels, ManagerPanelButtonsFieldsAndPips) {
    Picture screen = compose(51, 52, MANAGER_PANEL_SEPARATOR_Y + 1);
    expectButtons(screen, MANAGER_ITEMS, MANAGER_LEVEL_FIELD, MANAGER_LAST_ITEM, "manager button");
    expectLevelFields(screen);
}

TEST_F(GeneratedPanels, EditorPanelItemsFieldsToolAreaAndPips) {
    Picture screen = compose(53, 0, 0);
    expectButtons(screen, EDITOR_ITEMS, EDITOR_TIME, EDITOR_LAST_ITEM, "editor item");
    expectLevelFields(screen);
    expectBlack(screen, {TOOL_AREA_X1, TOOL_AREA_Y1, TOOL_AREA_X2, TOOL_AREA_Y2}, "tool area");
}

TEST_F(GeneratedPanels, ScoreTableCellsArePlainDarkAndUnderTheText) {
    Picture table = load(72);
    ASSERT_EQ(table.width, 320);
    ASSERT_EQ(table.height, 200);
    std::vector<int> rows = {1};
    for (int row = 4; row <= 23; ++row) rows.push_back(row);
    uint8_t plain = table.at(8 * 8, 8);
    for (int row : rows)
        for (int y = row * 8; y < row * 8 + 8; ++y)
            for (int x = 8 * 8; x < 32 * 8; ++x)
                ASSERT_EQ(table.at(x, y), plain) << "cell pixel (" << x << "," << y << ")";
    // The table's characters are written on colour 123; the cells are the
    // same colour, dark (components below a third of full on average).
    EXPECT_EQ(plain, 123);
    int brightness = table.palette[plain * 3] + table.palette[plain * 3 + 1] + table.palette[plain * 3 + 2];
    EXPECT_LT(brightness, 60) << "the cells' colour " << int(plain) << " is dark";
}

}  // namespace
