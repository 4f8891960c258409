// Skies and seas: a summer sky of cumulus clouds, a sunset over the sea,
// a storm at a lighthouse, and the light under the waves.
#include <algorithm>

#include "pictures.h"

namespace {

void verticalGradient(Canvas& canvas, const std::vector<ColourStop>& stops, float y0, float y1) {
    for (int y = 0; y < canvas.height; y++) {
        Rgb c = gradient(stops, (y + 0.5f - y0) / (y1 - y0));
        for (int x = 0; x < canvas.width; x++) canvas.at(x, y) = c;
    }
}

// A bird in flight: two bent wings from (x, y).
void drawBird(Canvas& canvas, float x, float y, float span, Rgb colour) {
    for (float s = 0; s <= 1; s += 0.05f) {
        float lift = std::sin(s * PI) * span * 0.25f;
        splat(canvas, x - s * span, y - lift + s * span * 0.15f, colour, 0.9f);
        splat(canvas, x + s * span, y - lift + s * span * 0.15f, colour, 0.9f);
    }
}

}  // namespace

Canvas makeCumulusSky(int width, int height) {
    float h = float(height);
    float unit = h / 200.0f;
    auto density = [&](float x, float y) {
        float base = h * 0.62f + 10 * unit * fbm(x / (90 * unit), 0, 131, 3);
        float shape = fbm(x / (80 * unit), y / (55 * unit), 132, 6) + 0.55f * fbm(x / (160 * unit), 3, 133, 2);
        float flatBottom = smoothstep(base, base - 22 * unit, y);
        float topFade = smoothstep(h * 0.02f, h * 0.3f, y);
        return (shape + 0.2f) * flatBottom * (0.6f + 0.4f * topFade);
    };
    Canvas canvas(width, height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            float t = y / h;
            Rgb sky = gradient({{0, hex(0x1E5AB4)}, {0.55f, hex(0x5A9ADC)}, {0.85f, hex(0xA8D0F0)}, {1, hex(0xDCEAF4)}}, t);
            float d = density(float(x), float(y));
            float cover = smoothstep(0.12f, 0.3f, d);
            if (cover > 0) {
                float lit = clamp01(0.55f + 3.5f * (d - density(x + 3 * unit, y - 4 * unit)));
                float underside = smoothstep(0.25f, 0.05f, d) * 0.3f;
                Rgb cloud = mix(hex(0x7E8CA8), hex(0xFFFFFF), lit);
                cloud = mix(cloud, hex(0x9AA8BE), underside);
                sky = mix(sky, cloud, cover);
            }
            canvas.at(x, y) = sky;
        }
    }
    Rng rng(134);
    std::vector<float> hills(static_cast<size_t>(width));
    std::vector<float> line = midpointLine(width, rng, 0.45f);
    for (int x = 0; x < width; x++) hills[size_t(x)] = h * 0.9f + line[size_t(x)] * 6 * unit;
    for (int x = 0; x < width; x++) {
        for (int y = int(hills[size_t(x)]); y < height; y++) {
            float t = 0.5f + 0.5f * fbm(x / (5 * unit), y / (4 * unit), 135, 3);
            blendPixel(canvas, x, y, mix(mix(hex(0x3C7A34), hex(0x8AB84C), t), hex(0x2A5A26), clamp01((y - hills[size_t(x)]) / (20 * unit))),
                       clamp01(y + 1 - hills[size_t(x)]));
        }
    }
    for (int i = 0; i < 5; i++) drawBird(canvas, width * (0.15f + 0.05f * i) + rng.uniform(-4, 4), h * (0.2f + 0.03f * (i % 3)), 3 + rng.uniform(0, 2), hex(0x1A2030));
    return canvas;
}

