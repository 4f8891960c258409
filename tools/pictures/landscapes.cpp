// Landscapes: mountains, a lake, dunes, a forest, an archipelago seen from
// above, a moonlit night, an autumn valley, the northern lights, farmland,
// tulip fields.
#include <algorithm>

#include "pictures.h"

namespace {

// A vertical sky gradient: t = 0 at the top, 1 at y = horizon.
void paintSky(Canvas& canvas, const std::vector<ColourStop>& stops, float horizon) {
    for (int y = 0; y < canvas.height; y++) {
        // Samples at the middle of the row. Rows below the horizon pass t above 1, and the callers
        // paint land or water over them.
        Rgb c = gradient(stops, (y + 0.5f) / horizon);
        for (int x = 0; x < canvas.width; x++) canvas.at(x, y) = c;
    }
}

// Adds a warm glow around (cx, cy) falling off over `reach` pixels.
void addGlow(Canvas& canvas, float cx, float cy, float reach, Rgb colour, float strength) {
    // Colour is added to what is already there, so the glow must come after the sky and before
    // whatever should stand in front of it. At a distance of `reach` about 37% of the strength is
    // left; the factor 1.2 on the vertical distance makes the glow wider than it is tall.
    for (int y = 0; y < canvas.height; y++) {
        for (int x = 0; x < canvas.width; x++) {
            float d = std::hypot(x - cx, (y - cy) * 1.2f);
            canvas.at(x, y) = canvas.at(x, y) + colour * (strength * std::exp(-d / reach));
        }
    }
}

// The top line of a range: baseY plus a midpoint-displacement skyline
// scaled to +-amplitude.
std::vector<float> ridgeLine(int width, uint64_t seed, float roughness, float baseY, float amplitude) {
    Rng rng(seed);
    std::vector<float> line = midpointLine(width, rng, roughness);
    float low = *std::min_element(line.begin(), line.end());
    float high = *std::max_element(line.begin(), line.end());
    // Stretches the line so that its extremes land exactly on the limits. As y grows downwards,
    // the highest value gets the smallest y: with baseY 100 and amplitude 20 the peak is at 80 and
    // the lowest point at 120. The 1e-6 keeps a completely flat line from dividing by zero; such a
    // line ends up at baseY + amplitude.
    for (float& v : line) v = baseY - amplitude * ((v - low) / std::max(high - low, 1e-6f) * 2 - 1);
    return line;
}

// Fills each column below the ridge with shade(x, y, depth below the top,
// slope of the top), the top edge anti-aliased.
template <typename Shade>
void paintRange(Canvas& canvas, const std::vector<float>& top, Shade shade) {
    // `top` needs an entry for each canvas column. Columns are filled down to the bottom edge, so
    // a range hides everything painted earlier below its skyline: scenes must paint from far to
    // near. A column whose top lies below the canvas is left alone.
    for (int x = 0; x < canvas.width; x++) {
        // The neighbours are clamped at the picture's sides. A positive slope means that the
        // skyline drops towards the right, because y grows downwards.
        float left = top[size_t(std::max(x - 1, 0))], right = top[size_t(std::min(x + 1, canvas.width - 1))];
        float slope = (right - left) / 2;
        int y0 = std::max(int(std::floor(top[size_t(x)])), 0);
        for (int y = y0; y < canvas.height; y++) {
            // Only the crest pixel is partly covered: with a top of 10.3, row 10 gets 0.7 and row
            // 11 gets 1. For that row the depth handed to `shade` is -0.3, so shaders must cope
            // with depths slightly below zero.
            float cover = clamp01(y + 1 - top[size_t(x)]);
            blendPixel(canvas, x, y, shade(x, y, y - top[size_t(x)], slope), cover);
        }
    }
}

// A fir: tiers of triangles on a short trunk, its foot at (x, baseY).
void drawFir(Canvas& canvas, float x, float baseY, float height, Rgb colour) {
    float w = height * 0.36f;
    fillPolygon(canvas, {{x - w * 0.08f, baseY}, {x + w * 0.08f, baseY}, {x + w * 0.08f, baseY - height * 0.2f}, {x - w * 0.08f, baseY - height * 0.2f}}, colour);
    // Each tier starts 0.21 of the height above the last but is 0.38 tall, so the triangles
    // overlap and leave no gaps. The top one starts at 0.75 and ends at 1.13, which makes the tree
    // 13% taller than `height`.
    for (int tier = 0; tier < 4; tier++) {
        float bottom = baseY - height * (0.12f + 0.21f * tier);
        float tierW = w * (1.0f - 0.2f * tier);
        float apex = bottom - height * 0.38f;
        fillPolygon(canvas, {{x - tierW, bottom}, {x + tierW, bottom}, {x, apex}}, colour);
    }
}

// Mirrors the picture above `shore` into the water below it, rippled and
// tinted.
void reflect(Canvas& canvas, int shore, Rgb water, float tint, uint32_t seed) {
    // The mirror image is read from a copy, since the ripple can push a sample down to the shore
    // row, which by then may already be water. Everything from `shore` down is overwritten, so
    // scenes must finish what is to be mirrored before this call and draw things in front of the
    // water after it.
    Canvas above = canvas;
    for (int y = shore; y < canvas.height; y++) {
        float depth = float(y - shore) / float(canvas.height - shore);
        for (int x = 0; x < canvas.width; x++) {
            float ripple = noise2(x * 0.02f, y * 0.35f, seed) * (1.5f + 5 * depth);
            // Row `shore` mirrors row shore - 1, the next one shore - 2, and so on, shifted by the
            // ripple. When the water is taller than the picture above it, sy would go negative and
            // is held at the top row.
            float sy = 2.0f * shore - y - 1 + ripple * 0.6f;
            Rgb c = sampleBilinear(above, x + ripple, std::max(sy, 0.0f));
            float streak = noise2(x * 0.03f, y * 0.9f, seed + 7);
            // The water colour gains weight from `tint` at the shore to nearly tint + 0.25 at the
            // bottom edge, so the reflection grows weaker towards the viewer.
            c = mix(c, water, tint + 0.25f * depth) * (0.9f + 0.12f * streak);
            canvas.at(x, y) = c;
        }
    }
}

void addStars(Canvas& canvas, int count, float maxY, uint64_t seed) {
    Rng rng(seed);
    for (int i = 0; i < count; i++) {
        float x = rng.uniform(0, float(canvas.width)), y = rng.uniform(0, maxY);
        float b = rng.uniform(0, 1);
        // Cubing an even spread leaves most stars faint. Only a draw above about 0.84 gives b >
        // 0.6, so roughly one star in six gets the small cross below. Its arms weaken outwards:
        // for b = 1 they are 0.3 at one pixel and 0.15 at two.
        b = b * b * b;
        Rgb c = mix(hex(0xBFD4FF), hex(0xFFF2D8), rng.uniform(0, 1));
        splat(canvas, x, y, c, 0.35f + 0.65f * b);
        if (b > 0.6f) {
            for (int d = 1; d <= 2; d++) {
                float a = (b - 0.5f) * 0.6f / d;
                splat(canvas, x + d, y, c, a), splat(canvas, x - d, y, c, a);
                splat(canvas, x, y + d, c, a), splat(canvas, x, y - d, c, a);
            }
        }
    }
}

// The light on a rock face: ridged relief lit from the side (`fromLeft`
// -1 or 1), with the skyline's own slope near the crest. 0..1.
float rockLight(int x, int y, float depth, float slope, float size, uint32_t seed, float fromLeft) {
    float u = x / size, v = y / (size * 1.4f);
    // One pixel in noise units, so the relief compares the rock one pixel to the left with one
    // pixel to the right.
    float step = 1.0f / size;
    float relief = ridged(u - step, v, seed, 5) - ridged(u + step, v, seed, 5);
    float crest = -slope * fromLeft * std::exp(-depth / 14.0f);
    // 0.5 is the neutral light of a flat face. A pixel step covers less of the noise when `size`
    // is large, so the difference shrinks; multiplying by size makes up for it. The crest term
    // fades with depth, leaving the relief alone to light the lower slopes.
    return clamp01(0.5f + relief * 2.2f * size / 20.0f * fromLeft + crest * 0.6f);
}

// The slope of a skyline averaged over `radius` columns each side: a face
// lit by it shades smoothly across, where the slope of single columns of a
// rough line would streak it.
std::vector<float> smoothSlopes(const std::vector<float>& top, int radius) {
    int width = int(top.size());
    std::vector<float> slopes(top.size());
    for (int x = 0; x < width; x++) {
        float left = top[size_t(std::max(x - radius, 0))], right = top[size_t(std::min(x + radius, width - 1))];
        // The divisor stays 2 * radius even where the window is cut off at the sides, so slopes
        // flatten there: with radius 6, column 0 sees six columns but divides by twelve. The
        // radius must be at least 1.
        slopes[size_t(x)] = (right - left) / float(2 * radius);
    }
    return slopes;
}

// A spruce: a slender cone whose edge is cut into drooping tiers of
// branches, filled row by row with soft edges, its foot at (x, baseY).
void drawSpruce(Canvas& canvas, float x, float baseY, float height, Rgb colour, uint32_t seed) {
    float top = baseY - height, w = height * 0.24f;
    // The number of tiers comes from a hash of the position and seed, not from a random generator,
    // so drawing a tree takes nothing from the caller's random sequence.
    int tiers = 5 + int(hashLattice(int(x * 8), int(baseY), seed) % 3);
    for (int y = int(std::floor(top)); y <= int(baseY); y++) {
        float t = clamp01((y + 0.5f - top) / height);
        // Rises from 0 to 1 within each tier and then drops back, which gives the jagged outline.
        // With five tiers, t = 0.19 gives 0.95 and a width factor of 0.98, while t = 0.21 gives
        // 0.05 and 0.64.
        float tier = std::fmod(t * tiers, 1.0f);
        float half = w * std::pow(t, 0.85f) * (0.62f + 0.38f * tier);
        half += 0.6f * noise2(y * 0.7f, x, seed);
        // Near the foot the crown is narrowed to the trunk. For a height of 20, w is 4.8, so the
        // trunk is at most about 1.2 pixels to each side.
        if (t > 0.93f) half = std::min(half, w * 0.12f + 0.6f);  // the trunk
        for (int px = int(std::floor(x - half - 1)); px <= int(x + half + 1); px++) {
            float cover = clamp01(half + 0.5f - std::fabs(px + 0.5f - x));
            // Softens the tip as `cover` softens the sides: the first row counts only for the part
            // of it that lies below `top`.
            float rowCover = clamp01(y + 1 - top);
            blendPixel(canvas, px, y, colour, cover * rowCover);
        }
    }
}

}  // namespace

