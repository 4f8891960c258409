// Mosaics, stained glass and geometric art: a rose window, an eight-point
// star tiling, op art, a tessellated mosaic, an interlaced weave, tumbling
// blocks, Truchet tiles and a mandala.
#include <algorithm>

#include "pictures.h"

namespace {

// Computes each picture as a function of position: a maker sets a few sizes, then hands
// shadePixels a function that turns one sample point into one colour. The makers share no state,
// so they can run in any order, and variation comes from hashes and noise with fixed seeds. In the
// layered pictures the tests return at the first match, so their order decides what lies on top.
// The rose window and the mosaic cut their surface into pieces with jitteredVoronoi, then feed the
// cell numbers to hashUnit, which gives 0 up to but not including 1, so that a whole piece shares
// one tone.
float hashUnit(int x, int y, uint32_t seed) { return float(hashLattice(x, y, seed) & 0xFFFFFF) / float(0x1000000); }

// Voronoi cells of one jittered point per unit square: the nearest point's
// cell and the distance to the nearest cell border.
struct CellHit {
    int cellX;
    int cellY;
    // Measured in lattice squares, not pixels: near 0 at the edge of a cell and growing inwards,
    // so callers draw joints with a plain threshold.
    float border;
};

// Works in two passes over the 5 x 5 squares around (u, v): the first finds the nearest point, the
// second measures the distance to the borders it shares with the others. A jitter of at most 1
// keeps a point inside its own square, which is what lets so small a neighbourhood do.
CellHit jitteredVoronoi(float u, float v, uint32_t seed, float jitter) {
    int iu = int(std::floor(u)), iv = int(std::floor(v));
    float best = 1e30f, bestX = 0, bestY = 0;
    int cellX = iu, cellY = iv;
    float px[25], py[25];
    int n = 0;
    for (int dy = -2; dy <= 2; dy++) {
        for (int dx = -2; dx <= 2; dx++, n++) {
            int cx = iu + dx, cy = iv + dy;
            // The square's own coordinates are hashed, so neighbouring samples agree on where a
            // point lies. With jitter 0.9 the point falls between 0.05 and 0.95 of the square on
            // both axes.
            px[n] = cx + 0.5f + jitter * (hashUnit(cx, cy, seed) - 0.5f);
            py[n] = cy + 0.5f + jitter * (hashUnit(cx, cy, seed + 1) - 0.5f);
            float d = (px[n] - u) * (px[n] - u) + (py[n] - v) * (py[n] - v);
            if (d < best) best = d, bestX = px[n], bestY = py[n], cellX = cx, cellY = cy;
        }
    }
    float border = 1e30f;
    // This has to wait until the nearest point is final, because the borders are measured from it.
    for (int i = 0; i < n; i++) {
        float ex = px[i] - bestX, ey = py[i] - bestY;
        float len = std::sqrt(ex * ex + ey * ey);
        // Skips the nearest point itself, whose distance of 0 would divide by zero below.
        if (len < 1e-5f) continue;
        // Signed distance from the line halfway between the two points. It is negative on the
        // nearest point's side, hence the sign change when the smallest is kept.
        float along = ((u - (px[i] + bestX) / 2) * ex + (v - (py[i] + bestY) / 2) * ey) / len;
        border = std::min(border, -along);
    }
    return {cellX, cellY, border};
}

// Squared stone blocks in courses, with mortar.
Rgb stoneWall(float x, float y, float course, uint32_t seed) {
    int row = int(std::floor(y / course));
    // Odd courses shift by 0.9 of a course, half of the 1.8 block width, so upright joints do not
    // line up: a course of 30 gives blocks of 54 shifted by 27.
    float offset = (row % 2) * course * 0.9f;
    float blockW = course * 1.8f;
    int column = int(std::floor((x + offset) / blockW));
    float fx = (x + offset) / blockW - column, fy = y / course - row;
    // The fractions are scaled back to pixels before they are compared, so upright and level
    // joints come out equally thick although the blocks are wider than they are high.
    float mortar = std::min(std::min(fx, 1 - fx) * blockW, std::min(fy, 1 - fy) * course);
    float tone = 0.85f + 0.25f * hashUnit(column, row, seed);
    Rgb stone = mix(hex(0x7A7264), hex(0xA49A88), 0.5f + 0.5f * fbm(x / 6.0f, y / 6.0f, seed + 2, 3)) * tone;
    return mix(hex(0x3E3A34), stone, smoothstep(0.6f, 1.6f, mortar));
}

}  // namespace

