// Drawing the contact sheet into an RGB picture and saving it as PNG.
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/board.h"
#include "platform/font8x8.h"
#include "stb_image_write.h"

namespace {

// All sizes are in pixels. With a 13 x 7 board a panel is 13 * 18 + 16 = 250 wide and 14 + 7 * 18
// + 26 = 166 high: the title goes above the board, the line of figures below it.
constexpr int CELL = 18;
constexpr int PANEL_WIDTH = BOARD_COLUMNS * CELL + 16;
constexpr int BOARD_X = 8;
constexpr int BOARD_Y = 14;
constexpr int PANEL_HEIGHT = BOARD_Y + BOARD_ROWS * CELL + 26;
constexpr int SHEET_COLUMNS = 5;

struct Rgb {
    uint8_t r, g, b;
};

// Pixels lie row by row, three bytes each with no padding, which is the layout the PNG writer is
// told to expect. Points outside the picture are dropped, so the drawing functions need no
// clipping of their own.
struct Picture {
    int width, height;
    std::vector<uint8_t> pixels;
    void set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
};

void fillBox(Picture* pic, int x, int y, int w, int h, Rgb c) {
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) pic->set(x + i, y + j, c);
    }
}

// The high bit of each glyph byte is its leftmost pixel. Only set bits are painted, so whatever
// lies behind the text shows through.
void drawText(Picture* pic, int x, int y, const std::string& text, Rgb c) {
    for (size_t n = 0; n < text.size(); ++n) {
        const uint8_t* rows = glyph8x8(static_cast<uint8_t>(text[n]));
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                if (rows[j] & (0x80 >> i)) pic->set(x + static_cast<int>(n) * 8 + i, y + j, c);
            }
        }
    }
}

// Digits of 3 x 5 pixels, one row per three bits.
constexpr uint16_t smallDigits[10] = {
    075557, 026227, 071747, 071717, 055711, 074717, 074757, 071111, 075757, 075717,
};

// The value must not be negative, since a minus sign would index outside the digit table. Digits
// advance by 4 pixels: 3 of shape and 1 of gap.
void drawSmallNumber(Picture* pic, int x, int y, int value, Rgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", value);
    for (int n = 0; text[n]; ++n) {
        uint16_t bits = smallDigits[text[n] - '0'];
        for (int j = 0; j < 5; ++j) {
            for (int i = 0; i < 3; ++i) {
                // The top left pixel is the highest bit used: j = 0, i = 0 gives bit 14, and j =
                // 4, i = 2 gives bit 0.
                if (bits & (1 << ((4 - j) * 3 + (2 - i)))) pic->set(x + n * 4 + i, y + j, c);
            }
        }
    }
}

// A colour per kind, spread round the colour wheel in three brightnesses.
Rgb kindColour(int kind) {
    // Each kind steps well over half way round the wheel, so neighbouring numbers get clearly
    // different hues. Kind 1 gives 3.708: sector 3, f = 0.708, level 0.78, and so the colour 60,
    // 98, 192.
    double hue = std::fmod(kind * 0.618034, 1.0) * 6.0;
    double level = 1.0 - 0.22 * (kind % 3);
    int sector = static_cast<int>(hue);
    double f = hue - sector;
    double rgb[3];
    // In each sixth of the wheel one channel is full, one is off and the third rises or falls with
    // f, so colours meet without a jump at the borders.
    switch (sector) {
        case 0: rgb[0] = 1; rgb[1] = f; rgb[2] = 0; break;
        case 1: rgb[0] = 1 - f; rgb[1] = 1; rgb[2] = 0; break;
        case 2: rgb[0] = 0; rgb[1] = 1; rgb[2] = f; break;
        case 3: rgb[0] = 0; rgb[1] = 1 - f; rgb[2] = 1; break;
        case 4: rgb[0] = f; rgb[1] = 0; rgb[2] = 1; break;
        default: rgb[0] = 1; rgb[1] = 0; rgb[2] = 1 - f; break;
    }
    // The result stays within 60..230, so it fits a byte.
    auto channel = [&](double v) { return static_cast<uint8_t>(60 + 170 * v * level); };
    return Rgb{channel(rgb[0]), channel(rgb[1]), channel(rgb[2])};
}

// Green weighs most because the eye finds it brightest. Kind 1 scores 192 * 3 + 98 * 6 + 192 =
// 1356, which is not light, so its number is drawn in white.
bool isLight(Rgb c) { return c.r * 3 + c.g * 6 + c.b > 1400; }

void drawBackdrop(Picture* pic, int x0, int y0, int number) {
    for (int y = 0; y < BOARD_ROWS * CELL; ++y) {
        for (int x = 0; x < BOARD_COLUMNS * CELL; ++x) {
            // The wave stays within -36..36, which keeps the three channels below inside a byte;
            // blue, the widest, runs from 44 to 116. The level number shifts the phase so that
            // panels differ.
            int wave = static_cast<int>(18 * std::sin((x + 3 * number) * 0.05) + 18 * std::cos(y * 0.07 + number));
            pic->set(x0 + x, y0 + y, Rgb{static_cast<uint8_t>(40 + wave / 2), static_cast<uint8_t>(52 + wave / 3),
                                         static_cast<uint8_t>(80 + wave)});
        }
    }
}

