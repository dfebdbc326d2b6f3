// Panel outlines from a split record: strips (or the pieces drawn by the recognition) less the
// items recognised inside the slab, with edge and hole kinds.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WaterStopProperty2.h"
#include "geometry/MultiLine.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "geometry/cgal/PolygonSetClip.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

struct Box {
    float x0 = FLT_MAX, z0 = FLT_MAX, x1 = -FLT_MAX, z1 = -FLT_MAX;
    void add(float x, float z)
    {
        x0 = std::min(x0, x);
        z0 = std::min(z0, z);
        x1 = std::max(x1, x);
        z1 = std::max(z1, z);
    }
    bool containsStrictly(float x, float z) const { return x > x0 && x < x1 && z > z0 && z < z1; }
};

struct SplitItem {
    std::vector<Vector3> local;
    Box box;
    int32_t kind = 0;
    int32_t linkMode = 0;
    std::shared_ptr<propertyBase> property;
};

struct SplitContext {
    const plateSplitData* record = nullptr;
    Plate* region = nullptr;
    float size1 = 0, size2 = 0;
    std::vector<SplitItem> cableBoxes, waterStops, kind5Boxes, otherBoxes;
    std::vector<cgal::RingD> itemPolygons;

    bool tooSmall(const Box& b) const
    {
        const float a = b.x1 - b.x0, c = b.z1 - b.z0;
        return std::min(a, c) < size1 || std::max(a, c) < size2;
    }
    template <class F>
    void forEachItem(F&& f) const
    {
        for (const auto* list : {&cableBoxes, &waterStops, &kind5Boxes, &otherBoxes})
            for (const SplitItem& item : *list)
                f(item);
    }
};

cgal::RingD toRing(const std::vector<Vector3>& points)
{
    cgal::RingD ring;
    ring.reserve(points.size());
    for (const Vector3& p : points)
        ring.push_back({p.x, p.z});
    return ring;
}

cgal::RingD rectangle(float x0, float z0, float x1, float z1)
{
    return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
}

void collectSplitItems(SplitContext& ctx, bool includeLinkMode2)
{
    const auto source = ctx.record->source.lock();
    if (!source)
        return;
    const plateSplitData& r = *ctx.record;
    // The records of the three item lists; the outline items describe the slab itself.
    std::vector<std::shared_ptr<SearchResult>> items;
    for (const SearchResult::LinkList* list : {&source->holes, &source->waterStops, &source->cableBoxes})
        for (const auto& link : *list)
            if (auto item = link.lock())
                items.push_back(std::move(item));
    for (const auto& item : items) {
        if (!item || item->hidden || item->outline().size() < 3)
            continue;
        if (item->linkMode == 2 && !includeLinkMode2)
            continue;
        SplitItem s;
        for (const Vector3& p : item->outline()) {
            const Vector3 q = r.localPoint(p);
            s.local.push_back(q);
            s.box.add(q.x, q.z);
        }
        s.kind = item->kind;
        s.linkMode = item->linkMode;
        s.property = item->kind == 13 ? item->waterStopSetting : item->cableBoxSetting;
        ctx.itemPolygons.push_back(toRing(s.local));
        if (item->kind == 7)
            ctx.cableBoxes.push_back(std::move(s));
        else if (item->kind == 13)
            ctx.waterStops.push_back(std::move(s));
        else if (item->kind == 5)
            ctx.kind5Boxes.push_back(std::move(s));
        else
            ctx.otherBoxes.push_back(std::move(s));
    }
}

float segmentDistance(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d)
{
    if (classifySegmentPairStrict2D(a, b, c, d) == 2)
        return 0.0f;
    return std::min(std::min(pointSegmentDistance2D(a, c, d), pointSegmentDistance2D(b, c, d)),
                    std::min(pointSegmentDistance2D(c, a, b), pointSegmentDistance2D(d, a, b)));
}

