/*
 * Holds a triangle mesh, decides whether a point lies inside it and cuts polylines into outside
 * and inside pieces. Setting a mesh checks the indices, tests the welded triangles for closure,
 * makes a kernel query for a closed surface and builds a box tree over the triangles. Splitting
 * then asks the tree for the triangles near each edge, turns the ray hits into split points and
 * classifies piece midpoints to choose the output. A null points array means no mesh; the trees
 * hold indices into the current arrays and are rebuilt with them.
 */
#include "layout/HiddenLineMesh.h"

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <numeric>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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
    // Each coordinate is widened before the subtraction, so the edge vectors don't pick up
    // single-precision rounding on top of that of the stored points.
    const double e1[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double e2[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    // With a unit direction the determinant is, up to sign, twice the triangle's area times the
    // cosine between ray and normal. Near zero the ray runs in the plane's direction or the
    // triangle has no area, and the division below would blow up.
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
    // This is negative too when the triangle lies behind the origin, so callers tell a hit by the
    // sign alone and needn't separate a miss from a hit behind.
    return (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
}

// The pieces going to one target: the line being extended and where its last piece ended.
struct Target {
    MultiLine& out;
    float radius;
    SingleLine current;
    bool open = false;
    Vector3 end;

    // Hands over the line built so far and resets for the next run. It must also be called once
    // after the last add, or the final run never reaches the output; with nothing open it adds no
    // line.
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
        // Neighbouring pieces are given the very same split point, so exact equality tells a
        // continued run from a gap. Pieces AB, BC, DE come out as the two lines ABC and DE.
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

// Distance from p to the triangle abc (closest point by region, double precision).
double distanceToTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    using D3 = std::array<double, 3>;
    const auto sub = [](const D3& u, const D3& v) { return D3{u[0] - v[0], u[1] - v[1], u[2] - v[2]}; };
    const auto dot = [](const D3& u, const D3& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const D3 P{p.x, p.y, p.z}, A{a.x, a.y, a.z}, B{b.x, b.y, b.z}, C{c.x, c.y, c.z};
    const D3 ab = sub(B, A), ac = sub(C, A), ap = sub(P, A);
    // Distance from p to the point A + v * ab + w * ac; each region below only has to supply its
    // own v and w.
    const auto at = [&](double v, double w) {
        const D3 q{A[0] + ab[0] * v + ac[0] * w, A[1] + ab[1] * v + ac[1] * w, A[2] + ab[2] * v + ac[2] * w};
        const D3 d = sub(P, q);
        return std::sqrt(dot(d, d));
    };
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return at(0, 0);
    const D3 bp = sub(P, B);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return at(1, 0);
    const double vc = d1 * d4 - d3 * d2;
    // The closest point is on edge AB, at the foot of the perpendicular. With A (0,0,0), B
    // (4,0,0), C (0,4,0) and p (1,-2,0), d1 is 4 and d3 is -12, so v = 4 / 16 = 0.25: the foot is
    // (1,0,0) and the distance 2.
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return at(d1 / (d1 - d3), 0);
    const D3 cp = sub(P, C);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return at(0, 1);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return at(0, d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        // Here w runs from 0 at B to 1 at C, so the weights 1 - w and w keep the point on edge BC.
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return at(1 - w, w);
    }
    const double denom = 1.0 / (va + vb + vc);
    // A triangle without area can bring the sum to zero and its inverse to infinity; the distance
    // to corner A stands in then.
    if (!std::isfinite(denom))
        return at(0, 0);
    return at(vb * denom, vc * denom);
}

// Whether the triangles, their corners welded where they coincide, form a closed surface:
// every edge of a non-degenerate triangle is shared by exactly two triangles.
bool isClosedSurface(const std::vector<cgal::Point3D>& corners)
{
    std::map<std::array<int64_t, 3>, int32_t> weld;
    std::vector<int32_t> id(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        // Corners are welded by rounding to a grid of 1e-6: 1.0000002 and 1.0000004 both give
        // 1000000 and count as one corner, which lets triangles that store their own copies of a
        // corner share edges.
        const std::array<int64_t, 3> key{std::llround(corners[i][0] * 1e6), std::llround(corners[i][1] * 1e6),
                                         std::llround(corners[i][2] * 1e6)};
        // The map's size is read before the insertion, so new corners are numbered 0, 1, 2 and so
        // on, while a corner seen before returns the number it already has.
        id[i] = weld.emplace(key, int32_t(weld.size())).first->second;
    }
    std::map<std::pair<int32_t, int32_t>, int> edges;
    bool any = false;
    for (size_t k = 0; k + 2 < id.size(); k += 3) {
        const int32_t v[3] = {id[k], id[k + 1], id[k + 2]};
        // A triangle with two welded corners would count its remaining edge twice by itself and so
        // upset the count of two for that edge.
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])
            continue;
        any = true;
        // The smaller number goes first, so both directions of an edge share one counter. Winding
        // is therefore not checked. A tetrahedron has 4 * 3 = 12 sides falling on 6 edges, two on
        // each.
        for (int e = 0; e < 3; ++e)
            ++edges[std::minmax(v[e], v[(e + 1) % 3])];
    }
    if (!any)
        return false;
    for (const auto& [edge, count] : edges)
        if (count != 2)
            return false;
    return true;
}

// Keeps the first of each run of neighbouring vertices at the same position, looking at
// coordinates only. Equal points further apart, such as the two ends of a line that returns to its
// start, both stay.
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

thread_local bool HiddenLineMesh::formerTubeStageOnThisThread = false;
thread_local bool HiddenLineMesh::sortedRecordWalkOnThisThread = false;

HiddenLineMesh::~HiddenLineMesh()
{
    // The query is owned through a raw pointer, which is why the class can't be copied: two
    // objects with the same pointer would free it twice.
    cgal::destroySolidQuery(query);
}

// Builds the binary tree by halving runs of the order array, with an explicit job list instead of
// recursion, then folds it into the wide tree. It indexes the points without checks and relies on
// setMesh having tested every index.
void HiddenLineMesh::buildTree()
{
    nodes.clear();
    wide.clear();
    order.clear();
    const auto& P = *points;
    const auto& I = *indices;
    const size_t n = I.size() / 3;
    if (n == 0)
        return;
    std::vector<std::array<float, 6>> boxes(n);
    for (size_t t = 0; t < n; ++t) {
        std::array<float, 6>& b = boxes[t];
        const Vector3& first = P[size_t(I[3 * t])];
        b = {first.x, first.y, first.z, first.x, first.y, first.z};
        for (size_t j = 1; j < 3; ++j) {
            const Vector3& p = P[size_t(I[3 * t + j])];
            for (int c = 0; c < 3; ++c) {
                b[size_t(c)] = std::min(b[size_t(c)], p[size_t(c)]);
                b[size_t(c) + 3] = std::max(b[size_t(c) + 3], p[size_t(c)]);
            }
        }
    }
    order.resize(n);
    std::iota(order.begin(), order.end(), 0);
    struct Job {
        int32_t node, first, count;
    };
    // The root takes place 0 before the loop; every later node gets its place from its parent, and
    // a job fills a place that already exists.
    nodes.push_back(Node{});
    std::vector<Job> jobs{{0, 0, int32_t(n)}};
    while (!jobs.empty()) {
        const Job job = jobs.back();
        jobs.pop_back();
        Node node{};
        float centreLo[3], centreHi[3];
        for (int c = 0; c < 3; ++c) {
            node.lo[c] = centreLo[c] = INFINITY;
            node.hi[c] = centreHi[c] = -INFINITY;
        }
        for (int32_t i = job.first; i < job.first + job.count; ++i) {
            const std::array<float, 6>& b = boxes[size_t(order[size_t(i)])];
            for (int c = 0; c < 3; ++c) {
                node.lo[c] = std::min(node.lo[c], b[size_t(c)]);
                node.hi[c] = std::max(node.hi[c], b[size_t(c) + 3]);
                const float centre = (b[size_t(c)] + b[size_t(c) + 3]) * 0.5f;
                centreLo[c] = std::min(centreLo[c], centre);
                centreHi[c] = std::max(centreHi[c], centre);
            }
        }
        int axis = 0;
        for (int c = 1; c < 3; ++c)
            if (centreHi[c] - centreLo[c] > centreHi[axis] - centreLo[axis])
                axis = c;
        // A run whose box centres all coincide stays one leaf, however many triangles it holds,
        // since no axis separates them.
        if (job.count <= 1 || !(centreHi[axis] > centreLo[axis])) {
            node.first = job.first;
            node.count = job.count;
            nodes[size_t(job.node)] = node;
            continue;
        }
        // A run of 5 gives 2 to the left child and 3 to the right. As the count is at least 2
        // here, neither half is empty and the loop ends.
        const int32_t half = job.count / 2;
        const auto begin = order.begin() + job.first;
        // Only a partition around the middle is needed, not a full sort. Comparing the sum of a
        // box's low and high side orders the boxes as their centres would, without the halving.
        std::nth_element(begin, begin + half, begin + job.count, [&](int32_t x, int32_t y) {
            const std::array<float, 6>& bx = boxes[size_t(x)];
            const std::array<float, 6>& by = boxes[size_t(y)];
            return bx[size_t(axis)] + bx[size_t(axis) + 3] < by[size_t(axis)] + by[size_t(axis) + 3];
        });
        // The children take the next two places, so one index names both. It is read before the
        // two nodes are appended, and each half's job carries the matching place.
        node.first = int32_t(nodes.size());
        node.count = 0;
        nodes[size_t(job.node)] = node;
        nodes.push_back(Node{});
        nodes.push_back(Node{});
        jobs.push_back({node.first, job.first, half});
        jobs.push_back({node.first + 1, job.first + half, job.count - half});
    }
    buildWide(0);
}

int32_t HiddenLineMesh::buildWide(int32_t binary)
{
    const int32_t at = int32_t(wide.size());
    // The place is taken before the recursion, so the root of the wide tree is 0, where the walk
    // starts.
    wide.push_back(WideNode{});
    int32_t slots[4];
    int32_t count = 0;
    const Node& node = nodes[size_t(binary)];
    if (node.count > 0) {
        slots[count++] = binary;  // a root that is a leaf
    } else {
        // An inner child is replaced by its own two children, a leaf child stands for itself: a
        // leaf beside an inner node fills three slots, two inner nodes fill four.
        for (int32_t c = node.first; c < node.first + 2; ++c) {
            const Node& child = nodes[size_t(c)];
            if (child.count > 0) {
                slots[count++] = c;
            } else {
                slots[count++] = child.first;
                slots[count++] = child.first + 1;
            }
        }
    }
    int32_t children[4];
    for (int32_t k = 0; k < count; ++k)
        children[k] = nodes[size_t(slots[k])].count > 0 ? -1 - slots[k] : buildWide(slots[k]);
    // The reference is taken only after the recursive calls, because each of them appends to the
    // vector and may move its elements.
    WideNode& w = wide[size_t(at)];
    for (int32_t k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c) {
            // An unused slot has an empty box, which no query meets.
            w.lo[c][k] = k < count ? nodes[size_t(slots[k])].lo[c] : INFINITY;
            w.hi[c][k] = k < count ? nodes[size_t(slots[k])].hi[c] : -INFINITY;
        }
    for (int32_t k = 0; k < 4; ++k)
        w.child[k] = k < count ? children[k] : 0;
    w.count = count;
    return at;
}

// Calls visit with the number of every triangle in a leaf whose box meets the query box. The test
// is on the leaf's box, not the triangle's, so triangles that miss the query can be passed too and
// the visitor must do the exact test.
template <class F>
void HiddenLineMesh::forTrianglesNear(const float lo[3], const float hi[3], F&& visit) const
{
    if (wide.empty())
        return;
#if defined(__SSE__)
    __m128 qlo[3], qhi[3];
    for (int c = 0; c < 3; ++c) {
        qlo[c] = _mm_set1_ps(lo[c]);
        qhi[c] = _mm_set1_ps(hi[c]);
    }
#endif
    // The slots whose boxes meet the query on every axis, as the binary walk tests them.
    auto meeting = [&](const WideNode& w) {
#if defined(__SSE__)
        // A slot misses when the boxes are apart on at least one axis. The comparisons are strict,
        // so boxes that only touch still meet. The aligned loads depend on the alignas(16) of the
        // node's arrays.
        __m128 miss = _mm_or_ps(_mm_cmpgt_ps(_mm_load_ps(w.lo[0]), qhi[0]), _mm_cmplt_ps(_mm_load_ps(w.hi[0]), qlo[0]));
        for (int c = 1; c < 3; ++c)
            miss = _mm_or_ps(miss, _mm_or_ps(_mm_cmpgt_ps(_mm_load_ps(w.lo[c]), qhi[c]),
                                             _mm_cmplt_ps(_mm_load_ps(w.hi[c]), qlo[c])));
        // Inverting turns misses into meetings and the mask removes unused slots: miss bits 0101
        // with a count of 3 leave 0010, so only slot 1 is followed.
        return ~_mm_movemask_ps(miss) & ((1 << w.count) - 1);
#else
        int meet = 0;
        for (int k = 0; k < w.count; ++k)
            if (!(w.lo[0][k] > hi[0] || w.hi[0][k] < lo[0] || w.lo[1][k] > hi[1] || w.hi[1][k] < lo[1] ||
                  w.lo[2][k] > hi[2] || w.hi[2][k] < lo[2]))
                meet |= 1 << k;
        return meet;
#endif
    };
    // The tree halves every run, so its depth stays far below the stack's size.
    int32_t stack[256];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const WideNode& w = wide[size_t(stack[--top])];
        const int meet = meeting(w);
        for (int k = 0; k < w.count; ++k) {
            if (!(meet & (1 << k)))
                continue;
            const int32_t child = w.child[k];
            if (child < 0) {
                // Undoes the leaf coding of the wide tree: binary node 7 is stored as -8, and -1 -
                // (-8) is 7 again.
                const Node& leaf = nodes[size_t(-1 - child)];
                for (int32_t i = leaf.first; i < leaf.first + leaf.count; ++i)
                    visit(order[size_t(i)]);
            } else if (top + 1 <= 256) {
                stack[top++] = child;
            }
        }
    }
}

