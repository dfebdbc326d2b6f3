/*
 * Turns the current selection into closed undo records and then into deletions, in that order. The
 * step handler calls eraseSelection once at step 0, which walks bars, truss bars, plain objects
 * and panel outlines twice: first to chain a record for each onto one run, then to change them.
 * Both passes read the same selection copies and repeat the same whole-or-partial test, so nothing
 * may alter those copies or the geometry in between. Owners, walls and panels touched by the
 * deletion are flagged for refresh at the end.
 */
#include "commands/Command_Erase.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "command/CommandHost.h"
#include "commands/Command_ColumWallConvert.h"
#include "commands/EditUndoRun.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/VirtualObjectView.h"
#include "model/BaseObject.h"
#include "model/CreateUndo2.h"
#include "model/UndoRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/PanelUndoScope.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

// Only the counts are compared, so picked must hold each line index once. With a 3-line bar, 3
// picks remove the bar as an object and 2 picks only edit its shape.
bool wholeBar(RebarData& bar, const std::vector<int>& picked)
{
    return picked.size() == bar.getShape().lines.size();
}

// What removing lines changes in a bar.
struct BarLineState {
    // The shape alone is not enough for an undo: the base lines, their swapped flag and both end
    // types can change along with it, so they are saved and restored as one unit.
    MultiLine shape;
    SingleLineList baseLines;
    bool baseSwapped = false;
    int32_t startType = 1, endType = 1;
};

BarLineState barLineState(RebarData& bar)
{
    return {bar.getShape(), bar.baseLines, bar.baseSwapped, bar.endPoints[0].type, bar.endPoints[1].type};
}

// Counterpart of barLineState: writes back all five saved values, then marks the owner dirty so
// that it picks up the restored bar.
void setBarLineState(RebarData& bar, const BarLineState& state)
{
    bar.setShape(state.shape);
    bar.editBaseLines() = state.baseLines;
    bar.baseSwapped = state.baseSwapped;
    bar.endPoints[0].type = state.startType;
    bar.endPoints[1].type = state.endType;
    bar.markOwnerDirty();
}

// An empty path never counts as whole; without that test, zero picks on a truss without points
// would match and delete it.
bool wholeTruss(const walkingReinforcement& truss, const std::vector<int>& picked)
{
    return !truss.pathX.empty() && picked.size() == truss.pathX.size();
}

// Compares by address, so only the very same view object counts as listed.
bool listsView(const std::vector<std::shared_ptr<VirtualObjectView>>& list, const BaseObject* view)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& v) { return v.get() == view; });
}

}  // namespace

Command_Erase::Command_Erase()
{
    keyword = "erase";
    title = "删除";
    prompts = {"请选择要删除的物体  "};
    refuseKinds = 0x1000;
}

void Command_Erase::prepareStep()
{
    Command_ColumWallConvert::preparePlainSelection();
}

// The erase happens only when leaving step 0; the base class advances the command in every case.
// The local group starts null and is dropped afterwards, and an empty selection still prints a
// count of 0.
void Command_Erase::nextStep()
{
    if (stepPosition() == 0) {
        UndoBase* group = nullptr;
        const int count = eraseSelection(group);
        consolePrint(" 已删除  " + std::to_string(count) + "  个物体", kConsoleHint, kConsoleBlack);
    }
    Command_Base::nextStep();
}