Canvas makeAlpineDawn(int width, int height) {
    Canvas canvas(width, height);
    float h = float(height);
    paintSky(canvas, {{0, hex(0x1C2A5E)}, {0.45f, hex(0x5C6FAE)}, {0.78f, hex(0xE8A27E)}, {1, hex(0xFFDCA8)}}, h * 0.62f);
    addGlow(canvas, width * 0.72f, h * 0.6f, 45, hex(0xFFB070), 0.5f);
    // Noise stretched far more across than down gives long flat streaks of cloud. The factor on
    // the cloud amount reaches zero at half the height, so the loop's last row leaves no visible
    // edge.
    for (int y = 0; y < int(h * 0.5f); y++) {
        for (int x = 0; x < width; x++) {
            float d = fbm(x / 110.0f, y / 14.0f, 11, 5) + 0.1f;
            float cloud = smoothstep(0.05f, 0.4f, d) * (1 - y / (h * 0.5f));
            canvas.at(x, y) = mix(canvas.at(x, y), mix(hex(0xFFC0B0), hex(0x8A6A9A), y / (h * 0.5f)), cloud * 0.7f);
        }
    }
    std::vector<float> peaks = ridgeLine(width, 21, 0.56f, h * 0.33f, h * 0.16f);
    paintRange(canvas, peaks, [&](int x, int y, float depth, float slope) {
        float light = rockLight(x, y, depth, slope, 16, 3, 1);
        // The last term follows the skyline: a high peak has a small y, so less is subtracted and
        // its snow line lies lower on the picture, giving it more snow.
        float snowLine = h * 0.42f + 10 * fbm(x / 30.0f, 0, 4, 3) - peaks[size_t(x)] * 0.1f;
        Rgb rock = mix(hex(0x3A3A62), hex(0x8A7898), light);
        Rgb snow = mix(hex(0x8E98C8), hex(0xFFE6DA), light);
        // The edges are given from high to low, so the result falls from snow to rock as y grows.
        // The ridged noise has the same seed, octaves and scale as in rockLight for size 16 (16 *
        // 1.4 = 22.4), so the snow's edge follows the lit relief. Change the size or seed there
        // and these numbers must follow.
        float isSnow = smoothstep(snowLine + 4, snowLine - 4, float(y) + 14 * ridged(x / 16.0f, y / 22.4f, 3, 5) - 7);
        Rgb c = mix(rock, snow, isSnow);
        return mix(c, hex(0xB8A8C8), clamp01(depth / (h * 0.35f)) * 0.6f);
    });
    std::vector<float> middle = ridgeLine(width, 22, 0.5f, h * 0.53f, h * 0.07f);
    paintRange(canvas, middle, [&](int x, int y, float depth, float slope) {
        float light = rockLight(x, y, depth, slope, 22, 6, 1);
        Rgb c = mix(hex(0x323A66), hex(0x6A6A94), light);
        return mix(c, hex(0xA898B8), clamp01(depth / (h * 0.3f)) * 0.5f);
    });
    std::vector<float> hills = ridgeLine(width, 23, 0.45f, h * 0.7f, h * 0.05f);
    paintRange(canvas, hills, [&](int x, int y, float depth, float) {
        float t = 0.5f + 0.5f * fbm(x / 5.0f, y / 5.0f, 7, 3);
        return mix(mix(hex(0x1C3428), hex(0x3A5A3A), t), hex(0x14241C), clamp01(depth / 40));
    });
    Rng rng(24);
    for (int i = 0; i < 70; i++) {
        float x = rng.uniform(0, float(width));
        // The foot is set a few pixels below the skyline, so the firs stand on the near side of
        // the hill. The clamp keeps the index valid if x comes out at the right border.
        float base = hills[size_t(std::clamp(int(x), 0, width - 1))] + rng.uniform(2, 14);
        drawFir(canvas, x, base, rng.uniform(10, 22), mix(hex(0x0C1C16), hex(0x1C3024), rng.uniform(0, 1)));
    }
    std::vector<float> meadow = ridgeLine(width, 25, 0.4f, h * 0.86f, h * 0.03f);
    paintRange(canvas, meadow, [&](int x, int y, float depth, float) {
        float t = 0.5f + 0.5f * fbm(x / 4.0f, y / 2.0f, 8, 3);
        Rgb c = mix(hex(0x3E6A2E), hex(0x8AA24A), t * clamp01(1 - depth / 30));
        return mix(c, hex(0xE0A870), 0.15f * clamp01(1 - depth / 20));
    });
    return canvas;
}