bool pointInOrOn(const Vector3& p, const cgal::RingD& ring)
{
    bool inside = false;
    const size_t n = ring.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = ring[i].x, zi = ring[i].y, xj = ring[j].x, zj = ring[j].y;
        const Vector2 a{float(xi), float(zi)}, b{float(xj), float(zj)};
        if (pointSegmentDistance2D(Vector2(p.x, p.z), a, b) <= 0.0001f)
            return true;
        if ((zi > p.z) != (zj > p.z) && p.x < (xj - xi) * (p.z - zi) / (zj - zi) + xi)
            inside = !inside;
    }
    return inside;
}

void convertStripToPanels(SplitContext& ctx, const std::vector<cgal::PolygonWithHolesD>& pieces,
                          std::vector<std::vector<MultiLine>>& strips)
{
    strips.emplace_back();
    auto& out = strips.back();
    for (const cgal::PolygonWithHolesD& piece : pieces) {
        if (piece.outer.size() < 3)
            continue;
        Box box;
        for (const cgal::PointD& p : piece.outer)
            box.add(float(p.x), float(p.y));
        if (ctx.tooSmall(box)) {
            if (ctx.region)
                ctx.region->splitIncomplete = 1;
            continue;
        }
        MultiLine outline;
        for (const cgal::PointD& p : piece.outer)
            outline.addPoint(Vector3(float(p.x), 0.0f, float(p.y)), 0.0f);
        outline.closeCurrentLine(true);
        SingleLine& boundary = outline.lines.front();
        // Edges of the piece along a touching item's outline get the item's edge kind.
        ctx.forEachItem([&](const SplitItem& item) {
            bool touches = false;
            if (item.linkMode == 2) {
                for (const Vector3& p : item.local)
                    if (pointInOrOn(p, piece.outer)) {
                        touches = true;
                        break;
                    }
            } else {
                const size_t n = item.local.size();
                for (size_t i = 0; i < n && !touches; ++i) {
                    const Vector2 a(item.local[i].x, item.local[i].z);
                    const Vector2 b(item.local[(i + 1) % n].x, item.local[(i + 1) % n].z);
                    for (const float side : {box.x0, box.x1})
                        if (segmentDistance(a, b, Vector2(side, -15.0f), Vector2(side, 15.0f)) <= 0.0001f)
                            touches = true;
                }
            }
            if (!touches)
                return;
            const int32_t kind = item.kind == 5 ? 256 : 1024;
            auto& v = boundary.vertices;
            const size_t n = v.size(), m = item.local.size();
            for (size_t i = 0; i < n; ++i) {
                const Vector2 a(v[(i + n - 1) % n].x, v[(i + n - 1) % n].z), b(v[i].x, v[i].z);
                for (size_t k = 0; k < m; ++k) {
                    const Vector2 c(item.local[k].x, item.local[k].z);
                    const Vector2 d(item.local[(k + 1) % m].x, item.local[(k + 1) % m].z);
                    if (segmentDistance(a, b, c, d) <= 0.0005f) {
                        v[i].edgeFlags |= kind;
                        break;
                    }
                }
            }
        });
        for (const cgal::RingD& hole : piece.holes) {
            if (hole.size() < 3)
                continue;
            SingleLine line;
            Box hb;
            for (const cgal::PointD& p : hole) {
                line.vertices.push_back(SingleLine::Vertex(Vector3(float(p.x), 0.0f, float(p.y))));
                hb.add(float(p.x), float(p.y));
            }
            line.closed = true;
            const float cx = (hb.x0 + hb.x1) / 2, cz = (hb.z0 + hb.z1) / 2;
            bool typed = false;
            for (const SplitItem& item : ctx.cableBoxes)
                if (item.box.containsStrictly(cx, cz)) {
                    line.setKind(3);
                    line.refName = item.property ? item.property->name : std::string("Missed");
                    if (line.centre == Vector3::ZERO)
                        line.updateCentre();
                    typed = true;
                    break;
                }
            if (!typed)
                for (const SplitItem& item : ctx.waterStops)
                    if (item.box.containsStrictly(cx, cz)) {
                        line.setKind(4);
                        line.refName2 = item.property ? item.property->name : std::string("Missed");
                        break;
                    }
            for (const SplitItem& item : ctx.kind5Boxes)
                if (item.box.containsStrictly(cx, cz)) {
                    line.setKind(1);
                    break;
                }
            for (const SplitItem& item : ctx.otherBoxes)
                if (item.box.containsStrictly(cx, cz)) {
                    line.setKind(2);
                    break;
                }
            outline.addLine(line);
        }
        for (SingleLine& line : outline.lines)
            line.closed = true;
        outline.notifyListeners();
        out.push_back(std::move(outline));
    }
}

