// Ending reverse modelling: the matched reverse models take the places of their positions in the
// structural model (set back down by the placement's 1 mm), the unmatched ones go to the first
// floor of the structural model, and the reverse-model building and the sheets are discarded;
// and emptying the processor for another reference drawing. Also the re-linking of the sheets
// with their models after a project was read.
#include <algorithm>
#include <cmath>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "os/MessageBox.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "render/overlay/TextBatch.h"
#include "geometry/MultiLine.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/RevModelPlacement.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

void worldPose(const BaseObject& object, VORN::Vector3& position, VORN::Quaternion& orientation)
{
    position = VORN::Vector3::ZERO;
    orientation = VORN::Quaternion::IDENTITY;
    const BaseObject* o = &object;
    while (o) {
        position = o->getPosition() + o->getOrientation() * position;
        orientation = o->getOrientation() * orientation;
        std::shared_ptr<BaseObject> up = o->getOwner().lock();
        o = up.get();
    }
}

// Re-expresses the object's pose in the frame of the new owner, lowered by the 1 mm of the
// placement.
void poseUnder(BaseObject& object, const VORN::Vector3& oL, const VORN::Quaternion& R)
{
    VORN::Vector3 p;
    VORN::Quaternion q;
    worldPose(object, p, q);
    object.setPosition(R * (p - VORN::Vector3(0, 0.001f, 0) - oL), false, true);
    object.setOrientationAndNotify(R * q);
}

// The four link lists of a recognition group: bound openings, other openings, the outline's
// copy and the outline items.
std::array<SearchResult::LinkList*, 4> groupLinkLists(SearchResult& group)
{
    return {&group.holes, &group.cableBoxes, &group.waterStops, &group.outlineItems};
}

// A structural slab region that takes a reverse slab panel: what its own group linked is hidden
// and let go.
void releaseGroupLinks(SearchResult& group)
{
    for (SearchResult::LinkList* list : groupLinkLists(group)) {
        for (const SearchResult::Link& link : *list)
            if (std::shared_ptr<SearchResult> r = link.lock())
                r->setHidden(true);
        list->clear();
    }
}

// An unmatched model's group and the live records it links move into the target floor's
// results, so that they outlive the reverse-model building.
void moveGroupToFloor(SearchResult& group, FloorLayer& floor)
{
    if (group.kind != 1 && group.kind != 3 && group.kind != 4)
        return;
    if (!floor.search)
        floor.search = std::make_shared<BPCSearch>(&floor);
    FloorLayer* from = group.ownerFloor != &floor ? group.ownerFloor : nullptr;
    const auto append = [&](const std::shared_ptr<SearchResult>& r) {
        BPCSearch::ResultList& list = floor.search->results[r->kind];
        if (std::find(list.begin(), list.end(), r) == list.end())
            list.push_back(r);
        r->ownerFloor = &floor;
        // The reverse-model floor goes with its building: the record is the target's alone.
        if (from && from->search)
            if (auto it = from->search->results.find(r->kind); it != from->search->results.end())
                std::erase(it->second, r);
    };
    if (std::shared_ptr<SearchResult> self = group.weak_from_this().lock())
        append(self);
    for (SearchResult::LinkList* list : groupLinkLists(group))
        for (const SearchResult::Link& link : *list)
            if (std::shared_ptr<SearchResult> r = link.lock())
                append(r);
}

}  // namespace

