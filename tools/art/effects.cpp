// Small effect images: the pips of the four power-up buttons (entries
// 54..57), the path marker (58) and the twelve frames of the removal burst
// (59..70).
//
// Pips, 7 x 8 on black (the colour of an empty pip place), matching the
// symbols of the side buttons in panels.cpp:
//   92 auto pairs     gold lightning bolt
//   93 pick any pair  two small tiles with green centres
//   94 buy time       hourglass (blue frame, gold sand)
//   95 lift specials  two red arrows rising under the wall's stone blocks
//
// Path marker, 5 x 5, drawn opaque and overlapping every pixel along a
// segment: its edge rows and columns carry the cross-section of the line
// (orange rim, yellow, white-hot core); the centre (2, 2) takes the corner
// dot.
//
// Removal burst: a flash that swells into a mottled fireball, throws sparks,
// breaks up into puffs of smoke and thins away. Pixel 0 is transparent.
#include <cstddef>  // size_t, used by art.h

#include "art.h"
#include "palette.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double PI = 3.14159265358979323846;

// One character per pixel; '.' is colour 0.
struct Legend {
    char key;
    uint8_t colour;
};

ArtImage fromTemplate(const char* const* rows, int w, int h, const Legend* legend, int legendCount) {
    ArtImage img(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < legendCount; ++k)
                if (rows[y][x] == legend[k].key) img.at(x, y) = legend[k].colour;
    return img;
}

const char* const PIP_BOLT[8] = {"....ab.", "...ab..", "..abc..", ".abbbbc", "...abc.", "..abc..", ".abc...",
                                 ".bc...."};
const char* const PIP_PAIR[8] = {".......", "www.www", "wgw.wgw", "wgw.wgw", "wgw.wgw", "www.www", "bbb.bbb",
                                 "......."};
const char* const PIP_HOURGLASS[8] = {"wwwwwww", ".s...s.", "..sgs..", "...g...", "...s...", "..sgs..",
                                      ".sgggs.", "ddddddd"};
// The wall tile's stone blocks with two red arrows rising under them.
const char* const PIP_LIFT[8] = {"sssusss", "tttuttv", "uuuuuuu", "susssus", "tuttttu", ".b...b.", "bab.bab",
                                 ".a...a."};

// ---- Noise for the burst -----------------------------------------------------------

uint32_t hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

double hashUnit(int a, int b, int c) {
    uint32_t h = hash(uint32_t(a) * 73856093U ^ hash(uint32_t(b) * 19349663U ^ hash(uint32_t(c) + 0x9e37U)));
    return (h & 0xffffff) / double(0x1000000);
}