// Samples of rays every 0.01 m across the outline: position and the two hit distances.
struct RaySample {
    float position, nearHit, farHit;
};

void sampleOutlineWidths(const VORN::FastArray<Vector3>& polygon, float from, float to, bool alongX, float other0,
                         std::vector<RaySample>& samples)
{
    VORN::FastArray<float> hits;
    for (float t = from; t < to; t += 0.01f) {
        hits.clear();
        const Vector2 origin = alongX ? Vector2(other0 - 0.2f, t) : Vector2(t, other0 - 0.2f);
        const Vector2 dir = alongX ? Vector2(1, 0) : Vector2(0, 1);
        castRayAgainstPolygonXZ(origin, dir, polygon, hits, 0.0f);
        if (hits.size() != 2)
            continue;
        const float a = std::min(hits[0], hits[1]) - 0.2f, b = std::max(hits[0], hits[1]) - 0.2f;
        samples.push_back({t, a, b});
    }
}

struct InscribedRectangle {
    float area = 0;
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
};

void largestInscribedRectangle(const std::vector<RaySample>& samples, bool alongX, float other0,
                               InscribedRectangle& best)
{
    for (size_t i = 0; i < samples.size(); ++i)
        for (size_t j = i + 30; j < samples.size(); ++j) {
            const float nearHit = std::max(samples[i].nearHit, samples[j].nearHit);
            const float farHit = std::min(samples[i].farHit, samples[j].farHit);
            const float area = (samples[j].position - samples[i].position) * (farHit - nearHit);
            if (area > best.area) {
                best.area = area;
                if (alongX) {  // positions in z, hits along x
                    best.x0 = other0 + nearHit;
                    best.x1 = other0 + farHit;
                    best.z0 = samples[i].position;
                    best.z1 = samples[j].position;
                } else {
                    best.z0 = other0 + nearHit;
                    best.z1 = other0 + farHit;
                    best.x0 = samples[i].position;
                    best.x1 = samples[j].position;
                }
            }
        }
}

}  // namespace

void plateSplitData::assignMissedItemRecords() const
{
    const auto result = source.lock();
    if (!result)
        return;
    for (const auto& item : result->allLinkedResults()) {
        if (!item)
            continue;
        if (item->kind == 7 && !item->cableBoxSetting)
            item->cableBoxSetting = getMissedCableBoxProperty();
        else if (item->kind == 13 && !item->waterStopSetting)
            item->waterStopSetting = getMissedWaterStopProperty();
    }
}