void HiddenLineMesh::setMesh(const Vector3Array* meshPoints, const IndexArray* meshIndices)
{
    // The empty shared pointers are spelled out because plain nulls would select this same
    // overload again and never end. In the other branch the copies are made before the old mesh is
    // dropped.
    if (!meshPoints || !meshIndices)
        setMesh(std::shared_ptr<const Vector3Array>(), std::shared_ptr<const IndexArray>());
    else
        setMesh(std::make_shared<const Vector3Array>(*meshPoints), std::make_shared<const IndexArray>(*meshIndices));
}

void HiddenLineMesh::setMesh(std::shared_ptr<const Vector3Array> meshPoints,
                             std::shared_ptr<const IndexArray> meshIndices)
{
    // The old mesh goes first, so each early return below leaves an object that holds no mesh
    // rather than half of one.
    cgal::destroySolidQuery(query);
    query = nullptr;
    points.reset();
    indices.reset();
    closed = false;
    nodes.clear();
    wide.clear();
    order.clear();
    if (!meshPoints || !meshIndices)
        return;
    std::vector<cgal::Point3D> corners;
    // Indices left over after the last whole triple are ignored: 8 indices give 6 corners.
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
    // The arrays are taken over only once every index has been checked, which is what allows the
    // tree and the ray tests to index the points directly.
    points = std::move(meshPoints);
    indices = std::move(meshIndices);
    closed = isClosedSurface(corners);
    // The kernel's side-of-mesh test is only defined on a closed surface; other soups are
    // decided by ray parity.
    if (closed)
        query = cgal::createSolidQuery(corners);
    buildTree();
}

