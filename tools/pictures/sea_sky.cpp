// Skies and seas: cumulus clouds over a summer meadow, hot-air balloons over a
// valley, a sunset over the sea, a storm at a lighthouse, and the light
// under the waves.
#include <algorithm>

#include "pictures.h"

namespace {

// Samples each row at its centre and maps y0..y1 onto 0..1, so y0 and y1 must differ. With y0 = 0
// and y1 = 100, row 50 asks for position 0.505. Rows outside the span ask for positions outside
// 0..1; makeBalloonValley does this on purpose and repaints those rows afterwards.
void verticalGradient(Canvas& canvas, const std::vector<ColourStop>& stops, float y0, float y1) {
    for (int y = 0; y < canvas.height; y++) {
        Rgb c = gradient(stops, (y + 0.5f - y0) / (y1 - y0));
        for (int x = 0; x < canvas.width; x++) canvas.at(x, y) = c;
    }
}

// A bird in flight: two bent wings from (x, y).
void drawBird(Canvas& canvas, float x, float y, float span, Rgb colour) {
    // Runs from the body (s = 0) to the wing tips. The sine lifts the middle of each wing and is
    // zero at both ends, while the second term lets the tips droop. With span 4 the middle lies
    // 0.7 above the body and the tips 0.6 below it.
    for (float s = 0; s <= 1; s += 0.05f) {
        float lift = std::sin(s * PI) * span * 0.25f;
        splat(canvas, x - s * span, y - lift + s * span * 0.15f, colour, 0.9f);
        splat(canvas, x + s * span, y - lift + s * span * 0.15f, colour, 0.9f);
    }
}

}  // namespace

