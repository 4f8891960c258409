// Colours, drawing on RGB canvases, randomness and noise for the pictures.
#include <algorithm>

#include "pictures.h"

// Takes 0xRRGGBB and scales each byte to 0..1, so 0xFF0000 becomes {1, 0, 0}.
Rgb hex(uint32_t rgb) {
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f};
}

// Hue counts in turns, and whole turns are dropped, so callers may pass values outside 0..1. Hue
// 1.25 at full saturation and value gives h = 1.5, sector 1, f = 0.5 and the colour {0.5, 1, 0}.
Rgb hsv(float hue, float saturation, float value) {
    float h = (hue - std::floor(hue)) * 6.0f;
    // A tiny negative hue can round up to a full turn and make h exactly 6; the remainder sends it
    // back to sector 0.
    int sector = int(h) % 6;
    float f = h - std::floor(h);
    float p = value * (1 - saturation);
    float q = value * (1 - saturation * f);
    float t = value * (1 - saturation * (1 - f));
    switch (sector) {
        case 0: return {value, t, p};
        case 1: return {q, value, p};
        case 2: return {p, value, t};
        case 3: return {p, q, value};
        case 4: return {t, p, value};
        default: return {value, p, q};
    }
}

// Needs at least one stop, with positions ascending. A t before the first or after the last stop
// takes that stop's colour; in between, the first stop at or above t closes the interval to mix
// over.
Rgb gradient(const std::vector<ColourStop>& stops, float t) {
    if (t <= stops.front().at) return stops.front().colour;
    for (size_t i = 1; i < stops.size(); i++) {
        if (t <= stops[i].at) {
            float span = stops[i].at - stops[i - 1].at;
            return mix(stops[i - 1].colour, stops[i].colour, span > 0 ? (t - stops[i - 1].at) / span : 1);
        }
    }
    return stops.back().colour;
}

// Treats the stops as a ring: the stretch after the last stop and before the first is one interval
// that blends last into first. With stops from 0 to 0.8, t = 0.9 lies 0.1 into a span of 0.2 and
// gets an even mix.
Rgb cyclicGradient(const std::vector<ColourStop>& stops, float t) {
    t -= std::floor(t);
    if (t < stops.front().at || t >= stops.back().at) {
        float span = 1 - stops.back().at + stops.front().at;
        float into = t >= stops.back().at ? t - stops.back().at : t + 1 - stops.back().at;
        return mix(stops.back().colour, stops.front().colour, span > 0 ? into / span : 0);
    }
    return gradient(stops, t);
}

// The bounds test here is what lets splat, fillPolygon and the picture code pass positions off the
// canvas. Alpha is capped at 1 so the mix can't overshoot c.
void blendPixel(Canvas& canvas, int x, int y, Rgb c, float alpha) {
    if (!canvas.inside(x, y) || alpha <= 0) return;
    Rgb& p = canvas.at(x, y);
    p = mix(p, c, std::min(alpha, 1.0f));
}

// Shares one dot among four pixels by how near their centres are, the weights adding up to 1.
// Centres lie at half positions: x = 10.75 gives x0 = 10 and fx = 0.25, so column 10 gets three
// quarters.
void splat(Canvas& canvas, float x, float y, Rgb c, float alpha) {
    int x0 = int(std::floor(x - 0.5f));
    int y0 = int(std::floor(y - 0.5f));
    float fx = x - 0.5f - x0;
    float fy = y - 0.5f - y0;
    blendPixel(canvas, x0, y0, c, alpha * (1 - fx) * (1 - fy));
    blendPixel(canvas, x0 + 1, y0, c, alpha * fx * (1 - fy));
    blendPixel(canvas, x0, y0 + 1, c, alpha * (1 - fx) * fy);
    blendPixel(canvas, x0 + 1, y0 + 1, c, alpha * fx * fy);
}

void softDisc(Canvas& canvas, float cx, float cy, float radius, Rgb c, float alpha, float edge) {
    int x0 = int(std::floor(cx - radius - edge)), x1 = int(std::ceil(cx + radius + edge));
    int y0 = int(std::floor(cy - radius - edge)), y1 = int(std::ceil(cy + radius + edge));
    for (int y = std::max(y0, 0); y <= std::min(y1, canvas.height - 1); y++) {
        for (int x = std::max(x0, 0); x <= std::min(x1, canvas.width - 1); x++) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Cover is one half at the radius and ramps over `edge` pixels, which must not be
            // zero: radius 8 with edge 1.5 is solid up to 7.25 and gone from 8.75.
            float cover = clamp01((radius - d) / edge + 0.5f);
            if (cover > 0) blendPixel(canvas, x, y, c, alpha * cover);
        }
    }
}