int HiddenLineMesh::classify(const Vector3& p) const
{
    if (!points)
        return -1;
    if (query)
        return cgal::classifyPoint(*query, {p.x, p.y, p.z});
    return classifyByRayParity(p);
}

// Needs a held mesh, which classify has checked. It goes through all triangles once for the
// boundary and once per ray, without the tree.
int HiddenLineMesh::classifyByRayParity(const Vector3& p) const
{
    const auto& P = *points;
    const auto& I = *indices;
    // On a triangle (within rounding): the boundary.
    for (size_t k = 0; k + 2 < I.size(); k += 3)
        if (distanceToTriangle(p, P[size_t(I[k])], P[size_t(I[k + 1])], P[size_t(I[k + 2])]) < 1e-6)
            return 0;
    // Three rays in general directions; each counts the triangles it crosses ahead of the point.
    static const Vector3 directions[3] = {Vector3(0.5773f, 0.5774f, 0.5775f).normalisedCopy(),
                                          Vector3(-0.6234f, 0.2511f, 0.7403f).normalisedCopy(),
                                          Vector3(0.3217f, -0.8806f, -0.3479f).normalisedCopy()};
    int insideVotes = 0;
    for (const Vector3& d : directions) {
        int crossings = 0;
        for (size_t k = 0; k + 2 < I.size(); k += 3)
            if (rayHitsTriangle(p, d, P[size_t(I[k])], P[size_t(I[k + 1])], P[size_t(I[k + 2])]) > 0)
                ++crossings;
        // An odd number of crossings is a vote for inside. Crossings of 1, 3 and 2 give 1 + 1 + 0
        // = 2 votes, so the point is inside; a single ray miscounted at a shared edge can be
        // outvoted by the other two.
        insideVotes += crossings % 2;
    }
    return insideVotes >= 2 ? 1 : -1;
}