bool plateSplitData::cutPanelOutlines(std::vector<std::vector<MultiLine>>& groups, const plateSetting& setting,
                                      bool ignorePresetPieces, float s, Plate* region, int32_t* cutPanels) const
{
    groups.clear();
    if (cutPanels)
        *cutPanels = plannedPanelCount();
    if (region)
        region->splitIncomplete = 0;
    // A record whose recognition record is gone is skipped; one that never had one (read from a
    // project file or made by hand) is cut without items.
    const std::weak_ptr<SearchResult> none;
    const bool sourceGone = source.expired() && (source.owner_before(none) || none.owner_before(source));
    if ((panelGroups.empty() && presetPieceOutlines.empty()) || sourceGone || extentX < 0.001f ||
        extentZ <= 0.001f || localOutline.size() < 3)
        return false;

    SplitContext ctx;
    ctx.record = this;
    ctx.region = region;
    {
        const float a = setting.minPanelLength - 0.0002f, b = setting.minPanelWidth - 0.0002f;
        ctx.size1 = std::min(a, b);
        ctx.size2 = std::max(a, b);
    }
    std::vector<std::vector<MultiLine>> strips;

    if (!presetPieceOutlines.empty() && !ignorePresetPieces) {
        collectSplitItems(ctx, true);
        struct Piece {
            VORN::FastArray<Vector3> points;
            Box box;
        };
        std::vector<Piece> pieces;
        for (const auto& outline : presetPieceOutlines) {
            Piece p;
            for (const Vector3& q : outline)
                p.points.push_back(q);
            removeCollinearPointsXZ(p.points);
            for (const Vector3& q : p.points)
                p.box.add(q.x, q.z);
            if (p.points.size() >= 3 && !ctx.tooSmall(p.box))
                pieces.push_back(std::move(p));
        }
        std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
            const float overlap = std::min(a.box.x1, b.box.x1) - std::max(a.box.x0, b.box.x0);
            if (overlap > 0.001f)
                return (a.box.z1 - a.box.z0) < (b.box.z1 - b.box.z0);
            return a.box.x0 < b.box.x0;
        });
        const Piece* previous = nullptr;
        for (const Piece& p : pieces) {
            if (previous) {
                const float ox = std::min(p.box.x1, previous->box.x1) - std::max(p.box.x0, previous->box.x0);
                const float oz = std::min(p.box.z1, previous->box.z1) - std::max(p.box.z0, previous->box.z0);
                if (ox > 0.001f && oz > 0.001f)
                    continue;
            }
            previous = &p;
            std::vector<cgal::ClipStep> steps;
            cgal::RingD ring;
            for (const Vector3& q : p.points)
                ring.push_back({q.x, q.z});
            steps.push_back({cgal::ClipOp::Join, ring});
            for (const cgal::RingD& item : ctx.itemPolygons)
                steps.push_back({cgal::ClipOp::Subtract, item});
            std::vector<cgal::PolygonWithHolesD> result;
            cgal::runClipSteps(steps, result);
            convertStripToPanels(ctx, result, strips);
        }
    } else {
        collectSplitItems(ctx, false);
        VORN::FastArray<Vector3> outline;
        for (const Vector3& q : localOutline)
            outline.push_back(q);
        removeCollinearPointsXZ(outline);
        Box box;
        for (const Vector3& q : outline)
            box.add(q.x, q.z);

        std::vector<cgal::ClipStep> steps;
        steps.push_back({cgal::ClipOp::Join, toRing(std::vector<Vector3>(outline.begin(), outline.end()))});
        float rowStart = box.x0;
        std::vector<PanelGroup> runGroups = panelGroups;

        bool obliqueEdge = false;
        if (s > 0) {
            const size_t n = outline.size();
            for (size_t i = 0; i < n && !obliqueEdge; ++i) {
                const Vector3& a = outline[(i + n - 1) % n];
                const Vector3& b = outline[i];
                const float dx = std::fabs(b.x - a.x), dz = std::fabs(b.z - a.z);
                obliqueEdge = std::sqrt(dx * dx + dz * dz) > 0.6f && dx > 0.01f && dz > 0.01f;
            }
        }
        if (obliqueEdge) {
            VORN::FastArray<Vector3> searched = outline;
            if (s > 0.05f) {
                VORN::FastArray<Vector2> plan;
                double area2 = 0;
                for (size_t i = 0; i < outline.size(); ++i) {
                    const Vector3& a = outline[i];
                    const Vector3& b = outline[(i + 1) % outline.size()];
                    area2 += double(a.x) * b.z - double(b.x) * a.z;
                }
                for (const Vector3& q : outline)
                    plan.push_back(Vector2(q.x, q.z));
                if (area2 < 0)
                    std::reverse(plan.begin(), plan.end());
                const VORN::FastArray<Vector2> shrunk = offsetPolyline2D(plan, -std::max(s, 0.1f));
                if (shrunk.size() >= 3) {
                    searched.clear();
                    for (const Vector2& q : shrunk)
                        searched.push_back(Vector3(q.x, 0.0f, q.y));
                }
            }
            std::vector<RaySample> samplesX, samplesZ;
            sampleOutlineWidths(searched, box.z0, box.z1, true, box.x0, samplesX);
            sampleOutlineWidths(searched, box.x0, box.x1, false, box.z0, samplesZ);
            InscribedRectangle best;
            largestInscribedRectangle(samplesX, true, box.x0, best);
            largestInscribedRectangle(samplesZ, false, box.z0, best);
            if (best.area > 0) {
                steps.push_back({cgal::ClipOp::Intersect, rectangle(best.x0, best.z0, best.x1, best.z1)});
                rowStart = best.x0;
                int64_t total = 0;
                for (const PanelGroup& g : runGroups)
                    total += g.count;
                if (total > 0) {
                    const float reduce = (box.x1 - box.x0 - (best.x1 - best.x0)) / float(total);
                    for (PanelGroup& g : runGroups)
                        g.width -= reduce;
                }
            }
        }
        for (const cgal::RingD& item : ctx.itemPolygons)
            steps.push_back({cgal::ClipOp::Subtract, item});

        // The panel counts may come from a project file: the cuts stop once the next panel would
        // start past the outline (nothing is left to cut there), and a group whose panels do not
        // move the position on is cut once, so a broken count cannot ask for billions of strips.
        std::vector<float> cuts;
        float x = rowStart;
        cuts.push_back(x);
        bool pastOutline = false;
        int32_t panelsCut = 0;
        for (const PanelGroup& g : runGroups)
            for (int32_t k = 0; k < g.count && !pastOutline; ++k) {
                const float before = x;
                panelsCut += g.width > 0.0001f;
                x += g.width;
                cuts.push_back(x);
                x += g.joint;
                cuts.push_back(x);
                pastOutline = x > box.x1;
                if (!(x > before))
                    break;
            }
        cuts.pop_back();
        if (cutPanels)
            *cutPanels = panelsCut;
        if (cuts.size() >= 2) {
            cuts.front() -= 0.3f;
            if (std::fabs(cuts.back() - (rowStart + extentX)) <= 0.0005f)
                cuts.back() += 0.3f;
        }
        std::vector<cgal::RingD> windows;
        for (size_t i = 0; i + 1 < cuts.size(); i += 2)
            windows.push_back(rectangle(cuts[i], box.z0 - 0.1f, cuts[i + 1], box.z1 + 0.1f));
        std::vector<std::vector<cgal::PolygonWithHolesD>> stripPieces;
        cgal::clipStepsToWindows(steps, windows, stripPieces);
        for (const auto& pieces : stripPieces)
            convertStripToPanels(ctx, pieces, strips);
    }

    // Regroup: the k-th piece of every strip into output group k.
    size_t most = 0;
    for (const auto& strip : strips)
        most = std::max(most, strip.size());
    for (size_t k = 0; k < most; ++k) {
        std::vector<MultiLine> group;
        for (auto& strip : strips)
            if (strip.size() > k)
                group.push_back(std::move(strip[k]));
        if (group.empty())
            continue;
        for (MultiLine& outline : group)
            for (SingleLine& line : outline.lines)
                line.flattenAndRemoveCollinear(1);
        groups.push_back(std::move(group));
    }
    return !presetPieceOutlines.empty() || !directionMarks.empty();
}

}  // namespace zel
