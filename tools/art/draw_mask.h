// Shape masks for the artwork generator: shapes are rasterised into a Mask
// (pixel centres tested against circles, ellipses, polygons and thick
// lines), then painted into an ArtImage flat, with a bevel shading of a
// colour family, or as an outline. Used by tiles.cpp and screens.cpp.
#pragma once

#include <cstddef>  // size_t, used by art.h

#include "art.h"

#include <initializer_list>
#include <utility>
#include <vector>

struct Mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;

    Mask(int w, int h) : width(w), height(h), bits(size_t(w) * h, 0) {}
    bool get(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && bits[size_t(y) * width + x]; }
    void set(int x, int y, bool on = true) {
        if (x >= 0 && y >= 0 && x < width && y < height) bits[size_t(y) * width + x] = on ? 1 : 0;
    }
};

using Point = std::pair<double, double>;

// Adding shapes (coordinates in pixels, pixel (x, y) has its centre at
// (x + 0.5, y + 0.5)); `on` false cuts the shape out instead.
void maskCircle(Mask& m, double cx, double cy, double r, bool on = true);
void maskEllipse(Mask& m, double cx, double cy, double rx, double ry, bool on = true);
void maskRect(Mask& m, int x0, int y0, int x1, int y1, bool on = true);  // inclusive
void maskPolygon(Mask& m, std::initializer_list<Point> points, bool on = true);
void maskPolygon(Mask& m, const std::vector<Point>& points, bool on = true);
void maskLine(Mask& m, double x0, double y0, double x1, double y1, double width, bool on = true);

// Painting a mask into an image at offset (dx, dy).
void paintFlat(ArtImage& img, const Mask& m, uint8_t colour, int dx = 0, int dy = 0);
// Bevel: pixels on the mask's top/left border take `light`, on its
// bottom/right border `dark`, the rest `mid`.
void paintBevel(ArtImage& img, const Mask& m, uint8_t light, uint8_t mid, uint8_t dark, int dx = 0,
                int dy = 0);
// The same with steps of a colour family of palette.h (light 4, mid 3, dark 2).
void paintFamily(ArtImage& img, const Mask& m, int family, int dx = 0, int dy = 0);
// Sets the pixels outside the mask that touch it (4-neighbours; with
// `diagonal` also the 8-neighbours) to `colour`; with `over` false only
// pixels still 0 in the image are set.
void paintOutline(ArtImage& img, const Mask& m, uint8_t colour, bool over = false, bool diagonal = false,
                  int dx = 0, int dy = 0);

// Copies the non-zero pixels of `src` onto `dst` at (x, y), clipped.
void overlay(ArtImage& dst, const ArtImage& src, int x, int y);