Canvas makeSunsetSea(int width, int height) {
    Canvas canvas(width, height);
    float h = float(height);
    float horizon = h * 0.6f;
    float sx = width * 0.52f, sy = horizon - h * 0.05f, sr = h * 0.1f;
    for (int y = 0; y < int(horizon); y++) {
        for (int x = 0; x < width; x++) {
            float t = y / horizon;
            Rgb sky = gradient({{0, hex(0x26184A)}, {0.35f, hex(0x7A2A62)}, {0.7f, hex(0xE2543A)}, {0.9f, hex(0xFFAA3C)}, {1, hex(0xFFDC80)}}, t);
            float d = std::hypot(x - sx, (y - sy) * 1.6f);
            sky = sky + hex(0xFFC060) * (0.6f * std::exp(-d / (h * 0.2f)));
            float streak = fbm(x / 130.0f, y / 7.0f, 141, 5) + 0.15f * std::sin(y * 0.3f);
            float cloud = smoothstep(0.08f, 0.35f, streak) * smoothstep(0.0f, 0.2f, t) * smoothstep(1.0f, 0.7f, t);
            float underLit = clamp01((streak - fbm(x / 130.0f, (y + 2) / 7.0f, 141, 5)) * 6 + 0.3f);
            Rgb cloudColour = mix(hex(0x3A1838), hex(0xFF8A5A), underLit * (0.4f + 0.6f * t));
            canvas.at(x, y) = mix(sky, cloudColour, cloud * 0.85f);
        }
    }
    softDisc(canvas, sx, sy, sr, hex(0xFFF2B8), 1, 1.5f);
    for (int y = int(horizon); y < height; y++) {
        float depth = (y - horizon) / (h - horizon);
        float persp = 1.0f / (0.04f + depth);
        for (int x = 0; x < width; x++) {
            Rgb sea = gradient({{0, hex(0xB04A4A)}, {0.3f, hex(0x5A2448)}, {1, hex(0x140C26)}}, depth);
            float wave = noise2(x / (30.0f + 200 * depth), (y - horizon) * persp * 0.08f, 142);
            sea = sea * (0.85f + 0.25f * wave);
            float dx = (x - sx) / (sr * (0.7f + 2.2f * depth));
            float path = std::exp(-dx * dx);
            float sparkle = smoothstep(0.15f, 0.6f, noise2(x / 2.5f, (y - horizon) * persp * 0.3f, 143) + 0.35f * path);
            sea = sea + hex(0xFFD070) * (path * (0.25f + 0.9f * sparkle));
            canvas.at(x, y) = sea;
        }
    }
    Rng rng(144);
    for (int i = 0; i < 4; i++) drawBird(canvas, width * (0.2f + 0.07f * i) + rng.uniform(-5, 5), h * (0.3f + 0.04f * (i % 2)), 3 + rng.uniform(0, 2), hex(0x201026));
    float bx = width * 0.8f, by = horizon + 1;
    fillPolygon(canvas, {{bx - 12, by - 2}, {bx + 12, by - 2}, {bx + 9, by + 2}, {bx - 9, by + 2}}, hex(0x180A1E));
    fillPolygon(canvas, {{bx - 1, by - 3}, {bx + 1, by - 3}, {bx + 1, by - 26}}, hex(0x180A1E));
    fillPolygon(canvas, {{bx + 1.5f, by - 4}, {bx + 12, by - 4}, {bx + 1.5f, by - 24}}, hex(0x2A1028));
    fillPolygon(canvas, {{bx - 1.5f, by - 4}, {bx - 9, by - 4}, {bx - 1.5f, by - 19}}, hex(0x2A1028));
    return canvas;
}

