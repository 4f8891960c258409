// pairpix-import-sheet: a contact sheet of pictures as the import makes
// them, for checking by eye that photographs come out right (their colours,
// their orientation, their scaling, transparency over black).
//
//   pairpix-import-sheet --samples FOLDER         writes sample pictures
//   pairpix-import-sheet SHEET.png PICTURE...     converts and lays them out
//
// The samples are drawn here (a large scene that must be scaled down, the
// same turned by an EXIF orientation, a picture with transparency, one of
// few colours, a grey photograph) so that the build can always make a sheet;
// real photographs are added by naming them. Each picture is converted with
// the game's own conversion, read back from its container and shrunk into
// its tile by averaging; the tiles follow in the order given, three a row,
// and a line per picture on the standard output tells its kind and size.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "import/conversion.h"
#include "platform/dos_file.h"
#include "platform/image_file.h"
#include "resources/z_archive.h"
#include "stb_image_write.h"
#include "tool_cli.h"

namespace {

const ToolDescription TOOL = {
    "pairpix-import-sheet",
    "usage: pairpix-import-sheet --samples FOLDER\n"
    "       pairpix-import-sheet SHEET.png PICTURE...\n"
    "Writes the sample pictures into FOLDER, or converts each PICTURE as the level\n"
    "manager's import does and lays them out on the contact sheet SHEET.png.\n",
    "--samples"};

constexpr int TILE_WIDTH = 400;
constexpr int TILE_HEIGHT = 300;
constexpr int GAP = 12;
constexpr int COLUMNS = 3;
constexpr uint8_t BACKGROUND = 70;  // a mid grey, so that black shows as black

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// ---- Samples -------------------------------------------------------------------------

// A landscape: sky, sun, hills and a lake with ripples.
Picture scene(int width, int height) {
    Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(3) * width * height)};
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            double hill = 0.55 + 0.08 * std::sin(u * 9.0) + 0.05 * std::sin(u * 23.0 + 1.0);
            double sun = (u - 0.72) * (u - 0.72) + (v - 0.25) * (v - 0.25) * 0.6;
            uint8_t* out = p.rgb.data() + 3 * (static_cast<size_t>(y) * width + x);
            if (v > 0.8) {
                double ripple = 0.5 + 0.5 * std::sin(v * 400.0 + std::sin(u * 40.0));
                out[0] = static_cast<uint8_t>(30 + 40 * ripple);
                out[1] = static_cast<uint8_t>(70 + 50 * ripple);
                out[2] = static_cast<uint8_t>(140 + 60 * ripple);
            } else if (v > hill) {
                out[0] = static_cast<uint8_t>(40 + 60 * (v - hill));
                out[1] = static_cast<uint8_t>(110 + 100 * (1 - v));
                out[2] = static_cast<uint8_t>(35);
            } else if (sun < 0.004) {
                out[0] = 255, out[1] = 230, out[2] = 120;
            } else {
                out[0] = static_cast<uint8_t>(90 + 120 * v);
                out[1] = static_cast<uint8_t>(150 + 80 * v);
                out[2] = static_cast<uint8_t>(235 - 30 * v);
            }
        }
    }
    return p;
}

// An EXIF block with one orientation entry, put after the JPEG's first marker.
bool addOrientation(const std::string& path, int orientation) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    std::vector<uint8_t> jpeg;
    for (int c; (c = std::fgetc(in)) != EOF;) jpeg.push_back(static_cast<uint8_t>(c));
    std::fclose(in);
    if (jpeg.size() < 2) return false;
    const uint8_t segment[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
                               0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, static_cast<uint8_t>(orientation), 0, 0, 0, 0, 0, 0};
    jpeg.insert(jpeg.begin() + 2, segment, segment + sizeof segment);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    bool written = std::fwrite(jpeg.data(), 1, jpeg.size(), out) == jpeg.size();
    return std::fclose(out) == 0 && written;
}

bool writeSamples(const std::string& folder) {
    Picture large = scene(4500, 3000);
    bool ok = stbi_write_jpg((folder + "/scene-4500x3000.jpg").c_str(), large.width, large.height, 3,
                             large.rgb.data(), 90) != 0;
    Picture small = scene(900, 600);
    ok = ok && stbi_write_jpg((folder + "/scene-turned-6.jpg").c_str(), small.width, small.height, 3,
                              small.rgb.data(), 90) != 0;
    ok = ok && addOrientation(folder + "/scene-turned-6.jpg", 6);
    std::vector<uint8_t> rgba;
    for (int i = 0; i < small.width * small.height; i++) {
        int x = i % small.width, y = i / small.width;
        int dx = x - small.width / 2, dy = y - small.height / 2;
        bool inside = dx * dx + dy * dy < 250 * 250;
        rgba.insert(rgba.end(), small.rgb.begin() + 3 * i, small.rgb.begin() + 3 * i + 3);
        rgba.push_back(inside ? 255 : static_cast<uint8_t>(x * 255 / small.width));
    }
    ok = ok && stbi_write_png((folder + "/scene-alpha.png").c_str(), small.width, small.height, 4, rgba.data(),
                              small.width * 4) != 0;
    std::vector<uint8_t> bands;
    for (int i = 0; i < 600 * 400; i++) {
        int k = ((i % 600) / 50 + (i / 600) / 50) % 8;
        bands.insert(bands.end(), {static_cast<uint8_t>(k * 36), static_cast<uint8_t>(255 - k * 30), 90});
    }
    ok = ok && stbi_write_png((folder + "/bands-8-colours.png").c_str(), 600, 400, 3, bands.data(), 600 * 3) != 0;
    std::vector<uint8_t> grey;
    for (size_t i = 0; i < small.rgb.size(); i += 3) grey.push_back(small.rgb[i + 1]);
    ok = ok && stbi_write_jpg((folder + "/scene-grey.jpg").c_str(), small.width, small.height, 1, grey.data(), 90);
    return ok;
}

