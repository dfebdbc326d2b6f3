// The object manager's operations on a whole building record: the begin of a loading period,
// the work-phase switch, the floor labels, the panel overlap check, clearing numbers and making
// identity groups, and the deferred start of the post-load run.
#include <cmath>
#include <ctime>
#include <mutex>

#include "building/NumberingState.h"
#include "catalogue/ComponentNumbering.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/GroundPlaneRelations.h"
#include "model/BaseObject.h"
#include "model/CheckMarks.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "vorn/core/Math.h"
#include "vorn/core/Matrix4.h"

namespace zel {

namespace {

// The components of a type under a floor, with the descent into slab regions for panels and
// into stairs for stair parts. The child lists are copies taken under each owner's lock.
template <class F>
void forEachComponent(const BaseObject& floor, uint32_t typeFlag, F&& visit)
{
    // Zero means the type sits directly under the floor and no descent is made. Panels (0x100000)
    // are looked for in regions (0x80000), stair parts (0x400) in stairs (0x100). Removed
    // components are visited too; a caller that does not want them has to test for that.
    uint32_t ownerFlag = 0;
    if (typeFlag == 0x100000)
        ownerFlag = 0x80000;
    else if (typeFlag == 0x400)
        ownerFlag = 0x100;
    for (const auto& child : floor.getChildren()) {
        if (!child)
            continue;
        if (child->getTypeFlag() == typeFlag)
            visit(*child);
        else if (ownerFlag && child->getTypeFlag() == ownerFlag)
            for (const auto& part : child->getChildren())
                if (part && part->getTypeFlag() == typeFlag)
                    visit(*part);
    }
}

}  // namespace

// The building added last, which need not be the current one; with an empty list it falls back to
// currentBuilding().
BuildingRecord& ObjectManager::newestBuilding()
{
    if (buildings.empty())
        return currentBuilding();
    return *buildings.back();
}

// The default object is shared by all managers and made on first use. The override is looked up at
// each call, so a change takes effect from the next call on.
ObjectManagerServices& ObjectManager::services()
{
    static ObjectManagerServices defaults;
    return serviceOverride ? *serviceOverride : defaults;
}

PostLoadSteps& ObjectManager::postLoadSteps()
{
    static PostLoadSteps defaults;
    return postLoadOverride ? *postLoadOverride : defaults;
}

// ---- loading period -------------------------------------------------------------------------------

void ObjectManager::beginLoad()
{
    // Pairs with endLoad. Input suspension is changed by one step rather than switched, so every
    // beginLoad needs exactly one endLoad or input stays suspended.
    ObjectManagerServices& s = services();
    s.changeInputSuspension(+1);
    // No picking query may still run on the scene the load replaces.
    s.setPickingEnabled(false);
    // Raised before the undo lists are cleared, so whatever that triggers already sees a load in
    // progress.
    loading = 1;
    s.setGraphicsLoading(true);
    s.clearUndoLists();
    loadStartTime = int64_t(std::time(nullptr));
}

void ObjectManager::endLoad()
{
    ObjectManagerServices& s = services();
    s.changeInputSuspension(-1);
    s.setPickingEnabled(true);
    // Lowered before the progress display is updated, so that the display sees the load as
    // finished.
    loading = 0;
    s.setGraphicsLoading(false);
    postLoadSteps().updateProgressDisplay();
}

// Packs the results of the load into a request that the queued call holds by value, so the
// arguments may go out of scope. The manager itself is held by plain pointer and must still exist
// when the queue gets to the call.
void ObjectManager::schedulePostLoadRun(int failuresA, int failuresB, int mode, int32_t version)
{
    PostLoadRequest request;
    request.manager = this;
    request.failuresA = failuresA;
    request.failuresB = failuresB;
    request.mode = mode;
    request.version = version;
    services().queueDeferred([this, request] { runPostLoad(request); });
}

// ---- work phase and floor labels --------------------------------------------------------------------

void ObjectManager::rebuildScene(int phase)
{
    ObjectManagerServices& s = services();
    s.clearViewSelection();
    // A copy of the list, which keeps the floors alive and the loops steady whatever the calls
    // below do to the building.
    const std::vector<std::shared_ptr<BaseObject>> floors = newestBuilding().floors;
    // Set before anything is placed, because updateFloorLabels reads the phase back from the
    // services to choose its layout.
    s.setWorkPhase(phase);
    // At plan, a floor goes where the floorPlanPosition hook puts it, or stays where it is without
    // a hook; otherwise it goes to the origin.
    auto placeFloors = [&](bool atPlan) {
        for (const auto& object : floors)
            if (auto* floor = dynamic_cast<FloorLayer*>(object.get()))
                floor->setPositionPlain(atPlan ? (floorPlanPosition ? floorPlanPosition(*floor) : floor->getPosition())
                                               : VORN::Vector3(0, 0, 0));
    };
    // Every phase but 0 hides all reference graphs and stacks the floors at the origin. Phase 0
    // brings back the current graph alone and spreads the floors over the plan.
    if (phase != 0) {
        for (const auto& graph : referenceGraphs)
            if (graph)
                graph->setVisible(false);
        if (sceneMarker)
            sceneMarker->setVisible(true);
        placeFloors(false);
        refreshObjects(0);
    } else {
        if (currentReferenceGraph)
            currentReferenceGraph->setVisible(true);
        if (sceneMarker)
            sceneMarker->setVisible(false);
        // The floors have to be in place before the labels are updated, since a label without a
        // placing hook takes its anchor from the floor's position.
        placeFloors(true);
        refreshObjects(-1);
        updateFloorLabels();
    }
    s.switchMainWindowPhase(phase);
}

// Reuses one text batch for all buildings: the batch is made on the first call, grows when more
// labels are wanted, and hides the surplus when fewer are. Repeated calls therefore do not pile up
// text elements.
void ObjectManager::updateFloorLabels()
{
    // Turns the text plane's normal from +z to +y and the text's upward direction to -z, so the
    // labels read from above.
    const VORN::Quaternion turn(VORN::Radian(VORN::Degree(-90.0f)), VORN::Vector3::UNIT_X);
    if (!floorLabels) {
        GUIManager* gui = GUIManager::getSingletonPtr();
        floorLabels = gui ? gui->createBatch() : TextBatch::create();
        // Labels are never picked.
        floorLabels->pickable = false;
        floorLabels->collisionEnabled = false;
        floorLabels->createRenderables();
        // The labels lie in the horizontal plane.
        floorLabels->setOrientation(turn);
    }
    const int phase = services().workPhase();
    // Phases 0 and 5 give a floor two labels, the others one: three labelled floors need six
    // elements in phase 0 and three in phase 1.
    const bool twoLabels = phase == 0 || phase == 5;
    std::vector<FloorLayer*> labelled;
    for (const auto& record : buildings)
        for (const auto& object : record->floors) {
            auto* floor = dynamic_cast<FloorLayer*>(object.get());
            // Both bits must be set; a floor with 0x001 or 0x100 alone gets no label.
            if (floor && (floor->displayFlags & 0x101u) == 0x101u)
                labelled.push_back(floor);
        }
    const size_t wanted = labelled.size() * (twoLabels ? 2 : 1);
    std::vector<std::shared_ptr<TextElement>> elements = floorLabels->snapshot();
    while (elements.size() < wanted) {
        auto e = floorLabels->addText();
        e->setTextColour(VORN::ColourValue::Black);
        e->setFontSize(0.4f);
        e->setSize(5.0f, 0.4f);
        elements.push_back(std::move(e));
    }
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i < wanted) {
            elements[i]->setVisible(true);
            continue;
        }
        elements[i]->setVisible(false);
        // An element already at the origin, within 0.001, is not moved again, which spares a
        // position update on every call.
        if (elements[i]->position.squaredLength() > 0.001f * 0.001f)
            elements[i]->setPosition(VORN::Vector3::ZERO);
    }
    // Anchors are given in the batch's frame.
    const VORN::Quaternion toBatch = turn.Inverse();
    size_t next = 0;
    for (FloorLayer* floor : labelled) {
        FloorLabelPlace place;
        // Without the hook both anchors fall on the floor's own position, and the fixed offsets
        // below keep the two texts apart.
        if (floorLabelPlace) {
            place = floorLabelPlace(*floor, phase);
        } else {
            place.anchor = floor->getPosition();
            place.secondAnchor = place.anchor;
            place.height = floor->getPosition().y;
        }
        // With two labels the text lies at height 0, otherwise at the floor's height; the y of the
        // anchors is overwritten either way.
        const float y = twoLabels ? 0.0f : place.height;
        const std::string text = floor->floorRangeText() + "F";
        VORN::Vector3 first = place.anchor;
        first.z += 0.7f;
        first.y = y;
        auto& a = elements[next++];
        a->setTextUtf8(text.c_str());
        a->setHAlign(1);
        // The inverse turn maps (x, y, z) to (x, -z, y): a place at (2, 0, 3) becomes (2, -3, 0)
        // in the batch, and the batch's orientation brings it back.
        a->setPosition(toBatch * first);
        if (twoLabels) {
            VORN::Vector3 second = place.secondAnchor;
            second.x += 0.2f;
            second.z += 0.2f;
            second.y = y;
            // Takes the element after the first label, so with two labels floor k uses elements 2k
            // and 2k + 1, matching the count wanted above.
            auto& b = elements[next++];
            b->setTextUtf8(text.c_str());
            b->setHAlign(0);
            b->setPosition(toBatch * second);
        }
    }
}

