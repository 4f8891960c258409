// pairpix-pictures OUTDIR PREVIEWDIR
//
// Draws the pictures of the thirty built-in levels and writes them as
// OUTDIR/PICTURES/1.Z .. 30.Z, with two contact sheets in PREVIEWDIR:
// pictures.png (every picture in full colour, as the viewer shows it, with
// its number) and pictures-backdrop.png (every picture as it lies behind the
// board: read back from its file by the game's own backdrop renderer).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "pictures.h"
#include "platform/display.h"
#include "platform/dos_file.h"
#include "platform/font8x8.h"
#include "platform/image_file.h"
#include "resources/backdrop.h"
#include "resources/z_archive.h"
#include "tool_cli.h"
#include "ui/bitmap.h"

namespace {

// One row per level: row n - 1 becomes file n.Z, so reordering rows renumbers the pictures. The
// width and height are passed to `make`, and `dither` is read only for indexed rows.
struct PicturePlan {
    const char* title;
    PictureMaker make;
    int width;
    int height;
    int kind;
    Dither dither;
};

// Sizes the table as well as the loop in main. With fewer rows than this the table would still
// compile, but the last ones would hold a null `make`, which main calls without a check.
constexpr int PICTURE_COUNT = 30;

// Every picture fills the screen it is shown on when its level is won, with
// the card type the data set's RESOURCE.CFG names (the 24-bit 640 x 480 mode
// that doubles pictures of up to 320 x 240): palette pictures are 320 x 200,
// the screen of mode 13h, so that nothing is hidden beyond its edges; true
// colour ones are 320 x 240 (doubled) or 640 x 480.

const PicturePlan PLANS[PICTURE_COUNT] = {
    {"Alpine dawn", makeAlpineDawn, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Rose window", makeRoseWindow, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Seahorse valley", makeSeahorseValley, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Mountain lake", makeMountainLake, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Balloon valley", makeBalloonValley, 640, 480, Z_KIND_TRUE_COLOUR, DITHER_NONE},
    {"Desert dunes", makeDesertDunes, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Star tiling", makeStarTiling, 320, 200, Z_KIND_INDEXED, DITHER_ORDERED},
    {"Summer meadow", makeSummerMeadow, 320, 240, Z_KIND_TRUE_COLOUR, DITHER_NONE},
    {"Julia set", makeJuliaSet, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Misty forest", makeMistyForest, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Op art", makeOpArt, 320, 200, Z_KIND_INDEXED, DITHER_ORDERED},
    {"Archipelago", makeArchipelago, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Flowing curves", makeFlowingCurves, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Moonlit night", makeMoonlitNight, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Mosaic", makeMosaic, 320, 200, Z_KIND_INDEXED, DITHER_ORDERED},
    {"Sunset at sea", makeSunsetSea, 320, 240, Z_KIND_TRUE_COLOUR, DITHER_NONE},
    {"Interlace", makeInterlace, 320, 200, Z_KIND_INDEXED, DITHER_ORDERED},
    {"Stormy sea", makeStormySea, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Newton fractal", makeNewtonFractal, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Autumn valley", makeAutumnValley, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Tulip fields", makeTulipFields, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Tumbling blocks", makeTumblingBlocks, 320, 200, Z_KIND_INDEXED, DITHER_ORDERED},
    {"Aurora", makeAurora, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Marbled paper", makeMarbledPaper, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Underwater", makeUnderwater, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Mandelbrot spiral", makeMandelbrotSpiral, 640, 480, Z_KIND_TRUE_COLOUR, DITHER_NONE},
    {"Truchet", makeTruchet, 320, 200, Z_KIND_INDEXED, DITHER_ORDERED},
    {"Farmland", makeFarmland, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
    {"Mandala", makeMandala, 320, 200, Z_KIND_INDEXED, DITHER_ORDERED},
    {"Spirograph", makeSpirograph, 320, 200, Z_KIND_INDEXED, DITHER_DIFFUSION},
};

// A picture as the viewer shows it: RGB bytes (kind 8 through its palette
// at the DAC's 6-bit precision).
struct ShownPicture {
    // Both sizes stay 0 until the picture is filled in; pasteFitted divides by them, so only
    // filled pictures may reach it.
    int width = 0;
    int height = 0;
    // Three bytes per pixel in red, green, blue order, rows from the top without padding.
    std::vector<uint8_t> rgb;
};

uint8_t toByte(float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); }
// Drops the two low bits and stretches 0..63 back over 0..255, multiplying before the integer
// division to keep precision: 252 becomes 63 and then 255, 128 becomes 32 and then 129.
uint8_t dacToByte(uint8_t stored) { return uint8_t((stored >> 2) * 255 / 63); }

// Writes one picture file; fills `shown`. 0 or the writer's failure.
int writePicture(const std::string& path, const PicturePlan& plan, const Canvas& canvas, ShownPicture* shown) {
    // The sizes come from the canvas rather than the plan, so the buffers match what was really
    // drawn.
    shown->width = canvas.width;
    shown->height = canvas.height;
    shown->rgb.resize(size_t(canvas.width) * canvas.height * 3);
    ZPictureEntry entry = {plan.kind, canvas.width, canvas.height, 0, 0, nullptr, nullptr};
    // `bytes` and `indexed` are declared outside the branches because `entry` only points into
    // them; they must live until writeArchive has returned.
    std::vector<uint8_t> bytes;
    IndexedPicture indexed;
    if (plan.kind == Z_KIND_INDEXED) {
        indexed = quantise(canvas, plan.dither, 0.8f);
        for (size_t i = 0; i < indexed.indices.size(); i++) {
            // Each index is looked up in the palette and passed through dacToByte, so the preview
            // shows the reduced and dithered colours, not those of the canvas.
            for (int c = 0; c < 3; c++) shown->rgb[3 * i + c] = dacToByte(indexed.palette[3 * indexed.indices[i] + c]);
        }
        entry.palette = indexed.palette.data();
        entry.pixels = indexed.indices.data();
    } else {
        bytes.resize(canvas.pixels.size() * 3);
        for (size_t i = 0; i < canvas.pixels.size(); i++) {
            const Rgb& p = canvas.pixels[i];
            // The file takes blue, green, red while the preview wants red, green, blue, hence the
            // mirrored indices. A pixel of (1, 0.5, 0) is stored as 0, 128, 255 and shown as 255,
            // 128, 0.
            bytes[3 * i] = toByte(p.b);
            bytes[3 * i + 1] = toByte(p.g);
            bytes[3 * i + 2] = toByte(p.r);
            shown->rgb[3 * i] = bytes[3 * i + 2];
            shown->rgb[3 * i + 1] = bytes[3 * i + 1];
            shown->rgb[3 * i + 2] = bytes[3 * i];
        }
        entry.pixels = bytes.data();
    }
    return writeArchive(path.c_str(), &entry, 1);
}

// The standard deviation of the green bytes, a rough measure of contrast for the progress line: a
// flat picture gives 0, one half at 0 and half at 200 gives 100.
double greenSpread(const ShownPicture& shown) {
    double sum = 0, squares = 0;
    size_t n = shown.rgb.size() / 3;
    for (size_t i = 0; i < n; i++) {
        double g = shown.rgb[3 * i + 1];
        sum += g;
        squares += g * g;
    }
    double mean = sum / double(n);
    // Rounding can leave the variance of a flat picture slightly below zero, and the root of that
    // would be NaN; the max prevents it.
    return std::sqrt(std::max(0.0, squares / double(n) - mean * mean));
}

// ---- Contact sheets ---------------------------------------------------------------------

constexpr int SHEET_COLUMNS = 5;
constexpr int CELL_GAP = 8;
// Holds a gap of 3 pixels, the 8 rows of a glyph and 3 spare rows below.
constexpr int LABEL_HEIGHT = 14;

// The loop bounds clip the rectangle to the image, so callers may pass one that lies partly or
// wholly outside.
void fillRect(RgbImage& image, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = std::max(y0, 0); y < std::min(y0 + h, image.height); y++) {
        for (int x = std::max(x0, 0); x < std::min(x0 + w, image.width); x++) {
            uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 3];
            p[0] = r, p[1] = g, p[2] = b;
        }
    }
}

// Only the set bits are painted, so the background shows between the strokes. Text neither wraps
// nor stops at its cell: with cells of 256 pixels and a gap of 8, the 34th character would start
// in the next column.
void drawText(RgbImage& image, int x, int y, const std::string& text) {
    for (char ch : text) {
        const uint8_t* glyph = glyph8x8(uint8_t(ch));
        for (int row = 0; row < 8; row++) {
            for (int col = 0; col < 8; col++) {
                // The highest bit of a glyph row is its leftmost pixel.
                if (glyph[row] & (0x80 >> col)) fillRect(image, x + col, y + row, 1, 1, 240, 236, 220);
            }
        }
        x += 8;
    }
}

// Pastes `rgb` (w x h) reduced by box filtering to fit cellW x cellH.
void pasteFitted(RgbImage& image, int x0, int y0, int cellW, int cellH, const ShownPicture& picture) {
    // The smaller ratio keeps the proportions. In a cell of 256 x 160, 320 x 200 scales by 0.8 and
    // fills it, while 640 x 480 scales by 1/3 to 213 x 160 and leaves background on the right.
    double scale = std::min(double(cellW) / picture.width, double(cellH) / picture.height);
    int w = int(picture.width * scale), h = int(picture.height * scale);
    for (int y = 0; y < h; y++) {
        // The source rows that fall on this output row, at least one even when enlarging. At scale
        // 0.8, row 0 takes source row 0 and row 3 averages source rows 3 and 4.
        int sy0 = int(y / scale), sy1 = std::max(sy0 + 1, int((y + 1) / scale));
        for (int x = 0; x < w; x++) {
            int sx0 = int(x / scale), sx1 = std::max(sx0 + 1, int((x + 1) / scale));
            int sum[3] = {0, 0, 0}, n = 0;
            for (int sy = sy0; sy < std::min(sy1, picture.height); sy++) {
                for (int sx = sx0; sx < std::min(sx1, picture.width); sx++) {
                    for (int c = 0; c < 3; c++) sum[c] += picture.rgb[(size_t(sy) * picture.width + sx) * 3 + c];
                    n++;
                }
            }
            // Unlike fillRect, this write isn't clipped: the whole cell must lie inside the image,
            // which writeSheet ensures by its sizing.
            uint8_t* p = &image.pixels[(size_t(y0 + y) * image.width + x0 + x) * 3];
            for (int c = 0; c < 3; c++) p[c] = uint8_t(n ? sum[c] / n : 0);
        }
    }
}

bool writeSheet(const std::string& path, const std::vector<ShownPicture>& pictures, int cellW, int cellH,
                const std::vector<std::string>& labels) {
    // Rounds up so that a partly filled last row still gets its space: 30 pictures need 6 rows, 31
    // would need 7.
    int rows = (int(pictures.size()) + SHEET_COLUMNS - 1) / SHEET_COLUMNS;
    RgbImage sheet;
    // One gap precedes the first cell and one follows each cell. Thirty cells of 256 x 160 make a
    // sheet of 1328 x 1100.
    sheet.width = CELL_GAP + SHEET_COLUMNS * (cellW + CELL_GAP);
    sheet.height = CELL_GAP + rows * (cellH + LABEL_HEIGHT + CELL_GAP);
    sheet.pixels.assign(size_t(sheet.width) * sheet.height * 3, 0);
    fillRect(sheet, 0, 0, sheet.width, sheet.height, 36, 34, 40);
    for (size_t i = 0; i < pictures.size(); i++) {
        int x = CELL_GAP + int(i % SHEET_COLUMNS) * (cellW + CELL_GAP);
        int y = CELL_GAP + int(i / SHEET_COLUMNS) * (cellH + LABEL_HEIGHT + CELL_GAP);
        pasteFitted(sheet, x, y, cellW, cellH, pictures[i]);
        // `labels` runs parallel to `pictures` and must be at least as long.
        drawText(sheet, x, y + cellH + 3, labels[i]);
    }
    return writePng(path, sheet);
}

// The picture file read back by the game's backdrop renderer, in grey.
bool renderBackdropPreview(const std::string& path, ShownPicture* out) {
    int width = 0, height = 0;
    int handle = openPicture(path.c_str(), &width, &height);
    if (handle < 0) return false;
    int kind = levelPictureHeader.kind;
    uint8_t palette[PALETTE_SIZE] = {};
    // The palette is read from the same handle that renderBackdrop then continues from, so it has
    // to be consumed first. True colour pictures skip the read and pass on a zeroed palette.
    if (kind == Z_KIND_INDEXED && dosRead(handle, palette, PALETTE_SIZE) != PALETTE_SIZE) {
        dosClose(handle);
        return false;
    }
    buildShadeMap(kind, palette, levelPictureHeader.mask);
    renderBackdrop(kind, handle, width, height);
    dosClose(handle);
    out->width = BACKDROP_WIDTH;
    out->height = BACKDROP_HEIGHT;
    out->rgb.resize(size_t(BACKDROP_WIDTH) * BACKDROP_HEIGHT * 3);
    // The shades are copied out of the shared backdropBuffer, so each preview owns its pixels.
    const uint8_t* shades = bitmapPixels(backdropBuffer);
    for (int i = 0; i < BACKDROP_WIDTH * BACKDROP_HEIGHT; i++) {
        // Shades outside the expected range are pulled to its ends, so the lowest maps to black
        // and the highest to 255.
        int level = std::clamp(shades[i] - SHADE_BASE, 0, SHADE_COUNT - 1);
        uint8_t grey = uint8_t(level * 255 / (SHADE_COUNT - 1));
        out->rgb[3 * size_t(i)] = out->rgb[3 * size_t(i) + 1] = out->rgb[3 * size_t(i) + 2] = grey;
    }
    return true;
}

const ToolDescription TOOL = {
    "pairpix-pictures",
    "usage: pairpix-pictures OUTDIR PREVIEWDIR\n"
    "Draws the pictures of the thirty built-in levels into OUTDIR/PICTURES/1.Z .. 30.Z\n"
    "and their contact sheets pictures.png and pictures-backdrop.png into PREVIEWDIR;\n"
    "the folders are made when missing.\n"};

}  // namespace

int main(int argc, char** argv) {
    int answered = answerStandardOption(TOOL, argc, argv);
    // A negative answer means that no standard option was handled and the normal run goes on;
    // otherwise it is the exit code.
    if (answered >= 0) return answered;
    if (argc != 3) return toolUsageError(TOOL);
    std::string folder = std::string(argv[1]) + "/PICTURES";
    std::string previews = argv[2];
    if (!makeOutputFolder(TOOL, folder) || !makeOutputFolder(TOOL, previews)) return 1;

    std::vector<ShownPicture> shown(PICTURE_COUNT), backdrops(PICTURE_COUNT);
    std::vector<std::string> labels, backdropLabels;
    int failures = 0;
    for (int n = 1; n <= PICTURE_COUNT; n++) {
        const PicturePlan& plan = PLANS[n - 1];
        auto started = std::chrono::steady_clock::now();
        Canvas canvas = plan.make(plan.width, plan.height);
        std::string path = folder + "/" + std::to_string(n) + ".Z";
        int result = writePicture(path, plan, canvas, &shown[size_t(n) - 1]);
        // The file is read back only after it was written successfully. If just the read-back
        // fails, the message below prints code 0.
        bool backdrop = result == 0 && renderBackdropPreview(path, &backdrops[size_t(n) - 1]);
        if (result != 0 || !backdrop) {
            std::fprintf(stderr, "pairpix-pictures: cannot write %s (%d)\n", path.c_str(), result);
            failures++;
            // A failed picture adds no label, which would shift the later ones; the return after
            // the loop keeps such lists from reaching writeSheet. The loop itself goes on, so one
            // run reports every failure.
            continue;
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%2d %-18s %dx%d kind %2d  green spread %5.1f  %.2f s\n", n, plan.title, plan.width,
                    plan.height, plan.kind, greenSpread(shown[size_t(n) - 1]), seconds);
        std::string size = std::to_string(plan.width) + "x" + std::to_string(plan.height);
        // Gives "1 Alpine dawn" for a plain 320 x 200 picture and "5 Balloon valley 24 640x480"
        // for a large true colour one.
        labels.push_back(std::to_string(n) + " " + plan.title + (plan.kind == Z_KIND_TRUE_COLOUR ? " 24" : "") +
                         (plan.width > 320 || plan.height > 200 ? " " + size : ""));
        backdropLabels.push_back(std::to_string(n) + " " + plan.title);
    }
    if (failures) return 1;
    // Backdrops get cells of their own size and are pasted at scale 1. The second sheet isn't
    // attempted if the first fails.
    bool sheets = writeSheet(previews + "/pictures.png", shown, 256, 160, labels) &&
                  writeSheet(previews + "/pictures-backdrop.png", backdrops, BACKDROP_WIDTH, BACKDROP_HEIGHT,
                             backdropLabels);
    if (!sheets) {
        std::fprintf(stderr, "pairpix-pictures: cannot write the contact sheets in %s\n", previews.c_str());
        return 1;
    }
    return 0;
}