Canvas makeMountainLake(int width, int height) {
    Canvas canvas(width, height);
    float h = float(height);
    int shore = int(h * 0.58f);
    paintSky(canvas, {{0, hex(0x2A64B8)}, {0.6f, hex(0x78A8DC)}, {1, hex(0xD4E6F2)}}, float(shore));
    for (int y = 0; y < shore; y++) {
        for (int x = 0; x < width; x++) {
            float d = fbm(x / 60.0f, y / 22.0f, 31, 6);
            // The threshold tightens downwards, so clouds thin out towards the horizon: the noise
            // gets +0.2 in the top row but about -0.26 at the shore, where y / h is 0.58.
            float cloud = smoothstep(0.0f, 0.35f, d - y / h * 0.8f + 0.2f);
            // Compares the cloud density here with that four pixels lower. Equal densities give
            // 0.7; a denser spot than the one below turns whiter, a thinner one greyer, which
            // gives the clouds some volume.
            float lit = clamp01(0.7f + 2.0f * (d - fbm(x / 60.0f, (y + 4) / 22.0f, 31, 6)));
            canvas.at(x, y) = mix(canvas.at(x, y), mix(hex(0x9AA8BC), hex(0xFFFFFF), lit), cloud * 0.9f);
        }
    }
    std::vector<float> peaks = ridgeLine(width, 32, 0.55f, h * 0.3f, h * 0.14f);
    paintRange(canvas, peaks, [&](int x, int y, float depth, float slope) {
        float light = rockLight(x, y, depth, slope, 14, 33, -1);
        // 14 * 1.4 = 19.6 and seed 33 repeat the relief that rockLight uses above, so snow and
        // light follow the same ridges.
        float snowy = smoothstep(h * 0.37f, h * 0.31f, y + 8 * fbm(x / 20.0f, 0, 34, 3) + 12 * ridged(x / 14.0f, y / 19.6f, 33, 5) - 6);
        Rgb c = mix(mix(hex(0x4A5468), hex(0x9AA0AA), light), mix(hex(0xA8B8D8), hex(0xFFFFFF), light), snowy);
        return mix(c, hex(0xA8C0D8), clamp01(depth / 60) * 0.4f);
    });
    std::vector<float> forest = ridgeLine(width, 36, 0.5f, h * 0.5f, h * 0.05f);
    paintRange(canvas, forest, [&](int x, int y, float depth, float) {
        float t = 0.5f + 0.5f * ridged(x / 4.0f, y / 6.0f, 37, 3);
        return mix(mix(hex(0x1E3A26), hex(0x4A7040), t), hex(0x1A2E20), clamp01(depth / 30));
    });
    Rng rng(38);
    for (int i = 0; i < 110; i++) {
        float x = rng.uniform(0, float(width));
        float base = std::max(forest[size_t(std::clamp(int(x), 0, width - 1))] + rng.uniform(3, 10), h * 0.5f);
        // Keeps the trees' feet at or above the waterline; anything lower would be replaced by the
        // reflection.
        base = std::min(base, float(shore));
        drawFir(canvas, x, base, rng.uniform(8, 20), mix(hex(0x10241A), hex(0x2A4A30), rng.uniform(0, 1)));
    }
    for (int x = 0; x < width; x++) {
        // A thin strip of bank, half blended over the forest in the last three rows above the
        // water. As it is drawn before reflect, it shows up mirrored too.
        for (int y = shore - 3; y < shore; y++) blendPixel(canvas, x, y, hex(0x6A6248), 0.5f);
    }
    reflect(canvas, shore, hex(0x1E4A6A), 0.3f, 39);
    std::vector<float> bank = ridgeLine(width, 40, 0.5f, h * 0.97f, h * 0.08f);
    // From 35% of the width on, the bank sinks 0.6 pixels per column, so it slips out of the
    // bottom of the picture and leaves open water on the right. With a width of 320 it starts at
    // column 112, and column 212 is already 60 pixels lower. The blades below are kept to the part
    // that stays level.
    for (int x = 0; x < width; x++) bank[size_t(x)] += std::max(0.0f, float(x - width * 0.35f)) * 0.6f;
    paintRange(canvas, bank, [&](int x, int y, float depth, float) {
        float t = 0.5f + 0.5f * fbm(x / 3.0f, y / 2.0f, 41, 3);
        return mix(mix(hex(0x2E4A22), hex(0x7A9A48), t), hex(0x1E2E16), clamp01(depth / 25));
    });
    for (int i = 0; i < 40; i++) {
        float x = rng.uniform(0, width * 0.35f);
        float base = bank[size_t(std::clamp(int(x), 0, width - 1))] + 4;
        float tall = rng.uniform(8, 22);
        float lean = rng.uniform(-3, 3);
        // About fifty dots from foot to tip. The sideways shift grows with s squared, so a blade
        // starts upright and bends mostly near its tip.
        for (float s = 0; s < 1; s += 0.02f) splat(canvas, x + lean * s * s, base - tall * s, hex(0x3A4A22), 0.9f);
    }
    return canvas;
}

Canvas makeDesertDunes(int width, int height) {
    Canvas canvas(width, height);
    float h = float(height);
    paintSky(canvas, {{0, hex(0x2C6CC4)}, {0.7f, hex(0x8CBCE4)}, {1, hex(0xE8EADC)}}, h * 0.45f);
    addGlow(canvas, width * 0.2f, h * 0.14f, 18, hex(0xFFFCE8), 0.9f);
    softDisc(canvas, width * 0.2f, h * 0.14f, 8, hex(0xFFFFF4), 1, 1.5f);
    std::vector<float> mesas = ridgeLine(width, 51, 0.55f, h * 0.4f, h * 0.06f);
    // Cuts off whatever rises above 0.35 of the height, which turns the peaks into flat tops. The
    // slopes are taken after this, so the flat parts are shaded as flat.
    for (int x = 0; x < width; x++) mesas[size_t(x)] = std::max(mesas[size_t(x)], h * 0.35f);
    std::vector<float> mesaSlopes = smoothSlopes(mesas, 6);
    paintRange(canvas, mesas, [&](int x, int y, float depth, float) {
        float band = 0.5f + 0.5f * std::sin(y * 0.9f + fbm(x / 20.0f, 0, 52, 2) * 3);
        // A face whose skyline rises to the right has a negative slope and is lit, matching the
        // sun on the left. The effect fades with depth, and noise takes over further down.
        float face = clamp01(-mesaSlopes[size_t(x)] * 2) * std::exp(-depth / 12) + 0.3f * fbm(x / 14.0f, y / 9.0f, 55, 3);
        Rgb c = mix(hex(0xB07A60), hex(0xD8A080), clamp01(band * 0.5f + face * 0.5f));
        return mix(c, hex(0xD8C8C0), 0.45f - clamp01(depth / 30) * 0.2f);
    });
    // The dunes go from far to near: the base moves down from 0.46 to 0.94 of the height, the
    // amplitude grows from 0.03 to 0.11, and the haze falls from 0.35 to 0.03. Fewer waves fit
    // across the nearer ones, 1.2 instead of 2.2, so they look larger.
    for (int layer = 0; layer < 5; layer++) {
        float base = h * (0.46f + 0.12f * layer);
        float amplitude = h * (0.03f + 0.02f * layer);
        float phase = layer * 1.7f;
        std::vector<float> crest(static_cast<size_t>(width));
        for (int x = 0; x < width; x++) {
            float u = x / float(width) * (2.2f - layer * 0.25f) * 2 * PI + phase;
            crest[size_t(x)] = base - amplitude * (std::sin(u) + 0.4f * std::sin(2.3f * u + 1) + 0.3f * fbm(x / 60.0f, layer, 53, 3));
        }
        float haze = 0.35f - 0.08f * layer;
        paintRange(canvas, crest, [&](int x, int y, float depth, float slope) {
            float lit = smoothstep(-0.25f, 0.25f, -slope + 0.05f);
            // Light and shadow count only near the crest, and further down the plain sand colour
            // takes over. The falloff grows from 8 pixels for the farthest dune to 32 for the
            // nearest, in step with their size.
            float nearCrest = std::exp(-depth / (8 + 6 * layer));
            Rgb litSand = hex(0xF6CC8C), shadow = hex(0xA45A34), body = hex(0xDDA468);
            Rgb c = mix(body, mix(shadow, litSand, lit), nearCrest);
            float ripple = std::sin((x * 0.8f + y * 2.2f + 6 * fbm(x / 25.0f, y / 25.0f, 54, 2)) * (0.5f + 0.1f * layer));
            c = c * (1 + 0.05f * ripple);
            return mix(c, hex(0xE8D4C0), haze);
        });
    }
    return canvas;
}

