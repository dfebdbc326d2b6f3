#include "geometry/cgal/RingChecks.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_2_algorithms.h>

#include <algorithm>
#include <numeric>

namespace zel::cgal {

namespace {
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_2;
}  // namespace

bool isSimpleRing(const RingD& ring)
{
    const size_t n = ring.size();
    if (n < 3) return false;
    std::vector<Point> pts;
    pts.reserve(n);
    for (const PointD& p : ring) pts.emplace_back(p.x, p.y);
    struct Edge {
        double minX, maxX, minY, maxY;
    };
    std::vector<Edge> edges(n);
    for (size_t i = 0; i < n; ++i) {
        const PointD& a = ring[i];
        const PointD& b = ring[(i + 1) % n];
        edges[i] = {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return edges[a].minX < edges[b].minX; });
    // Outlines with long edges across many others (spiky rings) make the pair scan quadratic;
    // past a budget CGAL's sweep, which is slower on ordinary outlines, takes over.
    size_t budget = 16 * n;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = order[k];
        for (size_t m = k + 1; m < n && edges[order[m]].minX <= edges[i].maxX; ++m) {
            if (--budget == 0) return CGAL::is_simple_2(pts.begin(), pts.end(), Kernel());
            const size_t j = order[m];
            if (edges[j].minY > edges[i].maxY || edges[j].maxY < edges[i].minY) continue;
            const bool iBeforeJ = (i + 1) % n == j;
            const bool jBeforeI = (j + 1) % n == i;
            if (iBeforeJ || jBeforeI) {
                // Adjacent: they may only share the common point, so they must not fold back
                // onto each other. (A triangle's three edges are all adjacent.)
                const size_t first = iBeforeJ ? i : j;
                const Point& a = pts[first];
                const Point& v = pts[(first + 1) % n];
                const Point& c = pts[(first + 2) % n];
                if (CGAL::orientation(a, v, c) == CGAL::COLLINEAR && CGAL::angle(a, v, c) == CGAL::ACUTE) return false;
                continue;
            }
            const Kernel::Segment_2 si(pts[i], pts[(i + 1) % n]);
            const Kernel::Segment_2 sj(pts[j], pts[(j + 1) % n]);
            if (CGAL::do_intersect(si, sj)) return false;
        }
    }
    return true;
}

bool ringHasNoArea(const RingD& ring)
{
    if (ring.size() < 3) return true;
    const Point a(ring[0].x, ring[0].y);
    size_t k = 1;
    while (k < ring.size() && ring[k] == ring[0]) ++k;
    if (k == ring.size()) return true;
    const Point b(ring[k].x, ring[k].y);
    for (size_t i = k + 1; i < ring.size(); ++i) {
        if (CGAL::orientation(a, b, Point(ring[i].x, ring[i].y)) != CGAL::COLLINEAR) return false;
    }
    return true;
}

int ringOrientation(const RingD& ring)
{
    std::vector<Point> pts;
    pts.reserve(ring.size());
    for (const PointD& p : ring) pts.emplace_back(p.x, p.y);
    if (pts.size() < 3) return 0;
    const CGAL::Orientation o = CGAL::orientation_2(pts.begin(), pts.end(), Kernel());
    return o == CGAL::COUNTERCLOCKWISE ? 1 : (o == CGAL::CLOCKWISE ? -1 : 0);
}

}  // namespace zel::cgal
