// pairpix-art OUTDIR PREVIEWDIR: draws the 76 entries of RESOURCE.Z, writes
// OUTDIR/RESOURCE.Z, and for review PREVIEWDIR/art-entries.png (every entry
// enlarged three times, numbered), PREVIEWDIR/art-board.png (the play
// screen with all faces on a board over a backdrop in the shades; -fallback
// the same over the wall of face 46),
// PREVIEWDIR/art-tiles.png (faces and effects enlarged six times) and
// PREVIEWDIR/art-nearest.png (each face beside the face it looks most like).
#include <cstddef>  // size_t, used by art.h

#include "art.h"
#include "game/screen_layout.h"
#include "palette.h"
#include "platform/font8x8.h"
#include "platform/host.h"
#include "resources/z_archive.h"
#include "tool_cli.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "stb_image_write.h"

namespace {

constexpr int ENTRY_COUNT = 76;
constexpr int TITLE_ENTRY = 73;

// Each entry holds its own copy of a palette, so the sheets can draw the title and the other
// entries in the same way.
struct Entry {
    ArtImage image;
    Palette8 palette;
};

// The order of the calls sets the numbering: entries[i] is entry i + 1 of the archive. The
// previews pick pictures by fixed index (48 and 49 for the play panel, 53..56 for the pips, 57 for
// the marker, 58..69 for the burst), so a picture added or moved here shifts them as well.
std::vector<Entry> buildEntries() {
    std::vector<Entry> entries;
    const Palette8& game = gamePalette8();
    auto add = [&](ArtImage img) { entries.push_back({std::move(img), game}); };
    for (int code = 0; code < 48; ++code) add(makeTileFace(code));
    add(makePlayPanelTop());
    add(makePlayPanelBottom());
    add(makeManagerPanelTop());
    add(makeManagerPanelBottom());
    add(makeEditorPanel());
    for (int b = 0; b < 4; ++b) add(makeCounterPip(b));
    add(makePathMarker());
    for (int f = 0; f < 12; ++f) add(makeRemovalFrame(f));
    add(makeMenuPicture());
    add(makeScoreTableBackground());
    Palette8 titlePalette{};
    // makeTitlePicture fills `titlePalette` while drawing, so it has to run before the palette is
    // copied into the entry.
    ArtImage title = makeTitlePicture(titlePalette);
    entries.push_back({std::move(title), titlePalette});
    add(makeTitleLettering());
    add(makeTitleBanner(0));
    add(makeTitleBanner(1));
    return entries;
}

// The records hold plain pointers into `entries`, which must stay alive and unchanged until
// writeArchive returns. The caller takes any result but 0 as a failure.
int writeResourceArchive(const std::vector<Entry>& entries, const std::string& path) {
    std::vector<ZPictureEntry> z;
    for (const Entry& e : entries)
        z.push_back({Z_KIND_INDEXED, e.image.width, e.image.height, 0, 0, e.palette.data(), e.image.pixels.data()});
    return writeArchive(path.c_str(), z.data(), int(z.size()));
}

// ---- Previews ---------------------------------------------------------------------

struct RgbImage {
    int width, height;
    std::vector<uint8_t> rgb;
    RgbImage(int w, int h, uint8_t grey) : width(w), height(h), rgb(size_t(w) * h * 3, grey) {}
    // Drops pixels outside the image, so blit and drawLabel need no clipping of their own. `c`
    // must point to three components.
    void set(int x, int y, const uint8_t* c) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        // Three bytes per pixel, rows without padding: in an image 10 wide, pixel (2, 1) starts at
        // byte (10 + 2) * 3 = 36.
        std::copy(c, c + 3, &rgb[(size_t(y) * width + x) * 3]);
    }
};

// Each source pixel becomes a square of scale x scale pixels. Index 0 is drawn in its palette
// colour like any other; transparency is left to the callers.
void blit(RgbImage& out, const ArtImage& img, const Palette8& pal, int x0, int y0, int scale) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            for (int sy = 0; sy < scale; ++sy)
                for (int sx = 0; sx < scale; ++sx)
                    out.set(x0 + x * scale + sx, y0 + y * scale + sy, &pal[size_t(img.at(x, y)) * 3]);
}

