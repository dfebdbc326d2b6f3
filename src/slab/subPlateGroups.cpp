// The panel's bar group factory, the update queue and the shape queries of the panel outline.
#include <cmath>

#include "geometry/PlaneClassification.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

namespace {
// Creates bar groups on first use, puts objects on the manager's update queue, measures the active
// outline in plan, and pulls bar tips back from its edges. The outline tests work in X and Z only
// and look at the first line, the outer boundary; later lines are holes. The full-width test
// builds on the bounding-box test, and tip pulling marks bars for rebuilding instead of rebuilding
// them itself.
constexpr Colour3 kRegionBarColour{{0.67451f, 0.25098f, 0.654902f}};
}  // namespace

// Calling this again is harmless, since a set field returns at once. Pass the member itself, not a
// copy of the pointer: the group's flags and colours are chosen by comparing the address of the
// field.
void subPlate::ensureBarGroup(RebarBatch*& field)
{
    if (field)
        return;
    auto group = std::dynamic_pointer_cast<RebarBatch>(makeObjectByType(RebarBatch::kTypeFlag));
    if (!group)
        return;
    addChild(group);
    group->layerIndex = 12;
    const bool lifting = &field == &liftingBars || &field == &liftPointBars || &field == &trusses;
    // Keeps the top two bits of the mask and replaces the rest with a single selection bit.
    group->queryMask = (group->queryMask & 0xC0000000u) | (lifting ? 0x08000000u : 0x04000000u);
    group->updateQueryFlags(false);
    group->spareFlagA = !lifting;
    if (&field == &regionBars) {
        group->setSecondCustomColour(kRegionBarColour);
        // The custom colour is the region colour at 70 %, so red 0.67451 becomes about 0.472.
        const Colour3 dark{{kRegionBarColour[0] * 0.7f, kRegionBarColour[1] * 0.7f, kRegionBarColour[2] * 0.7f}};
        group->setCustomColour(dark);
        group->addColourFlags(0x1, true);
    }
    // The field is a plain pointer and owns nothing; the group lives on through the shared pointer
    // given to addChild.
    field = group.get();
}

void queueObjectUpdate(BaseObject& object)
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager)
        return;
    // An object not held by a shared pointer, for instance one still in its constructor, yields
    // null here and is not queued.
    if (auto self = object.weak_from_this().lock())
        manager->queueObjectUpdate(self);
}

bool subPlate::isRectangle() const
{
    const MultiLine& o = activeOutline();
    if (o.lines.empty() || o.lines.front().vertices.size() != 4)
        return false;
    const auto& v = o.lines.front().vertices;
    const auto side = [&](size_t i) {
        const auto& a = v[i];
        // The modulo closes the loop: side 3 runs from corner 3 back to corner 0.
        const auto& b = v[(i + 1) % 4];
        return std::hypot(double(b.x - a.x), double(b.z - a.z));
    };
    return std::fabs(side(0) - side(2)) <= 0.001 && std::fabs(side(1) - side(3)) <= 0.001;
}

bool subPlate::touchesBoundingBox() const
{
    const MultiLine& o = activeOutline();
    if (o.lines.empty() || o.lines.front().vertices.empty())
        return false;
    const auto& v = o.lines.front().vertices;
    float minX = v[0].x, maxX = v[0].x, minZ = v[0].z, maxZ = v[0].z;
    for (const auto& p : v) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    // The outline reaches both long sides of its box (the panel spans the full width across).
    bool low = false, high = false;
    for (const auto& p : v) {
        low = low || std::fabs(p.z - minZ) <= 0.001f;
        high = high || std::fabs(p.z - maxZ) <= 0.001f;
    }
    return low && high && maxX > minX;
}

bool subPlate::isFullWidth(float length) const
{
    // A negative length stands for the panel length in the settings in force.
    if (length < 0)
        length = effectivePlateSetting()->subPanelLength;
    VORN::Vector3 mx, mn;
    activeOutline().getBounds(mx, mn);
    // With a length of 3.0, a Z extent of 2.999 still counts.
    return double(mx.z) - double(mn.z) >= double(length) - 0.001 && touchesBoundingBox();
}

bool subPlate::pullBarTipsFromEdges(float bendFactor, RebarBatch* group)
{
    if (!group)
        return false;
    // The boundary is copied under the lock, so the edge tests below run without holding it. An
    // empty loop matches no tip and leaves the bars unchanged.
    std::vector<VORN::Vector2> loop;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        const MultiLine& outline = activeOutline();
        if (!outline.lines.empty())
            for (const auto& v : outline.lines.front().vertices)
                loop.emplace_back(v.x, v.z);
    }
    const float cover = effectivePlateSetting()->coverThickness;
    const float tolerance = 0.0001f;
    const auto onEdge = [&](const VORN::Vector3& p) {
        const VORN::Vector2 q(p.x, p.z);
        for (size_t i = 0, n = loop.size(); i < n; ++i)
            if (classifyPointToSegment2D(q, loop[(i + n - 1) % n], loop[i], &tolerance) == 0)
                return true;
        return false;
    };
    // Plain ends (no shift bits, a hook or bend of type 3, 4 or 6) keep their tips.
    const auto examined = [](int32_t type) {
        // Either shift bit overrides the end type: 0x103 is examined, 0x003 is not.
        if (type & 0x300)
            return true;
        const int32_t low = type & 0xFF;
        return low != 3 && low != 4 && low != 6;
    };
    bool changed = false;
    for (const auto& bar : group->rebars) {
        if (!bar || bar->removed || dynamic_cast<RebarData_Hooping*>(bar.get()))
            continue;
        // Base lines, when present, are the ones edited; otherwise the shape itself is.
        SingleLineList& lines = bar->baseLines.empty() ? bar->editShape().lines : bar->editBaseLines();
        if (lines.empty() || lines.front().vertices.empty() || lines.back().vertices.empty())
            continue;
        auto& first = lines.front().vertices.front();
        auto& last = lines.back().vertices.back();
        // Vertices are stored relative to the bar's offset, so it is added before comparing with
        // the outline.
        const VORN::Vector3 start = first.position() + bar->offset, end = last.position() + bar->offset;
        const bool startCounts = examined(bar->endPoints[0].type) && onEdge(start);
        const bool endCounts = examined(bar->endPoints[1].type) && onEdge(end);
        if (!startCounts && !endCounts)
            continue;
        // Both tips move along the straight line between them, whatever bends lie in between. With
        // cover 0.02, a bar from x = 0 to x = 3 with both tips on edges ends up from 0.02 to 2.98.
        // Coincident tips give a zero vector and stay put.
        VORN::Vector2 d(end.x - start.x, end.z - start.z);
        if (d.normalise() > 0)
            d = d * cover;
        if (startCounts)
            first.x += d.x, first.z += d.y;
        if (endCounts)
            last.x -= d.x, last.z -= d.y;
        lines.front().markArcsStale();
        lines.back().markArcsStale();
        // Only bars with a tip on an edge take the new bend factor.
        bar->bendFactor = bendFactor;
        bar->rebuildPending = true;
        changed = true;
    }
    if (changed)
        group->markRenderDataDirty();
    return changed;
}

}  // namespace zel
