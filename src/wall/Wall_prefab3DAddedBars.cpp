// The wall's own bar groups that the user fills: pairs of straight vertical or horizontal bars
// placed from one click, and shrouding wires closing crossings of the bar runs of the two faces.
#include <algorithm>
#include <cmath>

#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "wall/WallLiveParts.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr int32_t kShroudingKinds = 0x331;  // coupling beam, flat body, end member, link parts
constexpr float kShortestBar = 0.05f;

Colour3 addedBarColour(int r, int g, int b) { return {{float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f}}; }

// The group of the slot, made on first use with C as first and 0.7 C as second colour.
RebarBatch* addedBarGroup(Wall_prefab3D& wall, RebarBatch*& slot, const Colour3& c)
{
    if (slot)
        return slot;
    RebarBatch* group = wall.prepareBarGroup(slot);
    if (!group)
        return nullptr;
    group->colourFlags |= 0x1;
    group->setCustomColour(c);
    group->setSecondCustomColour({{c[0] * 0.7f, c[1] * 0.7f, c[2] * 0.7f}});
    return group;
}

// The box of a bar's centre line in the frame of its group's owner; false without a shape.
bool addedBarBox(const RebarData& bar, const RebarBatch& group, Vector3& lo, Vector3& hi)
{
    if (bar.shape.lines.empty())
        return false;
    Vector3 mx, mn;
    bar.shape.getBounds(mx, mn);
    const Vector3 p = group.getPosition();
    const VORN::Quaternion q = group.getOrientation();
    const Vector3 a = q * (mn + bar.offset) + p, b = q * (mx + bar.offset) + p;
    lo = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    hi = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    return true;
}

std::vector<RebarBatch*> childBatches(const BaseObject& object)
{
    std::vector<RebarBatch*> out;
    for (const auto& child : object.getChildren())
        if (child && child->getTypeFlag() == RebarBatch::kTypeFlag && !child->isRemoved())
            out.push_back(static_cast<RebarBatch*>(child.get()));
    return out;
}

// The two bar-layer depths (f, e) of a part, in its frame. Vertical: the inner faces of the
// innermost vertical bars of the -z and of the +z side (the faces of the part without such
// bars). Horizontal: the outer faces of the outermost bars running along the wall. Shrouding
// wires and ties across the thickness do not count.
std::pair<float, float> barLayerDepths(const subwall_base& part, bool vertical)
{
    const float half = part.size.z / 2;
    float f = vertical ? -half : half;
    float e = vertical ? half : -half;
    for (RebarBatch* group : childBatches(part))
        for (const auto& bar : group->copyRebarList(true)) {
            if (bar->kindFlag == RebarKind::ShroudingWire)
                continue;
            Vector3 lo, hi;
            if (!addedBarBox(*bar, *group, lo, hi))
                continue;
            const float ex = hi.x - lo.x, ey = hi.y - lo.y, ez = hi.z - lo.z, r = bar->radius;
            if (vertical) {
                if (ey < std::max(ex, ez))
                    continue;
                const float depth = (lo.z + hi.z) / 2;
                if (depth < 0)
                    f = std::max(f, depth + r);
                else if (depth > 0)
                    e = std::min(e, depth - r);
            } else {
                if (ey >= std::max(ex, ez) || ex < ez)
                    continue;
                f = std::min(f, lo.z - r);
                e = std::max(e, hi.z + r);
            }
        }
    return {f, e};
}

// Runs of the group's bars (shrouding wires aside), in the wall frame.
void appendGroupRuns(const RebarBatch* group, std::vector<ProssableShroudingArea>& horizontal,
                     std::vector<ProssableShroudingArea>& vertical)
{
    if (!group || group->isRemoved())
        return;
    for (const auto& bar : group->copyRebarList(true)) {
        if (bar->kindFlag == RebarKind::ShroudingWire)
            continue;
        Vector3 lo, hi;
        if (!addedBarBox(*bar, *group, lo, hi))
            continue;
        addBarLine(lo, hi, bar->radius, horizontal, vertical);
    }
}

// The wires of the group as records in the wall frame: the wire's corner and its far corner.
void appendGroupWires(const RebarBatch* group, std::vector<ShroudingData>& out)
{
    if (!group || group->isRemoved())
        return;
    const Vector3 p = group->getPosition();
    const VORN::Quaternion q = group->getOrientation();
    for (const auto& bar : group->copyRebarList(true)) {
        const auto* wire = dynamic_cast<const ShroudingWireRebarData*>(bar.get());
        if (!wire || bar->kindFlag != RebarKind::ShroudingWire || bar->shape.lines.empty())
            continue;
        ShroudingData record;
        record.first = q * bar->offset + p;
        record.second = q * (bar->offset + (wire->wireEnd - wire->wireStart)) + p;
        record.radiusStart = wire->wrappedRadiusStart;
        record.radiusEnd = wire->wrappedRadiusEnd;
        record.startOffset = wire->startOffset;
        record.endOffset = wire->endOffset;
        record.legLength = wire->legLength;
        record.turnCode = wire->turnCode;
        record.constant = bar->radius;
        out.push_back(record);
    }
}

}  // namespace