void drawLabel(RgbImage& out, int x0, int y0, const std::string& text, const uint8_t* colour) {
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast keeps a character above 127 from becoming a negative glyph number where char is
        // signed.
        const uint8_t* g = glyph8x8(uint8_t(text[i]));
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (g[r] & (0x80 >> c)) out.set(x0 + int(i) * 8 + c, y0 + r, colour);
    }
}

// Entries flow left to right in rows; each has its number above it.
bool writeContactSheet(const std::vector<Entry>& entries, const std::string& path) {
    constexpr int scale = 3, sheetWidth = 1000, margin = 10, labelHeight = 11;
    struct Place {
        int x, y;
    };
    // The places are worked out in a first pass, since the sheet can be allocated only when the
    // height of all rows is known.
    std::vector<Place> places;
    int x = margin, y = margin, rowHeight = 0;
    for (const Entry& e : entries) {
        int w = e.image.width * scale, h = e.image.height * scale + labelHeight;
        // Starts a new row when the picture and its margin would pass the right edge. The second
        // test keeps a picture that is too wide from leaving an empty row behind. Faces 20 wide
        // take 60 + 10 pixels each: the fourteenth starts at x = 920 and ends at 980, the
        // fifteenth wraps.
        if (x + w + margin > sheetWidth && x > margin) {
            x = margin;
            y += rowHeight + margin;
            rowHeight = 0;
        }
        places.push_back({x, y});
        // Reserves at least 24 pixels, the width of three label characters, so that the numbers
        // over narrow pictures do not run into each other.
        x += std::max(w, 24) + margin;
        rowHeight = std::max(rowHeight, h);
    }
    // `y` is still the top of the last row here, so that row's height has to be added.
    RgbImage sheet(sheetWidth, y + rowHeight + margin, 40);
    const uint8_t white[3] = {230, 230, 230};
    const uint8_t checkA[3] = {96, 0, 96}, checkB[3] = {140, 0, 140};
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        drawLabel(sheet, places[i].x, places[i].y, std::to_string(i + 1), white);
        int top = places[i].y + labelHeight;
        blit(sheet, e.image, e.palette, places[i].x, top, scale);
        bool transparent = i + 1 >= 59 && i + 1 <= 70;  // removal frames: 0 shows through
        if (!transparent) continue;
        for (int py = 0; py < e.image.height; ++py)
            for (int px = 0; px < e.image.width; ++px)
                if (e.image.at(px, py) == 0)
                    for (int s = 0; s < scale * scale; ++s) {
                        // `s` counts through the square of one enlarged pixel: at scale 3, s = 5
                        // is column 2 of row 1. The two colours alternate by px + py in pairs,
                        // which gives diagonal stripes over the zeros that blit has just drawn.
                        int sx = px * scale + s % scale, sy = py * scale + s / scale;
                        sheet.set(places[i].x + sx, top + sy, ((px + py) / 2) % 2 ? checkA : checkB);
                    }
    }
    // The last argument is the length of a row in bytes. stbi_write_png returns 0 on failure.
    return stbi_write_png(path.c_str(), sheet.width, sheet.height, 3, sheet.rgb.data(), sheet.width * 3) != 0;
}

// A stand-in for a level picture in the 64 shades: soft hills under a sky.
ArtImage mockBackdrop() {
    // Covers the screen to the right of the panel: 320 - 45 = 275 columns.
    ArtImage img(275, 200, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 275; ++x) {
            double sky = 40 - y * 0.12;
            // The two waves move the ridge by at most 37 rows around row 110, so it stays between
            // rows 73 and 147.
            double hill = 110 + 25 * std::sin(x * 0.025) + 12 * std::sin(x * 0.07 + 1);
            double v = y > hill ? 18 + 10 * std::sin(x * 0.05 + y * 0.03) + (200 - y) * 0.08 : sky;
            double sun = std::hypot(x - 200.0, y - 45.0);
            // The sun replaces whatever was chosen before within 22 pixels of (200, 45), and dims
            // from 60 at its centre to about 53 at its rim.
            if (sun < 22) v = 60 - sun * 0.3;
            // Cuts off the fraction and keeps the level within the 64 shades.
            int level = std::clamp(int(v), 0, 63);
            img.at(x, y) = palShade(level);
        }
    return img;
}

