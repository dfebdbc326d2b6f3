// Cut-outs of a reference category in the slab panels of a floor.
#include <algorithm>
#include <cfloat>

#include "catalogue/propertyBase.h"
#include "floor/FloorLayer.h"
#include "floor/PanelCutContext.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "geometry/cgal/PolygonSetClip.h"
#include "layout/GeometryBounds.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;

RegionCutDistances regionCutDistances(const Plate& region)
{
    RegionCutDistances d;
    const std::shared_ptr<plateSetting> s = region.effectivePlateSetting();
    if (!s) return d;
    d.edgeClearance = std::clamp(s->productionWidthIndent, 0.0f, 0.0505f);
    d.notchOffset = s->coverThickness;
    if (s->slabType == 0) d.notchOffset = std::clamp(d.notchOffset, 0.0095f, 0.0505f);
    return d;
}

VORN::Matrix4 panelInverseWorld(const subPlate& panel)
{
    // Results and drawing points are in floor coordinates: compose up to the floor, not past it.
    VORN::Matrix4 m = panel.getLocalMatrix();
    for (auto o = panel.owner.lock(); o && o->getTypeFlag() != FloorLayer::kTypeFlag; o = o->owner.lock())
        m = o->getLocalMatrix() * m;
    return m.inverse();
}

FastArray<Vector3> mapPointsOntoPlan(const VORN::Matrix4& m, const FastArray<Vector3>& points)
{
    FastArray<Vector3> out;
    for (const Vector3& p : points) {
        Vector3 q = m * p;
        q.y = 0;
        out.push_back(q);
    }
    return out;
}

bool clipToFirstOutline(const std::vector<cgal::ClipStep>& steps, FastArray<Vector3>& points)
{
    std::vector<cgal::PolygonWithHolesD> pieces;
    cgal::runClipSteps(steps, pieces);
    if (pieces.empty()) return false;
    points.clear();
    for (const cgal::PointD& p : pieces.front().outer)
        points.push_back(Vector3(static_cast<float>(p.x), 0, static_cast<float>(p.y)));
    removeCollinearPointsXZ(points);
    return true;
}

void notchEdgeAttributes(int32_t kind, float notchOffset, float& edgeOffset, int32_t& edgeFlags)
{
    if (kind == 5 || kind == 7) {
        edgeFlags = 256;
        edgeOffset = -notchOffset;
    } else {
        edgeFlags = 1024;
        edgeOffset = 0;
    }
}

namespace {

struct Box {
    float minX = FLT_MAX, minZ = FLT_MAX, maxX = -FLT_MAX, maxZ = -FLT_MAX;
    void add(float x, float z)
    {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
    }
};

cgal::RingD ringOf(const FastArray<Vector3>& points)
{
    cgal::RingD ring;
    for (const Vector3& p : points) ring.push_back({p.x, p.z});
    return ring;
}

cgal::RingD ringOf(const SingleLine& line)
{
    cgal::RingD ring;
    for (const auto& v : line.vertices) ring.push_back({v.x, v.z});
    return ring;
}

template <class T>
std::vector<T*> liveCutOutChildren(const BaseObject& owner)
{
    std::vector<T*> out;
    for (T* c : owner.childrenOfType<T>())
        if (!c->isRemoved()) out.push_back(c);
    return out;
}

struct EdgeResult {
    std::shared_ptr<SearchResult> result;
    FastArray<Vector3> points;  // in panel coordinates
};

void cutNotches(subPlate& panel, const std::vector<EdgeResult>& edges, float notchOffset, float tolerance)
{
    SingleLine& outline = panel.outlineShape().lines[0];
    std::vector<cgal::ClipStep> steps;
    steps.push_back({cgal::ClipOp::Join, ringOf(outline)});
    for (const EdgeResult& e : edges) steps.push_back({cgal::ClipOp::Subtract, ringOf(e.points)});
    FastArray<Vector3> points;
    if (!clipToFirstOutline(steps, points)) return;  // nothing left: the outline stays
    const float tol = tolerance;
    replaceOutlineVertices(
        outline, points,
        [&](const Vector2& p, const Vector2& q, const Vector2& a, const Vector2& b) {
            return classifyPointToSegment2D(p, a, b, &tol) == 0 && classifyPointToSegment2D(q, a, b, &tol) == 0;
        },
        [&](const Vector2& p, SingleLine::Vertex& v) {
            for (const EdgeResult& e : edges) {
                const size_t k = e.points.size();
                for (size_t i = 0; i < k; ++i) {
                    const Vector3& m = e.points[i];
                    const Vector3& prev = e.points[(i + k - 1) % k];
                    if (classifyPointToSegment2D(p, Vector2(prev.x, prev.z), Vector2(m.x, m.z), &tol) == 0) {
                        notchEdgeAttributes(e.result->kind, notchOffset, v.edgeValue, v.edgeFlags);
                        return;
                    }
                }
            }
        });
}

}  // namespace