Canvas makeRoseWindow(int width, int height) {
    float cx = width * 0.5f, cy = height * 0.5f, radius = height * 0.44f;
    const Rgb glass[] = {hex(0x1A3AB8), hex(0xC0182A), hex(0x1A9A4A), hex(0xF0B428), hex(0x7A2AAA), hex(0x2A8AD8)};
    // From here r is a fraction of the window's radius, so tracery widths and glass sizes scale
    // with the picture's height.
    return shadePixels(width, height, 2, [&](float x, float y) {
        float dx = x - cx, dy = y - cy;
        float r = std::hypot(dx, dy) / radius;
        if (r > 1.08f) {
            // The wall is darkest against the frame, at 0.6, and reaches full brightness at r =
            // 1.33.
            float shadow = clamp01((r - 1.08f) * 4);
            return stoneWall(x, y, height / 16.0f, 171) * (0.6f + 0.4f * shadow);
        }
        if (r > 0.985f) {
            // Runs from 0 to 1 across the frame, so the cosine makes one full turn: light at both
            // edges, dark in the groove between them.
            float ring = (r - 0.985f) / 0.095f;
            return mix(hex(0x5A5244), hex(0xB0A690), 0.5f + 0.5f * std::cos(ring * PI * 2)) * (0.8f + 0.1f * fbm(x / 5, y / 5, 172, 2));
        }
        float theta = std::atan2(dy, dx);
        float sector = 2 * PI / 12;
        // Folds the circle into one 15 degree wedge, so the tracery below is described once and
        // appears mirrored 24 times. The added 8 PI is 48 whole sectors: it changes no position
        // but keeps fmod from returning a negative angle. For example 50 degrees becomes 20, then
        // 10 after the mirroring.
        float folded = std::fmod(theta + 8 * PI, sector);
        if (folded > sector / 2) folded = sector - folded;
        float fxp = r * std::cos(folded), fyp = r * std::sin(folded);
        bool tracery = false;
        int region = 0;
        if (r < 0.16f) {
            region = 0;
            tracery = std::fabs(r - 0.16f) < 0.018f;
        } else if (r < 0.58f) {
            region = 1;
            float spoke = fyp;  // distance from the spoke at the sector's mirror line
            float lobe = std::hypot(fxp - 0.42f, fyp) - 0.1f;
            // The spokes widen outwards, from a half width of about 0.014 at r = 0.16 to 0.018 at
            // r = 0.58. The circular bar here covers 0.56 to 0.58 and the outer branch continues
            // it to 0.62.
            tracery = spoke < 0.012f + 0.01f * r || std::fabs(lobe) < 0.012f || std::fabs(r - 0.58f) < 0.02f;
            if (lobe < 0) region = 2;
        } else {
            region = 3;
            float foil = std::hypot(fxp - 0.785f * std::cos(0.0f), fyp) - 0.15f;
            // This smaller circle sits on the wedge's other edge, 15 degrees away. The two circles
            // overlap, and because foil2 is tested last it takes the shared area.
            float foil2 = std::hypot(fxp - 0.785f * std::cos(sector / 2), fyp - 0.785f * std::sin(sector / 2)) - 0.1f;
            tracery = std::fabs(foil) < 0.014f || std::fabs(foil2) < 0.012f || std::fabs(r - 0.6f) < 0.02f;
            if (foil < 0) region = 4;
            if (foil2 < 0) region = 5;
        }
        if (tracery) return mix(hex(0x4A443A), hex(0x8A8272), 0.5f + 0.5f * fbm(x / 3, y / 3, 173, 2));
        float scale = region == 0 ? 0.05f : 0.075f;
        // Sampling the folded point mirrors the glass pieces along with the tracery. The shift and
        // the seed both depend on the region, so pieces do not run on from one region into the
        // next.
        CellHit cell = jitteredVoronoi(fxp / scale + region * 17, fyp / scale, 174 + uint32_t(region), 0.9f);
        if (cell.border < 0.07f) return hex(0x18141A);
        // One row per region, holding two indices into glass; about 70 percent of the pieces take
        // the first. A new region needs a new row here.
        const int scheme[6][2] = {{3, 1}, {0, 5}, {1, 3}, {0, 4}, {1, 3}, {2, 3}};
        float pick = hashUnit(cell.cellX, cell.cellY, 175);
        Rgb c = glass[size_t(scheme[region][pick < 0.7f ? 0 : 1])];
        float light = 0.75f + 0.35f * hashUnit(cell.cellX, cell.cellY, 176) + 0.15f * fbm(x / 7, y / 7, 177, 3);
        // Dims the glass from 1.15 at the centre to about 0.8 at the frame.
        light *= 1.15f - 0.35f * r;
        return c * light + hex(0xFFF4D8) * (0.12f * std::exp(-r * 3));
    });
}

