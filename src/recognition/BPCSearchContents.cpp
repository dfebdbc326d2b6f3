// The contents of a slab region: holes, cable boxes, water stops and slab-outline items from the
// lines near it, and its split and bar lines.
#include "recognition/BPCSearch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WaterStopProperty2.h"
#include "catalogue/propertyBase.h"
#include "geometry/GroundPlaneRelations.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "geometry/cgal/SegmentArrangement.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"

namespace zel {

namespace {

// Plan box over x and z. It starts inside out, so the first add sets all four limits and an
// untouched box holds no point. Line segments keep their plan z in y0 and y1, which is why those
// are passed as the second value of holds.
struct ContentBox {
    float minX = FLT_MAX, minZ = FLT_MAX, maxX = -FLT_MAX, maxZ = -FLT_MAX;
    void add(float x, float z)
    {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
    }
    bool holds(double x, double z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
};

// An empty outline comes back as the inside-out box, whose negative width fails the size check in
// findItemsInSlab.
ContentBox boxOfOutline(const VORN::FastArray<VORN::Vector3>& outline)
{
    ContentBox b;
    for (const auto& p : outline)
        b.add(p.x, p.z);
    return b;
}

// A point on (or within 0.001 of) one of the lines: probing there finds no face of its own.
bool onAnyLine(const SegmentProcessor& lines, const VORN::Vector2& point)
{
    for (const SegmentProcessor::Segment* s : lines.mergedLines) {
        const VORN::Vector2 a(float(s->x0), float(s->y0)), b(float(s->x1), float(s->y1));
        const VORN::Vector2 v = b - a;
        const float vl = v.length();
        // A line under a millimetre has no dependable direction, and a zero length would be
        // divided by further down.
        if (vl < 0.001f)
            continue;
        const VORN::Vector2 t = point - a;
        const float tl = t.length();
        // Being near either end is a hit at once, which also keeps tl away from zero before it
        // becomes a divisor.
        if (tl < 0.001f || (point - b).length() < 0.001f)
            return true;
        // The cross product of the two unit directions is the sine of the angle between them;
        // times tl it is the distance from the endless line. A point 0.5 along the line and 0.0005
        // aside gives about 0.0005 and passes.
        const float cross = std::fabs((t.x / tl) * (v.y / vl) - (t.y / tl) * (v.x / vl)) * tl;
        if (cross > 0.001f)
            continue;
        // The distance says nothing about where the line stops, so the point must also lie between
        // the ends. The axis with the larger extent is compared because the other one can be
        // almost constant along the line.
        const bool alongX = std::fabs(v.x) > std::fabs(v.y);
        const float c = alongX ? point.x : point.y;
        const float lo = std::min(alongX ? a.x : a.y, alongX ? b.x : b.y) - 0.001f;
        const float hi = std::max(alongX ? a.x : a.y, alongX ? b.x : b.y) + 0.001f;
        if (c >= lo && c <= hi)
            return true;
    }
    return false;
}

// A face without holes around the point becomes a new item candidate.
void probeSubRegion(BPCSearch::ResultList& out, cgal::SegmentArrangement& arrangement, const SegmentProcessor& lines,
                    FloorLayer* floor, const VORN::Vector2& point)
{
    // Neighbouring probes often land in the same face. Any answer but -1 from an outline already
    // accepted ends the probe, otherwise one face would be added several times.
    for (const auto& r : out)
        if (pointInPolygon2D(point, r->recognisedOutline, 1) != -1)
            return;
    if (onAnyLine(lines, point))
        return;
    const auto& loops = arrangement.faceLoopsAt({point.x, point.y});
    if (loops.size() != 1)
        return;
    // The ring is copied because removeAntennas changes it in place, while the loops are only
    // handed out by const reference.
    cgal::RingD loop = loops[0];
    cgal::SegmentArrangement::removeAntennas(loop);
    auto r = std::make_shared<SearchResult>(floor, 0);
    for (const cgal::PointD& p : loop)
        r->recognisedOutline.push_back(VORN::Vector3(float(p.x), 0.0f, float(p.y)));
    removeCollinearPointsXZ(r->recognisedOutline);
    // Counting after the collinear points are gone counts real corners: a rectangle with one extra
    // point on a side drops from 5 to 4 and stays, while a triangle has 3 and is rejected.
    if (r->recognisedOutline.size() >= 4)
        out.push_back(std::move(r));
}

// The name of the settings record the drawn symbol carries (cable boxes: the first record
// reference, water stops: the second) among the remembered segments whose middle lies in the
// outline.
bool symbolName(const std::vector<const SegmentProcessor::Segment*>& segments, const VORN::FastArray<VORN::Vector3>& outline,
                bool second, std::string& name)
{
    // The first segment in insertion order that passes the position test and carries a record
    // decides the name.
    for (const SegmentProcessor::Segment* s : segments) {
        const VORN::Vector2 m(float((s->x0 + s->x1) / 2), float((s->y0 + s->y1) / 2));
        if (pointInPolygon2D(m, outline, 1) == -1)
            continue;
        const void* ref = second ? s->userRef2 : s->userRef1;
        if (!ref)
            continue;
        // The record arrives as an untyped pointer, so the cast holds only if the stored address
        // is that of a propertyBase. The name is copied out, so a setting applied later does not
        // need the record again.
        name = static_cast<const propertyBase*>(ref)->name;
        return true;
    }
    return false;
}

// Scales the outline about the centre of its box, along and across its longest edge, so a rotated
// cable box keeps its rotation while its sides take the measures of the setting.
void resizeCableBox(SearchResult& item, const CableBoxProperty2& setting)
{
    auto& pts = item.recognisedOutline;
    if (pts.empty())
        return;
    // The setting is in millimetres and the plan in metres: width 300 and length 500 give a long
    // side of 0.5 and a short side of 0.3, whichever of the two is larger.
    const float a = float(setting.width) * 0.001f, b = float(setting.length) * 0.001f;
    const float longSide = std::max(a, b), shortSide = std::min(a, b);
    VORN::Vector2 e(1, 0);
    float best = 0;
    // The loop begins with the closing edge from the last point to the first. The strict
    // comparison keeps the earliest of equally long edges, and if all points coincide e stays (1,
    // 0).
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& p = pts[(i + pts.size() - 1) % pts.size()];
        const auto& q = pts[i];
        const VORN::Vector2 d(q.x - p.x, q.z - p.z);
        if (d.length() > best) {
            best = d.length();
            e = d / best;
        }
    }
    const ContentBox box = boxOfOutline(pts);
    const VORN::Vector2 c((box.minX + box.maxX) / 2, (box.minZ + box.maxZ) / 2);
    const VORN::Vector2 perp(-e.y, e.x);
    std::vector<VORN::Vector2> local;
    float x0 = FLT_MAX, x1 = -FLT_MAX, z0 = FLT_MAX, z1 = -FLT_MAX;
    for (const auto& p : pts) {
        const VORN::Vector2 d(p.x - c.x, p.z - c.y);
        local.emplace_back(d.dotProduct(e), d.dotProduct(perp));
        x0 = std::min(x0, local.back().x), x1 = std::max(x1, local.back().x);
        z0 = std::min(z0, local.back().y), z1 = std::max(z1, local.back().y);
    }
    const float sx = x1 - x0, sz = z1 - z0;
    // A side within half a millimetre of its target is left as drawn, and a side without extent is
    // not divided by. A drawn length of 0.48 with a target of 0.5 gives about 1.042, so a local x
    // of 0.24 moves to 0.25.
    const float fx = std::fabs(longSide - sx) <= 0.0005f || !(sx > 0) ? 1.0f : longSide / sx;
    const float fz = std::fabs(shortSide - sz) <= 0.0005f || !(sz > 0) ? 1.0f : shortSide / sz;
    for (size_t i = 0; i < pts.size(); ++i) {
        const VORN::Vector2 q = e * (local[i].x * fx) + perp * (local[i].y * fz);
        pts[i].x = c.x + q.x;
        pts[i].z = c.y + q.y;
    }
}

// Scales the outline evenly about the centre of its box until it has the diameter of the setting.
void resizeWaterStop(SearchResult& item, const WaterStopProperty2& setting)
{
    auto& pts = item.recognisedOutline;
    if (pts.empty())
        return;
    const ContentBox box = boxOfOutline(pts);
    const float cx = (box.minX + box.maxX) / 2, cz = (box.minZ + box.maxZ) / 2;
    const float g = std::hypot(box.maxX - box.minX, box.maxZ - box.minZ);
    if (!(g > 0))
        return;
    // For a box with equal sides the diagonal over the square root of two is the side, that is the
    // drawn diameter. A box of 0.2 by 0.2 and a setting of 100 mm give f = 0.1 / 0.2 = 0.5.
    const float f = (float(setting.diameter) / 1000.0f) / (g / 1.4142135623730951f);
    for (auto& p : pts) {
        // The offset is taken from the point to the centre, so each point lands on the opposite
        // side of it. This is a half turn, which keeps the winding of the outline.
        p.x = cx + f * (cx - p.x);
        p.z = cz + f * (cz - p.z);
    }
}

}  // namespace

// Runs one pass per kind over the same slab; each pass appends to its own list and clears nothing.
// Only the outline items skip the size check and use the probes.
int BPCSearch::searchSlabContents(ThreadTaskBase* task, const std::shared_ptr<SearchResult>& slab,
                                  const SegmentProcessor& holeLines, const SegmentProcessor& keptBarHoleLines,
                                  const SegmentProcessor& cableBoxLines, const SegmentProcessor& waterStopLines,
                                  const SegmentProcessor& outlineLines, ResultList& holesOut,
                                  ResultList& keptBarHolesOut, ResultList& cableBoxesOut, ResultList& waterStopsOut,
                                  ResultList& outlineItemsOut, std::vector<PendingItemSetting>* pendingSettings) const
{
    findItemsInSlab(task, slab, holeLines, kResultHole, holesOut, true, false, pendingSettings);
    findItemsInSlab(task, slab, keptBarHoleLines, kResultHoleKeepingBars, keptBarHolesOut, true, false, pendingSettings);
    findItemsInSlab(task, slab, cableBoxLines, kResultCableBox, cableBoxesOut, true, false, pendingSettings);
    findItemsInSlab(task, slab, waterStopLines, kResultWaterStop, waterStopsOut, true, false, pendingSettings);
    findItemsInSlab(task, slab, outlineLines, kResultOutlineItem, outlineItemsOut, false, true, pendingSettings);
    // Comes after both hole passes, so the holes of either kind are already attached. The passes
    // return early on a null slab, hence the test here.
    if (slab)
        slab->cutEdgeHoles();
    return 0;
}

// Builds an arrangement from the lines near the slab, turns its regions into candidates, and
// attaches those that pass the size and overlap tests to the slab and to the output list.
int BPCSearch::findItemsInSlab(ThreadTaskBase*, const std::shared_ptr<SearchResult>& slab, const SegmentProcessor& lineSet,
                               int32_t kind, ResultList& out, bool sizeCheck, bool probeLines,
                               std::vector<PendingItemSetting>* pendingSettings) const
{
    if (!slab || slab->outline().size() < 3)
        return 0;
    // The box of the slab outline grown by 0.1 and then by 0.11 on every side.
    ContentBox box = boxOfOutline(slab->outline());
    box.minX -= 0.21f, box.minZ -= 0.21f, box.maxX += 0.21f, box.maxZ += 0.21f;
    cgal::SegmentArrangement arrangement(fewProbesByWalk ? cgal::SegmentArrangement::Location::Walk
                                                         : cgal::SegmentArrangement::Location::Landmarks);
    std::vector<const SegmentProcessor::Segment*> remembered;
    // One end inside the box is enough. Only segments the arrangement accepted are remembered, and
    // symbolName later searches just these for a record.
    for (const SegmentProcessor::Segment* s : lineSet.mergedLines)
        if (box.holds(s->x0, s->y0) || box.holds(s->x1, s->y1))
            if (arrangement.insertSegment({s->x0, s->y0}, {s->x1, s->y1}))
                remembered.push_back(s);
    if (remembered.empty())
        return 0;
    const float boxArray[4] = {box.minX, box.minZ, box.maxX, box.maxZ};
    ResultList candidates;
    collectRegionOutlines(arrangement, candidates, boxArray);
    // The probes replace the collected outlines rather than add to them, but they run only if the
    // collection found something.
    if (probeLines && !candidates.empty()) {
        ResultList probed;
        for (const SegmentProcessor::Segment* s : lineSet.mergedLines) {
            if (kind == kResultOutlineItem && s->length < 0.3)
                continue;
            // Steps 0.05 to each side of the line, since the faces to be found lie beside it and a
            // point on a line is refused by onAnyLine.
            const VORN::Vector2 side(float(-s->dirY * 0.05), float(s->dirX * 0.05));
            // One line can border several faces, so it is probed at nine places: on a line of 1.1
            // m they stand at 0.1, 0.2 and so on up to 0.9 m.
            for (int k = 1; k <= 9; ++k) {
                const double t = k / 11.0;
                const VORN::Vector2 p(float(s->x0 + t * (s->x1 - s->x0)), float(s->y0 + t * (s->y1 - s->y0)));
                probeSubRegion(probed, arrangement, lineSet, floor, p + side);
                probeSubRegion(probed, arrangement, lineSet, floor, p - side);
            }
        }
        candidates = std::move(probed);
    }
    const float boxWidth = box.maxX - box.minX, boxDepth = box.maxZ - box.minZ;
    for (auto& candidate : candidates) {
        const auto& outline = candidate->outline();
        if (sizeCheck) {
            const ContentBox c = boxOfOutline(outline);
            const float w = c.maxX - c.minX, dz = c.maxZ - c.minZ;
            // Either dimension being too large rejects the candidate. The box already includes
            // 0.42 of growth, so for a slab 6 m wide it measures 6.42 and candidates from 6.17
            // upwards are dropped. The tests against zero reject an empty outline.
            if (!(w >= 0 && dz >= 0 && w < boxWidth - 0.25f && dz < boxDepth - 0.25f))
                continue;
        }
        const int rel = classifyPolygonOverlapXZ(slab->recognisedOutline, outline);
        if (rel < 1)
            continue;
        candidate->kind = kind;
        switch (kind) {
        case kResultHole:
        case kResultHoleKeepingBars:
            slab->addHole(candidate);
            out.push_back(candidate);
            break;
        case kResultOutlineItem:
            slab->addOutlineItem(candidate);
            out.push_back(candidate);
            break;
        case kResultCableBox:
        case kResultWaterStop: {
            // Stricter than for holes and outline items, which accept any class from 1 up. Leaving
            // the switch here keeps the candidate out of the slab and the list alike.
            if (rel != 3)
                break;
            if (kind == kResultCableBox)
                slab->addCableBox(candidate);
            else
                slab->addWaterStop(candidate);
            out.push_back(candidate);
            PendingItemSetting pending{candidate, {}, false};
            // The name is looked up while the outline is still as drawn; after resizing, the
            // middles of the symbol's lines might no longer lie inside it.
            pending.named = symbolName(remembered, candidate->outline(), kind == kResultWaterStop, pending.name);
            // With a list the caller has to run applyItemSetting on each entry later; without one
            // it happens here. The entry shares the item with the output list, so a later resize
            // shows there too.
            if (pendingSettings)
                pendingSettings->push_back(std::move(pending));
            else
                applyItemSetting(pending);
            break;
        }
        default:
            break;
        }
    }
    return 0;
}

// Gives a cable box or water stop its settings record and then its size from that record. Other
// kinds are left untouched.
void BPCSearch::applyItemSetting(const PendingItemSetting& pending)
{
    SearchResult* item = pending.item.get();
    if (!item)
        return;
    if (item->kind == kResultCableBox) {
        std::shared_ptr<CableBoxProperty2> setting =
            pending.named ? getOrCreateCableBoxProperty(pending.name) : getMissedCableBoxProperty();
        // Covers a named lookup that returned nothing. If the fallback is null as well, the item
        // keeps its drawn size.
        if (!setting)
            setting = getMissedCableBoxProperty();
        item->cableBoxSetting = setting;
        if (setting)
            resizeCableBox(*item, *setting);
    } else if (item->kind == kResultWaterStop) {
        // Unlike the cable box lookup, an unnamed water stop starts from null and reaches its
        // fallback through the test below.
        std::shared_ptr<WaterStopProperty2> setting = pending.named ? getWaterStopProperty(pending.name) : nullptr;
        if (!setting)
            setting = getMissedWaterStopProperty();
        item->waterStopSetting = setting;
        if (setting)
            resizeWaterStop(*item, *setting);
    }
}

namespace {

// The set's segments of at least `minLength` that reach into the box grown by `margin`, in the
// set's order. An outline offset by less than the margin lies inside that box, so a segment
// left out cannot meet it: the callers offset the outline only when some segment is near.
std::vector<const SegmentProcessor::Segment*> segmentsNear(const SegmentProcessor& lineSet, const ContentBox& box,
                                                           double margin, double minLength)
{
    std::vector<const SegmentProcessor::Segment*> near;
    const double x0 = box.minX - margin, x1 = box.maxX + margin, z0 = box.minZ - margin, z1 = box.maxZ + margin;
    for (const SegmentProcessor::Segment* s : lineSet.mergedLines) {
        if (s->length < minLength)
            continue;
        // Compares the segment's own box with the grown one, so a slanted line passing a corner
        // may stay in; the callers classify each segment exactly afterwards.
        if (std::max(s->x0, s->x1) < x0 || std::min(s->x0, s->x1) > x1 || std::max(s->y0, s->y1) < z0 ||
            std::min(s->y0, s->y1) > z1)
            continue;
        near.push_back(s);
    }
    return near;
}

// Wider than any offset the collectors below apply.
constexpr double kNearMargin = 0.1;

}  // namespace

// Stores the long lines that run through the slab. With replace the old lines go first, even if
// nothing is found afterwards; without it new lines are appended.
bool BPCSearch::collectSplitLines(SearchResult& slab, const SegmentProcessor& lineSet, bool replace)
{
    if (replace)
        slab.splitLines.clear();
    if (slab.recognisedOutline.size() < 3)
        return false;
    const ContentBox b = boxOfOutline(slab.recognisedOutline);
    // A split line must be at least half the shorter side of the box: 2 m for a slab of 6 by 4.
    const double threshold = 0.5 * std::min(b.maxX - b.minX, b.maxZ - b.minZ);
    const auto near = segmentsNear(lineSet, b, kNearMargin, threshold);
    if (near.empty())
        return false;
    // The offset is set on a scratch result so that the slab's own outline stays as it is. Its
    // 0.06 must remain below kNearMargin, or segmentsNear could drop a line that matters.
    SearchResult work(slab.kind);
    work.recognisedOutline = slab.recognisedOutline;
    work.setOutlineOffset(-0.06f);
    const auto& test = work.outline();
    bool any = false;
    for (const SegmentProcessor::Segment* s : near) {
        const VORN::Vector3 a(float(s->x0), 0.0f, float(s->y0)), c(float(s->x1), 0.0f, float(s->y1));
        const int r = classifySegmentInPolygonXZ(a, c, test);
        if (r < 0 || r > 2)
            continue;
        // The list is flat, with two consecutive points per line, so both ends have to be added
        // together.
        slab.splitLines.push_back(a);
        slab.splitLines.push_back(c);
        any = true;
    }
    return any;
}

bool BPCSearch::collectBarLines(SearchResult& slab, const SegmentProcessor& lineSet)
{
    slab.barLines.clear();
    if (slab.recognisedOutline.size() < 3)
        return false;
    // Minus infinity switches the length filter off.
    const auto near = segmentsNear(lineSet, boxOfOutline(slab.recognisedOutline), kNearMargin,
                                   -std::numeric_limits<double>::infinity());
    if (near.empty())
        return false;
    SearchResult work(slab.kind);
    work.recognisedOutline = slab.recognisedOutline;
    work.setOutlineOffset(-0.026f);
    const auto& test = work.outline();
    bool any = false;
    for (const SegmentProcessor::Segment* s : near) {
        const VORN::Vector3 a(float(s->x0), 0.0f, float(s->y0)), c(float(s->x1), 0.0f, float(s->y1));
        const int r = classifySegmentInPolygonXZ(a, c, test);
        if (r < 0 || r > 2)
            continue;
        // Set before the length test, so the result can be true while barLines stays empty.
        any = true;
        // Compares squares, with a limit just under 0.3 squared: a bar of 0.3 gives 0.09 and is
        // kept despite rounding, one of 0.29 gives 0.0841 and is not.
        if (s->length * s->length >= 0.0899) {
            slab.barLines.push_back(a);
            slab.barLines.push_back(c);
        }
    }
    return any;
}

}  // namespace zel
