// Colour reduction: median cut over a 5-bit histogram, k-means refinement,
// palette snapped to the DAC's 6-bit levels, nearest-colour mapping with
// ordered or error-diffusion dithering.
#include <algorithm>

#include "pictures.h"

namespace {

// Turns a floating-point picture into at most 256 colours and one index per pixel. Colours are
// first gathered into bins, so that medianCut and refineByKMeans work on the used bins rather than
// on the pixels. The resulting palette is snapped to displayable levels before a pixel is mapped,
// because both the lookup and the diffused error must refer to the colours that will really be
// shown. Colours here run from 0 to 255, while the canvas holds 0 to 1.
constexpr int BINS_PER_CHANNEL = 32;
// A fixed number of rounds with no test for convergence, so the work is predictable.
constexpr int KMEANS_ROUNDS = 8;
// Indices are stored in one byte and the palette array holds 256 triples, so this cannot grow.
constexpr int PALETTE_COLOURS_USED = 256;

// Keeps sums instead of a mean, so bins merge by plain addition without losing their weights.
struct Bin {
    double r = 0, g = 0, b = 0;  // sums of the colours (0..255) that fell into the bin
    double count = 0;
};

struct Box {
    std::vector<int> bins;  // indices into the used bins
};

// Mean of one channel. The count must not be 0, which quantise ensures by passing on filled bins
// only.
float channel(const Bin& bin, int c) {
    double v = c == 0 ? bin.r : (c == 1 ? bin.g : bin.b);
    return float(v / bin.count);
}

// The box's widest channel and how much it is worth splitting.
void boxSpread(const Box& box, const std::vector<Bin>& bins, int* widest, double* score) {
    float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
    double weight = 0;
    for (int i : box.bins) {
        for (int c = 0; c < 3; c++) {
            low[c] = std::min(low[c], channel(bins[i], c));
            high[c] = std::max(high[c], channel(bins[i], c));
        }
        weight += bins[i].count;
    }
    // Green counts more: it carries the picture behind the board, and the eye sees it best.
    float range[3] = {(high[0] - low[0]) * 1.0f, (high[1] - low[1]) * 1.2f, (high[2] - low[2]) * 0.8f};
    *widest = int(std::max_element(range, range + 3) - range);
    *score = box.bins.size() < 2 ? -1 : double(range[*widest]) * std::sqrt(weight);
}

// Splits the highest-scoring box in two until there are enough, then averages each box by pixel
// count. It expects at least one bin. With few distinct colours it returns fewer entries than
// asked for.
std::vector<Rgb> medianCut(const std::vector<Bin>& bins, int colours) {
    std::vector<Box> boxes(1);
    for (int i = 0; i < int(bins.size()); i++) boxes[0].bins.push_back(i);
    while (int(boxes.size()) < colours) {
        int best = -1, bestChannel = 0;
        double bestScore = 0;
        for (int i = 0; i < int(boxes.size()); i++) {
            int widest;
            double score;
            boxSpread(boxes[i], bins, &widest, &score);
            if (score > bestScore) best = i, bestScore = score, bestChannel = widest;
        }
        // No box scores above 0, so what is left are single bins or boxes without any spread.
        if (best < 0) break;
        std::vector<int>& members = boxes[best].bins;
        std::sort(members.begin(), members.end(),
                  [&](int a, int b) { return channel(bins[a], bestChannel) < channel(bins[b], bestChannel); });
        double total = 0, half = 0;
        for (int i : members) total += bins[i].count;
        size_t cut = 0;
        while (cut + 1 < members.size() && half + bins[members[cut]].count < total / 2) half += bins[members[cut++]].count;
        // Both halves must keep a member, or an empty box would later divide by zero. The loop
        // stops short of the last one, and this covers a heavy first one: counts 5, 1, 1, 1 stop
        // at 0, which becomes 1.
        cut = std::max<size_t>(cut, 1);
        Box upper;
        upper.bins.assign(members.begin() + long(cut), members.end());
        members.resize(cut);
        // Must come last: members refers into boxes, and growing the vector may move its contents.
        boxes.push_back(upper);
    }
    std::vector<Rgb> palette;
    for (const Box& box : boxes) {
        Bin sum;
        for (int i : box.bins) sum.r += bins[i].r, sum.g += bins[i].g, sum.b += bins[i].b, sum.count += bins[i].count;
        palette.push_back({float(sum.r / sum.count), float(sum.g / sum.count), float(sum.b / sum.count)});
    }
    return palette;
}

// Squared and weighted by channel, so it serves for comparing distances, not as a length.
float distance2(Rgb a, Rgb b) {
    float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return 0.30f * dr * dr + 0.50f * dg * dg + 0.20f * db * db;
}

// Tries the whole palette; on a tie the lower index wins.
int nearest(const std::vector<Rgb>& palette, Rgb c) {
    int best = 0;
    float bestDistance = 1e30f;
    for (int i = 0; i < int(palette.size()); i++) {
        float d = distance2(palette[i], c);
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

void refineByKMeans(const std::vector<Bin>& bins, std::vector<Rgb>& palette) {
    for (int round = 0; round < KMEANS_ROUNDS; round++) {
        std::vector<Bin> sums(palette.size());
        for (const Bin& bin : bins) {
            Rgb mean = {float(bin.r / bin.count), float(bin.g / bin.count), float(bin.b / bin.count)};
            Bin& s = sums[size_t(nearest(palette, mean))];
            s.r += bin.r, s.g += bin.g, s.b += bin.b, s.count += bin.count;
        }
        for (size_t i = 0; i < palette.size(); i++) {
            // An entry that attracted no bin keeps its colour, which avoids dividing by 0 and
            // leaves the palette's size and order intact.
            if (sums[i].count > 0) palette[i] = {float(sums[i].r / sums[i].count), float(sums[i].g / sums[i].count), float(sums[i].b / sums[i].count)};
        }
    }
}

// An 8-bit component whose top six bits are the nearest DAC level, spread
// so that level 63 is 255.
uint8_t dacComponent(float value) {
    // For 128 the level is 32, stored as 32 * 4 + 2 = 130; level 63 gives 252 + 3 = 255.
    int level = int(std::lround(std::clamp(value, 0.0f, 255.0f) * 63.0f / 255.0f));
    return uint8_t(level * 4 + (level >> 4));
}

const float BAYER4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Nearest palette colour through a cache of 6-bit-per-channel colours.
struct NearestCache {
    // Held by reference, so the palette must outlive the cache and stay unchanged once find has
    // been called, or stored answers go stale.
    const std::vector<Rgb>& palette;
    // One slot for each of the 2^18 reduced colours, with -1 for not searched yet. Indices up to
    // 255 and that marker need more than 8 bits.
    std::vector<int16_t> cache = std::vector<int16_t>(size_t(1) << 18, int16_t(-1));
    int find(Rgb c) {
        int r = std::clamp(int(c.r) >> 2, 0, 63), g = std::clamp(int(c.g) >> 2, 0, 63), b = std::clamp(int(c.b) >> 2, 0, 63);
        int16_t& slot = cache[size_t((r << 12) | (g << 6) | b)];
        // Searches from the middle of the reduced colour rather than from c, so the answer does
        // not depend on which pixel asked first: a red of 130.7 becomes 32, searched as 130.
        if (slot < 0) slot = int16_t(nearest(palette, {r * 4 + 2.0f, g * 4 + 2.0f, b * 4 + 2.0f}));
        return slot;
    }
};

}  // namespace

IndexedPicture quantise(const Canvas& canvas, Dither dither, float strength) {
    // The shifts by 3, 5 and 10 below assume 32 bins per channel and must change with the
    // constant.
    std::vector<Bin> histogram(size_t(BINS_PER_CHANNEL) * BINS_PER_CHANNEL * BINS_PER_CHANNEL);
    std::vector<Rgb> pixels(canvas.pixels.size());
    for (size_t i = 0; i < pixels.size(); i++) {
        const Rgb& p = canvas.pixels[i];
        Rgb c = {clamp01(p.r) * 255, clamp01(p.g) * 255, clamp01(p.b) * 255};
        pixels[i] = c;
        int r = std::min(int(c.r) >> 3, 31), g = std::min(int(c.g) >> 3, 31), b = std::min(int(c.b) >> 3, 31);
        Bin& bin = histogram[size_t((r << 10) | (g << 5) | b)];
        bin.r += c.r, bin.g += c.g, bin.b += c.b, bin.count += 1;
    }
    std::vector<Bin> used;
    for (const Bin& bin : histogram) {
        if (bin.count > 0) used.push_back(bin);
    }
    std::vector<Rgb> palette = medianCut(used, PALETTE_COLOURS_USED);
    refineByKMeans(used, palette);

    IndexedPicture picture;
    picture.width = canvas.width;
    picture.height = canvas.height;
    for (size_t i = 0; i < palette.size(); i++) {
        picture.palette[3 * i] = dacComponent(palette[i].r);
        picture.palette[3 * i + 1] = dacComponent(palette[i].g);
        picture.palette[3 * i + 2] = dacComponent(palette[i].b);
        // From here the working palette equals the stored one. Entries beyond its size stay 0 in
        // the picture.
        palette[i] = {float(picture.palette[3 * i]), float(picture.palette[3 * i + 1]), float(picture.palette[3 * i + 2])};
    }
    NearestCache lookup{palette};
    picture.indices.assign(pixels.size(), 0);
    // One spare element at each end lets a pixel pass error to both neighbours without edge tests,
    // so column x is kept at x + 1.
    std::vector<Rgb> errorRow(size_t(canvas.width) + 2), nextErrorRow(size_t(canvas.width) + 2);
    for (int y = 0; y < canvas.height; y++) {
        // Diffusion runs odd rows backwards, so that error is not pushed to the same side
        // throughout.
        bool leftward = dither == DITHER_DIFFUSION && (y & 1);
        for (int step = 0; step < canvas.width; step++) {
            int x = leftward ? canvas.width - 1 - step : step;
            Rgb c = pixels[size_t(y) * canvas.width + x];
            if (dither == DITHER_ORDERED) {
                // Shifts all three channels alike by about -5.6 to 5.6 at full strength, close to
                // balanced around 0.
                float offset = (BAYER4[y & 3][x & 3] / 16.0f - 0.47f) * 12.0f * strength;
                c = c + Rgb{offset, offset, offset};
            } else if (dither == DITHER_DIFFUSION) {
                c = c + errorRow[size_t(x) + 1];
            }
            // Clamping before the error is taken keeps carried error from building up beyond the
            // displayable range.
            c = {std::clamp(c.r, 0.0f, 255.0f), std::clamp(c.g, 0.0f, 255.0f), std::clamp(c.b, 0.0f, 255.0f)};
            int index = lookup.find(c);
            picture.indices[size_t(y) * canvas.width + x] = uint8_t(index);
            if (dither != DITHER_DIFFUSION) continue;
            Rgb error = (c - palette[size_t(index)]) * strength;
            int ahead = leftward ? -1 : 1;
            // The shares 7, 3, 5 and 1 sum to 16, so the scaled error is passed on whole, apart
            // from what lands in the spare elements. The direction follows the row, so the largest
            // share reaches the pixel handled next.
            errorRow[size_t(x + ahead) + 1] = errorRow[size_t(x + ahead) + 1] + error * (7 / 16.0f);
            nextErrorRow[size_t(x - ahead) + 1] = nextErrorRow[size_t(x - ahead) + 1] + error * (3 / 16.0f);
            nextErrorRow[size_t(x) + 1] = nextErrorRow[size_t(x) + 1] + error * (5 / 16.0f);
            nextErrorRow[size_t(x + ahead) + 1] = nextErrorRow[size_t(x + ahead) + 1] + error * (1 / 16.0f);
        }
        // The row below becomes the current one; the old row is then cleared, or its error would
        // be applied again.
        std::swap(errorRow, nextErrorRow);
        std::fill(nextErrorRow.begin(), nextErrorRow.end(), Rgb{});
    }
    return picture;
}
