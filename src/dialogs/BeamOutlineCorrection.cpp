/*
 * Recomputes a beam rectangle for a new width and carries the change into neighbouring outlines
 * and slabs. correctBeamOutline returns the corners with two paired lists, where newEdges[k] is
 * the target of movedEdges[k]; followMovedEdges reads the pairs by index, so both lists must keep
 * the same length and order. cutSlabOutline works on two plain rings, and its result tells whether
 * out was written.
 */
#include "dialogs/BeamOutlineCorrection.h"

#include <cmath>

#include "geometry/PlaneClassification.h"
#include "geometry/cgal/PolygonSetDifference.h"

namespace zel {

namespace {

VORN::Vector2 plan(const VORN::Vector3& p) { return {p.x, p.z}; }
VORN::Vector3 point(const VORN::Vector2& p) { return {p.x, 0.0f, p.y}; }

}  // namespace

BeamOutlineCorrection correctBeamOutline(const VORN::Vector3& a, const VORN::Vector3& b, float recognisedWidth,
                                         float planWidth, int baseLine)
{
    BeamOutlineCorrection out;
    if (std::fabs(planWidth - recognisedWidth) <= 0.001f || planWidth <= 0.05f || baseLine < 0 || baseLine > 2)
        return out;
    VORN::Vector2 s = plan(b), e = plan(a);
    VORN::Vector2 d = e - s;
    const float length = d.length();
    if (!(length > 0))
        return out;
    d = d / length;
    // d toward +x for beams along x, toward +z for beams along z.
    if ((std::fabs(d.x) >= std::fabs(d.y) && d.x < 0) || (std::fabs(d.y) > std::fabs(d.x) && d.y < 0)) {
        d = -d;
        // The ends swap together with the direction, so s to e still runs along d.
        std::swap(s, e);
    }
    VORN::Vector2 n(-d.y, d.x);
    if (std::fabs(d.y) > std::fabs(d.x))
        n = VORN::Vector2(d.y, -d.x);
    const float w = recognisedWidth, p = planWidth;
    const VORN::Vector2 sm = s - n * (w / 2), em = e - n * (w / 2), sp = s + n * (w / 2), ep = e + n * (w / 2);
    switch (baseLine) {
    case 0:
        out.corners = {point(em + n * p), point(sm + n * p), point(sm), point(em)};
        out.movedEdges = {{sp, ep}};
        out.newEdges = {{sm + n * p, em + n * p}};
        break;
    case 1:
        out.corners = {point(e + n * (p / 2)), point(s + n * (p / 2)), point(s - n * (p / 2)), point(e - n * (p / 2))};
        out.movedEdges = {{sp, ep}, {sm, em}};
        out.newEdges = {{s + n * (p / 2), e + n * (p / 2)}, {s - n * (p / 2), e - n * (p / 2)}};
        break;
    default:
        out.corners = {point(ep), point(sp), point(sp - n * p), point(ep - n * p)};
        out.movedEdges = {{sm, em}};
        out.newEdges = {{sp - n * p, ep - n * p}};
        break;
    }
    return out;
}

bool followMovedEdges(std::vector<VORN::Vector3>& outline, const BeamOutlineCorrection& correction)
{
    const size_t count = outline.size();
    if (count < 3)
        return false;
    const float tolerance = 0.001f;
    struct Move {
        size_t index;
        VORN::Vector2 to;
    };
    // New places are collected first and written after the loop, so each slide and edge test still
    // reads the old outline.
    std::vector<Move> moves;
    auto at = [&](size_t i) { return plan(outline[i % count]); };
    // Where the line from `from` through `through` meets the new edge; none when it does not.
    auto slide = [&](size_t fromIndex, size_t throughIndex, const std::array<VORN::Vector2, 2>& edge) {
        const VORN::Vector2 from = at(fromIndex), through = at(throughIndex);
        VORN::Vector2 dir = through - from;
        const float length = dir.length();
        if (!(length > 0))
            return;
        dir = dir / length;
        const RayHit2D hit = rayHitSegment2D(from, dir, edge[0], edge[1], 1e-5f);
        if (hit.kind == 1)
            moves.push_back({throughIndex % count, from + dir * hit.t});
    };
    for (size_t i = 0; i < count; ++i) {
        const size_t prev = (i + count - 1) % count;
        for (size_t k = 0; k < correction.movedEdges.size(); ++k) {
            const auto& moved = correction.movedEdges[k];
            if (classifySegmentPair2D(at(prev), at(i), moved[0], moved[1], &tolerance) != 0)
                continue;
            // The edge's first end slides along the edge before it, the second end along the edge
            // after it. With a neighbouring vertex at (0, 3), an end at (0, 0.1) and the new edge
            // at z = 0.2, the ray hits after 2.8 and the end goes to (0, 0.2). Adding count keeps
            // the unsigned index from wrapping when prev is 0.
            slide(prev + count - 1, prev, correction.newEdges[k]);
            slide(i + 1, i, correction.newEdges[k]);
        }
    }
    for (const Move& m : moves) {
        outline[m.index].x = m.to.x;
        outline[m.index].z = m.to.y;
    }
    return !moves.empty();
}

SlabCutResult cutSlabOutline(const std::vector<VORN::Vector3>& slab, const std::vector<VORN::Vector3>& rectangle,
                             std::vector<VORN::Vector3>& out)
{
    cgal::RingD p, q;
    for (const auto& v : slab)
        p.push_back({double(v.x), double(v.z)});
    for (const auto& v : rectangle)
        q.push_back({double(v.x), double(v.z)});
    std::vector<cgal::PolygonWithHolesD> pieces;
    if (cgal::difference(p, q, pieces) != cgal::Status::Ok)
        return SlabCutResult::Failed;
    if (pieces.empty())
        return SlabCutResult::Covered;
    // One outline per slab group: a cut that leaves two pieces or a hole cannot be stored.
    if (pieces.size() > 1 || !pieces.front().holes.empty())
        return SlabCutResult::Split;
    // Cleared only here, so the other results leave out untouched. The slab was copied into p
    // before, so out may be the same vector.
    out.clear();
    for (const auto& v : pieces.front().outer)
        out.push_back({float(v.x), 0.0f, float(v.y)});
    return SlabCutResult::Cut;
}

}  // namespace zel