Canvas makeStormySea(int width, int height) {
    Canvas canvas(width, height);
    float h = float(height);
    float horizon = h * 0.46f;
    float gx = width * 0.3f, gy = horizon * 0.55f;
    for (int y = 0; y < int(horizon) + 1; y++) {
        for (int x = 0; x < width; x++) {
            float d = fbm(x / 60.0f, y / 25.0f, 151, 6);
            float breakLight = std::exp(-std::hypot(x - gx, (y - gy) * 2.0f) / 55.0f);
            Rgb c = mix(hex(0x2A3038), hex(0x6A7078), 0.5f + 0.6f * d);
            c = mix(c, hex(0xF0E6C8), clamp01(breakLight * (1.1f - d)));
            canvas.at(x, y) = c;
        }
    }
    for (int y = int(horizon); y < height; y++) {
        float depth = (y + 0.5f - horizon) / (h - horizon);
        float z = 1.0f / (0.03f + depth);
        for (int x = 0; x < width; x++) {
            float u = (x - width * 0.5f) / width * z * 4, v = z * 3;
            float swell = std::sin(u * 0.9f + v * 1.3f + 2 * fbm(u * 0.1f, v * 0.1f, 152, 3)) * 0.5f +
                          std::sin(u * 0.4f - v * 2.1f) * 0.3f + 0.4f * fbm(u * 0.6f, v * 0.9f, 153, 4);
            float slope = std::cos(u * 0.9f + v * 1.3f) * 0.5f;
            Rgb c = mix(hex(0x0E2A34), hex(0x4A7E84), clamp01(0.45f + 0.45f * swell + 0.25f * slope));
            float foam = smoothstep(0.55f, 0.85f, swell + 0.25f * fbm(u * 2.5f, v * 2.5f, 154, 3));
            c = mix(c, hex(0xE4ECEC), foam * 0.9f);
            float glare = std::exp(-std::fabs(x - gx) / (30 + 60 * depth)) * (1 - depth) * 0.4f;
            canvas.at(x, y) = mix(c, hex(0xD8D4BC), glare * clamp01(0.4f + swell));
        }
    }
    // The rock and its lighthouse.
    float rx = width * 0.8f;
    for (int x = int(rx - 50); x < int(rx + 60); x++) {
        float t = (x - rx) / 55.0f;
        float top = horizon - 18 * (1 - t * t) - 4 * fbm(x / 6.0f, 0, 155, 3);
        for (int y = int(top); y < int(horizon + 10 - 6 * t * t); y++) {
            float lit = 0.5f + 0.5f * fbm(x / 4.0f, y / 4.0f, 156, 3);
            blendPixel(canvas, x, y, mix(hex(0x12161A), hex(0x3A3E42), lit * 0.7f), clamp01(y + 1 - top));
        }
    }
    float lx = rx - 4, base = horizon - 16, top = base - 52;
    for (int band = 0; band < 4; band++) {
        float y0 = base - (base - top) * band / 4.0f, y1 = base - (base - top) * (band + 1) / 4.0f;
        float w0 = 7 - 2.5f * band / 4.0f, w1 = 7 - 2.5f * (band + 1) / 4.0f;
        fillPolygon(canvas, {{lx - w0, y0}, {lx + w0, y0}, {lx + w1, y1}, {lx - w1, y1}}, band % 2 ? hex(0xB02A22) : hex(0xE8E4DC));
    }
    for (int y = int(top - 8); y < int(top); y++) {
        for (int x = int(lx - 4); x <= int(lx + 4); x++) blendPixel(canvas, x, y, hex(0xFFF0A0), 1);
    }
    fillPolygon(canvas, {{lx - 6, top - 8}, {lx + 6, top - 8}, {lx, top - 15}}, hex(0x1A1A1E));
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            float dx = x - lx, dy = y - (top - 4);
            float angle = std::atan2(dy, -dx);
            float beam = std::exp(-std::fabs(angle - 0.08f) * 12) * std::exp(-std::hypot(dx, dy) / 160.0f) * (dx < 0 ? 1.0f : 0.0f);
            canvas.at(x, y) = canvas.at(x, y) + hex(0xFFF4C0) * (0.55f * beam);
        }
    }
    softDisc(canvas, lx, top - 4, 7, hex(0xFFF8D8), 0.6f, 4);
    return canvas;
}

