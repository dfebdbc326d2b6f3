// What the wall's drawings and statistics ask of its parts: which parts a section line cuts, the
// box of their bars, the two view extents of a list of parts and their bar groups by class code.
#include "wall/Wall_prefab3D.h"

#include <algorithm>
#include <cmath>

#include "geometry/MultiLine.h"
#include "layout/DimProcessor.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "vorn/core/Matrix4.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

// A top-floor wall carries no second sleeve group on its edge members.
bool omitsSecondSleeveGroup(const subwall_mainSetting* m) { return m && m->isTopFloorWall != 0; }

// setViewExtents uses this test to move a plate's depth range out beyond the wall face.
bool isWindowPlateKind(int32_t kind)
{
    return kind == subwall_base::kWindowPlateBottom || kind == subwall_base::kWindowPlateTop ||
           kind == subwall_base::kWindowPlateSide;
}

// Elevation rectangle of a part: its position and its length and height.
ElevationRect partElevation(const subwall_base& part)
{
    // The position is the lower left corner of the part, and the result is read as left, top,
    // right, bottom. A part at (2, 0.5) that is 3 long and 2.8 high gives {2, 3.3, 5, 0.5}.
    const VORN::Vector3 p = part.getPosition();
    return {p.x, p.y + part.size.y, p.x + part.size.x, p.y};
}

// The slots whose bars the boxes take, per kind.
std::vector<int> boxedSlots(int32_t kind, bool secondSleeveGroup, const subwall_mainSetting* m)
{
    // Kinds not listed here, such as the link and outside kinds, give no slots, so their bars
    // never widen a box even though classifiedSlots does list them.
    switch (kind) {
    case subwall_base::kBeam:
    case subwall_base::kWindowPlateBottom:
    case subwall_base::kWindowPlateTop:
    case subwall_base::kWindowPlateSide:
        return {1, 2, 3, 4};
    case subwall_base::kFlat:
        return {1, 2, 3, 4, 5, 6};
    case subwall_base::kEndpoint: {
        std::vector<int> slots{5, 7};
        // Slot 6 needs both the caller's request and a wall that is not on the top floor. Null
        // settings count as not top floor.
        if (secondSleeveGroup && !omitsSecondSleeveGroup(m))
            slots.push_back(6);
        // Prefab type 2 leaves slots 8 to 10 out of the box; null settings keep them.
        if (!m || m->wallPrefabType != 2)
            slots.insert(slots.end(), {8, 9, 10});
        return slots;
    }
    default:
        return {};
    }
}

// (slot, class code) in visiting order, per kind.
std::vector<std::pair<int, int32_t>> classifiedSlots(int32_t kind, const subwall_mainSetting* m)
{
    // The order of the entries is the order of the groups within a class code, so moving an entry
    // reorders the lists of classifyRebarBatches. Several slots may share a code: a beam's slots 3
    // and 4 both go to 18.
    switch (kind) {
    case subwall_base::kBeam:
        return {{1, 14}, {2, 15}, {6, 16}, {7, 17}, {3, 18}, {4, 18}, {5, 19}};
    case subwall_base::kFlat:
        return {{1, 11}, {2, 12}, {3, 13}, {4, 21}, {5, 21}, {6, 22}, {7, 24}, {8, 22}, {9, 8}};
    case subwall_base::kEndpoint: {
        std::vector<std::pair<int, int32_t>> slots{{5, 12}};
        if (!omitsSecondSleeveGroup(m))
            slots.push_back({6, 12});
        slots.insert(slots.end(), {{7, 13}, {8, 20}, {9, 21}, {10, 22}, {11, 24}, {12, 25}});
        return slots;
    }
    case subwall_base::kWindowPlateBottom:
    case subwall_base::kWindowPlateTop:
    case subwall_base::kWindowPlateSide:
        return {{1, 31}, {2, 32}, {3, 31}, {4, 31}};
    case subwall_base::kLinkTop:
    case subwall_base::kLinkBottom:
        return {{1, 28}, {2, 28}, {3, 27}, {4, 27}, {5, 30}, {6, 29}};
    case subwall_base::kOutside:
        return {{1, 34}, {2, 33}, {3, 35}};
    default:
        return {};
    }
}

