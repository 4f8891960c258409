// Shape masks and their painting (see draw_mask.h).
#include "draw_mask.h"

#include "palette.h"

#include <cmath>

namespace {

// Even-odd test: counts the edges that a ray from (x, y) to the right crosses, and an odd count
// means inside. Where a polygon overlaps itself, an even count leaves a hole.
bool insidePolygon(const std::vector<Point>& pts, double x, double y) {
    bool inside = false;
    size_t n = pts.size();
    // `j` trails `i` by one and starts at the last point, which closes the polygon. With no points
    // the loop does not run and the result is false.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        double xi = pts[i].first, yi = pts[i].second, xj = pts[j].first, yj = pts[j].second;
        // The first test holds only for edges with one end above y and the other not. A vertex on
        // the ray is thus not counted twice, and a horizontal edge never reaches the division by
        // yj - yi.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

double segmentDistance(double px, double py, double x0, double y0, double x1, double y1) {
    double vx = x1 - x0, vy = y1 - y0;
    double len2 = vx * vx + vy * vy;
    // `t` is the place of the nearest point along the line, 0 at the start and 1 at the end. A
    // segment of length zero keeps t = 0, which gives the distance to its one point.
    double t = len2 > 0 ? ((px - x0) * vx + (py - y0) * vy) / len2 : 0;
    // Clamping to the ends is what gives maskLine its round caps.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    double ex = x0 + t * vx - px, ey = y0 + t * vy - py;
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

void maskCircle(Mask& m, double cx, double cy, double r, bool on) { maskEllipse(m, cx, cy, r, r, on); }

void maskEllipse(Mask& m, double cx, double cy, double rx, double ry, bool on) {
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            double ex = (x + 0.5 - cx) / rx, ey = (y + 0.5 - cy) / ry;
            if (ex * ex + ey * ey <= 1.0) m.set(x, y, on);
        }
}

// Mask::set ignores places outside the mask, so the rectangle may overhang it. With x1 < x0 or y1
// < y0 nothing is set.
void maskRect(Mask& m, int x0, int y0, int x1, int y1, bool on) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) m.set(x, y, on);
}

void maskPolygon(Mask& m, const std::vector<Point>& points, bool on) {
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (insidePolygon(points, x + 0.5, y + 0.5)) m.set(x, y, on);
}

void maskPolygon(Mask& m, std::initializer_list<Point> points, bool on) {
    // The explicit vector selects the other overload; passing the list on would call this one
    // again.
    maskPolygon(m, std::vector<Point>(points), on);
}

// `width` is the full thickness, half of it on each side, so a line of width 2 reaches 1 pixel
// from its axis and beyond its ends.
void maskLine(Mask& m, double x0, double y0, double x1, double y1, double width, bool on) {
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (segmentDistance(x + 0.5, y + 0.5, x0, y0, x1, y1) <= width / 2) m.set(x, y, on);
}

void paintFlat(ArtImage& img, const Mask& m, uint8_t colour, int dx, int dy) {
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.get(x, y) && img.inside(x + dx, y + dy)) img.at(x + dx, y + dy) = colour;
}

void paintBevel(ArtImage& img, const Mask& m, uint8_t light, uint8_t mid, uint8_t dark, int dx, int dy) {
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            if (!m.get(x, y) || !img.inside(x + dx, y + dy)) continue;
            uint8_t c = mid;
            if (!m.get(x + 1, y) || !m.get(x, y + 1)) c = dark;
            // Tested after the dark border, so light wins where both apply, as on a line one pixel
            // thick. Mask::get is false outside the mask, so a shape cut off by the mask's edge
            // has a border there too.
            if (!m.get(x - 1, y) || !m.get(x, y - 1)) c = light;
            img.at(x + dx, y + dy) = c;
        }
}

void paintFamily(ArtImage& img, const Mask& m, int family, int dx, int dy) {
    paintBevel(img, m, palFamily(family, 4), palFamily(family, 3), palFamily(family, 2), dx, dy);
}

void paintOutline(ArtImage& img, const Mask& m, uint8_t colour, bool over, bool diagonal, int dx, int dy) {
    // Runs one pixel beyond the mask on each side, because the outline of a shape that touches the
    // edge lies outside it.
    for (int y = -1; y <= m.height; ++y)
        for (int x = -1; x <= m.width; ++x) {
            if (m.get(x, y) || !img.inside(x + dx, y + dy)) continue;
            bool touches = m.get(x - 1, y) || m.get(x + 1, y) || m.get(x, y - 1) || m.get(x, y + 1);
            if (diagonal)
                touches = touches || m.get(x - 1, y - 1) || m.get(x + 1, y - 1) || m.get(x - 1, y + 1) ||
                          m.get(x + 1, y + 1);
            if (!touches) continue;
            uint8_t& p = img.at(x + dx, y + dy);
            // Without `over`, colour 0 counts as empty and anything painted earlier stays, so the
            // order of the painting calls matters.
            if (over || p == 0) p = colour;
        }
}

void overlay(ArtImage& dst, const ArtImage& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy)
        for (int sx = 0; sx < src.width; ++sx) {
            uint8_t v = src.at(sx, sy);
            if (v && dst.inside(x + sx, y + sy)) dst.at(x + sx, y + sy) = v;
        }
}
