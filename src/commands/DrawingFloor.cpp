/*
 * Helpers shared by the drawing and wall commands. They find the floor being worked on through the
 * object manager, check the work phase, bring world outlines into the floor's frame, and record
 * changes in an undo group that the caller passes by reference through successive calls. A missing
 * manager, host, floor or recognised outline gives an empty result or no action.
 */
#include "commands/DrawingFloor.h"

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "recognition/SearchResult.h"
#include "vorn/core/Quaternion.h"

namespace zel {

FloorLayer* currentFloorLayer()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects || objects->buildings.empty())
        return nullptr;
    // The cast also turns a null or a shown object of another type into null, so callers need a
    // single check.
    return dynamic_cast<FloorLayer*>(objects->currentBuilding().shownFloor());
}

int currentFloorNumber()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects || objects->buildings.empty())
        return 0;
    const BuildingRecord& building = objects->currentBuilding();
    const BaseObject* shown = building.shownFloor();
    // Without a shown floor the loop does not run and the result is 0; the third entry of the list
    // gives 3.
    for (size_t i = 0; shown && i < building.floors.size(); ++i)
        if (building.floors[i].get() == shown)
            return static_cast<int>(i) + 1;
    return 0;
}

bool drawingPhaseAllows(const std::vector<int>& allowedPhases)
{
    CommandHost* host = commandHost();
    // Without a host the phase counts as 0, so the run is then allowed just when 0 is in the list.
    const int phase = host ? host->workPhase() : 0;
    bool phaseOk = false;
    for (int allowed : allowedPhases)
        phaseOk = phaseOk || allowed == phase;
    if (phaseOk && currentFloorLayer())
        return true;
    std::string text = "请切换到模型阶段";
    // The fixed text already names a phase, so the first entry is passed over; a 1 further on adds
    // the second name.
    for (size_t i = 1; i < allowedPhases.size(); ++i)
        if (allowedPhases[i] == 1)
            text += "/识别(搜索)完成阶段";
    text += "，并确保在相应楼层的时候进行此操作。";
    consolePrint(text, kConsoleHint, kConsoleBlack);
    return false;
}

VORN::FastArray<VORN::Vector3> outlineInFloor(const FloorLayer& floor, const std::vector<VORN::Vector3>& outline)
{
    const VORN::Vector3 origin = floor.getPosition();
    const VORN::Quaternion back = floor.getOrientation().Inverse();
    VORN::FastArray<VORN::Vector3> local;
    for (const auto& p : outline) {
        // The position comes off before the rotation is undone, the reverse of placing a local
        // point. With an unrotated floor at (10,3,0), the point (12,3,5) becomes (2,0,5).
        VORN::Vector3 q = back * (p - origin);
        q.y = 0;
        local.push_back(q);
    }
    return local;
}

void hidePreviewObject(int index)
{
    CommandManager* manager = commandManager();
    if (!manager || index < 0 || index >= static_cast<int>(manager->previewPool.size()))
        return;
    Shape3D& shape = *manager->previewPool[static_cast<size_t>(index)];
    shape.setVisible(false);
    // The style sits in the low four bits and the higher bits are kept: 0x17 becomes 0x16. The
    // render queue is set anew just when the style changes.
    if ((shape.lineStyle & 0xF) != 6) {
        shape.lineStyle = (shape.lineStyle & ~0xF) | 6;
        shape.applyColourClassRenderQueue();
    }
}

DrawnMember addDrawnOutline(FloorLayer& floor, const std::vector<VORN::Vector3>& outline, int32_t kind,
                            bool withOpenings, UndoBase*& group)
{
    DrawnMember out;
    // The floor may fill the group slot here, and the member's creation record below then joins
    // it. The member comes back as a weak pointer; lock gives null when there is none.
    const auto made = floor.addReferenceLines(outline, kind, withOpenings, group);
    out.record = made.first;
    out.member = made.second.lock();
    // The floor records the record's display model; the member made in the model phase is
    // recorded here, so that undo takes it back with its record.
    if (out.member)
        FloorLayer::recordCreateUndo(group, out.member);
    return out;
}

void recordWallOutlineUndo(const std::shared_ptr<BaseObject>& wall, UndoBase*& group)
{
    SearchResult* result = wall ? wall->getSearchResult() : nullptr;
    if (!result)
        return;
    // The callbacks share ownership of the wall and look its result up at each run, so they hold
    // no pointer to a result that may be gone by then. The outline stored is the present one, so
    // call this before changing it.
    UndoBase::group(group, FillValueUndo2::create([wall] { wall->markRenderDataDirty(); }, group == nullptr));
    UndoBase::group(group, ModifyUndo2<VORN::FastArray<VORN::Vector3>>::create(
                               [wall] {
                                   SearchResult* r = wall->getSearchResult();
                                   return r ? r->recognisedOutline : VORN::FastArray<VORN::Vector3>();
                               },
                               [wall](const VORN::FastArray<VORN::Vector3>& v) {
                                   if (SearchResult* r = wall->getSearchResult())
                                       r->recognisedOutline = v;
                                   wall->markRenderDataDirty();
                               },
                               result->recognisedOutline, nullptr, group == nullptr));
}

void releaseWallSelection(const std::vector<std::shared_ptr<BaseObject>>& objects)
{
    for (const auto& object : objects)
        if (object)
            object->setHighlighted(false);
    if (CommandHost* host = commandHost())
        host->clearSelection(true);
}

}  // namespace zel
