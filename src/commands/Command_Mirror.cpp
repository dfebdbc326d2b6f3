#include "commands/Command_Mirror.h"

#include <algorithm>
#include <set>

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "command/CommandText.h"
#include "commands/EditUndoRun.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "model/CreateUndo2.h"
#include "model/ObjectFactory.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr uint32_t kSupportKinds[] = {0x200, 0x4000, 0x8000, 0x2000};

bool isSupportKind(uint32_t flag)
{
    for (uint32_t kind : kSupportKinds)
        if (flag == kind)
            return true;
    return false;
}

void hideMirrorPreview()
{
    CommandManager* manager = commandManager();
    if (!manager || manager->previewPool.empty() || !manager->previewPool[0])
        return;
    Shape3D& shape = *manager->previewPool[0];
    shape.setVisible(false);
    if ((shape.lineStyle & 0xF) != 6) {
        shape.lineStyle = (shape.lineStyle & ~0xF) | 6;
        shape.applyColourClassRenderQueue();
    }
}

void refreshPanelFlags(subPlate& panel)
{
    panel.steps.dimensionsDirty = 1;
    panel.needsRefresh = 1;
    panel.markRenderDataDirty();
}

}  // namespace

Command_Mirror::Command_Mirror()
{
    keyword = "mirror";
    title = "镜像";
    prompts = {"请选择要镜像的物体  ", "请选择或者输入镜像基准线第一个点  ", "请选择或者输入镜像基准线第二个点  ",
               "是否保留原物体？ [ 保留（Y） / 删除 （N）] ： <Y> ",
               "是否要同步镜像板周边的梁、墙、柱等构件（当重布钢筋时需要用这些构件的数据计算出筋，自动添加的构件有可能会过多，"
               "建议手动选择）？ [ 同步镜像（Y） / 不镜像 （N）] ： <N> "};
    acceptKinds = 0x8E300;
}

Command_Mirror::~Command_Mirror() = default;

bool Command_Mirror::mirrorPlane(const Vector3& first, const Vector3& second, VORN::Plane& plane)
{
    Vector3 d(second.x - first.x, 0, second.z - first.z);
    const float length = d.length();
    if (!(length >= 0.01f))
        return false;
    d = d / length;
    const Vector3 n = d.crossProduct(Vector3::UNIT_Y);
    plane = VORN::Plane(n, Vector3(first.x, 0, first.z));
    return true;
}

void Command_Mirror::onClick()
{
    const int position = stepPosition();
    if (position == 0) {
        Command_ObjectRelevant::onClick();
        return;
    }
    CommandHost* host = commandHost();
    if (!host || (position != 1 && position != 2))
        return;
    (position == 1 ? firstPoint : secondPoint) = host->cursorPoint();
    nextStep();
}

bool Command_Mirror::acceptsInput(const std::string& text)
{
    const int position = stepPosition();
    if (position == 1 || position == 2)
        return parseCoordinateList(text, !text.empty() && text.front() == '@').valid;
    if (position == 3 || position == 4)
        return text.empty() || text == "y" || text == "n";
    return false;
}

void Command_Mirror::onInput(const std::string& text)
{
    const int position = stepPosition();
    if (position < 1) {
        Command_ObjectRelevant::onInput(text);
        return;
    }
    if (position == 1 || position == 2) {
        CommandHost* host = commandHost();
        const PointInput input = parsePointInput(text, firstPoint, host ? host->cursorPoint() : firstPoint);
        if (!input.valid) {
            reportInvalidInput();
            return;
        }
        (position == 1 ? firstPoint : secondPoint) = input.point;
        if (host)
            host->setCapturePoint(input.point);
        nextStep();
        return;
    }
    if (position == 3) {
        keepOriginals = text.empty() || text == "y";
        gatherLinkedMembers();
        if (linkedMembers.empty())
            step = nextStepIndex();
        nextStep();
        return;
    }
    if (position == 4) {
        if (text == "y")
            plainObjects.insert(plainObjects.end(), linkedMembers.begin(), linkedMembers.end());
        nextStep();
    }
}

void Command_Mirror::gatherLinkedMembers()
{
    std::set<const BaseObject*> selected, candidates;
    std::vector<std::shared_ptr<BaseObject>> candidateList;
    for (const auto& object : plainObjects) {
        if (!object)
            continue;
        const uint32_t flag = object->getTypeFlag();
        std::shared_ptr<BaseObject> region;
        if (flag == Plate::kTypeFlag)
            region = object;
        else if (flag == subPlate::kTypeFlag)
            region = object->getOwner().lock();
        else if (isSupportKind(flag)) {
            selected.insert(object.get());
            continue;
        }
        if (!region)
            continue;
        SearchResult* result = region->getSearchResult();
        if (!result)
            continue;
        std::vector<std::shared_ptr<SearchResult>> linked;
        for (const auto& u : result->linkedResults()) {
            if (!u)
                continue;
            if (u->kind == 3) {
                linked.push_back(u);
                for (const auto& w : u->linkedResults())
                    if (w && (w->kind == 1 || w->kind == 2 || w->kind == 8))
                        linked.push_back(w);
            } else if (u->kind == 1 || u->kind == 2 || u->kind == 8) {
                linked.push_back(u);
            }
        }
        for (const auto& l : linked)
            for (const auto& model : l->liveModels())
                if (model && isSupportKind(model->getTypeFlag()) && candidates.insert(model.get()).second)
                    candidateList.push_back(model);
    }
    linkedMembers.clear();
    for (const auto& c : candidateList)
        if (!selected.count(c.get()))
            linkedMembers.push_back(c);
}