Canvas makeStarTiling(int width, int height) {
    float cell = height / 5.0f;
    return shadePixels(width, height, 3, [&](float x, float y) {
        float u = x / cell, v = y / cell;
        // Rounds to the nearest lattice point, so px and py run from -0.5 to 0.5 with a large star
        // at their origin.
        int iu = int(std::floor(u + 0.5f)), iv = int(std::floor(v + 0.5f));
        float px = u - iu, py = v - iv;
        // A rough signed distance, negative inside: taking the smaller of an upright and a turned
        // square joins them into eight points. The octagon below takes the larger one, which keeps
        // just their common part.
        auto star = [](float sx, float sy, float a) {
            float square = std::max(std::fabs(sx), std::fabs(sy)) - a;
            float turned = std::max(std::fabs(sx + sy), std::fabs(sx - sy)) / 1.41421356f - a;
            return std::min(square, turned);
        };
        auto octagon = [](float sx, float sy, float a) {
            float square = std::max(std::fabs(sx), std::fabs(sy)) - a;
            float turned = std::max(std::fabs(sx + sy), std::fabs(sx - sy)) / 1.41421356f - a;
            return std::max(square, turned);
        };
        float main = star(px, py, 0.3f);
        // Position relative to the nearest corner of the tile, where four tiles share one small
        // star: px = 0.4 gives -0.1 and px = -0.3 gives 0.2.
        float cornerX = px - (px > 0 ? 0.5f : -0.5f), cornerY = py - (py > 0 ? 0.5f : -0.5f);
        float corner = star(cornerX, cornerY, 0.13f);
        float band = 0.035f;
        float glaze = 0.92f + 0.1f * fbm(x / 4, y / 4, 181, 2);
        auto strap = [&](float d) {
            // Dark edging lies where |d| is 0.023 to 0.047, with the light strap between. The
            // callers test the same outer limit of band + 0.012, so the two must change together.
            float edge = std::fabs(std::fabs(d) - band);
            return edge < 0.012f ? hex(0x2A2018) : hex(0xF2ECDA) * glaze;
        };
        // Where the two outlines come close, the large star's strap covers the small one's.
        if (std::fabs(main) < band + 0.012f) return strap(main);
        if (std::fabs(corner) < band + 0.012f) return strap(corner);
        if (main < 0) {
            float inner = octagon(px, py, 0.17f);
            if (std::fabs(inner) < 0.015f) return hex(0x2A2018);
            if (inner < 0) {
                float petal = star(px, py, 0.09f);
                return (petal < 0 ? hex(0xC02A22) : hex(0xE8A82E)) * glaze;
            }
            return hex(0x1E3C96) * glaze;
        }
        if (corner < 0) return hex(0x2AA0A0) * glaze;
        bool odd = ((iu + iv) & 1) != 0;
        return (odd ? hex(0x1E6A4E) : hex(0x246E52)) * glaze;
    });
}

