// The level picture generator: thirty pictures drawn by code (landscapes,
// skies and seas, fractals, mosaics, geometric and abstract art), rendered
// in floating-point RGB, reduced to a 256-colour palette where the picture
// is stored with one, and written as "PICTURES\<n>.Z". Everything is
// deterministic: each picture draws from its own fixed seed.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

// ---- Colours -------------------------------------------------------------------------

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float smoothstep(float edge0, float edge1, float x) {
    float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Rgb mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }

constexpr float PI = 3.14159265358979f;

// 0xRRGGBB as a colour.
Rgb hex(uint32_t rgb);
// Hue in turns (0..1, wrapping), saturation and value 0..1.
Rgb hsv(float hue, float saturation, float value);

struct ColourStop {
    float at;
    Rgb colour;
};
// The colour at t along stops sorted by `at` (clamped at both ends).
Rgb gradient(const std::vector<ColourStop>& stops, float t);
// The same, t wrapping around 0..1 with the last stop blending into the first.
Rgb cyclicGradient(const std::vector<ColourStop>& stops, float t);

// ---- Pictures in RGB -----------------------------------------------------------------

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    Canvas() = default;
    Canvas(int w, int h, Rgb fill = {}) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    Rgb& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    const Rgb& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Blends c over the pixel with weight alpha (ignored outside the canvas).
void blendPixel(Canvas& canvas, int x, int y, Rgb c, float alpha);
// A point at a fractional position spread over its four pixels.
void splat(Canvas& canvas, float x, float y, Rgb c, float alpha);
// A disc with a soft edge `edge` pixels wide.
void softDisc(Canvas& canvas, float cx, float cy, float radius, Rgb c, float alpha, float edge = 1.0f);
// A filled convex polygon (points in order), 4 x 4 samples per pixel at its edge.
void fillPolygon(Canvas& canvas, const std::vector<std::array<float, 2>>& points, Rgb c, float alpha = 1.0f);
// The colour sampled at a fractional position (bilinear, clamped at the edges).
Rgb sampleBilinear(const Canvas& canvas, float x, float y);
// A separable box blur of the given radius (a soft glow or haze).
Canvas boxBlur(const Canvas& canvas, int radius);

// Fills every pixel from shade(x, y) at n x n sample points inside it
// (anti-aliasing for patterns with hard edges).
template <typename Shade>
Canvas shadePixels(int width, int height, int n, Shade shade) {
    Canvas canvas(width, height);
    float inv = 1.0f / float(n * n);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            Rgb sum;
            for (int j = 0; j < n; j++) {
                for (int i = 0; i < n; i++) {
                    sum = sum + shade(x + (i + 0.5f) / n, y + (j + 0.5f) / n);
                }
            }
            canvas.at(x, y) = sum * inv;
        }
    }
    return canvas;
}

// ---- Randomness and noise ------------------------------------------------------------

// A small deterministic generator (SplitMix64).
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed) {}
    uint64_t next();
    float uniform(float low = 0, float high = 1);
    int below(int n);  // 0..n-1
};

// A well-mixed 32-bit hash of a lattice point: the same point and seed give
// the same value.
uint32_t hashLattice(int x, int y, uint32_t seed);
// Gradient noise, about -1..1, smooth, repeating nowhere.
float noise2(float x, float y, uint32_t seed);
// Fractal sums of noise2 (octaves halving in size), about -1..1.
float fbm(float x, float y, uint32_t seed, int octaves, float gain = 0.5f);
// Ridged fractal noise 0..1: sharp crests (mountain rock, caustics).
float ridged(float x, float y, uint32_t seed, int octaves);

// A skyline of `width` heights by midpoint displacement, about -1..1;
// roughness below 1 keeps it smoother (each level's spread is multiplied by it).
std::vector<float> midpointLine(int width, Rng& rng, float roughness);

// Nearest and second-nearest distances of (x, y) to the points, and the
// index of the nearest.
struct VoronoiHit {
    float nearest;
    float second;
    int index;
};
VoronoiHit nearestPoints(const std::vector<std::array<float, 2>>& points, float x, float y);

// ---- Palette pictures ----------------------------------------------------------------

enum Dither { DITHER_NONE, DITHER_ORDERED, DITHER_DIFFUSION };

struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::array<uint8_t, 768> palette{};  // 8-bit components, each on a 6-bit DAC level
    std::vector<uint8_t> indices;
};

// Reduces the picture to 256 colours: median cut over a colour histogram,
// refined by k-means, then each pixel mapped to its nearest colour with
// the chosen dithering at `strength` (0..1).
IndexedPicture quantise(const Canvas& canvas, Dither dither, float strength);

// ---- The thirty pictures -------------------------------------------------------------

using PictureMaker = Canvas (*)(int width, int height);

// landscapes.cpp
Canvas makeAlpineDawn(int width, int height);
Canvas makeMountainLake(int width, int height);
Canvas makeDesertDunes(int width, int height);
Canvas makeMistyForest(int width, int height);
Canvas makeArchipelago(int width, int height);
Canvas makeMoonlitNight(int width, int height);
Canvas makeAutumnValley(int width, int height);
Canvas makeAurora(int width, int height);
Canvas makeFarmland(int width, int height);
Canvas makeTulipFields(int width, int height);

// sea_sky.cpp
Canvas makeSummerMeadow(int width, int height);
Canvas makeBalloonValley(int width, int height);
Canvas makeSunsetSea(int width, int height);
Canvas makeStormySea(int width, int height);
Canvas makeUnderwater(int width, int height);

// fractals.cpp
Canvas makeSeahorseValley(int width, int height);
Canvas makeJuliaSet(int width, int height);
Canvas makeNewtonFractal(int width, int height);
Canvas makeMandelbrotSpiral(int width, int height);

// patterns.cpp
Canvas makeRoseWindow(int width, int height);
Canvas makeStarTiling(int width, int height);
Canvas makeOpArt(int width, int height);
Canvas makeMosaic(int width, int height);
Canvas makeInterlace(int width, int height);
Canvas makeTumblingBlocks(int width, int height);
Canvas makeTruchet(int width, int height);
Canvas makeMandala(int width, int height);

// abstract.cpp
Canvas makeFlowingCurves(int width, int height);
Canvas makeMarbledPaper(int width, int height);
Canvas makeSpirograph(int width, int height);