// Smooth value noise over (x, y), one layer per seed.
double valueNoise(double x, double y, int seed) {
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    double fx = x - xi, fy = y - yi;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    double a = hashUnit(xi, yi, seed), b = hashUnit(xi + 1, yi, seed);
    double c = hashUnit(xi, yi + 1, seed), d = hashUnit(xi + 1, yi + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

const int BAYER4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

uint8_t fireColour(double heat) {
    if (heat > 1) heat = 1;
    if (heat < 0) heat = 0;
    int step = int(std::lround((1 - heat) * (PAL_FIRE_COUNT - 1)));
    return uint8_t(PAL_FIRE_FIRST + step);
}

constexpr int FW = 29;
constexpr int FH = 33;
constexpr double CX = 14.5;
constexpr double CY = 16.5;

// The fireball: frames 0..8, growing, cooling and hollowing out.
void drawFireball(ArtImage& img, int f) {
    if (f > 8) return;
    double t = f / 8.0;
    double radius = 5.0 + 9.5 * (1 - (1 - t) * (1 - t));
    double intensity = f <= 2 ? 1.0 : 1.0 - (f - 2) * 0.13;
    double hollow = f >= 5 ? (f - 4) * 0.2 : -1;
    for (int y = 0; y < FH; ++y)
        for (int x = 0; x < FW; ++x) {
            double dx = x + 0.5 - CX, dy = (y + 0.5 - CY) * 0.9;
            double dist = std::hypot(dx, dy);
            double angle = std::atan2(dy, dx);
            double jag = 1.0 + 0.22 * (valueNoise(angle * 2.5 + 10, f * 0.7, 3) - 0.5) * 2 * (f > 0);
            double d = dist / (radius * jag);
            if (d >= 1.0) continue;
            double mottle = valueNoise(x * 0.45, y * 0.45 + f * 1.7, 7) - 0.5;
            if (d < hollow + mottle * 0.35) continue;
            double heat = std::pow(1 - d, 0.6) * intensity + mottle * 0.45 * (f >= 2);
            if (f <= 1) heat = 1.15 - d * 0.6;
            if (heat < 0.05) continue;
            img.at(x, y) = fireColour(heat);
        }
}

// Sparks: frames 1..9, flying outward with short trails.
void drawSparks(ArtImage& img, int f) {
    if (f < 1 || f > 9) return;
    for (int i = 0; i < 16; ++i) {
        double angle = i * 2 * PI / 16 + (hashUnit(i, 1, 5) - 0.5) * 0.35;
        double speed = 1.15 + hashUnit(i, 2, 5) * 0.55;
        double r = 4 + speed * f * 1.25;
        double c = std::cos(angle), s = std::sin(angle);
        for (int trail = 0; trail < 3; ++trail) {
            double rr = r - trail * 1.2;
            int x = int(std::floor(CX + c * rr)), y = int(std::floor(CY + s * rr * 1.08));
            if (!img.inside(x, y)) continue;
            double heat = 1.0 - f * 0.07 - trail * 0.25 - (i % 3) * 0.06;
            if (heat < 0.1) continue;
            img.at(x, y) = fireColour(heat);
        }
    }
}

// Smoke: frames 5..11, eight puffs drifting outward, thinning by dithering.
void drawSmoke(ArtImage& img, int f) {
    if (f < 5) return;
    double t = (f - 5) / 6.0;
    double density = f <= 7 ? 1.0 : 1.0 - (f - 7) * 0.2;
    for (int k = 0; k < 8; ++k) {
        double angle = k * PI / 4 + 0.3 + (hashUnit(k, 3, 9) - 0.5) * 0.5;
        double dist = 7.5 + t * 5.5 + hashUnit(k, 4, 9) * 1.5;
        double px = CX + std::cos(angle) * dist, py = CY + std::sin(angle) * dist * 1.1 - t * 2.0;
        double pr = 2.6 + t * 2.4 + hashUnit(k, 5, 9) * 0.8;
        for (int y = int(py - pr) - 1; y <= int(py + pr) + 1; ++y)
            for (int x = int(px - pr) - 1; x <= int(px + pr) + 1; ++x) {
                if (!img.inside(x, y)) continue;
                double dx = x + 0.5 - px, dy = y + 0.5 - py;
                double d = std::hypot(dx, dy) / pr;
                if (d >= 1) continue;
                if (BAYER4[y & 3][x & 3] >= density * 16 * (1.15 - d * 0.5)) continue;
                // Lit from the top left, darker towards the bottom right and with age.
                double shade = 0.5 + (dx + dy) / (pr * 3.0) + t * 0.35;
                int step = int(std::lround(shade * (PAL_SMOKE_COUNT - 1)));
                step = step < 0 ? 0 : (step >= PAL_SMOKE_COUNT ? PAL_SMOKE_COUNT - 1 : step);
                uint8_t& p = img.at(x, y);
                if (p != 0 && f <= 7 && (p - PAL_FIRE_FIRST) < 6) continue;  // hot fire stays in front
                p = uint8_t(PAL_SMOKE_FIRST + step);
            }
    }
}

}  // namespace

ArtImage makeCounterPip(int button) {
    const Legend bolt[] = {{'a', palFamily(FAM_GOLD, 5)}, {'b', palFamily(FAM_GOLD, 3)}, {'c', palFamily(FAM_ORANGE, 1)}};
    const Legend pair[] = {{'w', uint8_t(PAL_BONE_FIRST + 14)}, {'b', uint8_t(PAL_BONE_FIRST + 6)},
                           {'g', palFamily(FAM_GREEN, 3)}};
    const Legend glass[] = {{'w', palFamily(FAM_BLUE, 4)}, {'d', palFamily(FAM_BLUE, 2)},
                            {'s', palFamily(FAM_SKY, 4)}, {'g', palFamily(FAM_GOLD, 4)}};
    const Legend lift[] = {{'a', palFamily(FAM_RED, 2)},          {'b', palFamily(FAM_RED, 4)},
                           {'s', uint8_t(PAL_STONE_FIRST + 7)}, {'t', uint8_t(PAL_STONE_FIRST + 5)},
                           {'u', uint8_t(PAL_STONE_FIRST + 1)}, {'v', uint8_t(PAL_STONE_FIRST + 3)}};
    switch (button) {
        case 0: return fromTemplate(PIP_BOLT, 7, 8, bolt, 3);
        case 1: return fromTemplate(PIP_PAIR, 7, 8, pair, 3);
        case 2: return fromTemplate(PIP_HOURGLASS, 7, 8, glass, 4);
        default: return fromTemplate(PIP_LIFT, 7, 8, lift, 6);
    }
}

ArtImage makePathMarker() {
    const uint8_t byDistance[3] = {uint8_t(PAL_MARKER_FIRST + 6), uint8_t(PAL_MARKER_FIRST + 4),
                                   uint8_t(PAL_MARKER_FIRST + 2)};
    ArtImage img(5, 5, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            int dx = std::abs(x - 2), dy = std::abs(y - 2);
            img.at(x, y) = byDistance[dx < dy ? dx : dy];
        }
    return img;
}

ArtImage makeRemovalFrame(int frame) {
    ArtImage img(FW, FH, 0);
    int f = frame < 0 ? 0 : (frame > 11 ? 11 : frame);
    drawFireball(img, f);
    drawSparks(img, f);
    drawSmoke(img, f);
    // Keep the picture's corners clear whatever the noise did.
    for (int y = 0; y < FH; ++y)
        for (int x = 0; x < FW; ++x) {
            double ex = (x + 0.5 - CX) / 14.5, ey = (y + 0.5 - CY) / 16.5;
            if (ex * ex + ey * ey > 1.0) img.at(x, y) = 0;
        }
    return img;
}