// ---- panel overlap check ------------------------------------------------------------------------------

void ObjectManager::checkPanelOverlaps()
{
    std::vector<std::function<void()>> jobs;
    for (const auto& object : currentBuilding().floors) {
        auto floor = std::dynamic_pointer_cast<FloorLayer>(object);
        if (!floor)
            continue;
        // The job shares ownership of the floor, so the floor outlives a change of the building
        // before the job runs. The hook is tested when the job runs, not when it is queued.
        jobs.push_back([this, floor] {
            if (floorOverlapCheck)
                floorOverlapCheck(*floor);
        });
    }
    // The report counts the marks that the floor jobs set, so it has to come after the whole
    // group.
    services().runGroupThenReport(std::move(jobs), [this] { reportPanelOverlaps(); });
}

// Brings panel outlines and stair parts into the floor's coordinates, then compares every panel
// with every stair part and every other panel in plan. A hit puts a mark of kind 1 on both
// partners. Old marks of that kind are removed during the collecting, before any comparison, so
// new marks are not wiped by a later removal.
void ObjectManager::findPanelOverlaps(FloorLayer& floor)
{
    struct Outline {
        BaseObject* panel;
        VORN::FastArray<VORN::Vector3> points;  // floor coordinates
        VORN::Vector3 lo, hi;
    };
    std::vector<std::shared_ptr<BaseObject>> keep;  // the panels stay alive while compared
    std::vector<Outline> outlines;
    for (const auto& region : floor.getChildren()) {
        if (!region || region->getTypeFlag() != 0x80000 || region->isRemoved())
            continue;
        VORN::Matrix4 regionTransform;
        regionTransform.makeTransform(region->getPosition(), region->getScale(), region->getOrientation());
        for (const auto& object : region->getChildren()) {
            auto* panel = dynamic_cast<subPlate*>(object.get());
            if (!panel || panel->isRemoved())
                continue;
            keep.push_back(object);
            // Comes before the outline test, so a panel whose outline has become unusable still
            // loses its old mark.
            removeCheckMarkKind(*panel, 1);
            const MultiLine& shape = panel->activeOutline();
            // The first line is taken as the outline; fewer than three points enclose no area.
            if (shape.lines.empty() || shape.lines.front().vertices.size() < 3)
                continue;
            VORN::Matrix4 panelTransform;
            panelTransform.makeTransform(panel->getPosition(), panel->getScale(), panel->getOrientation());
            // Read from right to left: panel to region, then region to floor. Panels of different
            // regions can thus be compared directly.
            const VORN::Matrix4 toFloor = regionTransform * panelTransform;
            Outline outline{panel, {}, {}, {}};
            for (const auto& vertex : shape.lines.front().vertices) {
                VORN::Vector3 p = toFloor * vertex.position();
                // Flattens the outline to the panel's level, which makes lo.y and hi.y equal; the
                // stair test relies on them as the level.
                p.y = panel->level;
                // The first point seeds both bounds, so they need no artificial start values.
                if (outline.points.empty())
                    outline.lo = outline.hi = p;
                outline.lo.makeFloor(p);
                outline.hi.makeCeil(p);
                outline.points.push_back(p);
            }
            outlines.push_back(std::move(outline));
        }
    }
    // A stair passes through its floor's slab: a panel over any of its flights or landings
    // overlaps it. Each part's concrete box, in floor coordinates, stands for it.
    struct PartBox {
        Stair* stair;
        VORN::FastArray<VORN::Vector3> points;  // plan rectangle, floor coordinates
        VORN::Vector3 lo, hi;
    };
    std::vector<PartBox> stairParts;
    VORN::Vector3 floorPosition, floorScale;
    VORN::Quaternion floorOrientation;
    // World bounds of the stair parts have to be brought back into the floor's frame, where the
    // panel outlines already are.
    floor.worldTransform(floorPosition, floorOrientation, floorScale);
    const VORN::Quaternion toFloorFrame = floorOrientation.Inverse();
    for (const auto& object : floor.getChildren()) {
        auto* stair = dynamic_cast<Stair*>(object.get());
        if (!stair || stair->isRemoved())
            continue;
        keep.push_back(object);
        removeCheckMarkKind(*stair, 1);
        for (const auto& part : stair->getChildren()) {
            if (!part || part->isRemoved() || part->getTypeFlag() != Stair::kPartTypeFlag)
                continue;
            const VORN::Aabb box = part->getWorldBounds(false, Stair::kPartTypeFlag);
            // An empty or unbounded box has no usable corners.
            if (box.isNull() || box.isInfinite())
                continue;
            PartBox b{stair, {}, {}, {}};
            const VORN::Vector3 corners[2] = {box.getMinimum(), box.getMaximum()};
            // The three bits of k choose minimum or maximum for x, y and z: k = 5 takes maximum x,
            // minimum y, maximum z. With a turned floor any corner may become an extreme, so all
            // eight are converted.
            for (int k = 0; k < 8; ++k) {
                const VORN::Vector3 w(corners[k & 1].x, corners[(k >> 1) & 1].y, corners[(k >> 2) & 1].z);
                const VORN::Vector3 f = toFloorFrame * ((w - floorPosition) / floorScale);
                if (k == 0)
                    b.lo = b.hi = f;
                b.lo.makeFloor(f);
                b.hi.makeCeil(f);
            }
            // The corners follow the rectangle's border; another order would make the polygon
            // cross itself. Height is left out because the overlap test works in XZ.
            b.points.push_back(VORN::Vector3(b.lo.x, 0.0f, b.lo.z));
            b.points.push_back(VORN::Vector3(b.hi.x, 0.0f, b.lo.z));
            b.points.push_back(VORN::Vector3(b.hi.x, 0.0f, b.hi.z));
            b.points.push_back(VORN::Vector3(b.lo.x, 0.0f, b.hi.z));
            stairParts.push_back(std::move(b));
        }
    }
    for (const Outline& panel : outlines) {
        // Used on both sides of the level: at level 3.0 with thickness 0.12, a part is skipped
        // when its top is at or below 2.88 or its bottom at or above 3.12.
        const float thickness = static_cast<subPlate*>(panel.panel)->effectivePlateSetting()->panelThickness;
        for (const PartBox& part : stairParts) {
            // The panel's concrete lies within a thickness of its level.
            if (part.hi.y <= panel.lo.y - thickness || part.lo.y >= panel.hi.y + thickness)
                continue;
            if (classifyPolygonOverlapXZ(panel.points, part.points) < 1)
                continue;
            // The mark's box is the common part of the two bounding rectangles, at the panel's
            // level. A panel from x = 0 to 4 and a part from 3 to 6 give 3 to 4.
            VORN::Vector3 lo = panel.lo, hi = panel.hi;
            lo.makeCeil(VORN::Vector3(part.lo.x, lo.y, part.lo.z));
            hi.makeFloor(VORN::Vector3(part.hi.x, hi.y, part.hi.z));
            const std::vector<VORN::Vector3> box{lo, hi};
            addCheckMarkInFloorFrame(*panel.panel, 1, box);
            addCheckMarkInFloorFrame(*part.stair, 1, box);
        }
    }

    // Panels that only share an edge or a corner are neighbours, not overlaps.
    for (size_t i = 0; i < outlines.size(); ++i)
        for (size_t j = i + 1; j < outlines.size(); ++j) {
            // Starting j after i compares each pair once and keeps a panel from meeting itself.
            const Outline& a = outlines[i];
            const Outline& b = outlines[j];
            if (classifyPolygonOverlapXZ(a.points, b.points) < 1)
                continue;
            VORN::Vector3 lo = a.lo, hi = a.hi;
            lo.makeCeil(b.lo);
            hi.makeFloor(b.hi);
            const std::vector<VORN::Vector3> box{lo, hi};
            addCheckMarkInFloorFrame(*a.panel, 1, box);
            addCheckMarkInFloorFrame(*b.panel, 1, box);
        }
}