// Paints from back to front, each layer covering the last: sky with clouds, downs, hill, oak,
// shadow, flowers, birds. Lengths are multiples of unit, 1/200 of the height, so the scene keeps
// its proportions at other sizes.
Canvas makeSummerMeadow(int width, int height) {
    float h = float(height);
    float unit = h / 200.0f;
    auto density = [&](float x, float y) {
        // The cloud base depends on x alone, which gives neighbouring clouds a common, gently
        // waving floor near 62% of the height.
        float base = h * 0.62f + 10 * unit * fbm(x / (90 * unit), 0, 131, 3);
        float shape = fbm(x / (80 * unit), y / (55 * unit), 132, 6) + 0.55f * fbm(x / (160 * unit), 3, 133, 2);
        // The edges are passed larger first, which turns the ramp round: 0 at the base and below
        // it, 1 from 22 units above. The same trick serves wherever smoothstep gets its edges in
        // falling order.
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
                // Compares the density here with that 3 units right and 4 up. Where the cloud
                // thins that way the pixel faces the light: equal densities give 0.55, a drop of
                // 0.1 gives 0.9.
                float lit = clamp01(0.55f + 3.5f * (d - density(x + 3 * unit, y - 4 * unit)));
                // Strongest where the cloud is thin: a density of 0.12 yields about 0.22 of the
                // grey, and 0.25 or more yields none.
                float underside = smoothstep(0.25f, 0.05f, d) * 0.3f;
                Rgb cloud = mix(hex(0x7E8CA8), hex(0xFFFFFF), lit);
                cloud = mix(cloud, hex(0x9AA8BE), underside);
                sky = mix(sky, cloud, cover);
            }
            canvas.at(x, y) = sky;
        }
    }
    // Summer under the clouds: far blue downs, a green hill with a lone oak
    // on its shoulder, and a meadow of poppies and daisies in front.
    Rng rng(134);
    // Both arrays hold the y of the ground's top edge for each column. Since y grows downwards, a
    // smaller value means higher ground.
    std::vector<float> downs(static_cast<size_t>(width)), hill(static_cast<size_t>(width));
    std::vector<float> line = midpointLine(width, rng, 0.45f);
    for (int x = 0; x < width; x++) {
        float u = x / float(width);
        downs[size_t(x)] = h * 0.8f + line[size_t(x)] * 5 * unit - h * 0.03f * std::sin(u * 5.0f + 1.0f);
        // A bell curve centred 68% across. It lifts the hill from 0.9 h to about 0.75 h there and
        // has dropped to 37% of its height 0.3 of the width away.
        float rise = std::exp(-(u - 0.68f) * (u - 0.68f) / 0.09f);
        hill[size_t(x)] = h * 0.9f - h * 0.15f * rise + 2 * unit * fbm(u * 6, 0, 136, 3);
    }
    for (int x = 0; x < width; x++) {
        for (int y = std::max(int(downs[size_t(x)]), 0); y < height; y++) {
            Rgb c = mix(hex(0x6A9A8C), hex(0x8EB8A4), 0.5f + 0.5f * fbm(x / (30 * unit), y / (6 * unit), 137, 3));
            // Softens the edge by how much of the top row the ground fills: with the edge at
            // 159.3, row 159 is blended at 0.7 and the rows below at 1.
            blendPixel(canvas, x, y, c, clamp01(y + 1 - downs[size_t(x)]));
        }
    }
    for (int x = 0; x < width; x++) {
        // Rise of y per column over a window of six. The indices are clamped to the canvas, so the
        // outermost columns use a shorter window and come out flatter.
        float slope = (hill[size_t(std::min(x + 3, width - 1))] - hill[size_t(std::max(x - 3, 0))]) / 6;
        for (int y = std::max(int(hill[size_t(x)]), 0); y < height; y++) {
            float depth = y - hill[size_t(x)];
            float blades = 0.5f + 0.5f * fbm(x / (3 * unit), y / (5 * unit), 135, 3);
            // Ground falling away to the right is brighter: level ground starts at 0.6, a slope of
            // 0.16 reaches full sun and -0.24 none. The light then dies away down the slope.
            float sun = clamp01(0.6f + slope * 2.5f) * std::exp(-depth / (40 * unit));
            Rgb grass = mix(mix(hex(0x2E6A26), hex(0x6EA83A), blades), hex(0xB8D060), sun * 0.6f);
            blendPixel(canvas, x, y, grass, clamp01(y + 1 - hill[size_t(x)]));
        }
    }
    // The oak: a tapering trunk, a few limbs and a crown of leafy clumps lit
    // from the upper left.
    float oakX = width * 0.7f, oakBase = hill[size_t(int(width * 0.7f))] + 2 * unit, oakH = h * 0.34f;
    Rgb bark = hex(0x4A3220);
    fillPolygon(canvas, {{oakX - 4 * unit, oakBase}, {oakX + 4 * unit, oakBase}, {oakX + 2 * unit, oakBase - oakH * 0.5f},
                         {oakX - 2 * unit, oakBase - oakH * 0.5f}}, bark);
    for (float side : {-1.0f, 1.0f}) {
        fillPolygon(canvas, {{oakX - 1.5f * unit, oakBase - oakH * 0.42f}, {oakX + 1.5f * unit, oakBase - oakH * 0.45f},
                             {oakX + side * oakH * 0.3f, oakBase - oakH * 0.7f}}, bark);
    }
    // The leaves have a generator of their own, so changing the crown leaves the flowers and
    // birds, drawn from rng, where they are.
    Rng leaves(138);
    for (int k = 0; k < 170; k++) {
        // The square root spreads the clumps evenly over the crown's ellipse; a plain uniform
        // radius would crowd them at the centre.
        float a = leaves.uniform(0, 2 * PI), r = std::sqrt(leaves.uniform(0, 1));
        float cx = oakX + std::cos(a) * r * oakH * 0.42f, cy = oakBase - oakH * 0.72f + std::sin(a) * r * oakH * 0.26f;
        float size = leaves.uniform(0.05f, 0.09f) * oakH;
        // Half lit at the crown's centre, rising to 0.8 at the left edge and 0.9 at the top,
        // falling to 0.2 at the right and 0.1 at the bottom.
        float lit = clamp01(0.5f - 0.6f * (cx - oakX) / (oakH * 0.42f) * 0.5f - 0.8f * (cy - (oakBase - oakH * 0.72f)) / (oakH * 0.26f) * 0.5f);
        Rgb dark = hex(0x1E4A1C), light = hex(0x7AB040);
        float tint = leaves.uniform(-0.12f, 0.12f);
        softDisc(canvas, cx, cy, size, mix(dark, light, clamp01(lit * 0.8f + tint)), 1, 0.8f * unit);
        // A smaller, lighter disc set towards the light gives each clump its own bright side. It
        // shares the clump's tint so the two belong together.
        softDisc(canvas, cx - size * 0.3f, cy - size * 0.3f, size * 0.5f, mix(dark, light, clamp01(lit + 0.2f + tint)), 0.7f, 0.6f * unit);
    }
    // Its shadow on the grass, to the right.
    for (int y = int(oakBase - 3 * unit); y < int(oakBase + 5 * unit) && y < height; y++)
        for (int x = int(oakX); x < int(oakX + oakH * 0.6f) && x < width; x++) {
            // Distances scaled to an ellipse centred right of the trunk, so that dx² + dy² is 1 on
            // its rim. The shade is full at the centre and fades to nothing there.
            float dx = (x - oakX - oakH * 0.28f) / (oakH * 0.3f), dy = (y - oakBase - unit) / (3.5f * unit);
            float shade = clamp01(1 - dx * dx - dy * dy);
            if (y >= 0) canvas.at(x, y) = canvas.at(x, y) * (1 - 0.35f * shade);
        }
    // Flowers thicker towards the front, larger there.
    for (int i = 0; i < 900; i++) {
        float x = rng.uniform(0, float(width)), y = rng.uniform(h * 0.8f, h);
        // Drops flowers that would float above the hill's edge, with 3 units to spare.
        if (y < hill[size_t(std::clamp(int(x), 0, width - 1))] + 3 * unit) continue;
        float near = (y - h * 0.8f) / (h * 0.2f);
        // Keeps a flower with a chance equal to its nearness: half of them at 0.9 h, hardly any at
        // 0.8 h. The radius below grows with the same value.
        if (rng.uniform(0, 1) > near) continue;
        Rgb petal = rng.uniform(0, 1) < 0.6f ? hex(0xE8281E) : hex(0xF8F4E8);
        float r = (0.6f + 1.4f * near) * unit;
        softDisc(canvas, x, y, r, petal, 0.95f, 0.8f);
        // Only flowers more than about 43% of the way forward are large enough for a centre. The
        // test on red and green tells the white petals, which get a yellow centre, from the red
        // ones, which get a dark one.
        if (r > 1.2f * unit) splat(canvas, x, y, petal.r > 0.9f && petal.g > 0.9f ? hex(0xF0C020) : hex(0x2A1010), 0.8f);
    }
    for (int i = 0; i < 5; i++)
        drawBird(canvas, width * (0.15f + 0.05f * i) + rng.uniform(-4, 4), h * (0.2f + 0.03f * (i % 3)), 2.5f + rng.uniform(0, 1.5f), hex(0x2A3040));
    return canvas;
}