// An empty selection returns 0 and leaves group untouched. A foreign open record only triggers a
// message: the deletion still goes ahead. Otherwise group receives the last record of the chain,
// so a caller can append to it.
int Command_Erase::eraseSelection(UndoBase*& group)
{
    if (selectionCopyEmpty())
        return 0;
    // A foreign open record would refuse every push of the erase.
    if (EditUndoRun::foreignOpenRecordNewest())
        consolePrint("当前操作尚未完成，本次删除无法记录撤销", kConsoleError, kConsoleBlack);
    EditUndoRun run;
    run.recorded = true;  // every record of the erase is closed
    run.group = group;
    recordRefreshUndo(run.group, false);

    auto& bars = selectionCopy.rebarParts;
    auto& trusses = selectionCopy.trussParts;
    // A named variable, not a structured binding: the lambdas below capture it.
    for (const auto& entry : bars) {
        const auto& bar = entry.first;
        const auto& picked = entry.second;
        if (!bar)
            continue;
        auto* batch = dynamic_cast<RebarBatch*>(bar->owner);
        if (wholeBar(*bar, picked)) {
            auto* record = CreateUndo2::make(nullptr, [bar] { bar->setRemoved(false, true); },
                                             [bar] { bar->setRemoved(true, true); });
            if (batch) {
                // The cleanup holds the batch by shared pointer, so the batch still exists when it
                // runs. It takes the bar out only if the bar is still flagged removed; after an
                // undo the flag is off and the bar stays.
                auto holder = std::static_pointer_cast<RebarBatch>(batch->shared_from_this());
                record->setCleanup([bar, holder] {
                    if (bar->removed)
                        holder->removeRebar(bar.get());
                });
            }
            run.place(record);
        } else {
            // Removing the first or last line also turns that end plain and may drop the lines
            // before hooks: those come back with the shape.
            RebarData* plain = bar.get();
            run.place(ModifyUndo2<BarLineState>::make([bar] { return barLineState(*bar); },
                                                      [plain](const BarLineState& state) { setBarLineState(*plain, state); },
                                                      BarLineState()));
        }
    }
    // A named variable, not a structured binding: the lambdas below capture it.
    for (const auto& entry : trusses) {
        const auto& truss = entry.first;
        const auto& picked = entry.second;
        if (!truss)
            continue;
        // wholeTruss reads pathX, so the geometry is brought up to date first. The deletion loop
        // does the same, which keeps both passes on the same branch.
        truss->updateGeometry();
        if (wholeTruss(*truss, picked)) {
            auto* record = CreateUndo2::make(nullptr, [truss] { truss->setRemoved(false); },
                                             [truss] { truss->setRemoved(true); });
            if (RebarBatch* batch = truss->owner) {
                auto holder = std::static_pointer_cast<RebarBatch>(batch->shared_from_this());
                record->setCleanup([truss, holder] {
                    if (truss->removed)
                        holder->removeWalkingReinforcement(truss.get());
                });
            }
            run.place(record);
        } else {
            walkingReinforcement* plain = truss.get();
            run.place(ModifyUndo2<TrussPath>::make([truss] { return truss->getPathPoints(); },
                                                   [plain](const TrussPath& path) { plain->setPathPoints(path); },
                                                   TrussPath()));
        }
    }

    // A set, so erasing several views of one wall adds the wall's records once. Only views found
    // in one of the wall's two view lists count.
    std::set<Wall_prefab3D*> walls;
    for (const auto& object : plainObjects) {
        if (!object)
            continue;
        if (object->getTypeFlag() == VirtualObjectView::kTypeFlag) {
            if (auto* wall = dynamic_cast<Wall_prefab3D*>(object->getOwner().lock().get()))
                if (listsView(wall->viewListA, object.get()) || listsView(wall->viewListB, object.get()))
                    walls.insert(wall);
        }
        BaseObject* plain = object.get();
        if (auto owner = object->owner.lock()) {
            // Held weakly so the record does not prolong the owner's life. The cleanup detaches
            // the object only if the owner still exists, the object is still removed and it still
            // belongs to that same owner; an object moved elsewhere is left alone.
            std::weak_ptr<BaseObject> weakOwner = owner;
            auto* record = CreateUndo2::make(object, [plain] { plain->setRemoved(false, true, true); },
                                             [plain] { plain->setRemoved(true, true, true); });
            record->setCleanup([plain, weakOwner] {
                auto holder = weakOwner.lock();
                if (holder && plain->isRemoved() && plain->owner.lock() == holder)
                    holder->removeChild(plain, true);
            });
            run.place(record);
        } else {
            // Without an owner there is no child list to leave, so this record needs no cleanup.
            run.place(CreateUndo2::make(object, [plain] { plain->setRemoved(false, true, true); },
                                        [plain] { plain->setRemoved(true, true, true); }));
        }
    }
    for (Wall_prefab3D* wall : walls) {
        auto self = std::static_pointer_cast<Wall_prefab3D>(wall->shared_from_this());
        run.place(wall->makeCallUndo([self] { self->refreshControlPoints(); }, false));
        run.place(FillValueUndo2::create([wall] { wall->raiseRegenerationFlag(); }, false));
        run.place(FillValueUndo2::create(
            [wall] {
                wall->updateCollisionData();
                for (const auto& child : wall->getChildren())
                    if (child)
                        child->updateCollisionData();
            },
            false));
        run.place(FillValueUndo2::create([wall] { wall->raiseFlags({6, 7}); }, false));
        // The state text has to be read before the views are flagged removed below, so that undo
        // restores the wall as it was.
        run.place(ModifyUndo2<std::string>::make([wall] { return wall->buildInStateText(); },
                                                 [wall](const std::string& text) { wall->restoreBuildInState(text); },
                                                 std::string()));
        wall->raiseRegenerationFlag();
    }
    for (const auto& [panel, lines] : outlineControlPoints) {
        if (!panel)
            continue;
        PanelUndoScope scope{};
        scope.outline = 1;
        // A null result means no new record, and the chain then keeps its current end.
        if (UndoBase* last = panel->recordStateUndo(run.group, scope))
            run.group = last;
    }
    // Runs after recording and before the first deletion. The loops below still read the selection
    // copies, so clearing must leave those intact.
    if (CommandHost* host = commandHost())
        host->clearSelection(false);
    group = run.group;

    // Bars and trusses add their picked lines, even when removed whole. Two plain objects, a fully
    // picked 4-line bar and one opening give 2 + 4 + 1 = 7.
    int count = static_cast<int>(plainObjects.size());
    for (const auto& [bar, picked] : bars) {
        if (!bar)
            continue;
        count += static_cast<int>(picked.size());
        // Must be tested before this bar's lines are removed, since removal changes the line count
        // it compares with.
        if (wholeBar(*bar, picked))
            bar->setRemoved(true, true);
        else
            bar->removeLines(std::vector<int32_t>(picked.begin(), picked.end()));
    }
    for (const auto& [truss, picked] : trusses) {
        if (!truss)
            continue;
        count += static_cast<int>(picked.size());
        truss->updateGeometry();
        if (wholeTruss(*truss, picked))
            truss->setRemoved(true);
        else
            truss->removeSegments(std::vector<int32_t>(picked.begin(), picked.end()));
    }
    for (const auto& object : plainObjects)
        if (object)
            object->setRemoved(true, true, true);
    for (const auto& [panel, lines] : outlineControlPoints) {
        if (!panel || !panel->outline)
            continue;
        // The boundary (line 0) is never erased this way.
        std::vector<int32_t> openings;
        // Stale indices are dropped as well: picks 0, 2 and 5 on an outline of 4 lines leave only
        // 2, and the count grows by 1.
        for (int32_t i : lines)
            if (i > 0 && static_cast<size_t>(i) < panel->outline->lines.size())
                openings.push_back(i);
        count += static_cast<int>(openings.size());
        panel->outline->removeLines(openings);
    }
    for (const auto& plate : ownerPlates)
        if (plate)
            plate->markSplitDisplayDirty();
    // These panels own erased items; they are flagged and queued only after the deletions, so the
    // update sees the final state.
    for (const auto& panel : ownerPanels)
        if (panel) {
            panel->steps.dimensionsDirty = 1;
            panel->needsRefresh = 1;
            queueObjectUpdate(*panel);
        }
    for (const auto& [panel, lines] : outlineControlPoints)
        if (panel)
            panel->markRenderDataDirty();
    // Requested once after all outlines have changed, because removing lines can shift the indices
    // that control points refer to.
    if (!outlineControlPoints.empty())
        if (CommandHost* host = commandHost())
            host->requestControlPointRebuild();
    return count;
}

}  // namespace zel