void ParmTabSearchProssor::commitReverseModels()
{
    if (sheets.empty())
        return;
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager)
        return;
    os::MessageBoxRequest ask;
    ask.text = "是否要删除已经匹配位置的参照模型？";
    ask.caption = "问题";
    ask.buttons = os::MessageBoxButtons::YesNo;
    ask.icon = os::MessageBoxIcon::Question;
    const bool removePositions = os::showMessageBox(ask) == os::MessageBoxAnswer::Yes;

    BuildingRecord& current = manager->currentBuilding();
    std::shared_ptr<BaseObject> target = current.floors.empty() ? std::shared_ptr<BaseObject>(current.addFloor(1))
                                                                 : current.floors.front();
    BuildingRecord* reverseBuilding = manager->buildings.size() > 1 ? manager->buildings[1].get() : nullptr;
    if (reverseBuilding == &current)
        reverseBuilding = nullptr;

    auto* targetFloor = dynamic_cast<FloorLayer*>(target.get());
    std::set<Plate*> regions;
    std::set<const BaseObject*> held;
    const auto toTarget = [&](const std::shared_ptr<BaseObject>& model) {
        std::shared_ptr<BaseObject> owner = model->getOwner().lock();
        if (owner.get() == target.get())
            return;
        if (owner)
            owner->removeChild(model.get(), true);
        target->addChild(model);
        if (SearchResult* group = model->getSearchResult(); group && targetFloor)
            moveGroupToFloor(*group, *targetFloor);
        if (reverseModelMarksMatch(model->getTypeFlag()))
            model->setFlag10000Recursive(false, true);
    };
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        const std::shared_ptr<BaseObject> model = sheet->revModel;
        if (!model || model->isRemoved())
            continue;
        held.insert(model.get());
        std::shared_ptr<BaseObject> positionOwner =
            sheet->matchedObject ? sheet->matchedObject->getOwner().lock() : nullptr;
        if (sheet->matchedObject && !positionOwner) {
            // The position's owner is gone: the match cannot be kept, the model is treated as
            // unmatched and the position stays.
            sheet->matchedObject->setOptionBits5(true);
            sheet->matchedObject.reset();
        }
        if (!sheet->matchedObject) {
            toTarget(model);
            continue;
        }
        if (reverseModelMarksMatch(model->getTypeFlag()))
            model->setFlag10000Recursive(false, true);
        std::shared_ptr<BaseObject> J = model;
        if (model->getTypeFlag() == Plate::kTypeFlag) {
            const std::vector<subPlate*> panels = model->childrenOfType<subPlate>();
            if (panels.empty()) {
                toTarget(model);
                continue;
            }
            J = panels.front()->shared_from_this();
            J->needsRefresh = 1;
        }
        VORN::Vector3 oL;
        VORN::Quaternion qL;
        worldPose(*positionOwner, oL, qL);
        const VORN::Quaternion R = qL.Inverse();
        poseUnder(*J, oL, R);
        if (sheet->sheetGraph) {
            for (auto& [name, entities] : sheet->sheetGraph->entityLayerMap)
                for (const std::shared_ptr<BaseObject>& e : entities)
                    poseUnder(*e, oL, R);
            for (auto& [name, batches] : sheet->sheetGraph->textLayerMap)
                for (const std::shared_ptr<TextBatch>& batch : batches)
                    if (batch) {
                        const VORN::Vector3 p = batch->getPosition();
                        const VORN::Quaternion q = batch->getOrientation();
                        batch->setPosition(R * (p - VORN::Vector3(0, 0.001f, 0) - oL));
                        batch->setOrientation(R * q);
                    }
        }
        if (model->getTypeFlag() == Plate::kTypeFlag && sheet->matchedObject->getTypeFlag() == subPlate::kTypeFlag) {
            if (auto* S = dynamic_cast<Plate*>(positionOwner.get())) {
                S->setOwnSetting(*static_cast<Plate&>(*model).effectivePlateSetting());
                regions.insert(S);
                if (SearchResult* group = S->getSearchResult(); group && model->getSearchResult())
                    releaseGroupLinks(*group);
            }
        }
        if (std::shared_ptr<BaseObject> owner = J->getOwner().lock())
            owner->removeChild(J.get(), true);
        positionOwner->addChild(J);
        if (sheet->sheetGraph) {
            for (auto& [name, entities] : sheet->sheetGraph->entityLayerMap)
                for (const std::shared_ptr<BaseObject>& e : entities)
                    if (std::shared_ptr<BaseObject> o = e->getOwner().lock())
                        o->removeChild(e.get(), true);
            positionOwner->referenceGraph = sheet->sheetGraph;
        }
        if (removePositions)
            sheet->matchedObject->setRemoved(true, true, false);
    }
    // Reverse models that no sheet holds (a project reopened before the sheets were linked
    // again) are kept as well: they go to the target floor with the unmatched ones.
    if (reverseBuilding)
        for (const std::shared_ptr<BaseObject>& f : reverseBuilding->floors) {
            std::vector<std::shared_ptr<BaseObject>> orphans;
            for (VirtualRevModel* m : f->childrenOfType<VirtualRevModel>())
                if (!held.count(m))
                    orphans.push_back(m->shared_from_this());
            for (const std::shared_ptr<BaseObject>& m : orphans)
                toTarget(m);
        }
    for (Plate* S : regions)
        S->assignBarShiftSides();
    if (reverseBuilding)
        manager->removeBuilding(reverseBuilding);
    clearDrawings();
    if (reverseModelHooks().showParsingDialog)
        reverseModelHooks().showParsingDialog(false);
}

