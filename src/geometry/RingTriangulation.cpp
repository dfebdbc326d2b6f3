#include "geometry/RingTriangulation.h"

#include <cstddef>

#include "geometry/cgal/ConstrainedTriangulation.h"

namespace zel {

bool prefersConstrainedTriangulation(const std::vector<earcut::Ring>& rings)
{
    // From this many points on, with at least a quarter of the outline's corners reflex, the
    // constrained triangulation is the faster one.
    constexpr size_t largeFrom = 2000;
    if (rings.empty()) return false;
    size_t total = 0;
    for (const earcut::Ring& r : rings) total += r.size();
    const earcut::Ring& outline = rings[0];
    const size_t n = outline.size();
    if (total < largeFrom || n < 3) return false;
    double area = 0;
    for (size_t k = 0, j = n - 1; k < n; j = k++)
        area += (outline[j][0] - outline[k][0]) * (outline[k][1] + outline[j][1]);
    if (!(area != 0)) return false;
    size_t reflex = 0;
    for (size_t k = 0; k < n; ++k) {
        const earcut::Point& a = outline[(k + n - 1) % n];
        const earcut::Point& b = outline[k];
        const earcut::Point& c = outline[(k + 1) % n];
        const double turn = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        if (area > 0 ? turn < 0 : turn > 0) ++reflex;
    }
    return 4 * reflex >= n;
}

std::vector<uint32_t> triangulateRings(const std::vector<earcut::Ring>& rings)
{
    if (prefersConstrainedTriangulation(rings)) {
        std::vector<uint32_t> triangles;
        if (cgal::constrainedTriangulation(rings, triangles)) return triangles;
    }
    return earcut::triangulate(rings);
}

void triangulateRingsInto(const std::vector<earcut::Ring>& rings, std::vector<uint32_t>& out)
{
    if (prefersConstrainedTriangulation(rings)) {
        std::vector<uint32_t> triangles;
        if (cgal::constrainedTriangulation(rings, triangles)) {
            out = std::move(triangles);
            return;
        }
    }
    earcut::triangulateInto(rings, out);
}

}  // namespace zel