// Sunrise in a spruce forest: the sun low at the upper right behind the
// trees, ridges of spruces one behind the other fading into the mist, soft
// beams of light falling through it, and a clearing of warm grass in front.
Canvas makeMistyForest(int width, int height) {
    Canvas canvas(width, height);
    // Lengths in `unit` are 1/200 of the height, so glow, mist and beams keep their proportions at
    // other picture sizes.
    float h = float(height), unit = h / 200.0f;
    float sunX = width * 0.7f, sunY = h * 0.3f;
    paintSky(canvas, {{0, hex(0x3A6A84)}, {0.45f, hex(0x8CAEA4)}, {0.8f, hex(0xECCC92)}, {1, hex(0xF6D49A)}}, h * 0.6f);
    addGlow(canvas, sunX, sunY, 34 * unit, hex(0xFFD88A), 0.6f);
    softDisc(canvas, sunX, sunY, 9 * unit, hex(0xFFFCE8), 1, 2 * unit);
    const Rgb mistNear = hex(0xD8DCC0), mistFar = hex(0xE8E0BC);
    const int layers = 5;
    Rng rng(61);
    for (int layer = 0; layer < layers; layer++) {
        float near = float(layer) / (layers - 1);  // 0 far, 1 near
        // The far ridge takes only 15% of the dark green and the nearest takes all of it.
        Rgb tree = mix(mix(mistFar, hex(0x5E8478), 0.45f), hex(0x0E2A22), near * 0.85f + 0.15f);
        float ground = h * (0.5f + 0.09f * layer);
        std::vector<float> floor = ridgeLine(width, 62 + uint64_t(layer), 0.45f, ground, h * (0.02f + 0.01f * layer));
        int count = 22 + 14 * layer;
        for (int i = 0; i < count; i++) {
            float x = rng.uniform(-8, float(width) + 8);
            // The feet lie 3 units below the ground line and the trees come before the ground,
            // which then covers them. Swapping the two would leave bare trunks standing on top of
            // the ridge.
            float base = floor[size_t(std::clamp(int(x), 0, width - 1))] + 3 * unit;
            // Heights run from about 0.09 to 0.17 of the picture on the far ridge, and from 0.2 to
            // 0.375 on the nearest.
            float tall = h * (0.16f + rng.uniform(0, 0.14f)) * (0.55f + 0.7f * near);
            Rgb c = mix(tree, mistFar, rng.uniform(0, 0.1f) * (1 - near));
            drawSpruce(canvas, x, base, tall, c, 63 + uint32_t(layer));
        }
        paintRange(canvas, floor, [&](int x, int y, float, float) {
            return tree * (0.95f + 0.08f * fbm(x / 9.0f, y / 5.0f, 64, 2));
        });
        // Mist rising from the ground in front of this ridge, thicker far off.
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                float above = ground - y;
                // The mist is thickest 6 units above the ground line and thins out both ways.
                // Since it is laid on inside the layer loop, it veils this ridge and those behind
                // it, while the next ridge stands in front of it. Far ridges therefore collect
                // several veils.
                float band = std::exp(-std::fabs(above - 6 * unit) / (14 * unit));
                float drift = 0.6f + 0.4f * fbm(x / (60 * unit), y / (10 * unit), 70 + uint32_t(layer), 4);
                float mist = band * drift * (0.55f - 0.4f * near);
                canvas.at(x, y) = mix(canvas.at(x, y), mix(mistFar, mistNear, near), clamp01(mist));
            }
        }
    }
    // The clearing: grass lit from behind, long shadows of the trees on it.
    std::vector<float> clearing = ridgeLine(width, 68, 0.35f, h * 0.9f, h * 0.025f);
    paintRange(canvas, clearing, [&](int x, int y, float depth, float) {
        float blades = 0.5f + 0.5f * fbm(x / 2.0f, y / 6.0f, 69, 3);
        float shade = 0.5f + 0.5f * fbm(x / 40.0f + y / 30.0f, y / 12.0f, 71, 3);
        Rgb grass = mix(hex(0x3E5A24), hex(0xB4B050), blades * shade);
        return mix(grass, hex(0xF4DC98), 0.3f * std::exp(-depth / (4 * unit)));
    });
    // Beams from the sun: soft-sided, brightest near it, parting where the
    // crowns would stand between.
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            float dx = x - sunX, dy = y - sunY;
            float reach = std::hypot(dx, dy);
            // Beams exist only below the sun. The test also keeps the point of the sun itself,
            // where no direction is defined, away from atan2.
            if (dy <= 0) continue;
            // With dx first, the angle is measured from straight down, so it is the same along a
            // whole ray from the sun. Noise read by angle alone therefore gives straight beams.
            float angle = std::atan2(dx, dy);
            float beam = smoothstep(0.35f, 0.8f, 0.5f + 0.5f * noise2(angle * 14.0f, 0.5f, 75));
            // Starts at zero next to the sun, so the beams don't burn out the disc, is fully in
            // after 25 units and then dies away with distance. The next factor fades the beams out
            // over the lowest fifth of the picture.
            float fade = smoothstep(0.0f, 25 * unit, reach) * std::exp(-reach / (150 * unit));
            float ground = smoothstep(h * 0.98f, h * 0.8f, float(y));
            canvas.at(x, y) = canvas.at(x, y) + hex(0xFFE6A0) * (0.32f * beam * fade * ground);
        }
    }
    return canvas;
}

