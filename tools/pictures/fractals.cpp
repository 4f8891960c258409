// Fractals with smooth (continuous escape count) colouring: a valley of
// the Mandelbrot set, a Julia set, a Newton basin picture and a deep spiral.
#include <algorithm>
#include <complex>

#include "pictures.h"

namespace {

// Held as a square so the loop can compare without a root. A radius far above 2 makes the
// fractional part of the escape count accurate.
constexpr double ESCAPE_RADIUS2 = 256.0 * 256.0;

// The smooth escape count of z -> z^2 + c from z0, or -1 inside the set.
double escapeCount(double zr, double zi, double cr, double ci, int maxIterations) {
    for (int i = 0; i < maxIterations; i++) {
        double r2 = zr * zr, i2 = zi * zi;
        // Half the log of the squared length is ln|z|. Escaping at 256 gives i - 1.47; escaping
        // one step later at 256 squared gives the same number, so colours show no bands.
        if (r2 + i2 > ESCAPE_RADIUS2) return i + 1 - std::log2(std::log(r2 + i2) * 0.5);
        // zi goes first because it needs the old zr; zr then uses squares taken before either
        // changed.
        zi = 2 * zr * zi + ci;
        zr = r2 - i2 + cr;
    }
    return -1;
}

// The plane coordinates of picture position (x, y) for a view centred on
// (cx, cy), viewWidth wide.
void toPlane(float x, float y, int width, int height, double cx, double cy, double viewWidth, double* re, double* im) {
    // One scale serves both axes, so shapes keep their proportions and the view's height follows
    // from the picture's.
    double scale = viewWidth / width;
    *re = cx + (x - width * 0.5) * scale;
    *im = cy + (y - height * 0.5) * scale;
}

}  // namespace

Canvas makeSeahorseValley(int width, int height) {
    std::vector<ColourStop> stops = {{0, hex(0x04102E)}, {0.18f, hex(0x1A5AA8)}, {0.36f, hex(0xE8F4FF)},
                                     {0.5f, hex(0xFFB028)}, {0.68f, hex(0x8A1E08)}, {0.85f, hex(0x1A0820)}};
    return shadePixels(width, height, 2, [&](float x, float y) {
        double re, im;
        toPlane(x, y, width, height, -0.7453, 0.1127, 0.0125, &re, &im);
        double n = escapeCount(0, 0, re, im, 900);
        // Points that never escaped must leave here, since -1 has no logarithm. For the rest, the
        // palette repeats each time n grows about threefold.
        if (n < 0) return hex(0x020208);
        return cyclicGradient(stops, float(std::log(n) * 0.9));
    });
}

// Here the pixel is the starting z and c is fixed, the reverse of the Mandelbrot views, which
// start from 0 and use the pixel as c.
Canvas makeJuliaSet(int width, int height) {
    std::vector<ColourStop> stops = {{0, hex(0x12042A)}, {0.25f, hex(0x6A1A8A)}, {0.5f, hex(0xF27AB0)},
                                     {0.7f, hex(0xFFE6A0)}, {0.85f, hex(0x2A9AA8)}};
    return shadePixels(width, height, 2, [&](float x, float y) {
        double re, im;
        toPlane(x, y, width, height, 0, 0, 3.1, &re, &im);
        double n = escapeCount(re, im, -0.7269, 0.1889, 700);
        if (n < 0) return hex(0x0A0418);
        return cyclicGradient(stops, float(std::sqrt(n) * 0.22));
    });
}

// Runs Newton's method for z^3 = 1 from each sample: the root reached picks the colour, and the
// number of steps darkens it.
Canvas makeNewtonFractal(int width, int height) {
    const std::complex<double> roots[3] = {{1, 0}, {-0.5, 0.8660254}, {-0.5, -0.8660254}};
    const Rgb colours[3] = {hex(0x20B0A0), hex(0xF06A4A), hex(0xF4C43A)};
    return shadePixels(width, height, 2, [&](float x, float y) {
        double re, im;
        toPlane(x, y, width, height, -0.25, 0.3, 2.4, &re, &im);
        std::complex<double> z(re, im);
        for (int i = 0; i < 60; i++) {
            std::complex<double> z2 = z * z;
            // Near z = 0 the step would divide by almost nothing, so the loop ends and the dark
            // grey below is used.
            if (std::norm(z2) < 1e-12) break;
            z -= (z2 * z - 1.0) / (3.0 * z2);
            for (int k = 0; k < 3; k++) {
                double d = std::norm(z - roots[k]);
                if (d < 1e-6) {
                    // Newton's method roughly squares the error at each step, so overshooting the
                    // threshold counts as part of a step: d = 1e-12 has twice the logarithm and
                    // takes off one whole step.
                    float smooth = float(i) - float(std::log2(std::log(d) / std::log(1e-6)));
                    float shade = std::exp(-smooth * 0.11f);
                    Rgb deep = colours[k] * 0.18f;
                    Rgb c = mix(deep, colours[k], shade);
                    return mix(c, hex(0xFFFFF0), std::pow(shade, 6.0f) * 0.6f);
                }
            }
        }
        return hex(0x101018);
    });
}

Canvas makeMandelbrotSpiral(int width, int height) {
    std::vector<ColourStop> stops = {{0, hex(0x000818)}, {0.15f, hex(0x0A3A6A)}, {0.32f, hex(0x3AB0C8)},
                                     {0.45f, hex(0xF4FAE8)}, {0.6f, hex(0xF4A43A)}, {0.78f, hex(0x9A2A1A)},
                                     {0.9f, hex(0x2A0A2A)}};
    return shadePixels(width, height, 2, [&](float x, float y) {
        double re, im;
        toPlane(x, y, width, height, -0.743643887037151, 0.131825904205330, 0.0042, &re, &im);
        // Points close to the set's border escape late; a lower limit would paint more of them in
        // the inside colour.
        double n = escapeCount(0, 0, re, im, 2000);
        if (n < 0) return hex(0x000004);
        return cyclicGradient(stops, float(std::log(n) * 1.3));
    });
}