Canvas makeOpArt(int width, int height) {
    float h = float(height);
    return shadePixels(width, height, 3, [&](float x, float y) {
        float px = (x - width * 0.42f) / h, py = (y - h * 0.5f) / h;
        float r2 = px * px + py * py;
        // Coordinates are divided by this, so a value above 1 enlarges the squares: 2.3 times at
        // the centre of the bulge. The sink falls to 0.65 at its own centre and shrinks them there
        // instead.
        float bulge = 1 + 1.3f * std::exp(-r2 / 0.06f);
        float qx = (x - width * 0.8f) / h, qy = (y - h * 0.25f) / h;
        float sink = 1 - 0.35f * std::exp(-(qx * qx + qy * qy) / 0.02f);
        float u = px / bulge / sink * 14, v = py / bulge / sink * 14;
        // Rounding down matters left of and above the centre: plain truncation would merge the
        // squares on both sides of zero into one of double width.
        bool dark = ((int(std::floor(u)) + int(std::floor(v))) & 1) != 0;
        float r = std::sqrt(r2);
        Rgb warm = gradient({{0, hex(0xFFF27A)}, {0.3f, hex(0xF8902E)}, {0.7f, hex(0xD0203A)}}, r);
        Rgb cool = gradient({{0, hex(0x3A1E8A)}, {0.4f, hex(0x14205A)}, {0.8f, hex(0x06081E)}}, r);
        return dark ? cool : warm;
    });
}

Canvas makeMosaic(int width, int height) {
    float h = float(height);
    float tessera = 4.2f;
    // The picture as if painted without joints, in pixel units. The rings are tested from the
    // centre outwards, so a test relies on the smaller radii having returned already.
    auto design = [&](float x, float y) {
        float border = std::min(std::min(x, width - x), std::min(y, h - y));
        if (border < 8) return hex(0x2A2420);
        if (border < 26) {
            // The wave follows x along the top and bottom bands and y along the sides; the corners
            // count as top or bottom.
            float along = (y < 26 || y > h - 26) ? x : y;
            float across = border - 8;
            float wave = 9 + 6 * std::sin(along / 9.0f);
            return across < wave ? hex(0xB0442A) : hex(0xEADCC0);
        }
        if (border < 31) return hex(0x2A2420);
        float dx = x - width * 0.5f, dy = y - h * 0.5f;
        float r = std::hypot(dx, dy);
        float theta = std::atan2(dy, dx);
        if (r < 14) return hex(0xE8B83A);
        if (r < 20) return hex(0x8A2A1A);
        // The absolute cosine gives eight petals, with a radius from 28.8 between them to 48 at
        // their tips.
        float petals = 48 * (0.6f + 0.4f * std::fabs(std::cos(theta * 4)));
        if (r < petals) return r < petals - 6 ? hex(0xD2702E) : hex(0x3A2A22);
        float ring = 56 + 3 * std::sin(theta * 16);
        if (r < ring) return hex(0x4A6A82);
        if (r < ring + 5) return hex(0xEADCC0);
        float leaves = 72 + 10 * std::cos(theta * 8);
        if (r < leaves) return r > leaves - 4 ? hex(0x2A3A22) : hex(0x6A8A3A);
        float corner = std::fmod(std::fabs(dx) + std::fabs(dy), 24.0f);
        return corner < 3 ? hex(0xC8A878) : hex(0xEADCC0);
    };
    return shadePixels(width, height, 2, [&](float x, float y) {
        CellHit cell = jitteredVoronoi(x / tessera, y / tessera, 191, 0.55f);
        if (cell.border < 0.09f) return hex(0x6A645A);
        // The design is read once at the middle of the lattice square, not at the sample, so a
        // tessera has a single colour and the drawing breaks into stepped edges.
        float cxp = (cell.cellX + 0.5f) * tessera, cyp = (cell.cellY + 0.5f) * tessera;
        Rgb c = design(cxp, cyp);
        float tone = 0.86f + 0.2f * hashUnit(cell.cellX, cell.cellY, 192);
        // Positive near the joint and falling towards the middle, which lightens the rim of a
        // stone slightly.
        float sheen = 0.06f * (0.5f - cell.border);
        return c * tone + Rgb{sheen, sheen, sheen} + hex(0x101010) * (0.4f * (hashUnit(cell.cellX, cell.cellY, 193) - 0.5f));
    });
}

