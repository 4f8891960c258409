// The fit to the viewer, the colour look, and the two ways down: sampling
// and averaging in linear light, one row of the picture at a time.
#include "import/photo_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "resources/picture_viewer.h"

namespace {

constexpr int RGB = 3;
constexpr int COLOURS = 256;
constexpr int64_t VIEWER_BANDS = static_cast<int64_t>(std::size(pictureBands));

// ---- Sizes -----------------------------------------------------------------------------

// The largest size within `maxWidth` x `maxHeight` of the picture's aspect,
// never larger than the picture.
PictureSize fitWithin(int64_t width, int64_t height, int64_t maxWidth, int64_t maxHeight) {
    if (width <= maxWidth && height <= maxHeight) {
        return {static_cast<int32_t>(width), static_cast<int32_t>(height)};
    }
    int64_t w = maxWidth, h = maxHeight;
    if (width * maxHeight >= height * maxWidth) {
        h = (height * maxWidth + width / 2) / width;
    } else {
        w = (width * maxHeight + height / 2) / height;
    }
    return {static_cast<int32_t>(std::max<int64_t>(w, 1)), static_cast<int32_t>(std::max<int64_t>(h, 1))};
}

// The viewer holds a palette picture in its bands, whole rows in each.
bool inBands(PictureSize s) { return s.height <= VIEWER_BANDS * (PICTURE_BAND_SIZE / s.width); }

// ---- Pixels laid over black ------------------------------------------------------------

uint8_t overBlack(int value, int alpha) { return static_cast<uint8_t>((value * alpha + 127) / 255); }

inline void pixelAt(const DecodedPicture& p, int64_t index, uint8_t* rgb) {
    const uint8_t* in = p.pixels + index * p.channels;
    switch (p.channels) {
        case 1: rgb[0] = rgb[1] = rgb[2] = in[0]; break;
        case 2: rgb[0] = rgb[1] = rgb[2] = overBlack(in[0], in[1]); break;
        case 3: rgb[0] = in[0]; rgb[1] = in[1]; rgb[2] = in[2]; break;
        default:
            for (int c = 0; c < RGB; c++) rgb[c] = overBlack(in[c], in[3]);
            break;
    }
}

void copyOverBlack(const DecodedPicture& p, uint8_t* rgb) {
    int64_t count = static_cast<int64_t>(p.width) * p.height;
    for (int64_t i = 0; i < count; i++) pixelAt(p, i, rgb + RGB * i);
}

// ---- Linear light ---------------------------------------------------------------------

struct LightTables {
    float linear[COLOURS];
    float midpoint[COLOURS - 1];  // between neighbouring codes, for the way back
};

const LightTables& lightTables() {
    static LightTables tables = [] {
        LightTables t{};
        for (int c = 0; c < COLOURS; c++) {
            double v = c / 255.0;
            t.linear[c] = static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        for (int c = 0; c + 1 < COLOURS; c++) t.midpoint[c] = (t.linear[c] + t.linear[c + 1]) / 2;
        return t;
    }();
    return tables;
}

uint8_t toCode(const LightTables& t, float light) {
    return static_cast<uint8_t>(std::upper_bound(t.midpoint, t.midpoint + (COLOURS - 1), light) - t.midpoint);
}

// Where source pixel i of `from` falls among `to` new ones (to <= from):
// its first new pixel and the share it gives that one; the rest of it
// (share `next`) goes to the pixel after.
struct Span {
    int32_t first;
    float share;
    float next;
};

std::vector<Span> spansOf(int32_t from, int32_t to) {
    std::vector<Span> spans(static_cast<size_t>(from));
    for (int32_t i = 0; i < from; i++) {
        int64_t start = static_cast<int64_t>(i) * to;  // in units where a new pixel is `from` long
        int64_t first = start / from;
        int64_t inFirst = std::min<int64_t>((first + 1) * from, start + to) - start;
        spans[static_cast<size_t>(i)] = {static_cast<int32_t>(first), static_cast<float>(inFirst) / from,
                                         static_cast<float>(to - inFirst) / from};
    }
    return spans;
}

// One source row, averaged across into `line` (3 floats per new pixel).
void averageAcross(const DecodedPicture& p, int32_t y, const std::vector<Span>& across, const LightTables& t,
                   std::vector<float>& line) {
    std::fill(line.begin(), line.end(), 0.0f);
    int64_t rowStart = static_cast<int64_t>(y) * p.width;
    for (int32_t x = 0; x < p.width; x++) {
        uint8_t rgb[RGB];
        pixelAt(p, rowStart + x, rgb);
        const Span& s = across[static_cast<size_t>(x)];
        float* out = line.data() + static_cast<size_t>(RGB) * s.first;
        for (int c = 0; c < RGB; c++) out[c] += t.linear[rgb[c]] * s.share;
        if (s.next > 0) {
            for (int c = 0; c < RGB; c++) out[RGB + c] += t.linear[rgb[c]] * s.next;
        }
    }
}

void addShare(std::vector<float>& into, const std::vector<float>& line, float share) {
    for (size_t i = 0; i < into.size(); i++) into[i] += line[i] * share;
}

}  // namespace

PictureSize fitTrueColour(int32_t width, int32_t height) {
    return fitWithin(width, height, TRUE_COLOUR_VIEW_WIDTH, TRUE_COLOUR_VIEW_HEIGHT);
}

PictureSize fitPalette(int32_t width, int32_t height) {
    PictureSize size = fitWithin(width, height, VIEWER_MAX_WIDTH, VIEWER_MAX_HEIGHT);
    while (!inBands(size)) {
        size = fitWithin(width, height, std::max(size.width - 1, 1), std::max(size.height - 1, 1));
    }
    return size;
}

bool coloursStayApart(const DecodedPicture& p) {
    constexpr int SLOTS = 1024;  // a power of two, well above 256
    std::vector<uint32_t> slots(SLOTS, 0);  // colour + 1, 0 when empty
    std::vector<uint8_t> shades(1 << 18, 0);  // the 6-bit colours taken
    int found = 0;
    uint32_t last = 0;
    int64_t count = static_cast<int64_t>(p.width) * p.height;
    for (int64_t i = 0; i < count; i++) {
        uint8_t rgb[RGB];
        pixelAt(p, i, rgb);
        uint32_t colour = ((rgb[0] << 16) | (rgb[1] << 8) | rgb[2]) + 1;
        if (colour == last) continue;
        last = colour;
        uint32_t slot = ((colour - 1) * 2654435761u) >> 22;
        while (slots[slot] != 0 && slots[slot] != colour) slot = (slot + 1) & (SLOTS - 1);
        if (slots[slot] == colour) continue;
        uint32_t shade = ((rgb[0] >> 2) << 12) | ((rgb[1] >> 2) << 6) | (rgb[2] >> 2);
        if (found == COLOURS || shades[shade]) return false;
        shades[shade] = 1;
        slots[slot] = colour;
        found++;
    }
    return true;
}

void sampleDown(const DecodedPicture& p, PictureSize size, uint8_t* rgb) {
    if (size.width == p.width && size.height == p.height) return copyOverBlack(p, rgb);
    for (int32_t j = 0; j < size.height; j++) {
        int64_t y = (2 * static_cast<int64_t>(j) + 1) * p.height / (2 * static_cast<int64_t>(size.height));
        for (int32_t i = 0; i < size.width; i++) {
            int64_t x = (2 * static_cast<int64_t>(i) + 1) * p.width / (2 * static_cast<int64_t>(size.width));
            pixelAt(p, y * p.width + x, rgb + RGB * (static_cast<int64_t>(j) * size.width + i));
        }
    }
}

void averageDown(const DecodedPicture& p, PictureSize size, uint8_t* rgb) {
    if (size.width == p.width && size.height == p.height) return copyOverBlack(p, rgb);
    const LightTables& t = lightTables();
    std::vector<Span> across = spansOf(p.width, size.width);
    std::vector<Span> down = spansOf(p.height, size.height);
    size_t rowFloats = static_cast<size_t>(RGB) * (size.width + 1);  // one spare pixel for the last span's rest
    std::vector<float> line(rowFloats), current(rowFloats, 0.0f), next(rowFloats, 0.0f);
    int32_t row = 0;
    for (int32_t y = 0; y < p.height; y++) {
        averageAcross(p, y, across, t, line);
        const Span& s = down[static_cast<size_t>(y)];
        addShare(current, line, s.share);
        if (s.next > 0) addShare(next, line, s.next);
        // The new row is done once no later source row reaches into it.
        bool done = y + 1 == p.height || down[static_cast<size_t>(y) + 1].first > row;
        if (!done) continue;
        uint8_t* out = rgb + static_cast<int64_t>(RGB) * size.width * row;
        for (int32_t i = 0; i < RGB * size.width; i++) out[i] = toCode(t, current[static_cast<size_t>(i)]);
        std::swap(current, next);
        std::fill(next.begin(), next.end(), 0.0f);
        row++;
        if (row >= size.height) break;
    }
}