void ParmTabSearchProssor::clearSheets()
{
    refGraph = nullptr;
    clearDrawings();
    trussCodes.clear();
    embedNames.clear();
    tableHeads.clear();
    params.keywordRules.clear();
    importedResults.clear();
    sketchRenderer.reset();
    for (const std::shared_ptr<Shape3D>& overlay : {frameOverlay, rebarOverlay, markOverlay})
        if (overlay && overlay->outline)
            overlay->outline->clear();
    keywordLists.clear();
    if (reverseModelHooks().refreshParsingDialog)
        reverseModelHooks().refreshParsingDialog();
}

namespace {

// A live object of the buildings (members and their parts, two levels below a floor) with that
// file id, other than in the given building; null when there is none.
std::shared_ptr<BaseObject> objectWithFileId(const ObjectManager& manager, int32_t id, const BaseObject* besideFloor)
{
    for (const std::shared_ptr<BuildingRecord>& building : manager.buildings)
        for (const std::shared_ptr<BaseObject>& floor : building->floors) {
            if (!floor || floor.get() == besideFloor)
                continue;
            for (const std::shared_ptr<BaseObject>& child : floor->getChildren()) {
                if (!child || child->isRemoved())
                    continue;
                if (int32_t(child->fileId) == id)
                    return child;
                for (const std::shared_ptr<BaseObject>& part : child->getChildren())
                    if (part && !part->isRemoved() && int32_t(part->fileId) == id)
                        return part;
            }
        }
    return nullptr;
}

}  // namespace

bool ParmTabSearchProssor::saveMatches(ArchiveWriter& w) const
{
    bool any = false;
    for (const DwgDraw_SingleSubPlate* sheet : sheets)
        any = any || (sheet && sheet->revModel);
    if (!any)
        return false;
    w.writeInt(int64_t(sheets.size()));
    for (const DwgDraw_SingleSubPlate* sheet : sheets) {
        const bool matched = sheet->revModel && sheet->matchedObject;
        w.writeInt(matched ? int64_t(sheet->matchedObject->runtimeId) : 0);
        w.writeBool(sheet->revModel != nullptr);
        if (!sheet->revModel)
            continue;
        for (float f : {sheet->revModelPosition.x, sheet->revModelPosition.y, sheet->revModelPosition.z})
            w.writeFloat(f);
        w.writeQuaternion(sheet->revModelOrientation);
        // The sheet's own drawing (a placeholder model has it nowhere else), as a block.
        w.writeBool(sheet->sheetGraph != nullptr);
        if (sheet->sheetGraph) {
            ArchiveWriter drawing;
            sheet->sheetGraph->save(drawing);
            w.writeBlock(drawing);
        }
    }
    return true;
}