namespace {

// A point is inside when it lies on the same side of every edge, or on an edge. This holds for
// convex outlines only, and sign must match the direction in which the corners run.
bool insideConvex(const std::vector<std::array<float, 2>>& points, float x, float y, float sign) {
    size_t n = points.size();
    for (size_t i = 0; i < n; i++) {
        const auto& a = points[i];
        const auto& b = points[(i + 1) % n];
        float cross = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
        if (cross * sign < 0) return false;
    }
    return true;
}

}  // namespace

void fillPolygon(Canvas& canvas, const std::vector<std::array<float, 2>>& points, Rgb c, float alpha) {
    if (points.size() < 3) return;
    float area = 0;
    float minX = points[0][0], maxX = minX, minY = points[0][1], maxY = minY;
    for (size_t i = 0; i < points.size(); i++) {
        const auto& a = points[i];
        const auto& b = points[(i + 1) % points.size()];
        area += a[0] * b[1] - b[0] * a[1];
        minX = std::min(minX, a[0]), maxX = std::max(maxX, a[0]);
        minY = std::min(minY, a[1]), maxY = std::max(maxY, a[1]);
    }
    // The shoelace sum is positive for one direction of corners and negative for the other;
    // passing its sign on lets callers list them either way round.
    float sign = area >= 0 ? 1.0f : -1.0f;
    for (int y = std::max(int(minY), 0); y <= std::min(int(maxY), canvas.height - 1); y++) {
        for (int x = std::max(int(minX), 0); x <= std::min(int(maxX), canvas.width - 1); x++) {
            int hits = 0;
            for (int j = 0; j < 4; j++) {
                for (int i = 0; i < 4; i++) {
                    // Sixteen sample points per pixel, at 1/8, 3/8, 5/8 and 7/8 each way, smooth
                    // the outline: 8 hits blend at half of alpha.
                    if (insideConvex(points, x + (i + 0.5f) / 4, y + (j + 0.5f) / 4, sign)) hits++;
                }
            }
            if (hits) blendPixel(canvas, x, y, c, alpha * hits / 16.0f);
        }
    }
}

// Position 3.5 is the centre of pixel 3 and returns it unmixed. Positions beyond the border are
// clamped, so the edge colours continue outwards.
Rgb sampleBilinear(const Canvas& canvas, float x, float y) {
    x = std::clamp(x - 0.5f, 0.0f, float(canvas.width - 1));
    y = std::clamp(y - 0.5f, 0.0f, float(canvas.height - 1));
    int x0 = int(x), y0 = int(y);
    int x1 = std::min(x0 + 1, canvas.width - 1), y1 = std::min(y0 + 1, canvas.height - 1);
    float fx = x - x0, fy = y - y0;
    Rgb top = mix(canvas.at(x0, y0), canvas.at(x1, y0), fx);
    Rgb bottom = mix(canvas.at(x0, y1), canvas.at(x1, y1), fx);
    return mix(top, bottom, fy);
}

// Averages along rows, then averages that result down the columns, which equals a square blur at
// less cost: 14 reads a pixel instead of 49 for radius 3. Past the border the edge pixel is
// repeated.
Canvas boxBlur(const Canvas& canvas, int radius) {
    Canvas across(canvas.width, canvas.height);
    Canvas result(canvas.width, canvas.height);
    float inv = 1.0f / float(2 * radius + 1);
    for (int y = 0; y < canvas.height; y++) {
        for (int x = 0; x < canvas.width; x++) {
            Rgb sum;
            for (int d = -radius; d <= radius; d++) sum = sum + canvas.at(std::clamp(x + d, 0, canvas.width - 1), y);
            across.at(x, y) = sum * inv;
        }
    }
    for (int y = 0; y < canvas.height; y++) {
        for (int x = 0; x < canvas.width; x++) {
            Rgb sum;
            for (int d = -radius; d <= radius; d++) sum = sum + across.at(x, std::clamp(y + d, 0, canvas.height - 1));
            result.at(x, y) = sum * inv;
        }
    }
    return result;
}

uint64_t Rng::next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The top 24 bits fit a float exactly and form a fraction from 0 to just under 1 before scaling.
float Rng::uniform(float low, float high) { return low + (high - low) * float(next() >> 40) / float(1 << 24); }

