// A floor's reference ranges and base point, the drawings appointed to it, the axis refresh from
// the project drawing, clearing its members and listing its cast-in-place walls.
#include <algorithm>

#include "floor/FloorLayer.h"
#include "layout/GeometryBounds.h"
#include "model/Mark_Area.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/Wall.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/overlay/GUIManager.h"

namespace zel {

using VORN::Vector3;

void FloorLayer::setReferenceRange(const Vector3& cornerA, const Vector3& cornerB, bool appointed)
{
    const Vector3 lo(std::min(cornerA.x, cornerB.x), std::min(cornerA.y, cornerB.y), std::min(cornerA.z, cornerB.z));
    const Vector3 hi(std::max(cornerA.x, cornerB.x), std::max(cornerA.y, cornerB.y), std::max(cornerA.z, cornerB.z));
    (appointed ? appointedRangeMin : drawingRangeMin) = lo;
    (appointed ? appointedRangeMax : drawingRangeMax) = hi;
    if (!appointed) drawingRangeSet = true;
    std::shared_ptr<Mark_Area>& marker = appointed ? appointedRangeMarker : drawingRangeMarker;
    if (!marker) {
        marker = std::dynamic_pointer_cast<Mark_Area>(makeObjectByType(Mark_Area::kTypeFlag));
        if (!marker) marker = makeObject<Mark_Area>();
        addChild(marker);
    }
    marker->setFrame(Vector3(lo.x, lo.y, hi.z), Vector3(hi.x, lo.y, lo.z), Vector3::UNIT_Z);
    marker->setOptionBits5(false);
}

void FloorLayer::setReferenceBasePoint(const Vector3& point, bool flag)
{
    setBasePoint(point, flag);
}

void FloorLayer::addAppointedReference(const StrReferenceGraph& drawing)
{
    auto copy = std::make_shared<StrReferenceGraph>(drawing);
    copy->runtimeId = nextRuntimeId();  // the copy is a drawing of the floor's own
    copy->fadeFactor = 0.8f;
    furtherReferenceDrawings.push_back(copy);
    for (const auto& [layer, items] : drawing.entityLayerMap)
        for (const auto& item : items) {
            if (!item) continue;
            addChild(item);
            item->markRenderDataDirty();
        }
    for (const auto& [layer, batches] : drawing.textLayerMap)
        for (const auto& batch : batches) {
            if (!batch) continue;
            batch->createRenderables();
            if (auto* gui = GUIManager::getSingletonPtr()) gui->registerBatch(batch);
        }
}

void FloorLayer::removeAppointedReference(int index)
{
    // The dialog passes a row of its list; a stale row must not reach past the list.
    if (index < 0 || static_cast<size_t>(index) >= furtherReferenceDrawings.size()) return;
    const std::shared_ptr<StrReferenceGraph> drawing = furtherReferenceDrawings[static_cast<size_t>(index)];
    if (drawing) {
        for (const auto& [layer, items] : drawing->entityLayerMap)
            for (const auto& item : items)
                if (item) removeChild(item.get(), true);
        drawing->clear();
    }
    furtherReferenceDrawings.erase(furtherReferenceDrawings.begin() + index);
}

void FloorLayer::collectAxesInRange()
{
    axisLinesInRange.clear();
    auto* manager = ObjectManager::getSingletonPtr();
    if (!manager || !manager->referenceGraphs[0]) return;
    const StrReferenceGraph& project = *manager->referenceGraphs[0];
    auto it = project.objectLists.find(7);
    if (it == project.objectLists.end()) return;
    for (const auto& item : it->second) {
        if (!item) continue;
        // Drawing items are shapes whose outline holds the line work; others answer by bounds.
        Vector3 c;
        if (const auto* shape = dynamic_cast<const Shape3D*>(item.get()); shape && shape->outline) {
            const PlanRect r = boundsOfMeshPartsXZ(*shape->outline);
            if (r.minX > r.maxX) continue;
            c = item->getPosition() + Vector3((r.minX + r.maxX) / 2, 0, (r.minV + r.maxV) / 2);
        } else {
            const VORN::Aabb box = item->getWorldBounds(false, 0xFFFFFFFFu);
            if (box.isNull()) continue;
            c = box.getCenter();
        }
        if (c.x >= drawingRangeMin.x && c.x <= drawingRangeMax.x && c.z >= drawingRangeMin.z &&
            c.z <= drawingRangeMax.z)
            axisLinesInRange.push_back(item);
    }
}

void FloorLayer::finishAxisUpdate()
{
    axisDimensionsDirty = true;
}

void refreshFloorAxesFromProject()
{
    auto* manager = ObjectManager::getSingletonPtr();
    if (!manager || !manager->referenceGraphs[0]) return;
    const StrReferenceGraph& project = *manager->referenceGraphs[0];
    auto axes = project.objectLists.find(7);
    const bool hasAxisLines = axes != project.objectLists.end() && !axes->second.empty();
    const bool hasAxisLabels = !project.textCategories[0].empty();
    if (!hasAxisLines || !hasAxisLabels) return;
    FloorLayer* last = nullptr;
    for (const auto& object : manager->currentBuilding().floors) {
        auto* floor = dynamic_cast<FloorLayer*>(object.get());
        if (!floor || !floor->drawingRangeMarker) continue;
        floor->collectAxesInRange();
        floor->recogniseAxisLabels();
        floor->finishAxisUpdate();
        last = floor;
    }
    // The automatic base points follow the axes common to the ranged floors.
    if (last) last->alignBasePoints();
}

void FloorLayer::clearMembers(BaseObject& floor)
{
    static constexpr uint32_t kMemberKinds[] = {0x40, 0x100, 0x200, 0x2000, 0x4000, 0x8000, 0x10000, 0x80000};
    for (const auto& child : floor.getChildren()) {
        const uint32_t type = child->getTypeFlag();
        if (std::find(std::begin(kMemberKinds), std::end(kMemberKinds), type) == std::end(kMemberKinds)) continue;
        if (child->stateFlags & kLocked) continue;
        floor.removeChild(child.get(), false);
    }
}

namespace {

std::vector<Wall*> wallsByDetail(const FloorLayer& floor, bool detailed)
{
    std::vector<Wall*> out;
    for (Wall* wall : floor.childrenOfType<Wall>())
        if (!wall->isRemoved() && (wall->layerColours != 0) == detailed) out.push_back(wall);
    return out;
}

}  // namespace

std::vector<Wall*> FloorLayer::undetailedWalls() const
{
    return wallsByDetail(*this, false);
}

std::vector<Wall*> FloorLayer::detailedWalls() const
{
    return wallsByDetail(*this, true);
}

}  // namespace zel