Canvas makeArchipelago(int width, int height) {
    // Maps pixels to a plan 320 units wide, in which the island centres below are given. A picture
    // of 640 by 400 gives 0.5, so the islands keep their place and grow with the picture.
    float scale = 320.0f / std::min(width, height * 8 / 5);
    auto land = [&](float x, float y) {
        float u = x * scale, v = y * scale;
        float e = fbm(u / 95.0f, v / 95.0f, 81, 7);
        float islands = 0.22f * std::exp(-((u - 110) * (u - 110) + (v - 95) * (v - 95)) / 2600.0f) +
                        0.18f * std::exp(-((u - 230) * (u - 230) + (v - 140) * (v - 140)) / 1800.0f) +
                        0.12f * std::exp(-((u - 250) * (u - 250) + (v - 45) * (v - 45)) / 900.0f);
        // The result is the height of the ground, with the sea wherever it is below zero. The
        // three bumps make land likely around their centres while the noise shapes the coasts; the
        // 0.1 taken off floods the rest.
        return e * 0.7f + islands - 0.1f;
    };
    // An Rgb used as a direction: r, g and b hold x, y and height. It points up and to the left.
    Rgb light = {-0.6f, -0.7f, 0.4f};
    return shadePixels(width, height, 1, [&](float x, float y) {
        float e = land(x, y);
        float ex = land(x + 1, y) - land(x - 1, y), ey = land(x, y + 1) - land(x, y - 1);
        float cloud = smoothstep(0.25f, 0.55f, fbm(x * scale / 40.0f, y * scale / 40.0f, 89, 5));
        float shadowCloud = smoothstep(0.25f, 0.55f, fbm((x + 14) * scale / 40.0f, (y + 10) * scale / 40.0f, 89, 5));
        Rgb c;
        if (e < 0) {
            // Depth from 0 at the coast to 1 at a height of -0.22 and below; a height of -0.11
            // gives 0.5. Foam appears only in the shallowest 0.04.
            float d = clamp01(-e / 0.22f);
            c = gradient({{0, hex(0x5EE0D0)}, {0.15f, hex(0x2AB4C4)}, {0.45f, hex(0x1A70B0)}, {1, hex(0x0A2A6E)}}, d);
            float foam = smoothstep(0.04f, 0.0f, -e) * (0.6f + 0.4f * noise2(x * scale / 3, y * scale / 3, 84));
            float wave = 0.04f * noise2(x * scale / 4, y * scale / 1.5f, 85);
            c = mix(c, hex(0xF4FAFA), clamp01(foam)) + Rgb{wave, wave, wave};
        } else {
            float nx = -ex * 60, ny = -ey * 60;
            float len = std::sqrt(nx * nx + ny * ny + 1);
            // (nx, ny, 1) is the surface normal, made 60 times steeper so that gentle hills still
            // show. Level ground has length 1 and gets 0.55 + 0.4 * 0.6 = 0.79.
            float shade = clamp01(0.55f + (nx * light.r + ny * light.g + light.b) / len * 0.6f);
            float jungle = 0.5f + 0.5f * fbm(x * scale / 3, y * scale / 3, 86, 3);
            Rgb ground = gradient({{0, hex(0xF0E0A8)}, {0.03f, hex(0xE4D294)}, {0.05f, hex(0x5CA03C)}, {0.2f, hex(0x2E7A2C)}, {0.33f, hex(0x7A7450)}, {0.42f, hex(0xC8C4BC)}}, e);
            // The dark mottling sets in between heights 0.04 and 0.08, so the beaches below keep a
            // plain sand colour.
            c = mix(ground, ground * 0.75f, jungle * smoothstep(0.04f, 0.08f, e)) * (0.55f + 0.75f * shade);
        }
        // The shadow darkens by at most 30%, and less where a cloud covers the same spot, so that
        // clouds don't darken themselves.
        c = c * (1 - 0.3f * shadowCloud * (1 - cloud));
        return mix(c, hex(0xFAFCFF), cloud * 0.92f);
    });
}

Canvas makeMoonlitNight(int width, int height) {
    Canvas canvas(width, height);
    float h = float(height);
    int shore = int(h * 0.74f);
    paintSky(canvas, {{0, hex(0x040818)}, {0.5f, hex(0x14244C)}, {1, hex(0x40628E)}}, float(shore));
    for (int y = 0; y < shore; y++) {
        for (int x = 0; x < width; x++) {
            // The distance from a slanting line through the top left corner, in units of 60
            // pixels. The band fades quickly: 30 pixels off the line it is down to about 37%.
            float along = (x - y * 1.3f) / 60.0f;
            float band = std::exp(-along * along * 4) * clamp01(0.5f + 0.7f * fbm(x / 30.0f, y / 30.0f, 91, 5));
            canvas.at(x, y) = canvas.at(x, y) + hex(0x8A8AB0) * (0.28f * band);
        }
    }
    addStars(canvas, 420, float(shore), 92);
    float mx = width * 0.74f, my = h * 0.22f, mr = h * 0.11f;
    addGlow(canvas, mx, my, h * 0.16f, hex(0x8CA4D4), 0.75f);
    // Only the square around the moon is visited. The 2 pixels of margin leave room for its soft
    // rim, which runs from half a pixel inside the radius to half a pixel outside. The stars come
    // earlier, so the disc covers those behind it.
    for (int y = int(my - mr - 2); y <= int(my + mr + 2); y++) {
        for (int x = int(mx - mr - 2); x <= int(mx + mr + 2); x++) {
            float d = std::hypot(x + 0.5f - mx, y + 0.5f - my);
            float cover = clamp01(mr - d + 0.5f);
            float maria = smoothstep(0.05f, 0.35f, fbm((x - mx) / 9.0f, (y - my) / 9.0f, 93, 4));
            // Darkens the disc towards its rim. The cube keeps the middle even: halfway out the
            // loss is only 3%, at the rim 25%.
            float limb = 1 - 0.25f * std::pow(d / mr, 3.0f);
            Rgb c = mix(hex(0xFFF8E4), hex(0xB8B8B0), maria * 0.7f) * limb;
            blendPixel(canvas, x, y, c, cover);
        }
    }
    std::vector<float> far = ridgeLine(width, 94, 0.55f, h * 0.6f, h * 0.08f);
    std::vector<float> farSlopes = smoothSlopes(far, 6);
    paintRange(canvas, far, [&](int x, int y, float depth, float) {
        // Here a positive slope is lit, a face falling to the right, because the moon stands on
        // the right.
        float lit = clamp01(0.4f + farSlopes[size_t(x)] * 1.2f + 0.25f * fbm(x / 12.0f, y / 9.0f, 95, 4));
        return mix(mix(hex(0x1A2A48), hex(0x46608A), lit * std::exp(-depth / 10)), hex(0x1C2C4C), clamp01(depth / 40));
    });
    std::vector<float> near = ridgeLine(width, 96, 0.5f, h * 0.68f, h * 0.05f);
    paintRange(canvas, near, [&](int x, int y, float depth, float) {
        float rim = std::exp(-depth / 2.5f) * 0.5f;
        return mix(hex(0x0A1222), hex(0x6A7EA4), rim + 0.05f * fbm(x / 4.0f, y / 4.0f, 97, 2));
    });
    Rng rng(98);
    for (int i = 0; i < 36; i++) {
        float x = rng.uniform(0, width * 0.5f);
        float base = near[size_t(std::clamp(int(x), 0, width - 1))] + rng.uniform(2, 8);
        drawFir(canvas, x, base, rng.uniform(8, 20), hex(0x060C18));
    }
    reflect(canvas, shore, hex(0x0A1A34), 0.25f, 99);
    for (int y = shore; y < height; y++) {
        float depth = float(y - shore) / float(height - shore);
        for (int x = 0; x < width; x++) {
            // The path of light on the water lies below the moon and widens from 8 pixels at the
            // shore to almost 48 at the bottom. It is added after reflect, which would otherwise
            // wipe it out.
            float dx = (x - mx) / (8 + 40 * depth);
            float glitter = std::exp(-dx * dx) * smoothstep(0.3f, 0.7f, noise2(x / 3.0f, y / 0.8f, 100));
            canvas.at(x, y) = canvas.at(x, y) + hex(0xE8E8D0) * (0.8f * glitter);
        }
    }
    return canvas;
}

