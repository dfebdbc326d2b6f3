#include "commands/Command_Merge.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/EditUndoRun.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "model/CreateUndo2.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/subPlate.h"
#include "vorn/core/Matrix4.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr uint32_t kFoldedKinds[] = {0x200, 0x2000, 0x4000, 0x8000, 0x10000, 0x80000};
constexpr uint32_t kMergedPlateFlag = 0x80000;
constexpr uint32_t kMergedColumnFlag = 0x2000;

bool isFoldedKind(uint32_t flag)
{
    return std::find(std::begin(kFoldedKinds), std::end(kFoldedKinds), flag) != std::end(kFoldedKinds);
}

VORN::Matrix4 worldMatrixOf(const BaseObject& object)
{
    Vector3 position, scale;
    VORN::Quaternion orientation;
    object.worldTransform(position, orientation, scale);
    VORN::Matrix4 m;
    m.makeTransform(position, scale, orientation);
    return m;
}

// A present member whose undo takes it away again (it stays a child of the floor, removed).
CreateUndo2* presenceRecord(const std::shared_ptr<BaseObject>& member)
{
    BaseObject* plain = member.get();
    auto* record = CreateUndo2::make(member, [plain] { plain->setRemoved(true, true, false); },
                                     [plain] { plain->setRemoved(false, true, false); });
    if (auto owner = member->owner.lock()) {
        std::weak_ptr<BaseObject> weakOwner = owner;
        record->setCleanup([plain, weakOwner] {
            auto holder = weakOwner.lock();
            if (holder && plain->isRemoved() && plain->owner.lock() == holder)
                holder->removeChild(plain, true);
        });
    }
    return record;
}

void changedMember(BaseObject& member)
{
    member.needsRefresh = 1;
    member.markRenderDataDirty();
}

}  // namespace

Command_Merge::Command_Merge()
{
    keyword = "merge";
    title = "从项目文件合并";
    prompts.clear();
}

void Command_Merge::onClick()
{
    const int position = stepPosition();
    if (position == 1 || position == 2)
        Command_Move::onClick();
}

void Command_Merge::onInput(const std::string& /*text*/)
{
    if (CommandHost* host = commandHost())
        host->showMergeDialog();
    nextStep();
}

void Command_Merge::nextStep()
{
    Command_Move::nextStep();
}

void Command_Merge::end(bool completed)
{
    Command_Move::end(completed);
    if (CommandHost* host = commandHost())
        host->clearSelection(false);
    if (completed)
        foldSecondBuilding();
}

int Command_Merge::foldSecondBuilding()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return 0;
    BuildingRecord& current = objects->currentBuilding();
    // Held for the walk: the merge dialog may share the record, and it learns from the object
    // manager's list, not from this command, that the record has gone. Only the record a merge
    // read is folded: the reverse-model building of an unfinished reverse modelling stays.
    const std::shared_ptr<BuildingRecord> held = objects->listedMergedBuilding();
    if (!held || held.get() == &current)
        return 0;
    BuildingRecord& second = *held;
    EditUndoRun run;
    run.recorded = true;  // every record of the fold is closed
    int moved = 0;
    std::vector<bool> merged(second.floors.size(), false);
    for (const auto& floorObject : current.floors) {
        auto* floor = dynamic_cast<FloorLayer*>(floorObject.get());
        if (!floor)
            continue;
        const int32_t at = floor->floorId;
        if (at < 0 || static_cast<size_t>(at) >= second.floors.size() || !second.floors[static_cast<size_t>(at)])
            continue;  // no counterpart: the later floors are still merged
        const std::shared_ptr<BaseObject> source = second.floors[static_cast<size_t>(at)];
        merged[static_cast<size_t>(at)] = true;
        const VORN::Matrix4 toFloor = worldMatrixOf(*floor).inverse();
        std::vector<std::shared_ptr<BaseObject>> listed;
        for (const auto& child : source->getChildren()) {
            if (!child || !isFoldedKind(child->getTypeFlag()))
                continue;
            const VORN::Matrix4 local = toFloor * worldMatrixOf(*child);
            child->setPosition(local.getTrans(), true, true);
            if (child->getTypeFlag() == kMergedPlateFlag) {
                for (subPlate* panel : child->childrenOfType<subPlate>()) {
                    changedMember(*panel);
                    queueObjectUpdate(*panel);
                }
            } else if (child->getTypeFlag() == kMergedColumnFlag) {
                changedMember(*child);
            }
            listed.push_back(child);
        }
        for (const auto& child : listed) {
            source->removeChild(child.get(), true);
            floorObject->addChild(child);
            run.place(presenceRecord(child));
            ++moved;
        }
        auto* from = dynamic_cast<FloorLayer*>(source.get());
        if (from && from->search && floor->search) {
            for (int list = 1; list <= 8; ++list) {
                auto& results = from->search->list(list);
                for (const auto& result : results)
                    if (result)
                        result->ownerFloor = floor;
                auto& into = floor->search->list(list);
                into.insert(into.end(), results.begin(), results.end());
            }
            floor->search->rebuildLinks();
            auto search = floor->search;
            run.place(FillValueUndo2::create([search] { search->rebuildLinks(); }, false));
            for (int list = 1; list <= 5; ++list)
                for (const auto& result : from->search->list(list))
                    if (result)
                        if (auto model = result->getModel())
                            run.place(presenceRecord(model));
            from->search->reset();
        }
    }
    // Floors of the merged project that found no floor here go with its record: say so first.
    std::string lost;
    for (size_t i = 0; i < second.floors.size(); ++i)
        if (second.floors[i] && !merged[i])
            lost += (lost.empty() ? "" : ", ") + std::to_string(i);
    if (!lost.empty())
        consolePrint("合并项目中以下楼层没有对应的当前楼层，未合并： " + lost, kConsoleError, kConsoleBlack);
    objects->removeBuilding(&second);
    objects->refreshVisibility();
    for (const auto& floorObject : current.floors)
        if (auto* floor = dynamic_cast<FloorLayer*>(floorObject.get()); floor && floor->search)
            floor->search->rebuildLinks();
    return moved;
}

}  // namespace zel
