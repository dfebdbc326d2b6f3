#include "layout/HiddenLineMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "geometry/cgal/MeshSolid.h"

namespace zel {

namespace {

using VORN::Vector3;

// Two-sided ray-triangle test (Möller-Trumbore) in double precision: the distance along the
// unit direction, or a negative value when the ray misses.
double rayHitsTriangle(const Vector3& origin, const Vector3& direction, const Vector3& a, const Vector3& b,
                       const Vector3& c)
{
    const double o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
    const double e1[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double e2[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    if (std::abs(det) < 1e-15)
        return -1;
    const double inv = 1.0 / det;
    const double s[3] = {o[0] - a.x, o[1] - a.y, o[2] - a.z};
    const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
    if (u < 0 || u > 1)
        return -1;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
    if (v < 0 || u + v > 1)
        return -1;
    return (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
}

// The pieces going to one target: the line being extended and where its last piece ended.
struct Target {
    MultiLine& out;
    float radius;
    SingleLine current;
    bool open = false;
    Vector3 end;

    void finish()
    {
        if (open) {
            SingleLine& line = current;
            line.closed = false;
            out.lines.push_back(line);
        }
        current = SingleLine();
        open = false;
    }
    void add(const Vector3& a, const Vector3& b)
    {
        if (open && !(end == a))
            finish();
        if (!open) {
            current.sweepRadius = radius;
            current.addPoint(a, 0);
            open = true;
        }
        current.addPoint(b, 0);
        end = b;
    }
};

void dropRepeatedPoints(SingleLine& line)
{
    auto& v = line.vertices;
    v.erase(std::unique(v.begin(), v.end(),
                        [](const SingleLine::Vertex& p, const SingleLine::Vertex& q) {
                            return p.x == q.x && p.y == q.y && p.z == q.z;
                        }),
            v.end());
}

}  // namespace

HiddenLineMesh::~HiddenLineMesh()
{
    cgal::destroySolidQuery(query);
}

void HiddenLineMesh::setMesh(const Vector3Array* meshPoints, const IndexArray* meshIndices)
{
    cgal::destroySolidQuery(query);
    query = nullptr;
    points = nullptr;
    indices = nullptr;
    if (!meshPoints || !meshIndices)
        return;
    std::vector<cgal::Point3D> corners;
    corners.reserve(meshIndices->size() - meshIndices->size() % 3);
    const size_t n = meshPoints->size();
    for (size_t k = 0; k + 2 < meshIndices->size(); k += 3) {
        const int32_t i[3] = {(*meshIndices)[k], (*meshIndices)[k + 1], (*meshIndices)[k + 2]};
        if (i[0] < 0 || i[1] < 0 || i[2] < 0 || size_t(i[0]) >= n || size_t(i[1]) >= n || size_t(i[2]) >= n)
            return;  // an index past the points: no mesh rather than a read out of bounds
        for (int32_t j : i) {
            const Vector3& p = (*meshPoints)[size_t(j)];
            corners.push_back({p.x, p.y, p.z});
        }
    }
    if (corners.empty())
        return;
    query = cgal::createSolidQuery(corners);
    points = meshPoints;
    indices = meshIndices;
}

int HiddenLineMesh::classify(const Vector3& p) const
{
    return query ? cgal::classifyPoint(*query, {p.x, p.y, p.z}) : -1;
}

void HiddenLineMesh::splitLinesAtMesh(MultiLine& lines, MultiLine& outside, MultiLine& inside) const
{
    splitLinesAtMesh(lines, Vector3::ZERO, outside, inside);
}

void HiddenLineMesh::splitLinesAtMesh(MultiLine& lines, const Vector3& offset, MultiLine& outside,
                                      MultiLine& inside) const
{
    if (!query)
        return;
    const auto& P = *points;
    const auto& I = *indices;
    for (SingleLine& line : lines.lines) {
        if (line.hasArcEdges())
            line.buildArcCaches();
        std::vector<Vector3> tessellated = line.getTessellatedPoints(6);
        if (tessellated.size() < 2)
            continue;
        if (!(offset == Vector3::ZERO))
            for (Vector3& p : tessellated)
                p += offset;
        // Split points; `crossing` marks where the line meets a triangle, the only places where
        // it can pass between inside and outside.
        struct SplitPoint {
            Vector3 p;
            bool crossing;
        };
        std::vector<SplitPoint> split;
        const size_t edges = line.closed ? tessellated.size() : tessellated.size() - 1;
        std::vector<double> hits;
        auto push = [&](const Vector3& p, bool crossing) {
            if (!split.empty() && split.back().p == p) {
                split.back().crossing = split.back().crossing || crossing;
                return;
            }
            split.push_back({p, crossing});
        };
        for (size_t e = 0; e < edges; ++e) {
            const Vector3 a = tessellated[e], b = tessellated[(e + 1) % tessellated.size()];
            const Vector3 ab = b - a;
            const double length = ab.length();
            push(a, false);
            if (length > 0) {
                const Vector3 dir = ab / float(length);
                hits.clear();
                for (size_t k = 0; k + 2 < I.size(); k += 3) {
                    const double t = rayHitsTriangle(a, dir, P[size_t(I[k])], P[size_t(I[k + 1])], P[size_t(I[k + 2])]);
                    if (t >= 0 && t <= length)
                        hits.push_back(t);
                }
                std::sort(hits.begin(), hits.end());
                for (double t : hits)
                    push(t <= 0 ? a : (t >= length ? b : a + dir * float(t)), true);
            }
            push(b, false);
        }
        Target out{outside, line.sweepRadius, {}, false, {}}, in{inside, line.sweepRadius, {}, false, {}};
        // A piece that does not start at a crossing lies on the same side as the one before it.
        bool inner = false;
        for (size_t k = 0; k + 1 < split.size(); ++k) {
            const Vector3 a = split[k].p, b = split[k + 1].p;
            if (k == 0 || split[k].crossing)
                inner = classify((a + b) * 0.5f) == 1;
            (inner ? in : out).add(a, b);
        }
        out.finish();
        in.finish();
    }
    for (MultiLine* target : {&outside, &inside})
        for (SingleLine& line : target->lines)
            dropRepeatedPoints(line);
}

}  // namespace zel