int32_t Wall_prefab3D::addStraightBarPair(const VORN::Vector2& point, bool vertical, float radius)
{
    // 1. The part under the click: the last segment holding one, its first part there.
    int found = -1;
    subwall_base* part = nullptr;
    for (size_t s = 0; s < segments.size(); ++s)
        for (subwall_base* candidate : segments[s]->parts) {
            if (!isLivePart(candidate) || candidate->kind == subwall_base::kWindowPlateBottom ||
                candidate->kind == subwall_base::kWindowPlateTop)
                continue;
            const ElevationRect box = candidate->getElevationRect();
            const float bottom = vertical ? 0.0f : box.bottom, top = vertical ? size.y : box.top;
            if (point.x >= box.left && point.x <= box.right && point.y >= bottom && point.y <= top) {
                found = int(s);
                part = candidate;
                break;
            }
        }
    if (!part)
        return -1;
    const WallSegment& segment = *segments[size_t(found)];
    const ElevationRect box = part->getElevationRect();
    const subwall_mainSetting& m = *mainSetting;
    const float c = m.protection_Layer_Thickness;

    float x0 = point.x, x1 = point.x, y0 = point.y, y1 = point.y;
    if (vertical) {
        // 2. From the bottom joint up to the beam, or to the top joint.
        y0 = m.onsiteHeight_bottom_main + c;
        y1 = isLivePart(beamPart) ? beamPart->getPosition().y
                            : size.y - m.onsiteHeight_upper_main - m.onsiteHeight_bottom_main - c;
        if (const SegmentOpening* o = segment.firstOpening()) {
            if (o->bottom > point.y)
                y1 = o->bottom - c;
            else if (point.y > o->top)
                y0 = o->top + c;
        }
        if (y1 - y0 < kShortestBar)
            return -1;
    } else {
        // 3. Between the nearest end member or opening at this height on each side.
        const auto spans = [&](const WallSegment& other) {
            const SegmentOpening* o = other.firstOpening();
            return o && o->bottom <= point.y && point.y <= o->top ? o : nullptr;
        };
        bool decided = false;
        for (int s = found - 1; s >= 0 && !decided; --s) {
            const WallSegment& other = *segments[size_t(s)];
            if (subwall_base* member = other.singlePartOfKind(subwall_base::kEndpoint)) {
                x0 = member->getElevationRect().right;
                decided = true;
            } else if (const SegmentOpening* o = spans(other)) {
                x0 = o->x1 + c;
                decided = true;
            }
        }
        if (!decided || x0 < 0)
            x0 = box.left + c;
        decided = false;
        for (size_t s = size_t(found) + 1; s < segments.size() && !decided; ++s) {
            const WallSegment& other = *segments[s];
            if (subwall_base* member = other.singlePartOfKind(subwall_base::kEndpoint)) {
                x1 = member->getElevationRect().left;
                decided = true;
            } else if (const SegmentOpening* o = spans(other)) {
                x1 = o->x0 - c;
                decided = true;
            }
        }
        if (!decided || x1 < 0)
            x1 = box.right - c;
        if (x1 - x0 < kShortestBar)
            return -1;
    }

    // 4. Depths: just inside the vertical bars, or just outside the horizontal bars, of the part.
    const auto [f, e] = barLayerDepths(*part, vertical);
    const float z = part->getPosition().z;
    const float depths[2] = {vertical ? f + radius : f - radius, vertical ? e - radius : e + radius};

    // 5, 6. Two straight bars into the pair's group.
    RebarBatch* group = vertical ? addedBarGroup(*this, barGroupCV, addedBarColour(166, 76, 91))
                                 : addedBarGroup(*this, barGroupCH, addedBarColour(172, 64, 167));
    if (!group)
        return -1;
    for (float depth : depths) {
        auto bar = group->addRebar(RebarKind::Plain);
        bar->setRadius(radius);
        MultiLine shape;
        shape.addPoint({x0, y0, depth + z}, 0.0f);
        shape.addPoint({x1, y1, depth + z}, 0.0f);
        bar->setShape(shape);
    }
    group->markRenderDataDirty();
    return found;
}