Canvas makeInterlace(int width, int height) {
    float period = 26.0f;
    const float halfWidth = 0.24f;
    return shadePixels(width, height, 3, [&](float x, float y) {
        float a = (x + y) / 1.41421356f / period, b = (x - y) / 1.41421356f / period;
        // The axes are turned by 45 degrees, then bent into waves. The second line reads the a
        // that was just changed, so swapping the two would alter the pattern.
        a += 0.08f * std::sin(b * 2 * PI);
        b += 0.08f * std::sin(a * 2 * PI);
        int ka = int(std::floor(a)), kb = int(std::floor(b));
        float da = std::fabs(a - ka - 0.5f), db = std::fabs(b - kb - 0.5f);
        bool inA = da < halfWidth, inB = db < halfWidth;
        auto ribbon = [&](float d, int family, int k) {
            // Brightness across a ribbon, 1 on its centre line and 0 at its edge, which makes it
            // look rounded.
            float profile = std::cos(d / halfWidth * PI * 0.5f);
            Rgb base = family ? hex(0xE8C050) : hex(0xE8E0C8);
            if (((k % 3) + 3) % 3 == 0) base = family ? hex(0xC8782A) : hex(0x9AC0D0);
            Rgb c = base * (0.45f + 0.7f * profile);
            if (d > halfWidth - 0.04f) c = hex(0x1A140E);
            return c;
        };
        if (inA && inB) {
            // The parity of the crossing decides which ribbon is on top, so along a ribbon over
            // and under alternate.
            bool aOnTop = ((ka + kb) & 1) == 0;
            if (aOnTop) return ribbon(da, 0, kb);
            return ribbon(db, 1, ka);
        }
        if (inA) {
            // The limits are given in falling order, so the result rises towards the crossing: 0
            // at db = 0.36, 1 at 0.24. It applies in odd cells, where this ribbon passes
            // underneath. At db = 0.30 the shadow is 0.25 and three quarters of the light remain.
            // The other family does the same in even cells.
            float shadow = smoothstep(halfWidth + 0.12f, halfWidth, db) * (((ka + kb) & 1) ? 0.5f : 0.0f);
            return ribbon(da, 0, kb) * (1 - shadow);
        }
        if (inB) {
            float shadow = smoothstep(halfWidth + 0.12f, halfWidth, da) * (((ka + kb) & 1) ? 0.0f : 0.5f);
            return ribbon(db, 1, ka) * (1 - shadow);
        }
        float cellX = a - ka - 0.5f, cellY = b - kb - 0.5f;
        float diamond = std::fabs(cellX) + std::fabs(cellY);
        Rgb ground = ((ka + kb) & 1) ? hex(0x5A1420) : hex(0x123A2E);
        if (diamond > 0.82f) ground = ground * 0.55f;
        if (std::fabs(cellX) > 0.38f || std::fabs(cellY) > 0.38f) ground = ground * 0.65f;
        return ground;
    });
}