// Call this only with a gate code: the distance from GATE_LONG indexes both the stripe colours and
// the letters.
void drawGate(Picture* pic, int x, int y, int code) {
    static const Rgb stripes[3] = {{230, 160, 40}, {200, 200, 210}, {90, 200, 240}};
    Rgb stripe = stripes[code - GATE_LONG];
    fillBox(pic, x, y, CELL - 2, CELL - 2, Rgb{30, 30, 36});
    for (int j = 0; j < CELL - 2; ++j) {
        for (int i = 0; i < CELL - 2; ++i) {
            if ((i + j) % 5 < 2) pic->set(x + i, y + j, stripe);
        }
    }
    drawText(pic, x + 4, y + 4, std::string(1, "LMS"[code - GATE_LONG]), Rgb{255, 255, 255});
}

void drawWall(Picture* pic, int x, int y) {
    fillBox(pic, x, y, CELL - 2, CELL - 2, Rgb{120, 60, 40});
    for (int j = 0; j < CELL - 2; ++j) {
        for (int i = 0; i < CELL - 2; ++i) {
            // Bricks are 8 wide in courses 4 high, whose last row is mortar. Every other course
            // moves by half a brick: joints fall at i = 0 and 8 in the first, at 4 and 12 in the
            // second.
            int shift = (j / 4) % 2 ? 4 : 0;
            if (j % 4 == 3 || (i + shift) % 8 == 0) pic->set(x + i, y + j, Rgb{200, 190, 170});
        }
    }
}

// An empty cell draws nothing, so the backdrop stays visible there.
void drawCellAt(Picture* pic, int x, int y, int code) {
    if (isOrdinaryTile(code)) {
        Rgb face = kindColour(code);
        fillBox(pic, x, y, CELL - 2, CELL - 2, face);
        fillBox(pic, x, y + CELL - 3, CELL - 2, 1, Rgb{20, 20, 20});
        // One digit is 3 pixels wide and two are 7, so the different offsets keep either near the
        // middle of the 16-pixel face.
        drawSmallNumber(pic, x + (code < 10 ? 6 : 4), y + 5, code, isLight(face) ? Rgb{0, 0, 0} : Rgb{255, 255, 255});
    } else if (isGate(code)) {
        drawGate(pic, x, y, code);
    } else if (code == WALL) {
        drawWall(pic, x, y);
    } else if (code != EMPTY) {
        fillBox(pic, x, y, CELL - 2, CELL - 2, Rgb{255, 0, 255});  // a code no level should hold
    }
}

void drawPanel(Picture* pic, int x0, int y0, const PreviewEntry& entry) {
    const LevelRecord& r = entry.record;
    fillBox(pic, x0, y0, PANEL_WIDTH - 4, PANEL_HEIGHT - 4, Rgb{24, 24, 28});
    char title[64];
    // The precision stops the read after four bytes, so the password needs no terminator. Cutting
    // the name to 14 characters keeps a title with a two-digit number to 22 glyphs, or 176 pixels.
    std::snprintf(title, sizeof title, "%02d %.4s %.14s", r.number, r.password, entry.name.c_str());
    drawText(pic, x0 + 4, y0 + 3, title, Rgb{240, 240, 200});
    int bx = x0 + BOARD_X, by = y0 + BOARD_Y;
    drawBackdrop(pic, bx, by, r.number);
    for (int cell = 0; cell < BOARD_CELLS; ++cell) {
        // Tiles are 2 pixels smaller than their cell; the offset of 1 centres them and leaves a
        // thin line of backdrop between neighbours.
        drawCellAt(pic, bx + cellColumn(cell) * CELL + 1, by + cellRow(cell) * CELL + 1, r.layout[cell]);
    }
    char line[64];
    std::snprintf(line, sizeof line, "T%d D%d%% P%d%d%d%d", r.timeLimit, entry.difficulty, r.powerUpCounts[0],
                  r.powerUpCounts[1], r.powerUpCounts[2], r.powerUpCounts[3]);
    drawText(pic, x0 + 4, by + BOARD_ROWS * CELL + 6, line, Rgb{200, 220, 240});
}

}  // namespace

int writeContactSheet(const std::string& path, const std::vector<PreviewEntry>& entries) {
    // Rounds up so that a part-filled last row gets its space: 30 entries take 6 rows, 31 take 7.
    int rows = static_cast<int>((entries.size() + SHEET_COLUMNS - 1) / SHEET_COLUMNS);
    // With no entries the sheet still has the height of one row, so the picture is never just a
    // thin strip.
    Picture pic{SHEET_COLUMNS * PANEL_WIDTH + 4, std::max(rows, 1) * PANEL_HEIGHT + 4, {}};
    pic.pixels.assign(static_cast<size_t>(pic.width) * pic.height * 3, 8);
    for (size_t i = 0; i < entries.size(); ++i) {
        int x = 4 + static_cast<int>(i % SHEET_COLUMNS) * PANEL_WIDTH;
        int y = 4 + static_cast<int>(i / SHEET_COLUMNS) * PANEL_HEIGHT;
        drawPanel(&pic, x, y, entries[i]);
    }
    // The last argument is the length of a row in bytes. The writer returns 0 on failure, which is
    // turned into this tool's -1.
    int ok = stbi_write_png(path.c_str(), pic.width, pic.height, 3, pic.pixels.data(), pic.width * 3);
    return ok ? 0 : -1;
}