void ObjectManager::reportPanelOverlaps()
{
    overlapChecked = 1;
    int count = 0;
    for (const auto& floor : currentBuilding().floors)
        for (const auto& plate : floor->getChildren()) {
            if (!plate || plate->getTypeFlag() != 0x80000)
                continue;
            for (const auto& panel : plate->getChildren()) {
                if (!panel || panel->getTypeFlag() != 0x100000)
                    continue;
                // The marks are read under the panel's lock. A panel counts once however many
                // overlaps it has, and marks on stairs are not counted.
                std::lock_guard<VORN::LightweightMutex> lock(panel->childLock);
                if (panel->checkMarks.count(1))
                    ++count;
            }
        }
    if (count > 0)
        services().print("共检测到 " + std::to_string(count) + " 个重叠的板，请注意查看板面颜色（紫色）", kConsoleError);
    else
        services().print(" 完成重叠检测，没有重叠的板", kConsoleHint);
}

// ---- numbers and identity groups ----------------------------------------------------------------------

void ObjectManager::clearNumbers(uint32_t typeFlag, BuildingRecord* record)
{
    BuildingRecord& b = record ? *record : currentBuilding();
    for (const auto& floor : b.floors)
        forEachComponent(*floor, typeFlag, [](BaseObject& c) {
            // A component that has no number is not flagged as changed, so clearing twice flags
            // nothing new. The name stays, so a component with a manual number in its name still
            // shows that number.
            if (c.number != -1) {
                c.number = -1;
                setNumberChanged(c, true);
            }
        });
}

// Runs the numbering solely when a component that takes part has no group yet, so a building whose
// groups are complete keeps them untouched. One missing group is enough to renumber the type.
void ObjectManager::ensureIdentityGroups(uint32_t typeFlag, BuildingRecord* record)
{
    BuildingRecord& b = record ? *record : currentBuilding();
    bool missing = false;
    for (const auto& floor : b.floors) {
        forEachComponent(*floor, typeFlag, [&](BaseObject& c) {
            if (takesPartInNumbering(c) && identityGroup(c) == -1)
                missing = true;
        });
        // One find settles the question, so the remaining floors are not searched.
        if (missing)
            break;
    }
    if (!missing)
        return;
    ComponentNumbering store;
    store.collectAllFloors(typeFlag, false);
    // The extra flag is combined for this call; the manager's stored numberingFlags stay as they
    // are. The last argument has all 64 bits set.
    numberComponentsOfType(store, typeFlag, numberingMode, numberingFlags | kNumberAllLists, ~uint64_t(0));
}

}  // namespace zel