// The play screen: left panel, backdrop at (45, 0), faces at (52 + 20k, 9 + 26r)
// with the backdrop showing in their corners, a path and a burst frame.
ArtImage mockPlayScreen(const std::vector<Entry>& entries, const ArtImage& backdrop) {
    // Layers are painted from back to front, each over the earlier ones: panel, backdrop, faces,
    // pips, path and burst.
    ArtImage screen(320, 200, 0);
    // Clips to the screen. With `transparentZero` set, pixels of index 0 leave what is below them;
    // otherwise they are copied too.
    auto paste = [&](const ArtImage& img, int x0, int y0, bool transparentZero) {
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (screen.inside(x0 + x, y0 + y) && (!transparentZero || img.at(x, y)))
                    screen.at(x0 + x, y0 + y) = img.at(x, y);
    };
    paste(entries[48].image, 0, 0, false);
    paste(entries[49].image, 0, PLAY_PANEL_SEPARATOR_Y + 1, false);
    for (int x = 0; x < BACKDROP_X; ++x) screen.at(x, PLAY_PANEL_SEPARATOR_Y) = 0;
    paste(backdrop, BACKDROP_X, BACKDROP_Y, false);
    for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 13; ++k) {
            int cell = r * 13 + k;
            // Leaves out cells 10, 21, 32 and so on.
            if (cell % 11 == 10) continue;  // a few empty cells
            // The first 48 cells show the face of their own number. Later ones step through codes
            // 0..45 by sevens: cell 48 gives 336 % 46 = 14.
            int code = cell < 48 ? cell : (cell * 7) % 46;
            // A copy, because its corner pixels are overwritten below and the entry itself must
            // stay as drawn.
            ArtImage face = entries[code].image;
            int x = BOARD_LEFT + CELL_WIDTH * k, y = BOARD_TOP + CELL_HEIGHT * r;
            // The corners take the backdrop pixel that lies at the same place on the screen, so
            // the backdrop's origin is subtracted: the first face, at x = 52, starts in column 7
            // of a backdrop at x = 45. This has to happen before the opaque paste.
            for (const TilePixel& c : TILE_CORNER_PIXELS)
                face.at(c.x, c.y) = backdrop.at(x - BACKDROP_X + c.x, y - BACKDROP_Y + c.y);
            paste(face, x, y, false);
        }
    for (int k = 0; k < 4; ++k)
        for (int pipX : PIP_X) paste(entries[53 + k].image, pipX, PIPS_TOP + PIPS_ROW_STEP * k, false);
    // A path along the top rim (grid row 0, y 2) from grid column 3 to 9,
    // with the corner dot at its start, and a burst over one cell.
    const ArtImage& marker = entries[57].image;
    // The marker is stamped at each x from 101 to 221. A stamp covers all but the left column of
    // the one before, so the line is built from left columns and ends in one whole marker.
    for (int x = 41 + 20 * 3; x <= 41 + 20 * 9; ++x) paste(marker, x, 2, false);
    // Set after the loop, since the following stamps would cover it. (103, 4) is the centre of the
    // first marker.
    screen.at(41 + 20 * 3 + 2, 4) = PAL_PATH_DOT;
    // Frame 4 of the burst, over column 11 of row 5. That is cell 76, one of the empty ones, and
    // the frame overhangs it by 3 to 5 pixels on each side.
    paste(entries[58 + 4].image, 20 * 11 + 47, 26 * 5 + 5, true);
    return screen;
}

// The faces, pips, marker and burst frames enlarged six times, for a close look.
bool writeSmallArtSheet(const std::vector<Entry>& entries, const std::string& path) {
    // A face takes 120 x 156 pixels at this scale, and 8 more separate it from the next.
    constexpr int scale = 6, cell = 20 * scale + 8, rowH = 26 * scale + 8;
    // Four rows of twelve faces, then two rows as high as a burst frame; the pips and the marker
    // stand to the left of the frames.
    RgbImage sheet(12 * cell + 8, 4 * rowH + 2 * (33 * scale + 8) + 8, 40);
    for (int i = 0; i < 48; ++i) blit(sheet, entries[i].image, entries[i].palette, 8 + (i % 12) * cell, 8 + (i / 12) * rowH, scale);
    int y = 8 + 4 * rowH;
    for (int i = 53; i < 58; ++i) blit(sheet, entries[i].image, entries[i].palette, 8 + (i - 53) * 60, y, scale);
    for (int f = 0; f < 12; ++f)
        blit(sheet, entries[58 + f].image, entries[58 + f].palette, 8 + (f % 6) * (29 * scale + 8) + 320,
             y + (f / 6) * (33 * scale + 8), scale);
    return stbi_write_png(path.c_str(), sheet.width, sheet.height, 3, sheet.rgb.data(), sheet.width * 3) != 0;
}