// ---- Reading a converted picture back ------------------------------------------------

bool readContainer(const char* name, Picture* picture, int* kind) {
    int handle = dosOpen(name, DOS_READ);
    if (handle < 0) return false;
    ZArchive archive;
    ZEntryHeader header;
    bool ok = readArchiveHeader(handle, &archive) == 0 && seekEntry(handle, 1, &header) == 0 &&
              (header.kind == Z_KIND_INDEXED || header.kind == Z_KIND_TRUE_COLOUR);
    uint8_t palette[PALETTE_SIZE] = {};
    if (ok && header.kind == Z_KIND_INDEXED) {
        ok = dosRead(handle, palette, PALETTE_SIZE) == PALETTE_SIZE;
        applyMask(palette, PALETTE_SIZE, header.mask);
    }
    int32_t rowLength = entryRowLength(header);
    std::vector<uint8_t> row(static_cast<size_t>(rowLength));
    picture->width = header.width;
    picture->height = header.height;
    picture->rgb.clear();
    for (int y = 0; ok && y < header.height; y++) {
        ok = dosRead(handle, row.data(), rowLength) == rowLength;
        applyMask(row.data(), rowLength, header.mask);
        for (int x = 0; ok && x < header.width; x++) {
            if (header.kind == Z_KIND_INDEXED) {
                picture->rgb.insert(picture->rgb.end(), palette + 3 * row[x], palette + 3 * row[x] + 3);
            } else {
                picture->rgb.insert(picture->rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
            }
        }
    }
    dosClose(handle);
    *kind = header.kind;
    return ok;
}

// ---- The sheet ---------------------------------------------------------------------------

// The picture shrunk (never enlarged) into the tile at (left, top), centred,
// each tile pixel the average of the picture pixels it covers.
void drawTile(const Picture& p, RgbImage& sheet, int left, int top) {
    double scale = std::min(1.0, std::min(static_cast<double>(TILE_WIDTH) / p.width,
                                          static_cast<double>(TILE_HEIGHT) / p.height));
    int width = std::max(1, static_cast<int>(p.width * scale)), height = std::max(1, static_cast<int>(p.height * scale));
    int x0 = left + (TILE_WIDTH - width) / 2, y0 = top + (TILE_HEIGHT - height) / 2;
    for (int ty = 0; ty < height; ty++) {
        int sy0 = ty * p.height / height, sy1 = std::max(sy0 + 1, (ty + 1) * p.height / height);
        for (int tx = 0; tx < width; tx++) {
            int sx0 = tx * p.width / width, sx1 = std::max(sx0 + 1, (tx + 1) * p.width / width);
            long sum[3] = {0, 0, 0};
            for (int sy = sy0; sy < sy1; sy++) {
                for (int sx = sx0; sx < sx1; sx++) {
                    for (int c = 0; c < 3; c++) sum[c] += p.rgb[3 * (static_cast<size_t>(sy) * p.width + sx) + c];
                }
            }
            long count = static_cast<long>(sy1 - sy0) * (sx1 - sx0);
            uint8_t* out = sheet.pixels.data() + 3 * (static_cast<size_t>(y0 + ty) * sheet.width + x0 + tx);
            for (int c = 0; c < 3; c++) out[c] = static_cast<uint8_t>(sum[c] / count);
        }
    }
}

int makeSheet(const char* sheetName, char** pictures, int count) {
    int rows = (count + COLUMNS - 1) / COLUMNS;
    RgbImage sheet;
    sheet.width = GAP + COLUMNS * (TILE_WIDTH + GAP);
    sheet.height = GAP + rows * (TILE_HEIGHT + GAP);
    sheet.pixels.assign(static_cast<size_t>(3) * sheet.width * sheet.height, BACKGROUND);
    int failures = 0;
    for (int i = 0; i < count; i++) {
        const char* target = "import-sheet.$z$";
        int code = convertPictureWithCode(pictures[i], target);
        Picture picture;
        int kind = 0;
        if (code != CONVERTED || !readContainer(target, &picture, &kind)) {
            std::printf("%2d  %s: conversion failed, code %d\n", i + 1, pictures[i], code);
            failures++;
            continue;
        }
        std::printf("%2d  %s: kind %d, %d x %d\n", i + 1, pictures[i], kind, picture.width, picture.height);
        drawTile(picture, sheet, GAP + (i % COLUMNS) * (TILE_WIDTH + GAP), GAP + (i / COLUMNS) * (TILE_HEIGHT + GAP));
    }
    dosDelete("import-sheet.$z$");
    if (!writePng(sheetName, sheet)) {
        std::fprintf(stderr, "pairpix-import-sheet: cannot write %s\n", sheetName);
        return 1;
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int answered = answerStandardOption(TOOL, argc, argv);
    if (answered >= 0) return answered;
    if (argc == 3 && std::strcmp(argv[1], "--samples") == 0) {
        if (makeOutputFolder(TOOL, argv[2]) && writeSamples(argv[2])) return 0;
        std::fprintf(stderr, "pairpix-import-sheet: cannot write the samples into %s\n", argv[2]);
        return 1;
    }
    if (argc < 3 || argv[1][0] == '-') return toolUsageError(TOOL);
    if (!makeFolderOfFile(TOOL, argv[1])) return 1;
    return makeSheet(argv[1], argv + 2, argc - 2);
}