bool crossesCut(double left, double top, double right, double bottom, const VORN::Vector2& start,
                const VORN::Vector2& end, bool horizontal)
{
    constexpr double tol = 0.001;
    if (horizontal)
        return right > double(start.x) + tol && double(end.x) - tol > left && bottom < double(start.y) &&
               double(start.y) < top;
    return top > double(start.y) + tol && double(end.y) - tol > bottom && left < double(start.x) &&
           double(start.x) < right;
}

}  // namespace

void Wall_prefab3D::RebarBox::add(const VORN::Vector3& p)
{
    min.x = std::min(min.x, p.x);
    min.y = std::min(min.y, p.y);
    min.z = std::min(min.z, p.z);
    max.x = std::max(max.x, p.x);
    max.y = std::max(max.y, p.y);
    max.z = std::max(max.z, p.z);
}

void Wall_prefab3D::RebarBox::unite(const RebarBox& other)
{
    // The corners of an empty box are not points of anything, so adding them would spoil this box.
    if (other.isEmpty())
        return;
    add(other.min);
    add(other.max);
}

// Widens the box by every bar of the group, mapped by the part's and the group's transforms.
void addRebarBatchToBox(Wall_prefab3D::RebarBox& box, const VORN::Matrix4& partMatrix, const RebarBatch* group)
{
    if (!group)
        return;
    // A point passes through the group's transform first and the part's second, which brings it
    // into the frame that the part outlines use. The factors cannot be exchanged.
    const VORN::Matrix4 m = partMatrix * group->getLocalMatrix();
    Wall_prefab3D::RebarBox own;
    for (const std::shared_ptr<RebarData>& bar : group->copyRebarList(true)) {
        // The bar's offset is in the group's frame, so it is added before the matrix is applied.
        // Only the vertices count: the bar's radius is not added to the box.
        const MultiLine& shape = bar->getShape();
        for (const SingleLine& line : shape.lines)
            for (const SingleLine::Vertex& v : line.vertices)
                own.add(m.transformAffine(v.position() + bar->offset));
    }
    box.unite(own);
}

// Returns the parts in the order beam, then segment by segment the parts and their side plates,
// each at most once. A part counts as cut if the line crosses its outline or, failing that, the
// box of its bars. Bars that stick out are found this way: a part ending at x = 3 with bars up to
// 3.2 is still cut by a vertical line at 3.1.
std::vector<subwall_base*> Wall_prefab3D::partsAtCut(const VORN::Vector2& start, const VORN::Vector2& end,
                                                     bool horizontal) const
{
    std::vector<subwall_base*> candidates;
    if (beamPart)
        candidates.push_back(beamPart);
    for (const auto& segment : segments) {
        for (subwall_base* part : segment->parts)
            candidates.push_back(part);
        for (const auto& [plate20000, plate10000] : segment->sidePlates) {
            candidates.push_back(plate20000);
            candidates.push_back(plate10000);
        }
    }
    std::vector<subwall_base*> out;
    for (subwall_base* part : candidates) {
        // Null candidates are dropped here, so the collecting loops above need no checks of their
        // own.
        if (!part || std::find(out.begin(), out.end(), part) != out.end())
            continue;
        const ElevationRect r = partElevation(*part);
        bool cut = crossesCut(r.left, r.top, r.right, r.bottom, start, end, horizontal);
        if (!cut) {
            // The statistics step boxed every part once; a part it did not see is boxed now.
            RebarBox bars;
            // The plain min and max are the box without the second sleeve group, matching the
            // false passed to partsRebarBox below.
            if (auto it = statistics.partBarBoxes.find(part); it != statistics.partBarBoxes.end()) {
                bars.min = it->second.min;
                bars.max = it->second.max;
            } else {
                bars = partsRebarBox({part}, false);
            }
            cut = !bars.isEmpty() && crossesCut(bars.min.x, bars.max.y, bars.max.x, bars.min.y, start, end, horizontal);
        }
        if (cut)
            out.push_back(part);
    }
    return out;
}

Wall_prefab3D::RebarBox Wall_prefab3D::partsRebarBox(const std::vector<subwall_base*>& parts,
                                                     bool secondSleeveGroup) const
{
    RebarBox box;
    for (const subwall_base* part : parts) {
        if (!part)
            continue;
        // The statistics step boxed the part already (both ways); the bars have not changed since
        // (drawing runs in the busy state after it).
        if (auto it = statistics.partBarBoxes.find(part); it != statistics.partBarBoxes.end()) {
            // The cache holds two boxes per part, and the flag picks the one that a fresh
            // computation with the same flag would give. Code that changes bars after the
            // statistics step must renew these entries, or the old boxes are used.
            RebarBox cached;
            cached.min = secondSleeveGroup ? it->second.minWithSecond : it->second.min;
            cached.max = secondSleeveGroup ? it->second.maxWithSecond : it->second.max;
            box.unite(cached);
            continue;
        }
        const VORN::Matrix4 partMatrix = part->getLocalMatrix();
        for (int slot : boxedSlots(part->kind, secondSleeveGroup, mainSetting.get()))
            addRebarBatchToBox(box, partMatrix, barGroupInSlot(*part, slot));
    }
    return box;
}