// The wall of face 46 that stands in for a missing level picture.
ArtImage fallbackBackdrop(const std::vector<Entry>& entries) {
    ArtImage img(275, 200, 0);
    const ArtImage& face = entries[FALLBACK_TILE_CODE].image;
    // Repeats the face from the top left corner and cuts it off at the right and bottom edges.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 275; ++x) img.at(x, y) = face.at(x % face.width, y % face.height);
    return img;
}

bool writeBoardPreview(const std::vector<Entry>& entries, const ArtImage& backdrop, const std::string& path) {
    ArtImage screen = mockPlayScreen(entries, backdrop);
    RgbImage out(320 * 3, 200 * 3, 0);
    blit(out, screen, gamePalette8(), 0, 0, 3);
    return stbi_write_png(path.c_str(), out.width, out.height, 3, out.rgb.data(), out.width * 3) != 0;
}

// ---- Nearest neighbours among the faces ---------------------------------------------

constexpr int ORDINARY_FACES = 42;

// A face as the eye takes it in at a glance: RGB softened by a 3 x 3 box.
std::vector<double> glanceImage(const Entry& e) {
    const ArtImage& img = e.image;
    // Three components per pixel, in the order in which the palette holds them. The averages are
    // taken over colours, as palette indices that are close need not look alike.
    std::vector<double> out(size_t(img.width) * img.height * 3, 0.0);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Neighbours outside the face are left out of both the sum and the count:
                        // a corner averages 4 pixels, an edge 6 and the inside 9. Dividing by 9
                        // throughout would darken the rim.
                        if (!img.inside(x + dx, y + dy)) continue;
                        sum += e.palette[size_t(img.at(x + dx, y + dy)) * 3 + c];
                        ++n;
                    }
                out[(size_t(y) * img.width + x) * 3 + c] = sum / n;
            }
    return out;
}

// Root mean square difference of two softened faces, 0..255.
double glanceDistance(const std::vector<double>& a, const std::vector<double>& b) {
    // Both images must have the same size and must not be empty. If every component differs by 10,
    // the result is 10.
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / double(a.size()));
}

struct NearestPair {
    int code, nearest;
    double distance;
};

// Softens each face once and then compares each with all the others. The result has one record per
// face, so two faces that are nearest to each other appear twice.
std::vector<NearestPair> nearestNeighbours(const std::vector<Entry>& entries) {
    std::vector<std::vector<double>> soft;
    for (int code = 0; code < ORDINARY_FACES; ++code) soft.push_back(glanceImage(entries[size_t(code)]));
    std::vector<NearestPair> pairs;
    for (int a = 0; a < ORDINARY_FACES; ++a) {
        // The start value lies above any possible distance, so the first other face always
        // replaces the -1.
        NearestPair best{a, -1, 1e9};
        for (int b = 0; b < ORDINARY_FACES; ++b) {
            if (b == a) continue;
            double d = glanceDistance(soft[size_t(a)], soft[size_t(b)]);
            // Strictly smaller, so of several faces at the same distance the lowest code is kept.
            if (d < best.distance) best = {a, b, d};
        }
        pairs.push_back(best);
    }
    // The stable sort keeps records of equal distance in order of their codes, which makes the
    // sheet the same on every run.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const NearestPair& l, const NearestPair& r) { return l.distance < r.distance; });
    return pairs;
}

