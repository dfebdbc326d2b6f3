// Line and fill buffers of MultiLines.
#include "geometry/PolylineRenderBuffers.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>

#include "geometry/RingTriangulation.h"
#include "geometry/MultiLine.h"

namespace zel {

using VORN::FastArray;
using VORN::Vector3;

// Transient marks win over all lower bits, and 0x400 wins over 0x800 when both are set: 0x1400
// gives 2, then 2 | 4 = 6, so 262. With no mark, 0x100 hides the low bits: 0x103 gives 256.
int32_t lineDisplayCode(uint32_t flags)
{
    int32_t mark = (flags & 0x400u) ? 2 : (flags & 0x800u) ? 3 : 0;
    if (flags & 0x1000u)
        mark |= 4;
    if (mark != 0)
        return mark + 256;
    if (flags & 0x100u)
        return 256;
    return int32_t(flags & 0xFFu);
}

namespace {

// Appends the tessellated points of a line (arc points at each vertex's own density, then the
// vertex) through the callback.
template <class F>
void forEachLinePoint(const SingleLine& line, F&& emit)
{
    for (size_t j = 0; j < line.vertices.size(); ++j) {
        const auto& v = line.vertices[j];
        // An arc value belongs to the edge ending at its vertex, so vertex 0's arc lies on the
        // closing edge and is left out of an open line.
        if (v.arcValue != 0 && (j > 0 || line.closed))
            for (const Vector3& p : line.getArcPoints(int(j), v.segmentsPerCircle))
                emit(p);
        emit(v.position());
    }
}

}  // namespace

VORN::Aabb buildLineBuffers(MultiLine& shape)
{
    auto points = std::make_shared<FastArray<Vector3>>();
    auto indices = std::make_shared<FastArray<int32_t>>();
    const size_t n = shape.lines.size();
    MultiLine::RenderBuffers& buffers = shape.editBuffers();
    buffers.lineIndexStarts.clear();
    buffers.lineIndexStarts.resize(n, 0);
    buffers.lineStarts.clear();
    buffers.lineStarts.resize(n, MultiLine::LineStart{});
    Vector3 min(FLT_MAX), max(-FLT_MAX);
    for (size_t i = 0; i < n; ++i) {
        SingleLine& line = shape.lines[i];
        // getArcPoints only reads the caches, so stale ones must be rebuilt before any point is
        // emitted.
        line.buildArcCaches();
        // Counts positions in the index array, not segments; a line that adds no pairs shares its
        // start with the next line.
        buffers.lineIndexStarts[i] = int32_t(indices->size());
        const int32_t first = int32_t(points->size());
        buffers.lineStarts[i] = {first, lineDisplayCode(line.displayFlags)};
        forEachLinePoint(line, [&](const Vector3& p) {
            points->push_back(p);
            min = Vector3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
            max = Vector3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
        });
        const int32_t count = int32_t(points->size()) - first;
        // The closing segment goes first because a closed line's points begin with any arc that
        // ends at vertex 0. Four points from 10 on give (13,10), (10,11), (11,12), (12,13); an
        // open line lacks the first pair.
        if (line.closed && count > 1) {
            indices->push_back(first + count - 1);
            indices->push_back(first);
        }
        for (int32_t k = 1; k < count; ++k) {
            indices->push_back(first + k - 1);
            indices->push_back(first + k);
        }
    }
    // Without points, min and max still hold their starting extremes, whose difference overflows
    // to infinity, so the empty box is given outright.
    if (points->empty())
        shape.bounds = VORN::Aabb(Vector3::ZERO, Vector3(-FLT_MAX));
    else
        shape.bounds = VORN::Aabb((min + max) * 0.5f, (max - min) * 0.5f);
    buffers.linePoints = std::move(points);
    buffers.lineIndices = std::move(indices);
    return shape.bounds;
}

// Points enter the rings and the shared point array in the same order, so triangle indices address
// that array directly across all rings. With no closed line the arrays are still published, empty
// but for one zero normal.
VORN::Aabb buildFillBuffers(MultiLine& shape)
{
    auto points = std::make_shared<FastArray<Vector3>>();
    auto normal = std::make_shared<FastArray<Vector3>>();
    auto indices = std::make_shared<FastArray<int32_t>>();
    auto attributes = std::make_shared<FastArray<float>>();
    // The bounds returned at the end come from the line buffers; nothing below computes them.
    if (!shape.buffers().linePoints || !shape.buffers().lineIndices)
        buildLineBuffers(shape);

    std::vector<earcut::Ring> rings;
    for (SingleLine& line : shape.lines) {
        if (!line.closed)
            continue;
        line.buildArcCaches();
        const bool rotate = !(line.orientation == VORN::Quaternion::IDENTITY);
        earcut::Ring& ring = rings.emplace_back();
        forEachLinePoint(line, [&](const Vector3& p) {
            points->push_back(p);
            // Triangulation sees only x and y, so the ring gets the turned point while the fill
            // array keeps the point where it lies.
            const Vector3 q = rotate ? line.orientation * p : p;
            ring.push_back({double(q.x), double(q.y)});
        });
    }

    Vector3 n = Vector3::ZERO;
    if (points->size() > 2) {
        const auto& p = *points;
        const Vector3 e0 = p[1] - p[0];
        // Looks for the first edge not parallel to the opening one: (1,0,0) followed by (0,0,1)
        // gives (0,-1,0). If there is none, the normal stays zero.
        for (size_t k = 0; k + 1 < p.size(); ++k) {
            const Vector3 e = p[k + 1] - p[k];
            const Vector3 c = e0.crossProduct(e);
            if (c.x != 0 || c.y != 0 || c.z != 0) {
                n = e0.normalisedCopy().crossProduct(e.normalisedCopy());
                break;
            }
        }
    }
    normal->push_back(n);

    float area = 0;
    if (!rings.empty()) {
        const std::vector<uint32_t> tris = triangulateRings(rings);
        const auto& p = *points;
        for (size_t k = 0; k + 2 < tris.size(); k += 3) {
            for (int c = 0; c < 3; ++c) {
                indices->push_back(int32_t(tris[k + size_t(c)]));
                attributes->push_back(0.0f);
            }
            const Vector3& A = p[tris[k]];
            const Vector3& B = p[tris[k + 1]];
            const Vector3& C = p[tris[k + 2]];
            // Heron's formula works on the unturned points in any plane: sides 3, 4, 5 give s = 6
            // and sqrt(6*3*2*1) = 6. Rounding can push a sliver's product below zero; the clamp
            // keeps the root from becoming NaN.
            const float a = A.distance(B), b = B.distance(C), c = C.distance(A);
            const float s = (a + b + c) / 2;
            area += std::sqrt(std::max(0.0f, s * (s - a) * (s - b) * (s - c)));
        }
    }
    shape.fillArea = area;
    MultiLine::RenderBuffers& buffers = shape.editBuffers();
    buffers.fillPoints = std::move(points);
    buffers.fillNormal = std::move(normal);
    buffers.fillIndices = std::move(indices);
    buffers.fillAttributes = std::move(attributes);
    return shape.bounds;
}

std::vector<int32_t> linesFromPickedIndices(const MultiLine& shape, const std::vector<int32_t>& picked,
                                            bool usePicked)
{
    const auto& starts = shape.buffers().lineIndexStarts;
    const int32_t n = int32_t(starts.size());
    std::vector<int32_t> result;
    if (!usePicked) {
        for (int32_t i = 0; i < n; ++i)
            result.push_back(i);
        return result;
    }
    if (picked.empty() || n == 0)
        return result;
    auto lineOf = [&](int32_t position) {
        return int32_t(std::upper_bound(starts.begin(), starts.end(), position) - starts.begin()) - 1;
    };
    const int32_t firstLine = lineOf(picked.front());
    if (firstLine < 0)
        return result;
    if (picked.size() == 1) {
        result.push_back(firstLine);
        return result;
    }
    const int32_t lastLine = lineOf(picked.back());
    auto from = picked.begin() + 1;
    for (int32_t line = firstLine; line <= lastLine; ++line) {
        const int32_t lo = starts[size_t(line)];
        const int32_t hi = line + 1 < n ? starts[size_t(line) + 1] : INT32_MAX;
        from = std::lower_bound(from, picked.end(), lo);
        if (from != picked.end() && *from < hi)
            result.push_back(line);
    }
    return result;
}

VORN::Aabb aabbOfPoints(const std::vector<Vector3>& points)
{
    if (points.empty())
        return VORN::Aabb::BOX_NULL;
    // Starting from the first point gives a single point a box of zero size; the empty case has to
    // return before front() is read.
    Vector3 min = points.front(), max = points.front();
    for (const Vector3& p : points) {
        min = Vector3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = Vector3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
    return VORN::Aabb::newFromExtents(min, max);
}

}  // namespace zel