// For n of 0 or less this returns 0 without advancing the generator.
int Rng::below(int n) { return n > 0 ? int(next() % uint64_t(n)) : 0; }

uint32_t hashLattice(int x, int y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

namespace {

// The hash picks a direction for the lattice corner, and the dot product with the offset gives
// that corner's slope at the point.
float gradientDot(int ix, int iy, float dx, float dy, uint32_t seed) {
    float angle = float(hashLattice(ix, iy, seed) & 0xFFFF) * (2 * PI / 65536.0f);
    return std::cos(angle) * dx + std::sin(angle) * dy;
}

// Runs from 0 to 1 with zero slope and curvature at both ends, so neighbouring noise cells meet
// without a crease.
float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

}  // namespace

// Blends the slopes of the four surrounding corners. The result is 0 at whole-number positions;
// the factor 1.4 stretches the range to about -1..1. floor keeps cells right for negative
// coordinates.
float noise2(float x, float y, uint32_t seed) {
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - ix, fy = y - iy;
    float a = gradientDot(ix, iy, fx, fy, seed);
    float b = gradientDot(ix + 1, iy, fx - 1, fy, seed);
    float c = gradientDot(ix, iy + 1, fx, fy - 1, seed);
    float d = gradientDot(ix + 1, iy + 1, fx - 1, fy - 1, seed);
    float u = fade(fx), v = fade(fy);
    return 1.4f * lerp(lerp(a, b, u), lerp(c, d, u), v);
}

float fbm(float x, float y, uint32_t seed, int octaves, float gain) {
    float sum = 0, amplitude = 1, total = 0;
    for (int i = 0; i < octaves; i++) {
        sum += amplitude * noise2(x, y, seed + uint32_t(i) * 101u);
        total += amplitude;
        amplitude *= gain;
        float nx = x * 1.6f - y * 1.2f;  // rotate and double, so octaves do not line up
        y = x * 1.2f + y * 1.6f;
        x = nx;
    }
    // Dividing by the summed amplitudes keeps the range of a single octave, however many are
    // added.
    return sum / total;
}

float ridged(float x, float y, uint32_t seed, int octaves) {
    float sum = 0, amplitude = 1, total = 0;
    for (int i = 0; i < octaves; i++) {
        // The value peaks at 1 where the noise crosses zero, and squaring narrows these peaks into
        // ridges.
        float n = 1 - std::fabs(noise2(x, y, seed + uint32_t(i) * 131u));
        sum += amplitude * n * n;
        total += amplitude;
        amplitude *= 0.5f;
        float nx = x * 1.6f - y * 1.2f;
        y = x * 1.2f + y * 1.6f;
        x = nx;
    }
    return sum / total;
}

// Starts from two random ends and sets midpoints to their neighbours' average plus a random shift
// that `roughness` scales each round. It works on a power of two, so width 320 fills 513 values
// and keeps the first 320.
std::vector<float> midpointLine(int width, Rng& rng, float roughness) {
    int size = 1;
    while (size < width) size *= 2;
    std::vector<float> line(size_t(size) + 1, 0.0f);
    line[0] = rng.uniform(-0.5f, 0.5f);
    line[size] = rng.uniform(-0.5f, 0.5f);
    float spread = 1.0f;
    for (int step = size; step > 1; step /= 2) {
        for (int i = step / 2; i < size; i += step) {
            line[i] = (line[i - step / 2] + line[i + step / 2]) / 2 + rng.uniform(-spread, spread);
        }
        spread *= roughness;
    }
    line.resize(size_t(width));
    return line;
}

// Compares squared distances and takes roots once at the end. With a single point, second stays at
// the huge starting value; of equally near points the first keeps the index.
VoronoiHit nearestPoints(const std::vector<std::array<float, 2>>& points, float x, float y) {
    VoronoiHit hit{1e30f, 1e30f, 0};
    for (size_t i = 0; i < points.size(); i++) {
        float dx = points[i][0] - x, dy = points[i][1] - y;
        float d = dx * dx + dy * dy;
        if (d < hit.nearest) {
            hit.second = hit.nearest;
            hit.nearest = d;
            hit.index = int(i);
        } else if (d < hit.second) {
            hit.second = d;
        }
    }
    hit.nearest = std::sqrt(hit.nearest);
    hit.second = std::sqrt(hit.second);
    return hit;
}