Canvas makeAutumnValley(int width, int height) {
    Canvas canvas(width, height);
    float h = float(height);
    paintSky(canvas, {{0, hex(0x3A78C0)}, {0.7f, hex(0x9EC6E4)}, {1, hex(0xF2E8D0)}}, h * 0.42f);
    for (int y = 0; y < int(h * 0.42f); y++) {
        for (int x = 0; x < width; x++) {
            float d = fbm(x / 70.0f, y / 18.0f, 101, 5);
            canvas.at(x, y) = mix(canvas.at(x, y), hex(0xFFFBF2), smoothstep(0.1f, 0.45f, d) * 0.85f);
        }
    }
    std::vector<float> far = ridgeLine(width, 102, 0.5f, h * 0.36f, h * 0.06f);
    paintRange(canvas, far, [&](int, int, float depth, float) { return mix(hex(0x8CA0BC), hex(0xA8B4C4), clamp01(depth / 40)); });
    const Rgb leaves[] = {hex(0xC83A1A), hex(0xE87A22), hex(0xF2B632), hex(0x8A2A1A), hex(0x6A7A2A), hex(0xD8541E)};
    for (int layer = 0; layer < 3; layer++) {
        float base = h * (0.46f + 0.13f * layer);
        std::vector<float> top = ridgeLine(width, 103 + uint64_t(layer), 0.45f, base, h * (0.04f + 0.02f * layer));
        // The size of the crowns in pixels: 3, 5.5 and 8 from far to near. The noise for the leaf
        // colour is scaled by it too, so patches of one colour grow along with the trees.
        float size = 3.0f + 2.5f * layer;
        float haze = 0.45f - 0.2f * layer;
        paintRange(canvas, top, [&](int x, int y, float, float) {
            float pick = 0.5f + 0.6f * fbm(x / (size * 4), y / (size * 3), 104 + uint32_t(layer), 3);
            Rgb leaf = gradient({{0.1f, leaves[4]}, {0.3f, leaves[2]}, {0.5f, leaves[1]}, {0.7f, leaves[0]}, {0.9f, leaves[3]}}, pick);
            float bump = 0.5f + 0.5f * noise2(x / size * 1.2f, y / size * 1.5f, 105);
            float crown = std::pow(bump, 0.7f) * (0.7f + 0.3f * noise2(x / 1.5f, y / 1.5f, 108));
            Rgb c = leaf * (0.45f + 0.75f * crown);
            return mix(c, hex(0xC8C8D0), haze);
        });
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                // A band of mist centred 4 pixels above the treetops, fading to nothing 10 pixels
                // away on both sides. It is laid on before the next layer, which then covers its
                // lower part.
                float mist = clamp01(1 - std::fabs(y - top[size_t(x)] + 4) / 10) * 0.25f * (0.6f + 0.4f * fbm(x / 40.0f, y / 8.0f, 106, 3));
                canvas.at(x, y) = mix(canvas.at(x, y), hex(0xF0ECE4), mist);
            }
        }
    }
    for (int y = int(h * 0.62f); y < height; y++) {
        float t = (y - h * 0.62f) / (h * 0.38f);
        // The river's bend is multiplied by t, so it swings little in the distance and widely in
        // front. The half width grows with the square of t, from 2 pixels to 2 plus 16% of the
        // picture's width.
        float centre = width * 0.5f + std::sin(t * 4.2f + 0.6f) * width * 0.18f * t + width * 0.05f;
        float half = 2 + t * t * width * 0.16f;
        for (int x = 0; x < width; x++) {
            // The distance to the bank, positive inside the river. Pixels from 0 to 1 outside get
            // partial cover for a smooth edge, and the bank's tint reaches 2.5 pixels inwards.
            float edge = (half - std::fabs(x - centre));
            if (edge <= -1) continue;
            float ripple = 0.06f * noise2(x / 6.0f, y / 1.5f, 107);
            Rgb water = mix(hex(0xB8D4EA), hex(0x5A86B4), t) + Rgb{ripple, ripple, ripple};
            blendPixel(canvas, x, y, mix(water, hex(0xE8E0C8), smoothstep(2.5f, 0.0f, edge) * 0.6f), clamp01(edge + 1));
        }
    }
    return canvas;
}

// The northern lights over a snowy range: curtains of green light with
// violet crowns hanging high in the starry sky, the peaks below them lit
// green-white, a dark shore of spruces and the still lake mirroring all.
Canvas makeAurora(int width, int height) {
    Canvas canvas(width, height);
    float h = float(height);
    int shore = int(h * 0.74f);
    paintSky(canvas, {{0, hex(0x030616)}, {0.55f, hex(0x0A1A30)}, {1, hex(0x16384A)}}, float(shore));
    addStars(canvas, 300, float(shore), 111);
    for (int y = 0; y < shore; y++) {
        for (int x = 0; x < width; x++) {
            Rgb add;
            for (int curtain = 0; curtain < 3; curtain++) {
                // The lower edge of a curtain winds across the sky, high
                // above the peaks; its rays rise from it and fade.
                float u = x / float(width);
                float base = h * (0.2f + 0.09f * curtain) + h * 0.07f * std::sin(u * (5.0f + curtain) + curtain * 1.9f) +
                             h * 0.03f * fbm(u * 4, curtain * 3.0f, 112, 3);
                // Positive over the curtain's lower edge. Below it the light is gone within a few
                // pixels; above it, it fades slowly, over 0.09 to 0.15 of the height, which makes
                // the curtain look hung from its bright hem.
                float above = base - y;
                float edge = above < 0 ? std::exp(above / 2.0f) : 1.0f;
                float fall = edge * std::exp(-std::max(above, 0.0f) / (h * (0.09f + 0.03f * curtain)));
                // Broad folds, between 0.1 and 1, so a curtain never goes out completely along
                // them. The rays below are much finer and can drop to zero.
                float fold = 0.55f + 0.45f * std::sin(u * (23.0f + 7 * curtain) + 2 * fbm(u * 3, curtain, 113, 2));
                float rays = clamp01(0.45f + 0.7f * noise2(x / 2.5f + 3 * fbm(u * 6, y / h, 114, 2), curtain * 7.0f, 115));
                float glowAtEdge = 1 + 1.2f * std::exp(-std::max(above, 0.0f) / 3.0f);
                Rgb colour = mix(hex(0x46FFA0), hex(0xB24CE0), smoothstep(h * 0.02f, h * 0.2f, above));
                // The curtains are summed rather than blended, so they brighten each other where
                // they cross. The later, lower ones are weaker: 0.75, 0.58 and 0.41.
                add = add + colour * (fall * fold * rays * glowAtEdge * (0.75f - 0.17f * curtain));
            }
            // A faint green airglow low over the range.
            float low = smoothstep(h * 0.3f, h * 0.6f, float(y));
            canvas.at(x, y) = canvas.at(x, y) + add * 0.8f + hex(0x0E3A2E) * (0.5f * low);
        }
    }
    std::vector<float> peaks = ridgeLine(width, 118, 0.56f, h * 0.5f, h * 0.11f);
    std::vector<float> peakSlopes = smoothSlopes(peaks, 2);
    paintRange(canvas, peaks, [&](int x, int y, float depth, float) {
        float light = rockLight(x, y, depth, peakSlopes[size_t(x)], 13, 116, -1);
        // The scale 13 * 1.4 = 18.2 and seed 116 match the rockLight call above, so the snow lies
        // along the relief that is lit.
        float snowy = smoothstep(h * 0.66f, h * 0.55f, y + 10 * ridged(x / 13.0f, y / 18.2f, 116, 5) - 5);
        Rgb rock = mix(hex(0x0C1626), hex(0x2A3E50), light);
        Rgb snow = mix(hex(0x1E3C54), hex(0xB4F0DC), light);
        Rgb c = mix(rock, snow, snowy);
        return mix(c, hex(0x0E2434), clamp01(depth / (h * 0.3f)) * 0.5f);
    });
    std::vector<float> woods = ridgeLine(width, 119, 0.45f, h * 0.7f, h * 0.025f);
    paintRange(canvas, woods, [&](int, int, float, float) { return hex(0x050C12); });
    Rng rng(120);
    for (int i = 0; i < 90; i++) {
        float x = rng.uniform(-6, float(width) + 6);
        float base = std::min(woods[size_t(std::clamp(int(x), 0, width - 1))] + rng.uniform(2, 6), float(shore));
        drawSpruce(canvas, x, base, rng.uniform(8, 20), mix(hex(0x03080C), hex(0x0A1820), rng.uniform(0, 1)), 121);
    }
    // A level line one row above the water, so that the shore is dark all the way across even
    // where the woods stay higher or lower. It also fills everything beneath, which reflect then
    // replaces with water.
    std::vector<float> shoreLine(size_t(width), float(shore) - 1);
    paintRange(canvas, shoreLine, [&](int, int, float, float) { return hex(0x050C12); });
    reflect(canvas, shore, hex(0x041220), 0.2f, 117);
    return canvas;
}