// Every ordinary face beside its nearest neighbour, the closest pairs first,
// at the game's default window size (three times): the faces a newcomer
// could mix up stand side by side at the top of the sheet.
bool writeNearestSheet(const std::vector<Entry>& entries, const std::string& path) {
    // Two faces with 6 pixels between them make 126, and 24 more separate the pairs, so a cell is
    // 150 wide.
    constexpr int scale = 3, columns = 6, pairW = 2 * 20 * scale + 6, cellW = pairW + 24;
    constexpr int cellH = 26 * scale + 22;
    std::vector<NearestPair> pairs = nearestNeighbours(entries);
    // Rounds up, so that a partly filled last row gets its space: 42 pairs in 6 columns need 7
    // rows.
    int rows = (int(pairs.size()) + columns - 1) / columns;
    RgbImage sheet(columns * cellW + 16, rows * cellH + 16, 40);
    const uint8_t white[3] = {230, 230, 230};
    for (size_t i = 0; i < pairs.size(); ++i) {
        int x = 12 + int(i % columns) * cellW, y = 8 + int(i / columns) * cellH;
        const NearestPair& p = pairs[i];
        char label[32];
        // The label gives the face, its nearest neighbour and the rounded distance. snprintf cuts
        // the text off if it does not fit.
        std::snprintf(label, sizeof label, "%d-%d %.0f", p.code, p.nearest, p.distance);
        drawLabel(sheet, x, y, label, white);
        blit(sheet, entries[size_t(p.code)].image, entries[size_t(p.code)].palette, x, y + 12, scale);
        blit(sheet, entries[size_t(p.nearest)].image, entries[size_t(p.nearest)].palette, x + 20 * scale + 6,
             y + 12, scale);
    }
    // After the sort the first record holds the smallest distance of all.
    if (!pairs.empty())
        std::printf("pairpix-art: the closest faces are %d and %d (distance %.1f)\n", pairs[0].code, pairs[0].nearest,
                    pairs[0].distance);
    return stbi_write_png(path.c_str(), sheet.width, sheet.height, 3, sheet.rgb.data(), sheet.width * 3) != 0;
}

// Has to pass before anything is written or previewed: the previews index the entries without
// checking, and the archive writer is handed bare pixel pointers with no length.
bool checkEntries(const std::vector<Entry>& entries) {
    if (int(entries.size()) != ENTRY_COUNT) {
        std::fprintf(stderr, "pairpix-art: %zu entries drawn, %d expected\n", entries.size(), ENTRY_COUNT);
        return false;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const ArtImage& img = entries[i].image;
        // The pixel count must match the stated size exactly, and a row may not be wider than
        // Z_ROW_BUFFER_SIZE.
        if (img.width <= 0 || img.height <= 0 || img.pixels.size() != size_t(img.width) * img.height ||
            img.width > Z_ROW_BUFFER_SIZE) {
            std::fprintf(stderr, "pairpix-art: entry %zu has a bad size %d x %d\n", i + 1, img.width, img.height);
            return false;
        }
    }
    return true;
}

}  // namespace

const ToolDescription TOOL = {
    "pairpix-art",
    "usage: pairpix-art OUTDIR PREVIEWDIR\n"
    "Draws every graphic of the game into OUTDIR/RESOURCE.Z and its contact sheets\n"
    "(art-entries.png, art-board.png, art-board-fallback.png, art-tiles.png,\n"
    "art-nearest.png) into PREVIEWDIR; both folders are made when missing.\n"};

int main(int argc, char** argv) {
    int answered = answerStandardOption(TOOL, argc, argv);
    // A negative answer means that no standard option was given and the normal run goes on. Any
    // other value is the exit code.
    if (answered >= 0) return answered;
    if (argc != 3) return toolUsageError(TOOL);
    if (!makeOutputFolder(TOOL, argv[1]) || !makeOutputFolder(TOOL, argv[2])) return 1;
    startHeadlessHost();  // the archive writer takes its masks' seed from the clock
    std::vector<Entry> entries = buildEntries();
    if (!checkEntries(entries)) return 1;
    std::string archive = std::string(argv[1]) + "/RESOURCE.Z";
    // The archive is written before the previews, so it stays in place when one of those fails.
    int result = writeResourceArchive(entries, archive);
    // Stops the host before the result is looked at, so that it is stopped after a failed write
    // too.
    stopHeadlessHost();
    if (result != 0) {
        std::fprintf(stderr, "pairpix-art: writing %s failed (%d)\n", archive.c_str(), result);
        return 1;
    }
    std::string preview(argv[2]);
    // The sheets are written in this order, and the first failure skips the rest.
    if (!writeContactSheet(entries, preview + "/art-entries.png") ||
        !writeBoardPreview(entries, mockBackdrop(), preview + "/art-board.png") ||
        !writeBoardPreview(entries, fallbackBackdrop(entries), preview + "/art-board-fallback.png") ||
        !writeSmallArtSheet(entries, preview + "/art-tiles.png") ||
        !writeNearestSheet(entries, preview + "/art-nearest.png")) {
        std::fprintf(stderr, "pairpix-art: writing the previews into %s failed\n", argv[2]);
        return 1;
    }
    return 0;
}