// The order matters: the sun is drawn over the clouds and the sea over the sun. At height 200 the
// sun is centred on row 110 with radius 20, and the sea from row 120 down cuts off its lower part.
Canvas makeSunsetSea(int width, int height) {
    Canvas canvas(width, height);
    float h = float(height);
    float horizon = h * 0.6f;
    float sx = width * 0.52f, sy = horizon - h * 0.05f, sr = h * 0.1f;
    for (int y = 0; y < int(horizon); y++) {
        for (int x = 0; x < width; x++) {
            float t = y / horizon;
            Rgb sky = gradient({{0, hex(0x26184A)}, {0.35f, hex(0x7A2A62)}, {0.7f, hex(0xE2543A)}, {0.9f, hex(0xFFAA3C)}, {1, hex(0xFFDC80)}}, t);
            // Vertical distance counts 1.6 times, so the glow round the sun is wider than it is
            // high.
            float d = std::hypot(x - sx, (y - sy) * 1.6f);
            sky = sky + hex(0xFFC060) * (0.6f * std::exp(-d / (h * 0.2f)));
            float streak = fbm(x / 130.0f, y / 7.0f, 141, 5) + 0.15f * std::sin(y * 0.3f);
            // The last two factors fade the clouds out at the top of the picture and again towards
            // the horizon, leaving both ends of the sky's gradient clear.
            float cloud = smoothstep(0.08f, 0.35f, streak) * smoothstep(0.0f, 0.2f, t) * smoothstep(1.0f, 0.7f, t);
            // Takes the same noise two rows lower. Where the cloud thins downwards the value
            // rises, which colours undersides as if by the low sun.
            float underLit = clamp01((streak - fbm(x / 130.0f, (y + 2) / 7.0f, 141, 5)) * 6 + 0.3f);
            Rgb cloudColour = mix(hex(0x3A1838), hex(0xFF8A5A), underLit * (0.4f + 0.6f * t));
            canvas.at(x, y) = mix(sky, cloudColour, cloud * 0.85f);
        }
    }
    softDisc(canvas, sx, sy, sr, hex(0xFFF2B8), 1, 1.5f);
    for (int y = int(horizon); y < height; y++) {
        float depth = (y - horizon) / (h - horizon);
        // Falls from about 25 at the horizon to just under 1 at the bottom. Multiplied by the
        // distance below the horizon, it packs the waves tightly far off and stretches them in
        // front.
        float persp = 1.0f / (0.04f + depth);
        for (int x = 0; x < width; x++) {
            Rgb sea = gradient({{0, hex(0xB04A4A)}, {0.3f, hex(0x5A2448)}, {1, hex(0x140C26)}}, depth);
            float wave = noise2(x / (30.0f + 200 * depth), (y - horizon) * persp * 0.08f, 142);
            sea = sea * (0.85f + 0.25f * wave);
            // The sun's path widens towards the viewer, from 0.7 of the sun's radius at the
            // horizon to 2.9 at the bottom.
            float dx = (x - sx) / (sr * (0.7f + 2.2f * depth));
            float path = std::exp(-dx * dx);
            // Glints lie along the wave crests, drawn on the sea's surface
            // seen in perspective: long across, thin in depth.
            float below = y - horizon + 1;
            // Ten rows down, one more row moves glintZ from 84 to about 76; a hundred rows down it
            // moves by less than 0.1. Glints therefore change from row to row far away and last
            // over several rows in front.
            float glintX = (x - sx) / below * 4.0f, glintZ = 60.0f / below * 14.0f;
            float sparkle = smoothstep(0.2f, 0.65f, noise2(glintX, glintZ, 143) + 0.3f * path);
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

// Sky, sea, rock and tower are painted first, because the lighthouse beam is added to whatever the
// canvas already holds. The lamp's glow goes on last.
Canvas makeStormySea(int width, int height) {
    Canvas canvas(width, height);
    float h = float(height);
    float horizon = h * 0.46f;
    float gx = width * 0.3f, gy = horizon * 0.55f;
    for (int y = 0; y < int(horizon) + 1; y++) {
        for (int x = 0; x < width; x++) {
            float d = fbm(x / 60.0f, y / 25.0f, 151, 6);
            // Glow of a break in the clouds, fading with a length of 55 pixels across and half
            // that vertically. Below, thinner cloud (lower d) lets more of it through.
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
            // Projects the pixel onto a flat sea: z is the distance, so one column spans more
            // water near the horizon than in front. All the wave functions below take u and v and
            // so share this perspective.
            float u = (x - width * 0.5f) / width * z * 4, v = z * 3;
            float swell = std::sin(u * 0.9f + v * 1.3f + 2 * fbm(u * 0.1f, v * 0.1f, 152, 3)) * 0.5f +
                          std::sin(u * 0.4f - v * 2.1f) * 0.3f + 0.4f * fbm(u * 0.6f, v * 0.9f, 153, 4);
            float slope = std::cos(u * 0.9f + v * 1.3f) * 0.5f;
            Rgb c = mix(hex(0x0E2A34), hex(0x4A7E84), clamp01(0.45f + 0.45f * swell + 0.25f * slope));
            float foam = smoothstep(0.55f, 0.85f, swell + 0.25f * fbm(u * 2.5f, v * 2.5f, 154, 3));
            c = mix(c, hex(0xE4ECEC), foam * 0.9f);
            // Reflection under the break in the clouds. Its reach widens from 30 to 90 pixels
            // towards the viewer while its strength falls to nothing at the bottom.
            float glare = std::exp(-std::fabs(x - gx) / (30 + 60 * depth)) * (1 - depth) * 0.4f;
            canvas.at(x, y) = mix(c, hex(0xD8D4BC), glare * clamp01(0.4f + swell));
        }
    }
    // The rock and its lighthouse.
    float rx = width * 0.8f;
    for (int x = int(rx - 50); x < int(rx + 60); x++) {
        float t = (x - rx) / 55.0f;
        // A parabola puts the crest about 18 pixels above the horizon, with noise to roughen it.
        // The lower edge in the loop below is curved too, so the rock reaches under the waterline.
        float top = horizon - 18 * (1 - t * t) - 4 * fbm(x / 6.0f, 0, 155, 3);
        for (int y = int(top); y < int(horizon + 10 - 6 * t * t); y++) {
            float lit = 0.5f + 0.5f * fbm(x / 4.0f, y / 4.0f, 156, 3);
            blendPixel(canvas, x, y, mix(hex(0x12161A), hex(0x3A3E42), lit * 0.7f), clamp01(y + 1 - top));
        }
    }
    // The foot stands 16 pixels above the horizon, a little under the rock's crest, so the tower
    // seems to grow out of the stone.
    float lx = rx - 4, base = horizon - 16, top = base - 52;
    for (int band = 0; band < 4; band++) {
        // Bands are stacked from the foot upwards. Each one's top edge and width equal the next
        // one's bottom, so the taper from 7 to 4.5 has no steps.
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
            // Negating dx puts angle 0 straight left, with positive angles pointing down. The
            // beam's axis at 0.08 radians thus dips slightly, and its light falls to 37% a twelfth
            // of a radian off the axis.
            float angle = std::atan2(dy, -dx);
            float beam = std::exp(-std::fabs(angle - 0.08f) * 12) * std::exp(-std::hypot(dx, dy) / 160.0f) * (dx < 0 ? 1.0f : 0.0f);
            canvas.at(x, y) = canvas.at(x, y) + hex(0xFFF4C0) * (0.55f * beam);
        }
    }
    softDisc(canvas, lx, top - 4, 7, hex(0xFFF8D8), 0.6f, 4);
    return canvas;
}

// Water and light rays come first, then sand, corals, weed, fish and bubbles over them. One
// generator serves everything from the sand on, so an extra draw in one step moves all that
// follows it.
Canvas makeUnderwater(int width, int height) {
    Canvas canvas(width, height);
    float h = float(height);
    verticalGradient(canvas, {{0, hex(0x8AE4E8)}, {0.15f, hex(0x2AAAC8)}, {0.55f, hex(0x0E5A8E)}, {1, hex(0x062A54)}}, 0, h);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // Equal along lines that lean left on the way down, and the noise for the rays depends
            // on nothing else, so each ray is one straight slanting streak.
            float slant = x + y * 0.35f;
            // Cubing narrows the rays and darkens the gaps: a middling 0.5 becomes 0.125, while 1
            // stays 1.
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
            // The sand, like the corals, is mixed about a third of the way to the water's blue so
            // that it looks seen through water.
            blendPixel(canvas, x, y, mix(sand, hex(0x1A5A7A), 0.35f), clamp01(y + 1 - floor[size_t(x)]));
        }
    }
    const Rgb corals[] = {hex(0xF06A5A), hex(0xF4A23A), hex(0xC84A9A), hex(0xF2D25A)};
    for (int i = 0; i < 40; i++) {
        float x = rng.uniform(0, float(width));
        // The clamp guards the lookup should x come out at the width itself, one past the last
        // column.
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
            // The sway grows with s, so the root stays in place and the tip swings up to 10
            // pixels.
            float sway = std::sin(s * 5 + phase) * 10 * s;
            float px = x + sway, py = y - tall * s;
            float w = 2.2f * (1 - s) + 0.6f;
            for (float d = -w; d <= w; d += 0.5f) splat(canvas, px + d, py, weed * (0.8f + 0.3f * d / w), 0.5f);
            // Adds a leaf roughly every 18 of the 250 steps up the stem.
            if (int(s * 250) % 18 == 0) fillPolygon(canvas, {{px, py}, {px + 7, py - 5}, {px + 2, py - 2}}, weed);
        }
    }
    for (int i = 0; i < 9; i++) {
        // The canvas must be more than 40 pixels wide for this range to run upwards.
        float fx = rng.uniform(20, width - 20.0f), fy = rng.uniform(h * 0.25f, h * 0.6f);
        float len = rng.uniform(6, 10);
        Rgb fish = mix(hex(0x0A2A48), hex(0x2A5A7A), rng.uniform(0, 1));
        for (int y = int(fy - len); y <= int(fy + len); y++) {
            for (int x = int(fx - len); x <= int(fx + len); x++) {
                // Scaled to the fish's ellipse, whose half height is 0.38 of its half length. The
                // tail starts inside the body at 0.8 of the length, so no gap shows, and sits on
                // the right, so the fish face left.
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

// ---- Balloons over a valley ----------------------------------------------------------

namespace {

// In makeBalloonValley's table the position is a fraction of the canvas and the radius a bare
// size. Both are turned into pixels before drawBalloon, which expects pixels.
struct Balloon {
    float x, y, radius;     // centre of the round crown
    Rgb colours[3];         // the gores' colours in turn
    float haze;             // 0 near .. 1 lost in the distance
};

// The envelope's half width at height v (in radii from the crown's centre,
// down positive): round above, narrowing to the mouth at v = 1.5; 0 outside.
float envelopeHalfWidth(float v) {
    if (v < -1 || v > 1.5f) return 0;
    if (v <= 0.35f) return std::sqrt(std::max(0.0f, 1 - v * v));
    float t = (v - 0.35f) / 1.15f;
    // The circle's half width at the join, about 0.94, so that the lower part begins where the
    // round part ends. From there a parabola narrows it to 0.2 at the mouth: v = 0.925 gives t =
    // 0.5 and a half width of 0.38.
    float start = std::sqrt(1 - 0.35f * 0.35f);
    return start + (0.2f - start) * (t * (2 - t));
}

void drawBalloon(Canvas& canvas, const Balloon& b, Rgb air) {
    const int gores = 12;
    int x0 = int(b.x - b.radius - 2), x1 = int(b.x + b.radius + 2);
    int y0 = int(b.y - b.radius - 2), y1 = int(b.y + b.radius * 2.0f + 3);
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            float v = (y + 0.5f - b.y) / b.radius, u = (x + 0.5f - b.x) / b.radius;
            float half = envelopeHalfWidth(v);
            // Distance to the envelope's edge in pixels, plus a half: a pixel centred on the edge
            // is half covered, which smooths the outline.
            float cover = clamp01((half - std::fabs(u)) * b.radius + 0.5f);
            if (cover <= 0) continue;
            float across = clamp01(std::fabs(u) / std::max(half, 1e-3f)) * (u < 0 ? -1.0f : 1.0f);
            // Treats the row as a slice through a round body, so gores of equal angle look
            // narrower towards the sides. Halfway out, across = 0.5 is 30 degrees and g is 8; the
            // middle is 6.
            float longitude = std::asin(std::clamp(across, -1.0f, 1.0f));  // -pi/2 .. pi/2 on the near side
            float g = (longitude / PI + 0.5f) * gores;
            int gore = int(std::floor(g));
            Rgb c = b.colours[size_t(((gore % 3) + 3) % 3)];
            float seam = smoothstep(0.08f, 0.0f, std::min(g - gore, gore + 1 - g));
            // Lit from the upper left, a little shine, darker to the mouth.
            float nz = std::sqrt(std::max(0.0f, 1 - across * across));
            // The weights favour the left, the side facing the viewer and the top. At the crown's
            // height the middle gets about 0.67 and the right edge 0.
            float light = clamp01(0.25f + 0.75f * (-0.55f * across + 0.75f * nz - 0.35f * std::min(v, 1.0f)));
            c = c * (0.35f + 0.8f * light) * (1 - 0.35f * seam);
            float shine = std::exp(-((across + 0.45f) * (across + 0.45f) + (v + 0.45f) * (v + 0.45f)) / 0.05f);
            c = c + Rgb{1, 1, 1} * (0.3f * shine);
            // The haze is mixed in after light, seams and shine, so that all of them pale together
            // with distance.
            blendPixel(canvas, x, y, mix(c, air, b.haze), cover);
        }
    }
    // The basket under the mouth on four cords.
    float mouthY = b.y + 1.5f * b.radius, basketY = b.y + 1.85f * b.radius;
    // The 0.2 must match the width at which envelopeHalfWidth ends, or the cords would not start
    // at the mouth's edge.
    float mouthHalf = 0.2f * b.radius, basketHalf = 0.14f * b.radius;
    Rgb cord = mix(hex(0x2A1C14), air, b.haze), wicker = mix(hex(0x8A5A2E), air, b.haze);
    for (float side : {-1.0f, 1.0f}) {
        for (float s = 0; s <= 1; s += 0.05f)
            splat(canvas, b.x + side * lerp(mouthHalf, basketHalf, s), lerp(mouthY, basketY, s), cord, 0.8f);
    }
    // The lower limit keeps the basket visible on balloons with a radius under about 7 pixels.
    float basketH = std::max(1.5f, 0.22f * b.radius);
    fillPolygon(canvas, {{b.x - basketHalf, basketY}, {b.x + basketHalf, basketY},
                         {b.x + basketHalf * 0.85f, basketY + basketH}, {b.x - basketHalf * 0.85f, basketY + basketH}}, wicker);
    fillPolygon(canvas, {{b.x - basketHalf, basketY}, {b.x + basketHalf, basketY},
                         {b.x + basketHalf, basketY + basketH * 0.25f}, {b.x - basketHalf, basketY + basketH * 0.25f}},
                mix(hex(0x4A2E18), air, b.haze));
}

}  // namespace

// Hot-air balloons rising on a clear morning over a green valley: far blue
// ridges, a winding river through fields and woods, and balloons of striped
// gores near and far, the farthest pale in the haze.
Canvas makeBalloonValley(int width, int height) {
    Canvas canvas(width, height);
    float h = float(height), unit = h / 200.0f;
    float horizon = h * 0.5f;
    verticalGradient(canvas, {{0, hex(0x3C78C8)}, {0.6f, hex(0x8CBCE8)}, {1, hex(0xF0E4D0)}}, 0, horizon);
    // The gradient ran past its end below the horizon; these rows get its last colour outright as
    // a base for the ridges.
    for (int y = int(horizon); y < height; y++)
        for (int x = 0; x < width; x++) canvas.at(x, y) = hex(0xF0E4D0);
    // Thin high clouds, lit warm from below at the horizon.
    for (int y = 0; y < int(horizon); y++) {
        for (int x = 0; x < width; x++) {
            float d = fbm(x / (90 * unit), y / (14 * unit), 231, 5);
            float cloud = smoothstep(0.12f, 0.45f, d) * smoothstep(0.0f, 0.25f, y / horizon);
            canvas.at(x, y) = mix(canvas.at(x, y), mix(hex(0xFFFFFF), hex(0xFFE6CC), y / horizon), cloud * 0.7f);
        }
    }
    Rng rng(232);
    // Ridges one behind the other, bluer and paler with distance.
    const Rgb ridgeColours[4] = {hex(0x8CA8CC), hex(0x6A8CB0), hex(0x4E7A6A), hex(0x3E6A3A)};
    for (int layer = 0; layer < 4; layer++) {
        float base = h * (0.44f + 0.055f * layer);
        // A generator per ridge means one outline can be changed without disturbing the others or
        // the balloons' shifts, which come from rng.
        Rng line(233 + uint64_t(layer));
        std::vector<float> midpoint = midpointLine(width, line, 0.5f);
        std::vector<float> top(static_cast<size_t>(width));
        for (int x = 0; x < width; x++) top[size_t(x)] = base - h * (0.035f + 0.012f * layer) * midpoint[size_t(x)];
        for (int x = 0; x < width; x++) {
            int y0 = std::max(int(std::floor(top[size_t(x)])), 0);
            for (int y = y0; y < height; y++) {
                float depth = y - top[size_t(x)];
                float shade = 0.9f + 0.12f * fbm(x / (18 * unit), y / (10 * unit), 234 + uint32_t(layer), 4);
                Rgb c = ridgeColours[layer] * shade;
                // Haze is thicker on far ridges and along each crest: about 0.33 at the farthest
                // crest and 0.15 at the nearest. The pale crest sets a ridge off from the one
                // behind.
                c = mix(c, hex(0xE4E8EC), clamp01(0.35f - 0.1f * layer + 0.2f * std::exp(-depth / (6 * unit))) * 0.6f);
                blendPixel(canvas, x, y, c, clamp01(y + 1 - top[size_t(x)]));
            }
        }
    }
    // The valley floor: fields in patches, hedges of trees, the river.
    float floorTop = h * 0.64f;
    for (int y = int(floorTop); y < height; y++) {
        float t = (y - floorTop) / (h - floorTop);  // 0 far .. 1 near
        // Distance on the ground, from 12.5 at the far edge to about 0.93 in front. The fields,
        // woods and river bends all use it, so they shrink together towards the ridges.
        float z = 1.0f / (0.08f + t);
        for (int x = 0; x < width; x++) {
            float fx = (x - width * 0.5f) / (width * 0.5f) * z * 2.2f, fz = z * 3.0f;
            // Field boundaries wander: the ground is warped before it is
            // cut into patches.
            float wx = fx * 1.3f + 0.45f * fbm(fx * 0.6f, fz * 0.6f, 237, 3);
            // The shifted coordinate and separate seed make this warp independent of wx; otherwise
            // the boundaries would all bend along one diagonal.
            float wz = fz * 1.2f + 0.45f * fbm(fx * 0.6f + 9, fz * 0.6f, 238, 3);
            float cellX = std::floor(wx), cellZ = std::floor(wz);
            // Hashing the cell gives every pixel of a field the same number in 0..1, and so a
            // single crop: 0.6 is the yellow stop.
            float pick = float(hashLattice(int(cellX), int(cellZ), 235) % 1000) / 1000.0f;
            Rgb crop = gradient({{0.0f, hex(0x3E7A2A)}, {0.25f, hex(0x6AA03A)}, {0.45f, hex(0xA8BC52)},
                                 {0.6f, hex(0xE8D040)}, {0.75f, hex(0xD8B868)}, {0.9f, hex(0x9A6A42)}, {1.0f, hex(0x5A8A30)}},
                                pick);
            // The same number chooses which way the furrows run. A factor of 50 makes about eight
            // of them across a field.
            float rows = 0.9f + 0.1f * std::sin((pick > 0.5f ? wx : wz) * 50.0f);
            float border = std::min(std::min(wx - cellX, cellX + 1 - wx), std::min(wz - cellZ, cellZ + 1 - wz));
            // Multiplying by 0.6 + t lets hedges take more of a far field, up to 0.12 of a cell
            // against 0.04 in front, so that they still show when small.
            float hedge = smoothstep(0.07f, 0.0f, border * (0.6f + t));
            float wood = smoothstep(0.25f, 0.4f, fbm(fx * 0.5f, fz * 0.4f, 239, 4));
            float crowns = 0.75f + 0.35f * noise2(fx * 9.0f, fz * 9.0f, 240);
            Rgb c = mix(crop * rows, hex(0x24461E), hedge * 0.85f);
            c = mix(c, hex(0x2A5A24) * crowns, wood);
            float riverX = width * (0.45f + 0.2f * std::sin(z * 0.9f + 0.5f));
            float riverHalf = (2 + 26 * t * t) * unit;
            // Pixels inside the bank, negative outside. Water is blended from one pixel beyond the
            // bank, at half strength when edge is -0.5, and turns sandy within 2 units of it.
            float edge = riverHalf - std::fabs(x - riverX);
            if (edge > -1) {
                Rgb water = mix(hex(0xB8D8F0), hex(0x5A8CC0), t) * (0.95f + 0.08f * noise2(x / (4 * unit), y / unit, 236));
                c = mix(c, mix(water, hex(0xD8D0A0), smoothstep(2.0f * unit, 0.0f, edge) * 0.5f), clamp01(edge + 1));
            }
            c = mix(c, hex(0xE4E8EC), 0.35f * (1 - t) * (1 - t));
            // Fades the floor in over its first two rows, so no hard line shows against the last
            // ridge.
            canvas.at(x, y) = mix(canvas.at(x, y), c, clamp01((y - floorTop) / 2));
        }
    }
    // Balloons from the farthest to the nearest.
    std::vector<Balloon> balloons = {
        {0.12f, 0.34f, 5, {hex(0xF2C230), hex(0x2A62C8), hex(0xF2F0E8)}, 0.55f},
        {0.86f, 0.22f, 6, {hex(0x38A048), hex(0xF4EEDC), hex(0xE04A2A)}, 0.5f},
        {0.55f, 0.42f, 7, {hex(0xE24A8A), hex(0xF6D23A), hex(0x7A3AB4)}, 0.45f},
        {0.33f, 0.16f, 12, {hex(0xF0E6D2), hex(0x2C9CD0), hex(0xF0A020)}, 0.3f},
        {0.7f, 0.48f, 15, {hex(0x2450B8), hex(0xF2F2F2), hex(0xE4282A)}, 0.2f},
        {0.18f, 0.56f, 22, {hex(0xF6C21C), hex(0xE2521C), hex(0xB21C2A)}, 0.1f},
        {0.82f, 0.12f, 30, {hex(0x1E9A6A), hex(0xF6E8C8), hex(0x1E5AA8)}, 0.0f},
    };
    // The reference lets each entry be scaled in place just before it is drawn. At height 200 the
    // last balloon's 30 becomes a radius of 48 pixels. The table must stay sorted from far to
    // near, as later balloons cover earlier ones.
    for (Balloon& b : balloons) {
        b.x *= width;
        b.y *= h;
        b.radius *= unit * 1.6f;
        b.x += rng.uniform(-2, 2) * unit;
        drawBalloon(canvas, b, hex(0xC8DCF0));
    }
    return canvas;
}