void HiddenLineMesh::splitLinesAtMesh(MultiLine& lines, MultiLine& outside, MultiLine& inside) const
{
    splitLinesAtMesh(lines, Vector3::ZERO, outside, inside);
}

void HiddenLineMesh::splitLinesAtMesh(MultiLine& lines, const Vector3& offset, MultiLine& outside,
                                      MultiLine& inside) const
{
    if (!points)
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
        // A closed line has one more edge, from the last point back to the first: 4 points give 4
        // edges when closed and 3 when open.
        const size_t edges = line.closed ? tessellated.size() : tessellated.size() - 1;
        std::vector<double> hits;
        // Equal neighbours are merged and the crossing mark survives from either. An end point is
        // pushed once as a hit and once as a vertex; losing the mark would let a change of side at
        // that vertex go unnoticed.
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
                // Only triangles whose boxes meet the edge's box (grown well past rounding) can
                // be hit within the edge; the hits are sorted, so the visiting order is free.
                float lo[3], hi[3];
                for (int c = 0; c < 3; ++c) {
                    const float pad = 1e-4f + 1e-6f * std::max(std::abs(a[size_t(c)]), std::abs(b[size_t(c)]));
                    lo[c] = std::min(a[size_t(c)], b[size_t(c)]) - pad;
                    hi[c] = std::max(a[size_t(c)], b[size_t(c)]) + pad;
                }
                forTrianglesNear(lo, hi, [&](int32_t triangle) {
                    const size_t k = 3 * size_t(triangle);
                    const double t = rayHitsTriangle(a, dir, P[size_t(I[k])], P[size_t(I[k + 1])], P[size_t(I[k + 2])]);
                    // Both ends count, so a line that touches the mesh exactly at a vertex is
                    // still marked there. Misses and hits behind the start are negative and drop
                    // out.
                    if (t >= 0 && t <= length)
                        hits.push_back(t);
                });
                std::sort(hits.begin(), hits.end());
                // At the ends the vertex itself is used, not a point computed from the distance,
                // so that push finds it exactly equal and merges the two.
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
        // The last run of each side is still open here. On a closed line the run arriving back at
        // the first vertex is not joined to the one that started there.
        out.finish();
        in.finish();
    }
    // This goes over all lines in both outputs, including those they held before the call.
    for (MultiLine* target : {&outside, &inside})
        for (SingleLine& line : target->lines)
            dropRepeatedPoints(line);
}

}  // namespace zel
