// The column bars: one straight bar along every panel edge that lies on a column of the region's
// recognition record, set in from the edge by the bar radius and the cover.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

using Edge = std::pair<Vector3, Vector3>;

// Only the result 1 counts as inside; any other result is treated as not inside.
bool insideLoop(const Vector3& p, const SingleLine& loop) { return pointInSingleLine2D(p, loop) == 1; }

// The unit direction from A to B and the side normal (u x Y), turned towards the inside of the loop.
void edgeFrame(const Edge& e, const SingleLine& loop, Vector3& u, Vector3& n)
{
    // Height is dropped first, so the direction is a plan direction. For an edge along +X the
    // cross product gives +Z, and the normal is flipped when the probe from the edge's midpoint
    // does not land inside the loop.
    u = e.second - e.first;
    u.y = 0;
    u.normalise();
    n = u.crossProduct(Vector3::UNIT_Y);
    if (!insideLoop((e.first + e.second) * 0.5f + n, loop))
        n = -n;
}

// The live column records linked to the region's record through its beams and walls, sorted by
// address without duplicates.
std::vector<std::shared_ptr<SearchResult>> columnRecords(const SearchResult* record)
{
    // Walks two links: from the region's record to records of kind 2 or 3, and from those to
    // records of kind 1. One column can be reached through several of them, and unique drops only
    // neighbours, hence the sort before it.
    std::vector<std::shared_ptr<SearchResult>> out;
    if (!record)
        return out;
    for (const auto& r : record->linkedResults()) {
        if (!r || (r->kind != 2 && r->kind != 3))
            continue;
        for (const auto& c : r->linkedResults())
            if (c && c->kind == 1)
                out.push_back(c);
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.get() < b.get(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Adds the bars of one group that can cover an edge: hoops, removed bars and bars without lines
// are passed over, and a null group adds nothing.
void appendBars(std::vector<std::shared_ptr<RebarData>>& out, const RebarBatch* group)
{
    if (!group)
        return;
    for (const auto& bar : group->copyRebarList(true))
        if (bar && !bar->removed && bar->kindFlag != RebarKind::Hoop && !bar->shape.lines.empty())
            out.push_back(bar);
}

}  // namespace

// Returns, in their given order, the edges that no bar segment runs beside on the inner side
// within the skip distance. The first segment found settles an edge.
std::vector<Edge> subPlate::filterCoveredEdges(const std::vector<Edge>& edges,
                                               const std::vector<std::shared_ptr<RebarData>>& bars, float skip,
                                               const SingleLine& outline)
{
    std::vector<Edge> kept;
    for (const Edge& e : edges) {
        Vector3 u, n;
        edgeFrame(e, outline, u, n);
        // An edge is compared along its dominant plan axis, so a slanted edge is judged by its
        // projection on X or Z.
        const bool alongX = std::fabs(u.x) > std::fabs(u.z);
        const auto along = [alongX](const Vector3& p) { return alongX ? p.x : p.z; };
        const auto across = [alongX](const Vector3& p) { return alongX ? p.z : p.x; };
        // The span is widened by 0.001 here and again in the test below, so a segment end may lie
        // up to 0.002 beyond the edge and still count.
        const float lo = std::min(along(e.first), along(e.second)) - 0.001f;
        const float hi = std::max(along(e.first), along(e.second)) + 0.001f;
        const float mid = across((e.first + e.second) * 0.5f);
        // Only the sign is used, to tell which way the inside lies on the cross axis.
        const float side = across(n);
        bool covered = false;
        for (const auto& bar : bars) {
            if (covered)
                break;
            if (!bar->axisSet)
                continue;
            const float dx = std::fabs(bar->axisEnd.x - bar->axisStart.x);
            const float dz = std::fabs(bar->axisEnd.z - bar->axisStart.z);
            // Bars that run mainly across the edge cannot cover it. A bar at exactly 45 degrees
            // passes for both directions.
            if (alongX ? dx < dz : dz < dx)
                continue;
            for (const SingleLine& line : bar->shape.lines) {
                for (size_t i = 1; i < line.vertices.size() && !covered; ++i) {
                    const Vector3 a = line.vertices[i - 1].position() + bar->offset;
                    const Vector3 b = line.vertices[i].position() + bar->offset;
                    const auto within = [&](const Vector3& p) {
                        return along(p) >= lo - 0.001f && along(p) <= hi + 0.001f;
                    };
                    if (!within(a) && !within(b))
                        continue;
                    // The distance is signed. With the edge at z = 0, the inside towards +Z and a
                    // skip of 0.05, a segment at z = 0.03 covers the edge, while one at 0.08 is
                    // too far and one at -0.03 is on the wrong side.
                    const float d = (across(a) + across(b)) * 0.5f - mid;
                    covered = skip >= std::fabs(d) && d * side > 0;
                }
                if (covered)
                    break;
            }
        }
        if (!covered)
            kept.push_back(e);
    }
    return kept;
}

// Runs when its dirty flag is set: picks the edges on columns, drops those that other bars already
// cover, matches the number of bars to the edges left, then shapes each bar. The height step is
// flagged afterwards because it depends on these bars.
void subPlate::layoutColumnBars()
{
    if (subPlate::recordSteps.load(std::memory_order_relaxed))
        stepLog.emplace_back("layoutColumnBars");
    if (!steps.columnBarsDirty)
        return;
    steps.columnBarsDirty = 0;
    const auto s = effectivePlateSetting();
    // With column bars switched off, or for slab type 2, bars from an earlier run are marked
    // removed and the group itself stays.
    if (!s->columnBars || s->slabType == 2) {
        if (ccBars) {
            for (const auto& bar : ccBars->copyRebarList(true))
                bar->setRemoved(true, false);
            ccBars->markRenderDataDirty();
        }
        steps.barHeightsDirty = 1;
        return;
    }
    const auto owner = region();
    const MultiLine& outline = activeOutline();
    if (!owner || outline.lines.empty() || outline.lines.front().vertices.size() < 2)
        return;
    const SingleLine& outer = outline.lines.front();
    const auto columns = columnRecords(owner->getSearchResult());

    // The outer loop in the region's frame and its outline with the pockets closed.
    const VORN::Matrix4 M = owner->getLocalMatrix() * getLocalMatrix();
    const size_t count = outer.vertices.size();
    VORN::FastArray<Vector3> P, loop;
    // P and the flattened loop serve the tests against the region's data only; the bars are later
    // built from the untransformed vertices.
    for (const auto& v : outer.vertices) {
        const Vector3 p = M.transformAffine(v.position());
        P.push_back(p);
        loop.push_back(Vector3(p.x, 0, p.z));
    }
    const VORN::FastArray<Vector3> G = enclosingOutlineXZ(loop, 0.1f);

    std::vector<Edge> edges;
    for (size_t i = 0; i < count; ++i) {
        // Edge i ends at vertex i and starts at the one before it, so edge 0 closes the loop from
        // the last vertex.
        const size_t prev = i == 0 ? count - 1 : i - 1;
        // The midpoint stands for the whole edge in both tests below.
        const Vector3 m = (P[prev] + P[i]) * 0.5f;
        const Vector2 mxz(m.x, m.z);
        if (pointInPolygon2D(mxz, G, 1) != 1)
            continue;
        const bool onColumn = std::any_of(columns.begin(), columns.end(), [&](const auto& c) {
            // An edited outline takes precedence over the recognised one. Any result but -1 puts
            // the edge on the column.
            const auto& o = c->editedOutline.empty() ? c->recognisedOutline : c->editedOutline;
            return pointInPolygon2D(mxz, o, 1) != -1;
        });
        // Stored in the panel's own frame, which the existing bars and the rays below also use.
        if (onColumn)
            edges.emplace_back(outer.vertices[prev].position(), outer.vertices[i].position());
    }

    std::vector<std::shared_ptr<RebarData>> existing;
    // The column bars' own group is left out of this list; otherwise the bars of the previous run
    // would cover their own edges and be dropped.
    for (const RebarBatch* group : {rxBars, rzBars, rxcBars, rzcBars, cxBars, czBars, regionBars, edgeStiffenerBars})
        appendBars(existing, group);
    // The small addition lets a bar at exactly the skip distance count as covering in spite of
    // float error.
    edges = filterCoveredEdges(edges, existing, s->columnBarSkipDistance + 0.0001f, outer);

    ensureBarGroup(ccBars);
    if (!ccBars)
        return;
    const float r = s->columnBarDiameter * 0.5f;
    // Measured from the edge to the bar's axis: a diameter of 0.01 and a cover of 0.015 give 0.02.
    const float inset = r + s->coverThickness;
    auto bars = ccBars->copyRebarList(true);
    // Existing bars are reused by position. Five bars for three edges lose the last two; two bars
    // for three edges gain one. Afterwards bar k belongs to edge k.
    while (bars.size() < edges.size())
        bars.push_back(ccBars->addRebar(RebarKind::Plain));
    while (bars.size() > edges.size()) {
        bars.back()->setRemoved(true, false);
        bars.pop_back();
    }

    // The rays run in the panel frame against the outer loop's own points.
    VORN::FastArray<Vector3> own;
    for (const auto& v : outer.vertices)
        own.push_back(v.position());
    for (size_t k = 0; k < edges.size(); ++k) {
        Vector3 S = edges[k].first, E = edges[k].second;
        Vector3 u = E - S;
        u.y = 0;
        u.normalise();
        // The normal already has the length of the inset, so the same vector serves as the inside
        // probe and as the shift of both ends.
        Vector3 n = u.crossProduct(Vector3::UNIT_Y) * inset;
        if (!insideLoop((S + E) * 0.5f + n, outer))
            n = -n;
        S += n;
        E += n;
        // Steps 0.01 back from S. If that point is not inside the loop, the ends trade places and
        // the direction turns, so that E becomes the end with no interior just beyond it. The end
        // treatment is then asked for at E.
        if (!insideLoop(S - u * 0.01f, outer)) {
            std::swap(S, E);
            u = -u;
        }
        Vector3 N = S, F = E;
        VORN::FastArray<float> hits;
        if (castRayAgainstPolygonXZ(Vector2(S.x, S.z), Vector2(u.x, u.z), own, hits, 0) && !hits.empty()) {
            // The nearest hit ahead of S becomes the bar's end; heights are kept. Without a hit, E
            // and F stay where the inset put them.
            std::sort(hits.begin(), hits.end());
            const Vector3 h = S + u * hits.front();
            E.x = F.x = h.x;
            E.z = F.z = h.z;
        }
        hits.clear();
        if (castRayAgainstPolygonXZ(Vector2(S.x, S.z), Vector2(-u.x, -u.z), own, hits, 0) && !hits.empty()) {
            std::sort(hits.begin(), hits.end());
            // The backward ray moves N alone, to its farthest hit. S keeps its place and gets the
            // set extension below.
            const Vector3 h = S - u * hits.back();
            N.x = h.x;
            N.z = h.z;
        }
        // Asked before E is moved, so the treatment is looked up at the unshifted end.
        const float shift = queryEdgeEndTreatment(E, u).shift;
        // The extension and the shift change S and E but not N and F, so the stored axis leaves
        // both out.
        S -= u * s->columnBarExtension;
        E += u * shift;
        const bool byX = std::fabs(u.x) > std::fabs(u.z);
        // Ends are put in ascending order along the dominant axis. N and F must swap with them, or
        // the axis would run against the shape.
        if (byX ? S.x > E.x : S.z > E.z) {
            std::swap(S, E);
            std::swap(N, F);
        }
        RebarData& bar = *bars[k];
        bar.setRadius(r);
        SingleLine line;
        line.vertices.emplace_back(S);
        line.vertices.emplace_back(E);
        MultiLine shape;
        shape.lines.push_back(std::move(line));
        bar.setShape(shape);
        bar.axisStart = N;
        bar.axisEnd = F;
        // Without this flag filterCoveredEdges ignores a bar's axis and the bar with it.
        bar.axisSet = true;
        bar.rebuildPending = true;
        bar.markOwnerDirty();
    }
    steps.barHeightsDirty = 1;
    ccBars->markRenderDataDirty();
}

}  // namespace zel
