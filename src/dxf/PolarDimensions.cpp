#include "dxf/PolarDimensions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "vorn/core/Matrix4.h"

namespace zel {

uint64_t polarPointKey(double x, double y)
{
    const uint64_t kx = uint64_t(int64_t(std::llround(x * 1000.0)) + 65535) & 0xFFFFFFFFu;
    const uint64_t ky = uint64_t(int64_t(std::llround(y * 1000.0)) + 65535) & 0xFFFFFFFFu;
    return (kx << 32) + ky;
}

void collectBarPositions(const VORN::Matrix4& view, const RebarBatch* group, PolarPointMap& points)
{
    if (!group)
        return;
    for (const auto& bar : group->copyRebarList(true)) {
        const MultiLine& shape = bar->getShape();
        if (shape.lines.empty() || shape.lines.front().vertices.empty())
            continue;
        const VORN::Vector3 p = view * (shape.lines.front().vertices.front().position() + bar->offset);
        points[polarPointKey(p.x, p.y)] = VORN::Vector2(p.x, p.y);
    }
}

namespace {

struct RingPoint {
    double angle;  // pseudo-angle, counter-clockwise from +X
    double ux, uy;
};

struct Ring {
    double radius;
    std::vector<RingPoint> points;
};

double pseudoAngle(double ux, double uy)
{
    double a;
    if (uy >= 0 && ux >= 0)
        a = uy;
    else if (uy >= 0)
        a = 2 - ux;
    else if (ux < 0)
        a = 4 - uy;
    else
        a = 6 + ux;
    return a > 6.999 ? 0.0 : a;
}

void radialDimension(DXF_IO& doc, const DRW_Coord& centre, const DRW_Coord& onCircle)
{
    auto* dim = new DRW_DimRadial;
    dim->type = 36;
    dim->defPoint = centre;
    dim->circlePoint = onCircle;
    dim->textPoint = onCircle;
    dim->layer = "PC-dim1";
    dim->style = "JZ_25";
    doc.addEntity(dim);
}

}  // namespace

void writePolarDimensions(std::shared_ptr<DXF_IO> document, const VORN::Vector3& offset, const VORN::Vector3& centre,
                          const PolarPointMap& points, float radius, float textScale, bool force)
{
    if (!document || (points.empty() && !force))
        return;
    DXF_IO& doc = *document;
    const DRW_Coord C(double(centre.x) * 1000.0 + offset.x, double(centre.y) * 1000.0 + offset.y,
                      double(centre.z) * 1000.0 + offset.z);
    std::vector<Ring> rings;
    for (const auto& [key, p] : points) {
        const double dx = double(p.x) - centre.x, dy = double(p.y) - centre.y;
        const double r = std::hypot(dx, dy);
        if (!(r >= 1e-9))
            continue;  // a point on the centre has no direction
        const RingPoint rp{pseudoAngle(dx / r, dy / r), dx / r, dy / r};
        auto ring = std::find_if(rings.begin(), rings.end(), [r](const Ring& g) { return std::fabs(g.radius - r) < 0.002; });
        if (ring == rings.end())
            rings.push_back(Ring{r, {rp}});
        else
            ring->points.push_back(rp);
    }
    for (Ring& ring : rings)
        std::stable_sort(ring.points.begin(), ring.points.end(),
                         [](const RingPoint& a, const RingPoint& b) { return a.angle < b.angle; });

    const double h = std::sqrt(0.5) * double(radius) * 1000.0;
    radialDimension(doc, C, DRW_Coord(C.x - h, C.y + h, C.z));
    const double nx = 1.0 / std::hypot(1.0, 0.2), ny = 0.2 / std::hypot(1.0, 0.2);
    for (const Ring& ring : rings) {
        const double R = ring.radius * 1000.0;
        doc.addCircle(C, R, "PC-轴线", "BYLAYER", 256);
        radialDimension(doc, C, DRW_Coord(C.x + nx * R, C.y + ny * R, C.z));
        const size_t n = ring.points.size();
        for (size_t i = 0; i < n; ++i) {
            const RingPoint& pi = ring.points[i];
            const RingPoint& pj = ring.points[(i + n - 1) % n];
            const DRW_Coord P(C.x + pi.ux * R, C.y + pi.uy * R, 0);
            const DRW_Coord Q(C.x + pj.ux * R, C.y + pj.uy * R, 0);
            doc.addLine(C, P, "PC-轴线", "BYLAYER", 256);
            double mx = (P.x + Q.x) / 2 - C.x, my = (P.y + Q.y) / 2 - C.y;
            const double ml = std::hypot(mx, my);
            if (ml > 1e-9) {
                mx /= ml;
                my /= ml;
            } else {
                // Opposite or coinciding neighbours: the direction of the first point, turned.
                mx = -pi.uy;
                my = pi.ux;
            }
            const DRW_Coord A(C.x + mx * 0.6 * R, C.y + my * 0.6 * R, 0);
            auto* dim = new DRW_DimAngular;
            dim->def1 = P;            // first line: P to C
            dim->def2 = C;
            dim->circlePoint = Q;     // second line: Q to C
            dim->defPoint = C;
            dim->arcPoint = A;
            dim->textPoint = DRW_Coord(A.x + mx * textScale * 700.0, A.y + my * textScale * 700.0, 0);
            dim->layer = "PC-dim1";
            dim->style = "JZ_25";
            doc.addEntity(dim);
        }
    }
}

}  // namespace zel