std::shared_ptr<Wall_prefab3D::ShroudingRuns> Wall_prefab3D::collectShroudingRuns() const
{
    auto runs = std::make_shared<ShroudingRuns>();
    auto& horizontal = runs->first;
    auto& vertical = runs->second;
    forEachSubWall([&](subwall_base& part) { part.collectBarLines(horizontal, vertical); }, kShroudingKinds);
    appendGroupRuns(barGroupCH, horizontal, vertical);
    appendGroupRuns(barGroupCV, horizontal, vertical);
    mergeBarLines(horizontal, true);
    mergeBarLines(vertical, false);
    return runs;
}

std::shared_ptr<std::vector<ShroudingData>> Wall_prefab3D::shroudingCandidates() const
{
    auto out = std::make_shared<std::vector<ShroudingData>>();
    const std::shared_ptr<ShroudingRuns> runs = collectShroudingRuns();

    std::vector<ShroudingData> wires;
    forEachSubWall([&](subwall_base& part) { part.collectShroudingWires(wires); }, kShroudingKinds);
    appendGroupWires(barGroupCS, wires);
    const auto wireAt = [&](float x, float y) {
        return std::any_of(wires.begin(), wires.end(), [&](const ShroudingData& w) {
            return std::fabs(w.first.y - y) < 0.01f && std::fabs(w.first.x - x) < 0.01f;
        });
    };

    for (const ProssableShroudingArea& h : runs->first)
        for (const ProssableShroudingArea& v : runs->second) {
            const float x = v.x0, y = h.y0;
            if (x < h.x0 || x > h.x1 || y < v.y0 || y > v.y1)
                continue;
            if (!(h.z1 - h.z0 > 0.01f) || !(v.z1 - v.z0 > 0.01f))
                continue;
            if (wireAt(x, y))
                continue;
            // On equal depths the vertical run counts as the one with the larger first and the
            // smaller last depth.
            const bool vFirstLarger = v.z0 >= h.z0;
            const bool vLastSmaller = v.z1 <= h.z1;
            const ProssableShroudingArea& firstLarger = vFirstLarger ? v : h;
            const ProssableShroudingArea& firstSmaller = vFirstLarger ? h : v;
            const ProssableShroudingArea& lastSmaller = vLastSmaller ? v : h;
            const ProssableShroudingArea& lastLarger = vLastSmaller ? h : v;
            ShroudingData candidate;
            candidate.first = {x, y, firstLarger.z0};
            candidate.second = {x, y, lastSmaller.z1};
            candidate.radiusStart = firstLarger.radius;
            candidate.radiusEnd = lastSmaller.radius;
            candidate.startOffset = (firstLarger.z0 - firstSmaller.z0) + (firstSmaller.radius - firstLarger.radius);
            candidate.endOffset = (lastLarger.z1 - lastSmaller.z1) + (lastLarger.radius - lastSmaller.radius);
            candidate.turnCode = x > (h.x0 + h.x1) / 2 ? 1 : 0;
            candidate.equalRadii = 0;
            candidate.legLength = 0.0f;
            candidate.constant = 0.004f;
            out->push_back(candidate);
        }
    return out;
}

void Wall_prefab3D::addShroudingWires(const std::vector<ShroudingData>& list)
{
    RebarBatch* group = addedBarGroup(*this, barGroupCS, addedBarColour(89, 105, 97));
    if (!group)
        return;
    // The hitch rule of the first wall body, else of the first end member.
    bool sameHitch = false;
    if (auto* flat = dynamic_cast<subwall_flat*>(findSubWallOfKind(subwall_base::kFlat)); flat && flat->hoopSetting)
        sameHitch = flat->hoopSetting->wallShroud_forceSameHitchRadius != 0;
    else if (auto* member = dynamic_cast<subwall_endpoint*>(findSubWallOfKind(subwall_base::kEndpoint));
             member && member->hoopSetting)
        sameHitch = member->hoopSetting->wallShroud_forceSameHitchRadius != 0;

    for (const ShroudingData& entry : list) {
        auto bar = group->createRebarData(RebarKind::ShroudingWire);
        {
            std::lock_guard lock(group->mutex);
            group->editRebars().push_back(bar);
        }
        auto* wire = dynamic_cast<ShroudingWireRebarData*>(bar.get());
        if (!wire)
            continue;
        wire->setRadius(entry.constant);
        wire->setWireParams(entry.first, entry.second, entry.radiusStart, entry.radiusEnd, entry.startOffset,
                            entry.endOffset, entry.turnCode, sameHitch, entry.legLength);
        wire->buildWireShape();
    }
    group->markRenderDataDirty();
}

}  // namespace zel