void Wall_prefab3D::setViewExtents(const VORN::Matrix4& view, DimProcessor& processor, std::vector<subwall_base*> parts,
                                   bool secondSleeveGroup) const
{
    const subwall_mainSetting* m = mainSetting.get();
    const RebarBox bars = partsRebarBox(parts, secondSleeveGroup);
    RebarBox outline;
    for (const subwall_base* part : parts) {
        if (!part)
            continue;
        const ElevationRect r = partElevation(*part);
        // Depth is centred on the wall's middle plane, so a part 0.2 thick reaches from -0.1 to
        // 0.1.
        const float t = part->size.z;
        float zMin = -t / 2, zMax = t / 2;
        // Window plates sit outside the negative z face, beyond any outside and warm layers. With
        // a thickness of 0.2, a bulge of 0.05 and layers of 0.06 and 0.05, the range is -0.26 to
        // -0.1. Without settings the plate keeps the plain centred range.
        if (isWindowPlateKind(part->kind) && m) {
            zMax = -t / 2;
            zMin = -t / 2 - m->windowPlateBulgWidth - (m->haveOutsideComponent ? m->outsideComponentWidth : 0.0f) -
                   (m->haveWarmComponent ? m->warmComponentWidth : 0.0f);
        }
        outline.add({r.left, r.bottom, zMin});
        outline.add({r.right, r.top, zMax});
    }
    // The union is taken before the outline is clamped below, so the frame extent keeps the full
    // depth and only the member extent is limited.
    RebarBox all = bars;
    all.unite(outline);
    // Outlines stay within the wall's overall box in depth, once the statistics step gave one.
    if (!outline.isEmpty() && statistics.overallMin != statistics.overallMax) {
        outline.min.z = std::max(outline.min.z, statistics.overallMin.z);
        outline.max.z = std::min(outline.max.z, statistics.overallMax.z);
    }
    // The result is left, top, right, bottom in view coordinates. A view may mirror an axis, so
    // the corners are sorted again after the transform: x from 0 to 5 seen from behind becomes 0
    // to -5, and left must be -5. Transforming two corners suffices as long as the view maps axes
    // onto axes.
    const auto viewExtent = [&](const RebarBox& box) -> std::array<float, 4> {
        if (box.isEmpty()) {
            // Nothing to frame: a zero box where the wall's centre lands in the view.
            const VORN::Vector3 c = view.transformAffine(VORN::Vector3(size.x / 2, size.y / 2, 0.0f));
            return {c.x, c.y, c.x, c.y};
        }
        const VORN::Vector3 a = view.transformAffine(box.min), b = view.transformAffine(box.max);
        return {std::min(a.x, b.x), std::max(a.y, b.y), std::max(a.x, b.x), std::min(a.y, b.y)};
    };
    processor.frameExtent = viewExtent(all);
    processor.memberExtent = viewExtent(outline.isEmpty() ? all : outline);
}

// Only codes that received a group get an entry, so a caller must expect codes to be absent.
// Within a code the groups follow the order of the parts and then of their slots.
Wall_prefab3D::RebarBatchClasses Wall_prefab3D::classifyRebarBatches(const std::vector<subwall_base*>& parts) const
{
    RebarBatchClasses out;
    for (const subwall_base* part : parts) {
        if (!part)
            continue;
        for (const auto& [slot, code] : classifiedSlots(part->kind, mainSetting.get())) {
            RebarBatch* group = barGroupInSlot(*part, slot);
            if (!group)
                continue;
            // The result shares ownership of the groups, so it needs the owning pointer behind the
            // raw one. A group that no shared pointer owns is left out.
            auto shared = std::dynamic_pointer_cast<RebarBatch>(group->weak_from_this().lock());
            if (shared)
                out[code].push_back(std::move(shared));
        }
    }
    return out;
}

}  // namespace zel