void PanelCutContext::cutCategory(const std::vector<std::shared_ptr<BaseObject>>& items, int32_t kind, int32_t lineType)
{
    const std::unique_ptr<SegmentProcessor> lines = BPCSearch::buildItemLineSet(items, 0.001);

    BPCSearch* search = floor.search.get();
    if (!search) return;
    for (Plate* region : liveCutOutChildren<Plate>(floor)) {
        const std::shared_ptr<SearchResult> r = region->searchResult.lock();
        if (!r) continue;
        std::vector<std::shared_ptr<SearchResult>> found;
        search->findItemsInSlab(nullptr, r, *lines, kind, found, true, false, nullptr);
        const RegionCutDistances distances = regionCutDistances(*region);
        r->resetDisplayOffset();
        r->setDisplayOffset(distances.edgeClearance + 0.002f);
        const int32_t listKind = (kind == 7 || kind == 13 || kind == 5) ? kind : 6;
        auto& list = search->results[listKind];
        list.insert(list.end(), found.begin(), found.end());

        for (subPlate* panel : liveCutOutChildren<subPlate>(*region)) {
            MultiLine& shape = panel->outlineShape();
            if (shape.lines.empty()) continue;
            const VORN::Matrix4 m = panelInverseWorld(*panel);
            std::vector<EdgeResult> edges;
            for (const auto& e : found) {
                const FastArray<Vector3>& pts = e->outline();
                if (pts.empty()) continue;
                Box own;
                for (const Vector3& p : pts) own.add(p.x, p.z);
                const Vector3 corners[4] = {{own.minX, 0, own.minZ}, {own.minX, 0, own.maxZ},
                                            {own.maxX, 0, own.maxZ}, {own.maxX, 0, own.minZ}};
                bool related = false;
                for (const Vector3& c : corners)
                    if (pointInSingleLine2D(m * c, shape.lines[0]) != -1) {
                        related = true;
                        break;
                    }
                if (!related) continue;

                SingleLine candidate;
                candidate.orientation = shape.lines[0].orientation;
                const FastArray<Vector3> mapped = mapPointsOntoPlan(m, pts);
                for (const Vector3& p : mapped) candidate.addPoint(p, 0.0f);
                candidate.closed = true;
                const PlanRect cb = boundsOfPointRangeXZ(candidate, -1, -1);
                PlanRect pb = boundsOfPointRangeXZ(shape.lines[0], -1, -1);
                const float c = distances.edgeClearance;
                pb.minX += c, pb.maxX -= c, pb.minV += c, pb.maxV -= c;
                const bool inX = (cb.minX >= pb.minX && cb.minX <= pb.maxX) || (cb.maxX >= pb.minX && cb.maxX <= pb.maxX);
                const bool inZ = (cb.minV >= pb.minV && cb.minV <= pb.maxV) || (cb.maxV >= pb.minV && cb.maxV <= pb.maxV);
                if (cb.maxX - cb.minX >= pb.maxX - pb.minX || cb.maxV - cb.minV >= pb.maxV - pb.minV) {
                    e->setHidden(true);
                } else if (cb.minX > pb.minX && cb.maxX < pb.maxX && cb.minV > pb.minV && cb.maxV < pb.maxV) {
                    if (includeInsideHole || lineType == 3 || lineType == 4) {
                        candidate.setKind(lineType);  // a cable box derives its centre here
                        if (lineType == 3 && e->cableBoxSetting) candidate.refName = e->cableBoxSetting->name;
                        if (lineType == 4 && e->waterStopSetting) candidate.refName2 = e->waterStopSetting->name;
                        shape.addLine(candidate);
                    } else {
                        e->setHidden(true);
                    }
                } else if (!inX) {
                    e->setHidden(true);
                } else if (inZ && includeEdgeHole) {
                    edges.push_back({e, mapped});
                } else {
                    e->setHidden(true);
                }
                changedPanels.insert(panel);
            }
            if (!edges.empty()) cutNotches(*panel, edges, distances.notchOffset, tolerance);
        }
        r->resetDisplayOffset();
    }
}

}  // namespace zel
