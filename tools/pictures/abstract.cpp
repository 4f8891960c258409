// Abstract art: curves flowing along a noise field, marbled paper and
// spirograph curves.
#include <algorithm>

#include "pictures.h"

Canvas makeFlowingCurves(int width, int height) {
    Canvas canvas(width, height);
    float h = float(height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            canvas.at(x, y) = mix(hex(0x0A0C24), hex(0x241034), (x + y) / float(width + height));
        }
    }
    Rng rng(231);
    // The start points reach 20 pixels past every border, so curves drift in from outside and the
    // edges don't look bare. A curve covers at most 160 * 0.7 = 112 pixels.
    for (int line = 0; line < 4200; line++) {
        float x = rng.uniform(-20, width + 20.0f), y = rng.uniform(-20, h + 20);
        float hue = 0.95f + 0.3f * (x / width) - 0.15f * (y / h);
        Rgb c = hsv(hue, 0.7f, 1.0f);
        float alpha = rng.uniform(0.08f, 0.22f);
        for (int step = 0; step < 160; step++) {
            // The heading is read afresh from the noise at each new position, so curves that start
            // close together run side by side. The step length stays 0.7 pixels whatever the
            // angle.
            float angle = fbm(x / 110.0f, y / 110.0f, 232, 3) * 2 * PI * 1.4f;
            x += std::cos(angle) * 0.7f;
            y += std::sin(angle) * 0.7f;
            // Half a sine wave over the steps: nothing at step 0, full at step 80 and almost
            // nothing at step 159, so no curve shows a hard end.
            float fade = std::sin(step / 160.0f * PI);
            splat(canvas, x, y, c, alpha * fade);
        }
    }
    return canvas;
}

Canvas makeMarbledPaper(int width, int height) {
    std::vector<ColourStop> stops = {{0, hex(0x1A2A8A)}, {0.2f, hex(0xF4EEDC)}, {0.32f, hex(0xD8A23A)},
                                     {0.5f, hex(0xA82A2A)}, {0.62f, hex(0xF4EEDC)}, {0.8f, hex(0x1E7A7A)}};
    return shadePixels(width, height, 2, [&](float x, float y) {
        float u = x, v = y;
        for (int pass = 0; pass < 3; pass++) {
            // Both shifts are read at the position the last pass left behind, and added together
            // only afterwards; updating u before dv is computed would change the pattern.
            float du = 28 * fbm(u / 70.0f, v / 70.0f, 251 + uint32_t(pass), 4);
            float dv = 28 * fbm(u / 70.0f + 9, v / 70.0f, 261 + uint32_t(pass), 4);
            u += du, v += dv;
        }
        u += 6 * std::sin(v / 9.0f);
        float t = u / 90.0f + 0.35f * fbm(u / 40.0f, v / 40.0f, 271, 3);
        Rgb c = cyclicGradient(stops, t);
        float vein = std::fabs(std::sin(t * 2 * PI * 5));
        return c * (0.85f + 0.15f * vein);
    });
}

Canvas makeSpirograph(int width, int height) {
    Canvas canvas(width, height);
    float cx = width * 0.5f, cy = height * 0.5f;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            float d = std::hypot(x - cx, y - cy) / height;
            canvas.at(x, y) = mix(hex(0x1C2454), hex(0x04050E), clamp01(d * 1.6f));
        }
    }
    Canvas glow(width, height);
    struct Curve {
        float big, small, pen, scale, hue;
    };
    const Curve curves[] = {{12, 5, 4.2f, 0.46f, 0.55f}, {9, 4, 3.0f, 0.36f, 0.9f}, {11, 7, 5.5f, 0.27f, 0.12f},
                            {5, 3, 4.2f, 0.14f, 0.35f}, {13, 5, 1.2f, 0.06f, 0.75f}};
    for (const Curve& curve : curves) {
        float k = curve.big - curve.small;
        float extent = k + curve.pen;
        // k + pen is the farthest the curve gets from its centre. The first one has 7 + 4.2 =
        // 11.2, scaled to 0.46 of the height, so it stays inside the picture.
        float scale = height * curve.scale / extent;
        // The curve closes after `small` turns: for 12 and 5 the second angle, 7 / 5 * t, has then
        // made exactly 7 turns.
        for (float t = 0; t < 2 * PI * curve.small; t += 0.0008f) {
            float x = k * std::cos(t) + curve.pen * std::cos(k / curve.small * t);
            float y = k * std::sin(t) - curve.pen * std::sin(k / curve.small * t);
            Rgb c = hsv(curve.hue + 0.08f * std::sin(t * 3), 0.6f, 1.0f);
            splat(canvas, cx + x * scale, cy + y * scale, c, 0.4f);
            splat(glow, cx + x * scale, cy + y * scale, c, 0.5f);
        }
    }
    Canvas halo = boxBlur(boxBlur(glow, 3), 3);
    for (size_t i = 0; i < canvas.pixels.size(); i++) canvas.pixels[i] = canvas.pixels[i] + halo.pixels[i] * 1.2f;
    return canvas;
}
