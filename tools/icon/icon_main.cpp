// pairpix-icon: the desktop icon, drawn from the game's own artwork: a pair
// of equal tile faces from RESOURCE.Z, the second in front of the first, on
// a 32 x 32 canvas, scaled to each icon size by nearest neighbour (hard
// pixel edges, no smoothing: whole pixels at 64, 128 and 256).
//
//   pairpix-icon RESOURCE.Z OUTDIR NAME   writes OUTDIR/SxS/apps/NAME.png
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/z_archive.h"
#include "stb_image_write.h"
#include "tool_cli.h"

namespace {

const ToolDescription TOOL = {
    "pairpix-icon",
    "usage: pairpix-icon RESOURCE.Z OUTDIR NAME\n"
    "Draws the desktop icon from the tile faces of RESOURCE.Z and writes it in\n"
    "every size as OUTDIR/SxS/apps/NAME.png.\n",
};

constexpr int CANVAS = 32;
constexpr int ICON_SIZES[] = {16, 32, 48, 64, 128, 256};
// The heart face; index 0 is the clear space around a face.
constexpr int FACE_ENTRY = FIRST_TILE_ENTRY + 40;
constexpr int FACE_CAPACITY = 4 + 64 * 64;
constexpr int BACK_X = 0, BACK_Y = 0;
constexpr int FRONT_X = 12, FRONT_Y = 6;

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct Canvas {
    int size = 0;
    std::vector<Rgba> pixels;
};

uint8_t widen(uint8_t sixBit) { return uint8_t((sixBit << 2) | (sixBit >> 4)); }

// Draws the face (a Bitmap with its 6-bit palette) at (x, y), index 0 clear.
void drawFace(Canvas& canvas, const uint8_t* bitmap, const uint8_t* palette, int x, int y) {
    int width = (bitmap[0] << 8) | bitmap[1];
    int height = (bitmap[2] << 8) | bitmap[3];
    for (int row = 0; row < height; row++) {
        for (int column = 0; column < width; column++) {
            uint8_t index = bitmap[4 + row * width + column];
            int cx = x + column, cy = y + row;
            if (index == 0 || cx < 0 || cy < 0 || cx >= canvas.size || cy >= canvas.size) continue;
            Rgba& pixel = canvas.pixels[size_t(cy) * canvas.size + cx];
            pixel = Rgba{widen(palette[3 * index]), widen(palette[3 * index + 1]), widen(palette[3 * index + 2]), 255};
        }
    }
}

// The face's outline colour: its right edge half way down (the tile's side).
Rgba edgeColour(const uint8_t* bitmap, const uint8_t* palette) {
    int width = (bitmap[0] << 8) | bitmap[1];
    int height = (bitmap[2] << 8) | bitmap[3];
    uint8_t index = bitmap[4 + (height / 2) * width + width - 1];
    return Rgba{widen(palette[3 * index]), widen(palette[3 * index + 1]), widen(palette[3 * index + 2]), 255};
}

// A line of the edge colour along the face's left and top sides, so that
// the front face stands apart from the one behind it.
void drawOutline(Canvas& canvas, const uint8_t* bitmap, const uint8_t* palette, int x, int y) {
    Rgba edge = edgeColour(bitmap, palette);
    int width = (bitmap[0] << 8) | bitmap[1];
    int height = (bitmap[2] << 8) | bitmap[3];
    for (int row = 0; row < height; row++) {
        for (int column = 0; column < width; column++) {
            if (bitmap[4 + row * width + column] == 0) continue;
            for (int shift = 0; shift < 2; shift++) {
                int cx = x + column - (shift == 0 ? 1 : 0), cy = y + row - (shift == 1 ? 1 : 0);
                if (cx < 0 || cy < 0 || cx >= canvas.size || cy >= canvas.size) continue;
                canvas.pixels[size_t(cy) * canvas.size + cx] = edge;
            }
        }
    }
}

// Nearest-neighbour: each pixel of the result takes the source pixel it
// falls in, so the edges stay hard at every size.
Canvas scaled(const Canvas& source, int size) {
    Canvas result;
    result.size = size;
    result.pixels.resize(size_t(size) * size);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            result.pixels[size_t(y) * size + x] = source.pixels[size_t(y * source.size / size) * source.size +
                                                               x * source.size / size];
        }
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    int answered = answerStandardOption(TOOL, argc, argv);
    if (answered >= 0) return answered;
    if (argc != 4) return toolUsageError(TOOL);
    std::vector<uint8_t> face(FACE_CAPACITY);
    uint8_t palette[PALETTE_SIZE];
    if (loadEntry(argv[1], FACE_ENTRY, palette, face.data(), FACE_CAPACITY) <= 0) {
        std::fprintf(stderr, "pairpix-icon: cannot read entry %d of %s\n", FACE_ENTRY, argv[1]);
        return 1;
    }
    Canvas canvas;
    canvas.size = CANVAS;
    canvas.pixels.resize(CANVAS * CANVAS);
    drawFace(canvas, face.data(), palette, BACK_X, BACK_Y);
    drawOutline(canvas, face.data(), palette, FRONT_X, FRONT_Y);
    drawFace(canvas, face.data(), palette, FRONT_X, FRONT_Y);
    for (int size : ICON_SIZES) {
        std::string folder = std::string(argv[2]) + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::string path = folder + "/" + argv[3] + ".png";
        Canvas icon = scaled(canvas, size);
        if (!makeOutputFolder(TOOL, folder)) return 1;
        if (!stbi_write_png(path.c_str(), size, size, 4, icon.pixels.data(), size * 4)) {
            std::fprintf(stderr, "pairpix-icon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
