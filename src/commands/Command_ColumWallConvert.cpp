/*
 * Swaps selected walls and columns into each other's type when the selection step is left. It
 * first collects the members that qualify without changing anything, then asks for confirmation,
 * clears the undo history and handles the candidates one by one: the recognition result gets the
 * other kind, and the floor builds a new member from it. A candidate that cannot be rebuilt is put
 * back while the others go on. At the end the touched floors relink their results and their plates
 * find the support widths again.
 */
#include "commands/Command_ColumWallConvert.h"

#include <algorithm>
#include <set>
#include <vector>

#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"

namespace zel {

namespace {

// Together these two flags make up the 0x6000 that the command accepts in its selection, so the
// values must be changed in both places.
constexpr uint32_t kConvertWallFlag = 0x4000;
constexpr uint32_t kConvertColumnFlag = 0x2000;

bool convertAskOkCancel(const std::string& text)
{
    os::MessageBoxRequest ask;
    ask.text = text;
    ask.caption = "警告";
    ask.buttons = os::MessageBoxButtons::OkCancel;
    ask.icon = os::MessageBoxIcon::Warning;
    return os::showMessageBox(ask) == os::MessageBoxAnswer::Ok;
}

// A member that can be converted: cast in place, on a floor with a recognition store, built from
// a visible result of a wall (kind 2) or a column (kind 1).
struct ConvertCandidate {
    // Shared ownership keeps the old member alive until the run is over, even after it leaves the
    // selection; floor is a plain pointer and must outlive the run.
    std::shared_ptr<BaseObject> member;
    FloorLayer* floor = nullptr;
    std::shared_ptr<SearchResult> result;
    bool wall = false;
};

bool convertCandidateFor(const std::shared_ptr<BaseObject>& member, bool wall, ConvertCandidate& out)
{
    auto* floor = dynamic_cast<FloorLayer*>(member->getOwner().lock().get());
    if (!floor || floor->getTypeFlag() != FloorLayer::kTypeFlag || !floor->search)
        return false;
    std::shared_ptr<SearchResult> result = member->searchResult.lock();
    if (!result || result->hidden || result->kind != (wall ? 2 : 1))
        return false;
    // Written only once the checks have passed, so a refused member leaves out unchanged.
    out = {member, floor, std::move(result), wall};
    return true;
}

}  // namespace

void Command_ColumWallConvert::nextStep()
{
    // False means that cancel has already run, so the step must not be advanced as well.
    if (stepPosition() == 0 && !convertSelection())
        return;
    Command_ObjectRelevant::nextStep();
}

bool Command_ColumWallConvert::convertSelection()
{
    std::vector<std::shared_ptr<BaseObject>> walls, columns;
    for (const auto& object : plainObjects) {
        // A nonzero layerColours means the member is not cast in place; it is passed over without
        // a message.
        if (!object || object->layerColours != 0)
            continue;
        if (object->getTypeFlag() == kConvertWallFlag)
            walls.push_back(object);
        else if (object->getTypeFlag() == kConvertColumnFlag)
            columns.push_back(object);
    }
    // Everything is checked before the history goes: with nothing to convert it stays.
    std::vector<ConvertCandidate> candidates;
    for (const auto& wall : walls)
        if (ConvertCandidate c; convertCandidateFor(wall, true, c))
            candidates.push_back(std::move(c));
    for (const auto& column : columns)
        if (ConvertCandidate c; convertCandidateFor(column, false, c))
            candidates.push_back(std::move(c));
    // Returning true lets the command end normally, with no warning box.
    if (candidates.empty())
        return true;

    CommandHost* host = commandHost();
    // Shared way out of both questions. It runs before the first change, so only the selection is
    // dropped.
    auto refuse = [&] {
        plainObjects.clear();
        if (host)
            host->clearSelection(false);
        cancel();
        return false;
    };
    if (!walls.empty() && !columns.empty() &&
        !convertAskOkCancel("既选择了墙又选择了柱，是否分别将他们转换成另一个类型？"))
        return refuse();
    if (!convertAskOkCancel("本操作涉及大量数据变动及相互关系变动，将无法撤销，并且会清空所有其他已有的可撤销数据，请先保存项目！\n是否继续？"))
        return refuse();
    // The conversion writes no undo records, so the old history is dropped once the user has
    // agreed and before any result changes.
    if (UndoStack* undo = UndoStack::getSingletonPtr())
        undo->clear();

    std::vector<FloorLayer*> floors;
    int converted = 0;
    bool failed = false;
    for (ConvertCandidate& c : candidates) {
        const std::shared_ptr<SearchResult>& r = c.result;
        const int32_t oldKind = r->kind;
        // A wall's result goes from kind 2 to 1, a column's from 1 to 2. When the change is
        // refused nothing else has been touched yet, so there is nothing to put back.
        if (!c.floor->search->changeResultKind(r, c.wall ? 1 : 2)) {
            failed = true;
            continue;
        }
        // The old member leaves the result's list and the result its detail state, so that the
        // floor builds the new kind; all of it comes back when nothing can be built.
        const std::vector<std::weak_ptr<BaseObject>> oldLinks = r->modelLinks;
        const bool oldPrefab = r->prefab;
        const uint8_t oldShapeFlag = r->model ? r->model->layerColours : 0;
        // Removes just the link to this member; links to other members and expired ones stay.
        std::erase_if(r->modelLinks, [&](const std::weak_ptr<BaseObject>& link) { return link.lock() == c.member; });
        r->prefab = false;
        if (r->model)
            r->model->setDetailFlag(0);
        std::shared_ptr<BaseObject> made;
        // An exception is treated like a null result, so the restoration below runs in both cases
        // and the loop goes on.
        try {
            made = c.wall ? std::shared_ptr<BaseObject>(c.floor->makeColumnFromResult(r))
                          : c.floor->makeWallFromResult(r, kConvertWallFlag);
        } catch (...) {
            made = nullptr;
        }
        if (!made) {
            // The kind goes back first and the saved fields after it, so the saved values have the
            // last word.
            c.floor->search->changeResultKind(r, oldKind);
            r->modelLinks = oldLinks;
            r->prefab = oldPrefab;
            if (r->model)
                r->model->setDetailFlag(oldShapeFlag);
            failed = true;
            continue;
        }
        made->setDetailFlag(0);
        // The old member is removed only now that its replacement exists; a failed build therefore
        // never loses it.
        c.member->setRemoved(true, false, false);
        ++converted;
        if (std::find(floors.begin(), floors.end(), c.floor) == floors.end())
            floors.push_back(c.floor);
    }
    // Done once per floor after all conversions, so the plates see the final set of walls and
    // columns.
    for (FloorLayer* floor : floors) {
        floor->search->rebuildLinks();
        for (Plate* region : floor->childrenOfType<Plate>())
            if (!region->isRemoved())
                region->findSupportWidths();
    }
    // The replaced members are gone: the selection must not keep them.
    if (converted > 0 && host)
        host->clearSelection(false);
    // One box stands for all failures; members already converted stay converted, and the count
    // below covers successes only.
    if (failed) {
        os::MessageBoxRequest box;
        box.text = "转换失败，可能产生数据错误，请关闭软件后重新打开再试？";
        box.caption = "警告";
        box.icon = os::MessageBoxIcon::Warning;
        os::showMessageBox(box);
    }
    consolePrint(" 已转换  " + std::to_string(converted) + "  个物体   ", kConsoleHint, kConsoleBlack);
    return true;
}

}  // namespace zel