Canvas makeFarmland(int width, int height) {
    Canvas canvas(width, height);
    float h = float(height);
    paintSky(canvas, {{0, hex(0x3C7CCC)}, {0.8f, hex(0xA4CCEC)}, {1, hex(0xE6F0F0)}}, h * 0.38f);
    for (int y = 0; y < int(h * 0.4f); y++) {
        for (int x = 0; x < width; x++) {
            float d = fbm(x / 45.0f, y / 20.0f, 121, 6);
            float lit = clamp01(0.7f + 3 * (d - fbm(x / 45.0f, (y + 3) / 20.0f, 121, 6)));
            canvas.at(x, y) = mix(canvas.at(x, y), mix(hex(0xB0B8C8), hex(0xFFFFFF), lit), smoothstep(0.15f, 0.4f, d) * 0.95f);
        }
    }
    std::vector<float> distant = ridgeLine(width, 126, 0.5f, h * 0.36f, h * 0.05f);
    paintRange(canvas, distant, [&](int x, int y, float depth, float slope) {
        float light = rockLight(x, y, depth, slope, 20, 127, 1);
        return mix(mix(hex(0x7A90B0), hex(0xA8B8CC), light), hex(0xB8C8D8), clamp01(depth / 30));
    });
    const Rgb crops[] = {hex(0x6AA23A), hex(0xE2C450), hex(0x9A6A3E), hex(0x4A8A34), hex(0xC8D060), hex(0x8AB84A), hex(0xB8883E)};
    for (int layer = 0; layer < 4; layer++) {
        float base = h * (0.44f + 0.14f * layer);
        std::vector<float> top = ridgeLine(width, 122 + uint64_t(layer), 0.4f, base, h * (0.03f + 0.03f * layer));
        float cellW = 22.0f + 26 * layer, cellH = 5.0f + 7 * layer;
        float haze = 0.42f - 0.14f * layer;
        paintRange(canvas, top, [&](int x, int y, float depth, float slope) {
            float u = (x + 8 * fbm(y / 30.0f, x / 90.0f, 123, 2)) / cellW;
            float v = depth / cellH + 0.3f * std::sin(x / 40.0f + layer);
            // u and v count fields across and down, so their whole parts name a field and the
            // remainders give the place inside it.
            int iu = int(std::floor(u)), iv = int(std::floor(v));
            // The generator is built anew for each pixel from the field's numbers, so all pixels
            // of a field pick the same crop. Field (2, 1) of layer 0 gives 15838 + 104729 +
            // 1000000 = 1120567. The million keeps the sum positive for the fields numbered -1 at
            // the left and top edges. The 7 below must match the length of `crops`.
            Rng pick(uint64_t(iu * 7919 + iv * 104729 + layer * 31 + 1000000));
            Rgb crop = crops[size_t(pick.below(7))];
            float fu = u - iu, fv = v - iv;
            // The distance to the nearest field edge, in pixels: with fu = 0.1 and cells 22 wide
            // it is 2.2. Under 0.4 the pixel is pure hedge.
            float hedge = std::min(std::min(fu, 1 - fu) * cellW, std::min(fv, 1 - fv) * cellH);
            // Picks ploughed earth by its colour, not by its index, and draws furrows on it.
            // Changing a crop's colour can therefore turn the furrows on or off.
            if (crop.r > 0.55f && crop.b < 0.3f && crop.g < 0.45f) crop = crop * (0.85f + 0.15f * std::sin(x * 1.3f + depth * 0.8f));
            Rgb c = crop * (0.9f + 0.15f * fbm(x / 4.0f, y / 4.0f, 124, 2) - slope * 0.1f);
            c = mix(hex(0x2A4A1E), c, smoothstep(0.4f, 1.2f + 0.4f * layer, hedge));
            return mix(c, hex(0xC4D4E0), haze);
        });
        Rng rng(125 + uint64_t(layer));
        for (int i = 0; i < 10 + 6 * layer; i++) {
            float x = rng.uniform(0, float(width));
            float y = top[size_t(std::clamp(int(x), 0, width - 1))] + rng.uniform(4, 30 + 20 * layer);
            float r = 1.5f + 1.5f * layer;
            // The shadow goes down first, shifted right and down, so that the crown covers most of
            // it.
            softDisc(canvas, x + r * 0.3f, y + r * 0.2f, r, hex(0x1A2A12), 0.5f, 1.0f);
            softDisc(canvas, x, y, r, mix(hex(0x3A6A26), hex(0xC8C8D0), haze), 1, 0.8f);
        }
    }
    return canvas;
}

// ---- Tulip fields ------------------------------------------------------------------------

