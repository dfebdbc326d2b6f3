// Short straight bars that continue the paired bottom chords of a panel's truss bars into the
// supported edges they end at. They are plain bars of the truss group, one bar object per truss
// bar with up to four lines, rebuilt from scratch on every run.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "geometry/PlaneClassification.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "vorn/core/Matrix4.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

struct EndBarContext {
    subPlate* panel = nullptr;
    float length = 0;  // L of each end bar
    float radius = 0;  // r of the end bars
    VORN::Matrix4 toWorld = VORN::Matrix4::IDENTITY;
};

void appendBarSegment(RebarData& bar, const Vector3& start, const Vector3& end)
{
    SingleLine line;
    line.vertices.emplace_back(start, 0.0f);
    line.vertices.emplace_back(end, 0.0f);
    MultiLine& shape = bar.getShape();
    shape.lines.push_back(std::move(line));
    shape.currentLine = -1;
    shape.notifyListeners();
}

// The chord's end point at the truss start (first vertex) or end (last vertex).
bool chordEnd(const RebarData* chord, bool atEnd, Vector3& out)
{
    if (!chord || chord->shape.lines.empty())
        return false;
    const auto& line = atEnd ? chord->shape.lines.back() : chord->shape.lines.front();
    if (line.vertices.empty())
        return false;
    out = atEnd ? line.vertices.back().position() : line.vertices.front().position();
    return true;
}

// The first outline edge the ray meets (vertex order, the closing edge last) must be a supported
// edge; a ray that meets none passes.
bool reachesSupport(const SingleLine::VertexList& loop, const Vector3& E, const Vector3& d)
{
    const Vector2 origin(E.x, E.z), direction(d.x, d.z);
    for (size_t j = 0, n = loop.size(); j < n; ++j) {
        const auto& a = loop[j];
        const auto& b = loop[(j + 1) % n];
        const RayHit2D hit = rayHitSegment2D(origin, direction, Vector2(a.x, a.z), Vector2(b.x, b.z), 1e-5f);
        if (hit.kind == -1)
            continue;
        return subPlate::edgeKind(b) == 1;
    }
    return true;
}

void addTrussEndBars(RebarBatch& group, const EndBarContext& context, const RebarData* chordA,
                     const RebarData* chordB)
{
    subPlate& panel = *context.panel;
    auto bar = group.addRebar(RebarKind::Plain);
    if (!bar)
        return;
    bar->assignRadius(context.radius);
    bar->rebuildPending = true;
    bar->markOwnerDirty();
    SingleLine::VertexList loop;
    {
        const MultiLine& outline = panel.activeOutline();
        if (!outline.lines.empty())
            loop = outline.lines.front().vertices;
    }
    const RebarData* chords[2] = {chordA, chordB};
    for (const bool atEnd : {false, true}) {
        const Vector3 d = atEnd ? Vector3::UNIT_X : Vector3::NEGATIVE_UNIT_X;
        Vector3 ends[2];
        bool rejected = false;
        for (int k = 0; k < 2 && !rejected; ++k)
            rejected = !chordEnd(chords[k], atEnd, ends[k]) || !reachesSupport(loop, ends[k], d);
        for (int k = 0; k < 2 && !rejected; ++k) {
            const Vector3 worldE = context.toWorld.transformAffine(ends[k]);
            Vector3 worldD = context.toWorld.transformAffine(d) - context.toWorld.transformAffine(Vector3::ZERO);
            worldD.normalise();
            rejected = panel.findColumnAhead(Vector2(worldE.x, worldE.z), Vector2(worldD.x, worldD.z), 1000.0f).found;
        }
        if (rejected)
            continue;
        for (int k = 0; k < 2; ++k) {
            const Vector3& E = ends[k];
            const float side = k == 0 ? -1.0f : 1.0f;
            const float t = panel.queryEdgeEndTreatment(E, d).shift;
            const float v = panel.firstOutlineHit(E, d);
            const float x1 = atEnd ? E.x + t + v : E.x - t - v;
            const float x2 = atEnd ? x1 + context.length : x1 - context.length;
            const float z = E.z + 2 * context.radius * side;
            appendBarSegment(*bar, Vector3(x1, E.y, z), Vector3(x2, E.y, z));
        }
    }
}

}  // namespace

float subPlate::firstOutlineHit(const Vector3& point, const Vector3& direction) const
{
    VORN::FastArray<Vector3> polygon;
    {
        const MultiLine& outline = activeOutline();
        if (outline.lines.empty())
            return 0.0f;
        for (const auto& v : outline.lines.front().vertices)
            polygon.push_back(v.position());
    }
    VORN::FastArray<float> hits;
    if (!castRayAgainstPolygonXZ(Vector2(point.x, point.z), Vector2(direction.x, direction.z), polygon, hits, 0.0f))
        return 0.0f;
    return hits.front();
}

void subPlate::layoutTrussEndBars()
{
    if (!trusses)
        return;
    {
        std::lock_guard<VORN::LightweightMutex> guard(trusses->mutex);
        auto& bars = trusses->editRebars();
        bars.erase(std::remove_if(bars.begin(), bars.end(),
                                  [](const std::shared_ptr<RebarData>& bar) {
                                      return bar && bar->kindFlag == RebarKind::Plain;
                                  }),
                   bars.end());
    }
    trusses->markRenderDataDirty();
    // The end bars of every truss bar ask one region: what the first query gathers (the region,
    // its settings and panel loops, the placements) serves them all instead of being gathered
    // again, under the region's child lock, at every bar end.
    const EdgeQueryScope scope(*this);
    const auto setting = effectivePlateSetting();
    const plateSetting& S = *setting;
    if (S.trussEnhanceType != 1 || !S.trussBottomExtension)
        return;
    EndBarContext context;
    context.panel = this;
    context.length = S.trussEnhanceLength;
    const std::string* spec = S.trussSpecName.empty() ? nullptr : &S.trussSpecName;
    context.radius = lookupWalkingChordDiameterB(S.trussTypeIndex, spec, false) / 2;
    const auto plate = region();
    context.toWorld = plate ? plate->getLocalMatrix() * getLocalMatrix() : getLocalMatrix();
    for (const auto& truss : trusses->copyWalkingList()) {
        if (truss->alongZ)
            continue;
        truss->updateGeometry();
        addTrussEndBars(*trusses, context, truss->bars[2].get(), truss->bars[4].get());
    }
}

}  // namespace zel