void Command_Mirror::prepareStep()
{
    const int position = stepPosition();
    if (position == 1 || position == 2) {
        if (CommandHost* host = commandHost())
            host->enterPointPick();
        return;
    }
    Command_ObjectRelevant::prepareStep();
    if (position == 3 || position == 4)
        if (CommandHost* host = commandHost())
            host->setInteractionMode(0x200);
}

void Command_Mirror::onMouseMove()
{
    if (stepPosition() != 2 || selectionCopyEmpty())
        return;
    CommandHost* host = commandHost();
    CommandManager* manager = commandManager();
    if (host && manager)
        manager->showPreviewSegment(firstPoint, host->cursorPoint(), 0, 6);
}

void Command_Mirror::nextStep()
{
    const int position = stepPosition();
    if (position == 1) {
        for (const auto& object : plainObjects)
            if (object) {
                object->setRebarFlag10Recursive(false);
                movingObjects.push_back(object);
            }
        consolePrint(" 已选择基准点 ： " + formatPlanPoint(firstPoint), kConsoleHint, kConsoleBlack);
    } else if (position == 2) {
        consolePrint(" 已选择第二个基准点 ： " + formatPlanPoint(secondPoint), kConsoleHint, kConsoleBlack);
        VORN::Plane plane;
        if (!mirrorPlane(firstPoint, secondPoint, plane)) {
            consolePrint(" 两个点距离太近，请重新选择 ", kConsoleHint, kConsoleBlack);
            step = previousStep();
            return;
        }
    } else if (position == 4) {
        mirrorObjects(keepOriginals);
    }
    Command_Base::nextStep();
}

void Command_Mirror::mirrorObjects(bool keep)
{
    VORN::Plane plane;
    if (!mirrorPlane(firstPoint, secondPoint, plane))
        return;
    EditUndoRun run;
    run.recorded = true;  // every record of this command is closed
    recordRefreshUndo(run.group, false);
    if (CommandHost* host = commandHost())
        host->clearSelection(false);

    if (keep) {
        for (auto& object : plainObjects) {
            if (!object)
                continue;
            auto owner = object->owner.lock();
            auto copy = owner ? makeObjectByType(object->getTypeFlag()) : nullptr;
            if (!copy)
                continue;
            owner->addChild(copy);
            copy->copyFrom(*object);
            if (copy->getTypeFlag() == Plate::kTypeFlag) {
                static_cast<Plate&>(*copy).markSplitDisplayDirty();
                for (subPlate* panel : copy->childrenOfType<subPlate>())
                    refreshPanelFlags(*panel);
            } else if (copy->getTypeFlag() == subPlate::kTypeFlag) {
                refreshPanelFlags(static_cast<subPlate&>(*copy));
            }
            BaseObject* plain = copy.get();
            std::weak_ptr<BaseObject> weakOwner = owner;
            auto* record = CreateUndo2::make(copy, [plain] { plain->setRemoved(true, true, false); },
                                             [plain] { plain->setRemoved(false, true, false); });
            record->setCleanup([plain, weakOwner] {
                auto holder = weakOwner.lock();
                if (holder && plain->isRemoved() && plain->owner.lock() == holder)
                    holder->removeChild(plain, true);
            });
            run.place(record);
            if (!copy->isRemoved()) {
                copy->updateCollisionData();
                for (const auto& child : copy->getChildren())
                    if (child)
                        child->updateCollisionData();
                copy->updateCollisionDataEx();
                for (const auto& child : copy->getChildren())
                    if (child)
                        child->updateCollisionDataEx();
            }
            object = copy;
            movingObjects.push_back(copy);
        }
    }

    std::vector<BaseObject*> floors;
    for (const auto& object : plainObjects) {
        if (!object)
            continue;
        for (auto owner = object->getOwner().lock(); owner; owner = owner->getOwner().lock())
            if (owner->getTypeFlag() == FloorLayer::kTypeFlag) {
                if (std::find(floors.begin(), floors.end(), owner.get()) == floors.end())
                    floors.push_back(owner.get());
                break;
            }
    }
    std::vector<std::shared_ptr<BPCSearch>> searches;
    for (BaseObject* floor : floors)
        if (auto* layer = dynamic_cast<FloorLayer*>(floor); layer && layer->search) {
            auto search = layer->search;
            searches.push_back(search);
            run.place(FillValueUndo2::create([search] { search->rebuildLinks(); }, false));
        }
    for (const auto& object : plainObjects) {
        if (!object)
            continue;
        object->mirror(plane);
        auto target = object;
        run.place(FillValueUndo2::create([target, plane] { target->mirror(plane); }, false));
    }
    for (const auto& search : searches)
        search->rebuildLinks();
}

void Command_Mirror::cancel()
{
    undoStackPopOpenRecords();
    Command_Base::cancel();
}

void Command_Mirror::end(bool completed)
{
    // The option bit cleared at the first point is set again, on the members and on their copies.
    for (const auto& object : movingObjects)
        if (object)
            object->setRebarFlag10Recursive(true);
    movingObjects.clear();
    Command_ObjectRelevant::end(completed);
    hideMirrorPreview();
    firstPoint = secondPoint = Vector3::ZERO;
    keepOriginals = false;
    linkedMembers.clear();
}

}  // namespace zel