Canvas makeTumblingBlocks(int width, int height) {
    float size = 15.0f;
    const Rgb woods[] = {hex(0xC89A5A), hex(0x8A5A32), hex(0xE8C890), hex(0x5A7A9A), hex(0xA8483A)};
    return shadePixels(width, height, 3, [&](float x, float y) {
        // Converts the pixel to hexagon coordinates. The three cube coordinates sum to 0, which
        // the rounding below has to preserve.
        float q = (1.7320508f / 3 * x - y / 3) / size;
        float r = (2.0f / 3 * y) / size;
        float cubeX = q, cubeZ = r, cubeY = -q - r;
        float rx = std::round(cubeX), ry = std::round(cubeY), rz = std::round(cubeZ);
        float ex = std::fabs(rx - cubeX), ey = std::fabs(ry - cubeY), ez = std::fabs(rz - cubeZ);
        // Rounding each coordinate alone can break the zero sum, so the one with the largest error
        // is recomputed from the other two. For (0.45, -0.85, 0.4) rounding gives (0, -1, 0), and
        // the first becomes 1.
        if (ex > ey && ex > ez) rx = -ry - rz;
        else if (ey > ez) ry = -rx - rz;
        else rz = -rx - ry;
        float centreX = size * 1.7320508f * (rx + rz / 2), centreY = size * 1.5f * rz;
        // Reversed because y grows downwards, so that angles count anticlockwise and the range
        // from 30 to 150 degrees is the top face.
        float dx = x - centreX, dy = centreY - y;
        float angle = std::atan2(dy, dx) * 180 / PI;
        int face = (angle > 30 && angle < 150) ? 0 : ((angle <= 30 && angle > -90) ? 2 : 1);
        const float shades[3] = {1.15f, 0.8f, 0.5f};
        // Hashing the hexagon rather than the face gives a block's three faces the same wood; the
        // shade alone sets them apart. The divisor must match the size of woods.
        int pick = int(hashLattice(int(rx), int(rz), 201) % 5);
        Rgb c = woods[size_t(pick)] * shades[face];
        float grain = 0.06f * std::sin((face == 0 ? dx + dy * 2 : dy * 3 + dx) * 0.9f + 3 * noise2(x / 12, y / 12, 202));
        c = c + Rgb{grain, grain * 0.8f, grain * 0.5f};
        float edgeAngle = std::fmod(angle + 390, 120.0f);
        float radial = std::hypot(dx, dy);
        float lineDistance = radial * std::sin(std::min(std::fabs(edgeAngle - 0) , std::fabs(120 - edgeAngle)) * PI / 180);
        if (lineDistance < 0.6f) c = c * 0.55f;
        return c;
    });
}

Canvas makeTruchet(int width, int height) {
    float cell = 20.0f;
    const float tube = 0.13f;
    return shadePixels(width, height, 3, [&](float x, float y) {
        float u = x / cell, v = y / cell;
        int iu = int(std::floor(u)), iv = int(std::floor(v));
        float fu = u - iu, fv = v - iv;
        bool flip = (hashLattice(iu, iv, 211) & 1) != 0;
        // Mirroring the tile turns its two arcs to the other pair of corners.
        if (flip) fu = 1 - fu;
        // Quarter circles of radius 0.5 around opposite corners cross the tile's edges at their
        // midpoints, so the tubes join whichever way the neighbours are flipped.
        float d1 = std::fabs(std::hypot(fu, fv) - 0.5f);
        float d2 = std::fabs(std::hypot(fu - 1, fv - 1) - 0.5f);
        float d = std::min(d1, d2);
        float hue = 0.5f + 0.35f * (x / width) + 0.15f * std::sin(y / 60.0f);
        if (d < tube) {
            float profile = std::cos(d / tube * PI * 0.5f);
            // The eighth power stays small except near the centre line, so the loss of saturation
            // reads as a narrow highlight.
            Rgb c = hsv(hue, 0.75f - 0.4f * std::pow(profile, 8.0f), 0.35f + 0.65f * profile);
            if (d > tube - 0.025f) c = hex(0x0A0A18);
            return c;
        }
        float glow = std::exp(-(d - tube) * 12);
        float dot = std::hypot(u - iu - 0.5f, v - iv - 0.5f);
        Rgb ground = mix(hex(0x0C1030), hsv(hue, 0.6f, 0.35f), glow * 0.5f);
        // The tile's centre is 0.207 from both arcs and the tube reaches 0.13, so a dot of radius
        // 0.06 fits wholly in the ground.
        if (dot < 0.06f) ground = hsv(hue + 0.5f, 0.4f, 0.9f);
        return ground;
    });
}

