// The bar avoidance run of the object manager: finds the beams and panels whose bar ends lie in
// the selection box, records their undo, straightens the ends that avoidance bends again, runs
// the avoidance and refreshes the bars.
#include <algorithm>
#include <unordered_set>

#include "beam/Beam2.h"
#include "building/RebarStateUndo.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "rebar/BeamBarAvoidance.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/subPlate.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr uint32_t kAvoidanceBeamFlag = 0x200, kAvoidanceRegionFlag = 0x80000, kAvoidancePanelFlag = 0x100000;

// Pointer set that keeps the order objects joined it.
template <class T>
struct OrderedSet {
    // Answers membership; the order vector drives the loops, so the order of processing does not
    // depend on hashing.
    std::unordered_set<T*> seen;
    std::vector<T*> order;
    bool contains(T* x) const { return seen.count(x) != 0; }
    void insert(T* x)
    {
        // A repeated insert leaves the first position in the order unchanged.
        if (seen.insert(x).second)
            order.push_back(x);
    }
    void clear()
    {
        seen.clear();
        order.clear();
    }
};

// A null box accepts every point. A point lying exactly on a plane has distance 0 and counts as
// inside.
bool inBox(const Vector3& p, const ClipPlanes* box)
{
    if (!box)
        return true;
    for (size_t i = 0; i < box->size(); ++i)
        if (i != 1 && (*box)[i].getDistance(p) < 0)  // the far plane never limits
            return false;
    return true;
}

// A bar's start and end points in world coordinates.
bool barEnds(const RebarData& bar, Vector3& start, Vector3& end)
{
    // Returns false with both outputs untouched when the bar has no first or last point to read.
    if (bar.shape.lines.empty() || bar.shape.lines.front().vertices.empty() || bar.shape.lines.back().vertices.empty())
        return false;
    Vector3 position = Vector3::ZERO, scale = Vector3::UNIT_SCALE;
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    // A bar without an owner keeps the identity transform, so its ends come back in its own
    // coordinates plus the offset.
    if (bar.owner)
        bar.owner->worldTransform(position, orientation, scale);
    auto world = [&](const Vector3& v) {
        // The offset belongs to the owner's local frame: it is added before the scale, the
        // rotation and the translation.
        const Vector3 l = v + bar.offset;
        return position + orientation * Vector3(l.x * scale.x, l.y * scale.y, l.z * scale.z);
    };
    start = world(bar.shape.lines.front().vertices.front().position());
    end = world(bar.shape.lines.back().vertices.back().position());
    return true;
}

// The bars the panel and hoop scans look at: live, not hoops, not empty.
std::vector<std::shared_ptr<RebarData>> scannedBars(const RebarBatch* group)
{
    std::vector<std::shared_ptr<RebarData>> out;
    if (!group)
        return out;
    for (const auto& bar : group->copyRebarList(true))
        if (bar->kindFlag != RebarKind::Hoop && !bar->shape.lines.empty())
            out.push_back(bar);
    return out;
}

std::vector<std::shared_ptr<RebarData>> bentBarsOf(const RebarBatch* group)
{
    return group ? group->copyBendRebarList() : std::vector<std::shared_ptr<RebarData>>{};
}

// One end inside the box is enough; bars without readable ends are passed over.
bool anyEndInBox(const RebarBatch* group, const ClipPlanes* box)
{
    for (const auto& bar : scannedBars(group)) {
        Vector3 s, e;
        if (barEnds(*bar, s, e) && (inBox(s, box) || inBox(e, box)))
            return true;
    }
    return false;
}

}  // namespace