void ParmTabSearchProssor::loadMatches(Loader& l)
{
    struct Stored {
        int32_t id = 0;
        bool pose = false;
        VORN::Vector3 position;
        VORN::Quaternion orientation;
        std::shared_ptr<StrReferenceGraph> drawing;
    };
    int32_t count = 0;
    if (!l.readInt(count) || count < 0 || size_t(count) != sheets.size())
        return;
    std::vector<Stored> stored(sheets.size());
    for (Stored& s : stored) {
        if (!l.readInt(s.id) || !l.readBool(s.pose))
            return;
        if (!s.pose)
            continue;
        float v[7];
        for (float& f : v)
            if (!l.readFloat(f) || !std::isfinite(f))
                return;
        s.position = VORN::Vector3(v[0], v[1], v[2]);
        s.orientation = VORN::Quaternion(v[6], v[3], v[4], v[5]);
        bool hasDrawing = false;
        if (!l.readBool(hasDrawing))
            return;
        if (!hasDrawing)
            continue;
        std::string bytes;
        if (!l.readString(bytes))
            return;
        try {
            auto drawing = std::make_shared<StrReferenceGraph>();
            Loader block(std::move(bytes));
            drawing->load(block, kArchiveVersion);
            s.drawing = std::move(drawing);
        } catch (const LoaderError&) {
            // A drawing that does not read back is left out; the rest of the sheet stays.
        }
    }
    for (size_t i = 0; i < sheets.size(); ++i) {
        sheets[i]->storedMatchId = stored[i].id;
        sheets[i]->storedPoseRead = stored[i].pose;
        if (stored[i].pose) {
            sheets[i]->revModelPosition = stored[i].position;
            sheets[i]->revModelOrientation = stored[i].orientation;
        }
        if (stored[i].drawing && !sheets[i]->sheetGraph)
            sheets[i]->sheetGraph = std::move(stored[i].drawing);
    }
}

int32_t ParmTabSearchProssor::relinkModels(ObjectManager& manager)
{
    int32_t linked = 0;
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (sheet->revModel || sheet->uniqueId == 0)
            continue;
        if (sheet->result)
            sheet->result->sheetKey = int64_t(sheet->uniqueId);
        for (const std::shared_ptr<BuildingRecord>& building : manager.buildings) {
            for (const std::shared_ptr<BaseObject>& floor : building->floors) {
                for (const std::shared_ptr<BaseObject>& child : floor->children) {
                    if (!child || child->isRemoved() || uint64_t(child->uniqueId) != sheet->uniqueId)
                        continue;
                    const uint32_t flag = child->getTypeFlag();
                    if (flag != VirtualRevModel::kTypeFlag && flag != Plate::kTypeFlag)
                        continue;
                    sheet->revModel = child;
                    // A slab model shows the sheet's drawing it was given at generation.
                    if (sheet->sheetGraph && flag != VirtualRevModel::kTypeFlag && !child->referenceGraph)
                        child->referenceGraph = sheet->sheetGraph;
                    // A file without the generated pose: the model's pose as read stands for it,
                    // so that unmatching does not send it to the origin.
                    if (!sheet->storedPoseRead) {
                        sheet->revModelPosition = child->getPosition();
                        sheet->revModelOrientation = child->getOrientation();
                    }
                    if (!child->drawingResult)
                        child->drawingResult = sheet->result;
                    ++linked;
                    break;
                }
                if (sheet->revModel)
                    break;
            }
            if (sheet->revModel)
                break;
        }
    }
    // The matches the file kept: the model keeps the pose it was read with (the matched one).
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        const int32_t id = sheet->storedMatchId;
        sheet->storedMatchId = 0;
        sheet->storedPoseRead = false;
        if (id == 0 || !sheet->revModel || sheet->matchedObject || sheet->revModel->isRemoved())
            continue;
        const std::shared_ptr<BaseObject> modelFloor = sheet->revModel->getOwner().lock();
        const std::shared_ptr<BaseObject> position = objectWithFileId(manager, id, modelFloor.get());
        if (!position)
            continue;
        sheet->matchedObject = position;
        if (reverseModelMarksMatch(sheet->revModel->getTypeFlag()))
            sheet->revModel->setFlag10000Recursive(true, true);
        position->setOptionBits5(false);
    }
    return linked;
}

}  // namespace zel