Canvas makeMandala(int width, int height) {
    float cx = width * 0.5f, cy = height * 0.5f, radius = height * 0.48f;
    // Built from rings outwards, with r as a fraction of the radius: a ring's code relies on the
    // inner ones having returned. Outlines are tested before the fills beside them, or the fills
    // would cover them.
    return shadePixels(width, height, 3, [&](float x, float y) {
        float dx = x - cx, dy = y - cy;
        float r = std::hypot(dx, dy) / radius;
        float theta = std::atan2(dy, dx);
        const float line = 0.012f;
        Rgb outline = hex(0x1A0E1E);
        if (r > 1.0f) {
            float corner = std::cos(theta * 4) * 0.5f + 0.5f;
            float glow = std::exp(-(r - 1) * 3);
            Rgb ground = mix(hex(0x2A0E3A), hex(0x5A1E5A), glow * 0.6f);
            float rays = std::pow(std::fabs(std::cos(theta * 24)), 30.0f) * corner;
            return mix(ground, hex(0xE8A83A), rays * 0.5f * glow);
        }
        if (r < 0.14f) {
            float petal = 0.14f * (0.55f + 0.45f * std::fabs(std::cos(theta * 4)));
            if (std::fabs(r - petal) < line) return outline;
            if (r < 0.04f) return hex(0xFFF0B0);
            return r < petal ? hex(0xF4B82E) : hex(0xC8203A);
        }
        if (std::fabs(r - 0.14f) < line) return outline;
        if (r < 0.34f) {
            float petal = 0.14f + 0.2f * std::pow(std::fabs(std::cos(theta * 6)), 0.6f);
            if (std::fabs(r - petal) < line) return outline;
            if (r < petal) {
                // The sine is 0 along a petal's axis. Multiplying by r turns the angle into a
                // width, so the vein does not widen outwards.
                float vein = std::fabs(std::sin(theta * 6)) * r;
                return vein < 0.008f ? hex(0xE8F4E8) : mix(hex(0x1A8A8A), hex(0x6AD0C0), (r - 0.14f) / 0.2f);
            }
            return hex(0x2A1A6A);
        }
        if (std::fabs(r - 0.34f) < line || std::fabs(r - 0.39f) < line) return outline;
        if (r < 0.39f) {
            // Angle from the middle of one of 36 steps, made positive first for fmod. It is scaled
            // by the ring's mid radius, 0.365, to make the dots round.
            float dotAngle = std::fmod(theta + 8 * PI, 2 * PI / 36) - PI / 36;
            float dotD = std::hypot(dotAngle * 0.365f, r - 0.365f);
            return dotD < 0.016f ? hex(0xFFF0C0) : hex(0xC8203A);
        }
        if (r < 0.66f) {
            float phase = std::fmod(theta * 16 / (2 * PI) + 16, 1.0f);
            float tri = 1 - std::fabs(phase * 2 - 1);
            float spike = 0.39f + 0.27f * tri;
            if (std::fabs(r - spike) < line * 1.2f) return outline;
            // Adding 16 keeps the number positive, so the remainder is 0 or 1. The even number of
            // spikes lets the two colours alternate without a break where theta jumps from PI to
            // -PI.
            int which = int(std::floor(theta * 16 / (2 * PI) + 16)) % 2;
            if (r < spike) {
                float inner = 0.39f + 0.17f * tri;
                if (std::fabs(r - inner) < line) return outline;
                return r < inner ? hex(0xFFD860) : (which ? hex(0xF07A2A) : hex(0xD8402A));
            }
            return hex(0x1E2A6A);
        }
        if (std::fabs(r - 0.66f) < line || std::fabs(r - 0.7f) < line) return outline;
        if (r < 0.7f) return hex(0xF4B82E);
        float phase = std::fmod(theta * 24 / (2 * PI) + 24, 1.0f) - 0.5f;
        // Half an ellipse over each of 24 steps: 0.7 at the ends, where phase is -0.5 or 0.5, and
        // 0.94 in the middle.
        float scallop = 0.7f + 0.24f * std::sqrt(std::max(0.0f, 1 - 4 * phase * phase));
        if (std::fabs(r - scallop) < line) return outline;
        if (r < scallop) {
            // The factor 4 squeezes the bead sideways: it reaches 0.035 along the radius but less
            // than 0.009 across it.
            float bead = std::hypot(phase * 0.82f * 2 * PI / 24 * 4, r - 0.8f);
            if (bead < 0.035f) return std::fabs(bead - 0.035f) < line ? outline : hex(0xFFF4D0);
            return mix(hex(0x2A8A5A), hex(0x8AD070), (r - 0.7f) / 0.24f);
        }
        return hex(0x5A1E5A);
    });
}