// Works in a fixed order: collect the members by mode bit, record undo, straighten the bends, run
// the avoidance, mark the bars for rebuilding. Undo has to be recorded before the straightening,
// since that already changes the bars. Bit 0x1 selects beams by their bent bars, 0x2 panels, and
// 0x4 beams by the bars of group 2.
void ObjectManager::resolveRebarAvoidance(bool recordUndo, int32_t modes, const ClipPlanes* box, float avoidDistance)
{
    OrderedSet<BaseObject> startBeams, endBeams, firstPanels, secondPanels, hoopBeams;
    BuildingRecord& building = currentBuilding();
    // With a selection box, members that are hidden, or hidden through an owner, are left out;
    // without a box visibility does not matter.
    auto considered = [&](const BaseObject& object) { return !box || object.isShownInHierarchy(); };
    std::vector<BaseObject*> beams, panels;
    for (const auto& floor : building.floors) {
        if (!floor || floor->isRemoved())
            continue;
        for (const auto& child : floor->getChildren()) {
            if (child->isRemoved())
                continue;
            if (child->getTypeFlag() == kAvoidanceBeamFlag && considered(*child))
                beams.push_back(child.get());
            // Panels are not direct children of the floor; they sit one level lower, in the slab
            // regions.
            if (child->getTypeFlag() == kAvoidanceRegionFlag)
                for (const auto& panel : child->getChildren())
                    if (panel->getTypeFlag() == kAvoidancePanelFlag && !panel->isRemoved() && considered(*panel))
                        panels.push_back(panel.get());
        }
    }

    // Start and end are collected separately because they are straightened separately: a beam with
    // just its start in the box keeps its far end bends. The search leaves a beam as soon as both
    // sets hold it.
    if (modes & 0x1)
        for (BaseObject* beam : beams)
            for (int g = 0; g < 2 && !(startBeams.contains(beam) && endBeams.contains(beam)); ++g)
                for (const auto& bar : bentBarsOf(memberBarGroup(*beam, g))) {
                    if (startBeams.contains(beam) && endBeams.contains(beam))
                        break;
                    Vector3 s, e;
                    if (!barEnds(*bar, s, e))
                        continue;
                    if (!startBeams.contains(beam) && inBox(s, box))
                        startBeams.insert(beam);
                    if (!endBeams.contains(beam) && inBox(e, box))
                        endBeams.insert(beam);
                }
    // The two bar groups are tested apart, so a panel can join either set or both, and the undo
    // below records the bars that belong to the set.
    if (modes & 0x2)
        for (BaseObject* panel : panels) {
            if (anyEndInBox(memberBarGroup(*panel, 0), box))
                firstPanels.insert(panel);
            if (anyEndInBox(memberBarGroup(*panel, 1), box))
                secondPanels.insert(panel);
        }
    // Bit 0x2 suppresses this scan: modes 0x4 and 0x5 collect hoop beams, 0x6 and 0x7 do not.
    if ((modes & 0x4) && !(modes & 0x2))
        for (BaseObject* beam : beams)
            if (anyEndInBox(memberBarGroup(*beam, 2), box))
                hoopBeams.insert(beam);

    // The union of both beam sets. A beam caught at both ends appears once, and so gets one undo
    // record from this list and one refresh.
    OrderedSet<BaseObject> touched;
    for (BaseObject* b : startBeams.order)
        touched.insert(b);
    for (BaseObject* b : endBeams.order)
        touched.insert(b);

    if (recordUndo) {
        std::array<uint8_t, 16> flags{};
        if (modes & 0x1)
            flags[3] = flags[4] = flags[5] = flags[9] = 1;
        if (modes & 0x4)
            flags[6] = flags[7] = 1;
        // Stays null until the first record opens it. If nothing was selected it is still null at
        // the end and no undo step is made.
        UndoBase* group = nullptr;
        // The bars the run bends or shifts, by slot: their geometry is exchanged on undo and redo.
        auto recordBeam = [&group, &flags](Beam2& beam) {
            std::vector<RebarBatch*> chosen;
            if (flags[3])
                chosen.push_back(beam.bottomBars);
            if (flags[4])
                chosen.push_back(beam.sideBars);
            if (flags[6])
                chosen.push_back(beam.hoops);
            // A beam may lack some of these groups; the null entries go before the record is
            // built, and a beam left with none gets no record.
            std::erase(chosen, nullptr);
            if (!chosen.empty())
                UndoBase::group(group, RebarStateUndo::ofGroups(chosen));
        };
        for (BaseObject* b : touched.order)
            if (auto* beam = dynamic_cast<Beam2*>(b))
                recordBeam(*beam);
        // A panel: its own undo record asks for a refresh and a regeneration (and the clash
        // check) on undo and redo; the bars the run bent or shifted, of its X bottom bars (first
        // set) or Z bottom bars (second set), are exchanged exactly. A panel's first record goes
        // onto the stack itself when it opens the group.
        bool groupOnStack = false;
        auto recordPanel = [&group, &groupOnStack](subPlate& panel, RebarBatch* bars) {
            // Has to be read before recordStateUndo, which may set the group. If beams opened the
            // group earlier, this is false and the push after the loops puts it on the stack.
            const bool opens = group == nullptr;
            panel.recordStateUndo(group, PanelUndoScope{.refresh = 1});
            if (opens && group && UndoStack::getSingletonPtr())
                groupOnStack = true;
            if (bars)
                UndoBase::group(group, RebarStateUndo::ofGroups({bars}));
        };
        for (BaseObject* p : firstPanels.order)
            if (auto* panel = dynamic_cast<subPlate*>(p))
                recordPanel(*panel, panel->rxBars);
        for (BaseObject* p : secondPanels.order)
            if (auto* panel = dynamic_cast<subPlate*>(p))
                recordPanel(*panel, panel->rzBars);
        for (BaseObject* b : hoopBeams.order)
            if (auto* beam = dynamic_cast<Beam2*>(b))
                recordBeam(*beam);
        // Pushing a group that a panel has already put on the stack would enter it twice. Without
        // a stack nobody else takes the group, so it is deleted here.
        if (group && !groupOnStack) {
            if (UndoStack* stack = UndoStack::getSingletonPtr())
                stack->push(group);
            else
                delete group;
        }
    }

    // True straightens the start of a bar, false its end. Both loops run on the lists of bent
    // bars, fetched again for each pass.
    for (BaseObject* beam : startBeams.order)
        for (int g = 0; g < 2; ++g)
            for (const auto& bar : bentBarsOf(memberBarGroup(*beam, g)))
                bar->undoEndBend(true);
    for (BaseObject* beam : endBeams.order)
        for (int g = 0; g < 2; ++g)
            for (const auto& bar : bentBarsOf(memberBarGroup(*beam, g)))
                bar->undoEndBend(false);
    // Panel bars are straightened at both ends, and over the full bar list instead of the bent
    // bars alone.
    for (const OrderedSet<BaseObject>* set : {&firstPanels, &secondPanels})
        for (BaseObject* panel : set->order)
            for (int g = 0; g < 2; ++g)
                if (RebarBatch* group = memberBarGroup(*panel, g))
                    for (const auto& bar : group->copyRebarList(true)) {
                        bar->undoEndBend(true);
                        bar->undoEndBend(false);
                    }

    // Starts from the straightened ends, so bends left by an earlier run do not add to the new
    // ones.
    beamRebarAvoidance(modes, box, avoidDistance);

    // May hold null for a missing group, and the same group twice for a panel in both sets; nulls
    // are skipped below and a second marking just sets the same flags again.
    std::vector<RebarBatch*> refreshed;
    for (BaseObject* beam : touched.order)
        for (int g = 0; g < 2; ++g)
            refreshed.push_back(memberBarGroup(*beam, g));
    for (const OrderedSet<BaseObject>* set : {&firstPanels, &secondPanels})
        for (BaseObject* panel : set->order)
            for (int g = 0; g < 2; ++g)
                refreshed.push_back(memberBarGroup(*panel, g));
    startBeams.clear(), endBeams.clear(), firstPanels.clear(), secondPanels.clear(), hoopBeams.clear();
    for (RebarBatch* group : refreshed) {
        if (!group)
            continue;
        // The bars are flagged before their group is marked dirty, so that a redraw of the group
        // finds them pending.
        for (const auto& bar : group->copyRebarList(true))
            bar->rebuildPending = true;
        group->markRenderDataDirty();
    }
    // A null member means the whole current building, which also reaches the groups of hoop beams
    // that the list above leaves out.
    refreshBuildingBars(true, true, true, nullptr);
}

void ObjectManager::refreshBuildingBars(bool bent, bool panels, bool hoops, BaseObject* only)
{
    (void)bent, (void)panels, (void)hoops;
    // Marks bar groups that are direct children of the member and goes no deeper.
    auto refresh = [](BaseObject& member) {
        for (const auto& child : member.getChildren())
            if (auto* group = dynamic_cast<RebarBatch*>(child.get()); group && !group->isRemoved())
                group->markRenderDataDirty();
    };
    // A single member gets no descent: passing a slab region marks the region's own groups, not
    // those of its panels.
    if (only) {
        refresh(*only);
        return;
    }
    for (const auto& floor : currentBuilding().floors) {
        if (!floor)
            continue;
        for (const auto& child : floor->getChildren()) {
            refresh(*child);
            // Panels carry their own bar groups below the region, so they need a step of their
            // own.
            if (child->getTypeFlag() == kAvoidanceRegionFlag)
                for (const auto& panel : child->getChildren())
                    refresh(*panel);
        }
    }
}

}  // namespace zel