namespace {

// The rows of the fields run away from the viewer to a point on the
// horizon; a point of the ground (u across, z away) is seen at
// x = vanishX + u * lens / z, y = horizon + drop / z.
struct FieldView {
    // With a horizon at 0.42 of the height and a drop of 0.58, z = 1 falls on the bottom edge and
    // z = 2 at 0.71. z must stay above zero.
    float horizon, drop, vanishX, lens;
};

constexpr float ROW_WIDTH = 0.2f;  // one row of tulips and its furrow, across

const Rgb TULIP_COLOURS[] = {hex(0xE0202A), hex(0xFFD21E), hex(0xF25AA0), hex(0xF6F0E8),
                             hex(0x8A3CC8), hex(0xFF7A1A), hex(0xC81448), hex(0xFFE88A)};

Rgb tulipColour(int row) {
    // Neighbouring rows never share a colour.
    return TULIP_COLOURS[size_t(((row % 8) + 8) % 8 * 3 % 8)];
}

// The ground at (u, z): a row of blooms or its green furrow, flowers seen
// ever more edge-on (and so more closely packed) with distance.
Rgb fieldColour(float u, float z) {
    float across = u / ROW_WIDTH;
    int row = int(std::floor(across));
    float f = across - row;
    float furrowHalf = 0.17f;
    Rgb leaf = mix(hex(0x2E6A22), hex(0x5C9A34), 0.5f + 0.5f * noise2(u * 40, z * 12, 283));
    // The furrow takes 17% on each side of a row, leaving the middle 66% for the flowers.
    if (f < furrowHalf || f > 1 - furrowHalf) {
        Rgb soil = mix(hex(0x3A2A18), hex(0x4E7A2A), 0.5f + 0.5f * noise2(u * 30, z * 8, 284));
        return mix(soil, leaf, smoothstep(0.05f, furrowHalf, std::min(f, 1 - f)) * 0.6f);
    }
    // Stands in for the flatter view in the distance. Petals need a bloom value of about 0.5 at z
    // = 1, but only about 0.05 from z = 7 on, so far rows close up into solid colour.
    float density = 0.5f + 0.45f * smoothstep(1.0f, 7.0f, z);
    float bloom = 0.5f + 0.5f * noise2(u * 70, z * 24, 285);
    Rgb petal = tulipColour(row) * (0.8f + 0.3f * noise2(u * 90, z * 30, 286));
    return mix(leaf, petal, smoothstep(1 - density - 0.1f, 1 - density + 0.1f, bloom));
}

// One tulip standing at ground point (u, z): a stem with a leaf and a cup of
// three petals, lit from the left.
void drawTulip(Canvas& canvas, const FieldView& view, float u, float z, Rgb colour) {
    float x = view.vanishX + u * view.lens / z, y = view.horizon + view.drop / z;
    float size = 9.0f / z;
    // Skips tulips that lie wholly beside the canvas. Size is in pixels and shrinks with z, like
    // the spacing of the rows.
    if (x < -size || x > canvas.width + size) return;
    Rgb stem = hex(0x2A5A1C);
    fillPolygon(canvas, {{x - size * 0.05f, y}, {x + size * 0.05f, y}, {x + size * 0.05f, y - size * 0.6f}, {x - size * 0.05f, y - size * 0.6f}}, stem);
    fillPolygon(canvas, {{x, y - size * 0.05f}, {x + size * 0.28f, y - size * 0.5f}, {x + size * 0.05f, y - size * 0.35f}}, hex(0x3E7E26));
    float cupBottom = y - size * 0.55f, cupTop = y - size * 0.98f, rx = size * 0.2f;
    fillPolygon(canvas, {{x - rx, cupTop}, {x - rx * 0.95f, cupBottom - size * 0.12f}, {x, cupBottom},
                         {x + rx * 0.95f, cupBottom - size * 0.12f}, {x + rx, cupTop}, {x, cupTop - size * 0.1f}},
                colour * 0.78f);
    // The lighter left petal is laid over the darker cup, so it has to come second.
    fillPolygon(canvas, {{x - rx, cupTop}, {x - rx * 0.9f, cupBottom - size * 0.14f}, {x - rx * 0.1f, cupBottom - size * 0.02f},
                         {x - rx * 0.1f, cupTop + size * 0.04f}},
                mix(colour, hex(0xFFFFFF), 0.22f));
}

void drawWindmill(Canvas& canvas, float x, float base, float height) {
    Rgb body = hex(0x4A3A3A), dark = hex(0x2E2428);
    float w0 = height * 0.2f, w1 = height * 0.11f;
    fillPolygon(canvas, {{x - w0, base}, {x + w0, base}, {x + w1, base - height * 0.72f}, {x - w1, base - height * 0.72f}}, body);
    fillPolygon(canvas, {{x + w0 * 0.15f, base}, {x + w0, base}, {x + w1, base - height * 0.72f}, {x + w1 * 0.2f, base - height * 0.72f}}, dark);
    fillPolygon(canvas, {{x - w1 * 1.3f, base - height * 0.72f}, {x + w1 * 1.3f, base - height * 0.72f}, {x, base - height * 0.86f}}, dark);
    fillPolygon(canvas, {{x - w0 * 0.3f, base}, {x + w0 * 0.3f, base}, {x + w0 * 0.3f, base - height * 0.16f}, {x - w0 * 0.3f, base - height * 0.16f}}, hex(0x1E1618));
    float hubX = x, hubY = base - height * 0.76f, arm = height * 0.62f;
    for (int k = 0; k < 4; k++) {
        // Four sails a quarter turn apart, the whole cross tilted by 0.35 radians, about 20
        // degrees, so it doesn't stand upright.
        float a = 0.35f + k * PI / 2, ca = std::cos(a), sa = std::sin(a);
        float px = -sa, py = ca;  // across the sail
        // Turns a place on the sail, given along the arm and sideways from it, into canvas
        // coordinates, so each sail can be drawn as if it lay straight.
        auto at = [&](float along, float side) {
            return std::array<float, 2>{hubX + ca * along + px * side, hubY + sa * along + py * side};
        };
        fillPolygon(canvas, {at(0, -0.6f), at(arm, -0.6f), at(arm, 0.6f), at(0, 0.6f)}, dark);
        fillPolygon(canvas, {at(arm * 0.18f, 0.6f), at(arm, 0.6f), at(arm, height * 0.13f), at(arm * 0.18f, height * 0.13f)},
                    mix(hex(0xD8CCBC), dark, 0.35f), 0.9f);
    }
    softDisc(canvas, hubX, hubY, 1.4f, hex(0x1E1618), 1, 0.6f);
}

}  // namespace

Canvas makeTulipFields(int width, int height) {
    float h = float(height), w = float(width);
    FieldView view{h * 0.42f, h * 0.58f, w * 0.46f, w * 0.5f};
    Canvas canvas(width, height);
    paintSky(canvas, {{0, hex(0x2E6CC8)}, {0.55f, hex(0x7AB0E6)}, {1, hex(0xE4EEF2)}}, view.horizon);
    addGlow(canvas, w * 0.2f, h * 0.1f, h * 0.25f, hex(0xFFF2D0), 0.35f);
    for (int y = 0; y < int(view.horizon); y++) {
        for (int x = 0; x < width; x++) {
            float d = fbm(x / 55.0f, y / 18.0f, 281, 6) + 0.15f * (y / view.horizon);
            // Here d includes the term that grows towards the horizon, but the other sample does
            // not, so clouds get greyer lower down, by up to 3 * 0.15 = 0.45.
            float lit = clamp01(0.65f + 3 * (fbm(x / 55.0f, (y - 3) / 18.0f, 281, 6) - d));
            Rgb cloud = mix(hex(0xA8B4C8), hex(0xFFFFFF), lit);
            canvas.at(x, y) = mix(canvas.at(x, y), cloud, smoothstep(0.2f, 0.45f, d) * 0.9f);
        }
    }
    // A far line of trees and farms along the horizon, blue with haze.
    std::vector<float> trees = ridgeLine(width, 287, 0.7f, view.horizon - h * 0.03f, h * 0.022f);
    paintRange(canvas, trees, [&](int x, int y, float depth, float) {
        Rgb c = mix(hex(0x2E4E36), hex(0x5A7A60), 0.5f + 0.5f * noise2(x / 3.0f, y / 3.0f, 288));
        return mix(c, hex(0xA8BCC4), 0.35f - clamp01(depth / 8) * 0.15f);
    });
    // The foot reaches just below the horizon; the ground copied in further down covers that part
    // and seats the mill on the land.
    drawWindmill(canvas, w * 0.76f, view.horizon + 1, h * 0.21f);
    Canvas ground = shadePixels(width, height - int(view.horizon), 2, [&](float x, float y) {
        // Undoes the projection of FieldView, from pixel back to ground point; drawTulip goes the
        // other way, so both must change together. Row 0 here is the horizon row, where z would
        // grow without limit; the floor of 0.5 caps it.
        float z = view.drop / std::max(y + 0.5f, 0.5f);
        float u = (x - view.vanishX) * z / view.lens;
        Rgb c = fieldColour(u, z);
        float haze = clamp01((z - 2) / 40.0f);
        return mix(c, hex(0xC4D4DC), haze * 0.7f);
    });
    for (int y = int(view.horizon); y < height; y++)
        for (int x = 0; x < width; x++) canvas.at(x, y) = ground.at(x, y - int(view.horizon));
    // The nearest tulips stand up out of the rows, far ones first.
    Rng rng(289);
    // Going from far to near lets closer flowers cover those behind. The loop passes z = 1
    // slightly, so the last ones have their feet below the bottom edge and only their upper parts
    // show.
    for (float z = 2.6f; z >= 0.92f; z -= 0.05f) {
        // The stretch of ground visible at this distance, found by projecting the left and right
        // borders back. The rows are rounded outwards so none is missing at the sides.
        float uMin = (0 - view.vanishX) * z / view.lens, uMax = (w - view.vanishX) * z / view.lens;
        for (int row = int(std::floor(uMin / ROW_WIDTH)) - 1; row <= int(std::ceil(uMax / ROW_WIDTH)); row++)
            for (int k = 0; k < 3; k++) {
                // Three plants at 0.3, 0.5 and 0.7 of the row. With the jitter they stay within
                // 0.25 to 0.75, clear of the furrows.
                float u = (row + 0.3f + 0.2f * k + rng.uniform(-0.05f, 0.05f)) * ROW_WIDTH;
                // The jitter in z is under half the step of 0.05, so neighbouring ranks never swap
                // places and the far-to-near order holds.
                drawTulip(canvas, view, u, z + rng.uniform(-0.02f, 0.02f), tulipColour(row) * rng.uniform(0.85f, 1.05f));
            }
    }
    return canvas;
}