Canvas makeUnderwater(int width, int height) {
    Canvas canvas(width, height);
    float h = float(height);
    verticalGradient(canvas, {{0, hex(0x8AE4E8)}, {0.15f, hex(0x2AAAC8)}, {0.55f, hex(0x0E5A8E)}, {1, hex(0x062A54)}}, 0, h);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            float slant = x + y * 0.35f;
            float ray = std::pow(clamp01(0.5f + 0.9f * noise2(slant / 14.0f, 0.3f, 161) * (0.7f + 0.3f * noise2(slant / 5.0f, 1.7f, 162))), 3.0f);
            float fade = std::exp(-y / (h * 0.45f));
            Rgb c = canvas.at(x, y) + hex(0xC8FFF0) * (0.45f * ray * fade);
            if (y < 8) c = c + hex(0xFFFFFF) * (0.5f * ridged(x / 10.0f, y / 3.0f, 163, 2) * (1 - y / 8.0f));
            canvas.at(x, y) = c;
        }
    }
    Rng rng(164);
    std::vector<float> floor(static_cast<size_t>(width));
    std::vector<float> line = midpointLine(width, rng, 0.5f);
    for (int x = 0; x < width; x++) floor[size_t(x)] = h * 0.8f + line[size_t(x)] * 10;
    for (int x = 0; x < width; x++) {
        for (int y = int(floor[size_t(x)]); y < height; y++) {
            float caustic = ridged(x / 9.0f, y / 3.5f, 165, 2);
            float depth = (y - floor[size_t(x)]) / 40.0f;
            Rgb sand = mix(hex(0xC8B888), hex(0x6A7A7A), clamp01(depth)) * (0.8f + 0.5f * caustic * caustic);
            blendPixel(canvas, x, y, mix(sand, hex(0x1A5A7A), 0.35f), clamp01(y + 1 - floor[size_t(x)]));
        }
    }
    const Rgb corals[] = {hex(0xF06A5A), hex(0xF4A23A), hex(0xC84A9A), hex(0xF2D25A)};
    for (int i = 0; i < 40; i++) {
        float x = rng.uniform(0, float(width));
        float y = floor[size_t(std::clamp(int(x), 0, width - 1))] + rng.uniform(-2, 6);
        Rgb c = mix(corals[size_t(rng.below(4))], hex(0x1A5A7A), 0.3f);
        for (int k = 0; k < 6; k++) softDisc(canvas, x + rng.uniform(-6, 6), y - rng.uniform(0, 8), rng.uniform(1.5f, 4), c * rng.uniform(0.8f, 1.1f), 1, 1);
    }
    for (int i = 0; i < 14; i++) {
        float x = rng.uniform(0, float(width));
        float y = floor[size_t(std::clamp(int(x), 0, width - 1))] + 4;
        float tall = rng.uniform(h * 0.3f, h * 0.65f);
        float phase = rng.uniform(0, 6);
        Rgb weed = mix(hex(0x1E4A22), hex(0x4A7A2A), rng.uniform(0, 1));
        for (float s = 0; s < 1; s += 0.004f) {
            float sway = std::sin(s * 5 + phase) * 10 * s;
            float px = x + sway, py = y - tall * s;
            float w = 2.2f * (1 - s) + 0.6f;
            for (float d = -w; d <= w; d += 0.5f) splat(canvas, px + d, py, weed * (0.8f + 0.3f * d / w), 0.5f);
            if (int(s * 250) % 18 == 0) fillPolygon(canvas, {{px, py}, {px + 7, py - 5}, {px + 2, py - 2}}, weed);
        }
    }
    for (int i = 0; i < 9; i++) {
        float fx = rng.uniform(20, width - 20.0f), fy = rng.uniform(h * 0.25f, h * 0.6f);
        float len = rng.uniform(6, 10);
        Rgb fish = mix(hex(0x0A2A48), hex(0x2A5A7A), rng.uniform(0, 1));
        for (int y = int(fy - len); y <= int(fy + len); y++) {
            for (int x = int(fx - len); x <= int(fx + len); x++) {
                float ex = (x - fx) / len, ey = (y - fy) / (len * 0.38f);
                if (ex * ex + ey * ey < 1) blendPixel(canvas, x, y, fish, 1);
            }
        }
        fillPolygon(canvas, {{fx + len * 0.8f, fy}, {fx + len * 1.5f, fy - len * 0.5f}, {fx + len * 1.5f, fy + len * 0.5f}}, fish);
    }
    for (int i = 0; i < 50; i++) {
        float bx = width * 0.2f + rng.uniform(-8, 8), by = rng.uniform(10, h * 0.75f);
        float r = rng.uniform(0.8f, 2.2f);
        softDisc(canvas, bx + std::sin(by / 8) * 3, by, r, hex(0xE8FFFF), 0.55f, 0.8f);
    }
    return canvas;
}
