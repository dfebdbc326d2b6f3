/*
 * Places repeated copies of a selection, keeping one floating copy as the last entry of several
 * parallel lists. Picking the base point makes the first floating copy; each target then checks it
 * with its hosts, moves it into place and makes another from the original sources. Every copy has
 * its own undo group: the first goes to the undo stack and each later one hangs under the group
 * before it, which is why copies may only be dropped from the back. A refused target replaces the
 * floating copy, and end() drops the one left over before it refreshes what was placed. The lists
 * of copies, groups and pushed marks must therefore grow and shrink together.
 */
#include "commands/Command_Copy.h"

#include <algorithm>
#include <utility>

#include "beam/Beam2.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "command/CommandText.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "layout/VirtualObjectView.h"
#include "model/BaseObject.h"
#include "model/CreateUndo2.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRecordText.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr uint32_t kStairPartFlag = 0x400;

// The built-in state of a host of item views, as text, and its restore.
std::string hostItemState(BaseObject& host)
{
    // Walls and beams have their own text for built-in items; any other host is saved as a whole
    // object.
    if (auto* wall = dynamic_cast<Wall_prefab3D*>(&host))
        return wall->buildInStateText();
    if (auto* beam = dynamic_cast<Beam2*>(&host))
        return beam->builtInsToText();
    return saveObjectToString(host);
}

// Must test the types in the same order as hostItemState, since each branch reads only the text
// format its counterpart wrote.
void restoreHostItemState(BaseObject& host, const std::string& text)
{
    if (auto* wall = dynamic_cast<Wall_prefab3D*>(&host))
        wall->restoreBuildInState(text);
    else if (auto* beam = dynamic_cast<Beam2*>(&host))
        beam->builtInsFromText(text);
    else
        loadObjectFromString(host, text);
}

void markCopyChanged(BaseObject& object)
{
    object.needsRefresh = 1;
    object.markRenderDataDirty();
}

void refreshPanel(subPlate& panel)
{
    // The marks are set before the panel is queued, so the update finds them in place.
    markCopyChanged(panel);
    panel.steps.dimensionsDirty = 1;
    queueObjectUpdate(panel);
}

// Drops the transient marks a copy took over from its selected source.
void clearSourceMarks(BaseObject& copy)
{
    copy.setRebarFlag10Recursive(false);
    // Bit 0x1 of the state flags decides whether the colour and highlight changes reach the
    // children too.
    const bool passesDown = (copy.stateFlags & 0x1) != 0;
    copy.removeColourFlags(0x8, passesDown);
    copy.displayFlags &= ~BaseObject::kShowHighlightLines;
    copy.updateVisibility();
    if (passesDown)
        for (const auto& child : copy.getChildren())
            if (child)
                child->setShowHighlightLines(false);
    if (copy.baseQueryMask & 0x40000000u)
        copy.queryMask &= ~0x20000000u;
    // Two separate passes: the copy and all its children get updateCollisionData before any of
    // them gets updateCollisionDataEx. A removed copy gets neither.
    if (!copy.isRemoved()) {
        copy.updateCollisionData();
        for (const auto& child : copy.getChildren())
            if (child)
                child->updateCollisionData();
        copy.updateCollisionDataEx();
        for (const auto& child : copy.getChildren())
            if (child)
                child->updateCollisionDataEx();
    }
}

}  // namespace

Command_Copy::Command_Copy()
{
    keyword = "copy";
    title = "复制";
    prompts = {"请选择要复制的物体  ", "请选择或者输入基准点  ", "请输入移动距离或者选择目标点 "};
    refuseKinds = 0x40014C2;
    keepOperableOnly = true;
    keepOwnedOnly = true;
    refusalText = "无法复制的物体（钢筋组、吊点、导入的图纸、子墙体等）";
}

Command_Copy::~Command_Copy() = default;

// Item views stay although the factory may have no maker for them, because makeFloatingCopy clones
// them itself. Null entries are dropped and counted as well.
int Command_Copy::removeUnsupported()
{
    const auto before = selectionCopy.objects.size();
    std::erase_if(selectionCopy.objects, [](const std::shared_ptr<BaseObject>& object) {
        if (!object)
            return true;
        const uint32_t flag = object->getTypeFlag();
        return flag != VirtualObjectView::kTypeFlag && !registeredObjectMaker(flag);
    });
    return static_cast<int>(before - selectionCopy.objects.size());
}

void Command_Copy::onInput(const std::string& text)
{
    // Enter on an empty line at the target step finishes the run through cancel(), which keeps the
    // copies already placed.
    if (stepPosition() == 2 && text.empty()) {
        cancel();
        return;
    }
    Command_Move::onInput(text);
}

void Command_Copy::onMouseMove()
{
    if (stepPosition() != 2 || selectionEmpty())
        return;
    CommandHost* host = commandHost();
    if (!host)
        return;
    const Vector3 cursor = host->cursorPoint();
    runGuarded(
        [&] {
            if (CommandManager* manager = commandManager())
                manager->showPreviewSegment(basePoint, cursor, 0, 6);
            if (objectCopies.empty())
                return;
            // The whole offset from the base point is passed each time, not the step since the
            // last mouse event. With base (1, 0, 0) and cursor (4, 0, 0) it is (3, 0, 0). Only the
            // last entry of each list moves; placed copies stay put.
            applyDisplacement(&barCopies.back(), &trussCopies.back(), nullptr, &objectCopies.back(),
                              &outlineCopies.back(), nullptr, nullptr, cursor - basePoint, false);
        },
        [this] { abandonRun(); });
}

void Command_Copy::nextStep()
{
    const int position = stepPosition();
    if (position < 1) {
        Command_Move::nextStep();
        return;
    }
    runGuarded(
        [&] {
            if (position == 1) {
                // The hosts are collected before placeCopy, which at this point has no floating
                // copy to place and only makes the first one, recording the hosts' undo on the
                // way.
                collectViewHosts();
                placeCopy();
                consolePrint(" 已选择基准点 ： " + formatPlanPoint(basePoint), kConsoleHint, kConsoleBlack);
                Command_Base::nextStep();
            } else if (position == 2) {
                placeCopy();
                consolePrint(" 已选择目标点 ： " + formatPlanPoint(targetPoint), kConsoleHint, kConsoleBlack);
                // Stepping back first makes the base nextStep land on the target step again, so
                // the command keeps asking for further targets.
                step = step - 1;
                Command_Base::nextStep();
            } else {
                Command_Base::nextStep();
            }
        },
        [this] { abandonRun(); });
}

// With two copies placed and one floating there are three groups, so placedCount() is 2 and the
// run ends as completed. With only the floating copy, the open records are discarded and the
// command is cancelled. undoRecorded is cleared on both paths because the run has by then been
// closed or discarded.
void Command_Copy::cancel()
{
    if (placedCount() > 0) {
        run.close();
        undoRecorded = false;
        end(true);
        return;
    }
    if (undoRecorded) {
        run.discard();
        undoRecorded = false;
    }
    Command_Base::cancel();
}

void Command_Copy::placeCopy()
{
    if (!objectCopies.empty()) {
        // The hosts asked before a refusing one have made their items already: each host's item
        // state is kept before it is asked, and put back when any host refuses.
        std::vector<std::pair<std::shared_ptr<BaseObject>, std::string>> kept;
        const ObjectList& copies = objectCopies.back();
        bool refused = false;
        // Entry j of the copies belongs to entry j of plainObjects. Sources that could not be
        // copied hold a null place, which is skipped here.
        for (size_t j = 0; j < copies.size() && j < plainObjects.size(); ++j) {
            const auto& copy = copies[j];
            if (!copy || !plainObjects[j])
                continue;
            // A host shared by several copied views is saved once, before its first view is tried,
            // so the text is its state before this whole placement.
            if (copy->getTypeFlag() == VirtualObjectView::kTypeFlag)
                if (auto host = copy->getOwner().lock();
                    host && std::none_of(kept.begin(), kept.end(), [&](const auto& k) { return k.first == host; }))
                    kept.emplace_back(host, hostItemState(*host));
            // An answer of 0 is a refusal, and one refusal rejects the whole copy, not just this
            // object.
            if (copy->applyControlPointEditUpwards(plainObjects[j].get(), copy.get()) == 0) {
                refused = true;
                break;
            }
        }
        if (refused) {
            for (auto it = kept.rbegin(); it != kept.rend(); ++it)
                restoreHostItemState(*it->first, it->second);
            refusePlacement();
            return;
        }
        // The floating copy may still stand at the last mouse position, so it is brought to the
        // exact target here before it counts as placed.
        applyDisplacement(&barCopies.back(), &trussCopies.back(), nullptr, &objectCopies.back(),
                          &outlineCopies.back(), nullptr, nullptr, targetPoint - basePoint, false);
        // The next floating copy starts on the sources again, so the displacement already applied
        // must start from zero as well.
        appliedDisplacement = Vector3::ZERO;
        for (const auto& copy : objectCopies.back())
            if (copy)
                copy->setRebarFlag10Recursive(true);
    }
    // The copy just placed stops being the last entry here, so later mouse moves no longer touch
    // it. The onMouseMove call then brings the new one to the cursor at once.
    makeFloatingCopy();
    onMouseMove();
}

void Command_Copy::refusePlacement()
{
    // The copy goes first, while its group is still listed. If that was the only group, the run's
    // open records are discarded too, and the new floating copy records everything afresh as the
    // first of the run. If copies were placed earlier, their records remain.
    dropLastCopy();
    if (copyGroups.empty()) {
        run.discard();
        undoRecorded = false;
    }
    consolePrint(" 复制的位置不合法，请尝试其他位置..... ", kConsoleHint, kConsoleBlack);
    makeFloatingCopy();
    onMouseMove();
}

void Command_Copy::makeFloatingCopy()
{
    // Each list gets its entry even when nothing of that kind is selected, because dropLastCopy
    // pops one entry from every list.
    barCopies.emplace_back();
    trussCopies.emplace_back();
    objectCopies.emplace_back();
    outlineCopies.emplace_back();

    // The chosen lines are not looked at: a bar with any part selected is copied whole. Bars whose
    // owner is no RebarBatch are skipped.
    for (const auto& [bar, lines] : selectionCopy.rebarParts) {
        auto* group = bar ? dynamic_cast<RebarBatch*>(bar->owner) : nullptr;
        if (!group)
            continue;
        auto made = group->addRebar(RebarKind::Plain);
        if (!made)
            continue;
        // The owner is set after copyFrom, so the new bar belongs to this batch whatever the
        // copying wrote. The line selection and active line taken from the source are cleared for
        // the same reason.
        made->copyFrom(*bar);
        made->setOwner(group);
        barCopies.back()[made] = {};
        made->setSelectedLines({});
        if (made->activeLine != -1) {
            made->activeLine = -1;
            made->markOwnerDirty();
        }
    }
    for (const auto& [truss, lines] : selectionCopy.trussParts) {
        RebarBatch* group = truss ? truss->owner : nullptr;
        if (!group)
            continue;
        auto made = group->addWalkingReinforcement();
        if (!made)
            continue;
        made->copyFrom(*truss);
        made->owner = group;
        group->markRenderDataDirty();
        trussCopies.back()[made] = {};
        made->setSelectedSegments({});
    }
    for (const auto& source : plainObjects) {
        std::shared_ptr<BaseObject> copy;
        if (source && source->getTypeFlag() == VirtualObjectView::kTypeFlag) {
            copy = VirtualObjectView::clone(std::static_pointer_cast<VirtualObjectView>(source));
        } else if (source) {
            // A source without a living owner gets no copy. The new object joins the source's
            // owner before it takes over the content, so it is already a child when copyFrom runs.
            auto owner = source->owner.lock();
            copy = owner ? makeObjectByType(source->getTypeFlag()) : nullptr;
            if (copy) {
                owner->addChild(copy);
                copy->copyFrom(*source);
            }
        }
        // Null is stored too, which keeps the positions equal to those in plainObjects; placeCopy
        // pairs the two lists by index.
        objectCopies.back().push_back(copy);
        if (copy)
            clearSourceMarks(*copy);
    }
    // Has to come before the loop below, which appends to the outlines that these records are to
    // bring back.
    recordOutlineUndo();
    for (const auto& [panel, indices] : outlineControlPoints) {
        if (!panel || !panel->outline)
            continue;
        auto& appended = outlineCopies.back()[panel];
        auto& lines = panel->outline->lines;
        for (int32_t u : indices) {
            if (u < 0 || static_cast<size_t>(u) >= lines.size())
                continue;
            // The index is noted before the line is added. With four lines and indices {1, 2}, the
            // appended ones are 4 and 5; the next copy of the same panel gets 6 and 7.
            appended.push_back(static_cast<int32_t>(lines.size()));
            // Copied by value first, so addLine is not handed a reference into the very list it
            // extends.
            const SingleLine copy = lines[static_cast<size_t>(u)];
            panel->outline->addLine(copy);
        }
        panel->markRenderDataDirty();
    }
    recordViewHostUndo(run, run.group == nullptr && copyGroups.empty());
    // Comes last because it closes this copy's group and clears run.group for the next one.
    recordCreationUndo();
}

void Command_Copy::recordOutlineUndo()
{
    // The refresh record is made only for the first copy of a run. Later copies find a group in
    // the list and add their records without it.
    if (copyGroups.empty() && !undoRecorded) {
        undoRecorded = recordRefreshUndo(run.group, true);
        run.recorded = undoRecorded && run.group;
    }
    const bool pushAllowed = copyGroups.empty();
    for (const auto& [panel, indices] : outlineControlPoints) {
        if (!panel || !panel->outline)
            continue;
        auto self = std::static_pointer_cast<subPlate>(panel->shared_from_this());
        // The shared pointer captured by the getter keeps the panel alive, while the setter uses
        // the plain pointer to the same panel.
        subPlate* plain = self.get();
        run.place(ModifyUndo2<MultiLine>::make([self] { return *self->outline; },
                                               [plain](const MultiLine& value) {
                                                   plain->setOutline(value);
                                                   plain->markRenderDataDirty();
                                               },
                                               MultiLine()),
                  pushAllowed);
    }
    undoRecorded = run.recorded;
}

void Command_Copy::recordCreationUndo()
{
    // Read before this copy's group is added to the list, so it is true for the first copy only.
    const bool pushAllowed = copyGroups.empty();
    // A named variable, not a structured binding: the lambdas below capture it.
    for (const auto& entry : barCopies.back()) {
        const auto& bar = entry.first;
        auto* group = dynamic_cast<RebarBatch*>(bar->owner);
        if (!group)
            continue;
        auto holder = std::static_pointer_cast<RebarBatch>(group->shared_from_this());
        auto* record = CreateUndo2::make(nullptr, [bar] { bar->setRemoved(true, true); },
                                         [bar] { bar->setRemoved(false, true); });
        // Takes the bar out of its batch only if it is in the removed state when the cleanup runs;
        // a bar that is in place stays. The captured holder keeps the batch alive until then.
        record->setCleanup([bar, holder] {
            if (bar->removed)
                holder->removeRebar(bar.get());
        });
        run.place(record, pushAllowed);
    }
    // A named variable, not a structured binding: the lambdas below capture it.
    for (const auto& entry : trussCopies.back()) {
        const auto& truss = entry.first;
        RebarBatch* group = truss->owner;
        if (!group)
            continue;
        auto holder = std::static_pointer_cast<RebarBatch>(group->shared_from_this());
        auto* record = CreateUndo2::make(nullptr, [truss] { truss->setRemoved(true); },
                                         [truss] { truss->setRemoved(false); });
        record->setCleanup([truss, holder] {
            if (truss->removed)
                holder->removeWalkingReinforcement(truss.get());
        });
        run.place(record, pushAllowed);
    }
    for (const auto& copy : objectCopies.back()) {
        if (!copy)
            continue;
        BaseObject* plain = copy.get();
        auto* record = CreateUndo2::make(copy, [plain] { plain->setRemoved(true, true, false); },
                                         [plain] { plain->setRemoved(false, true, false); });
        if (auto owner = copy->owner.lock()) {
            // The owner is held weakly, so the record does not keep it alive. The cleanup does
            // nothing when the owner is gone, when the copy has moved to another owner or when it
            // is not removed.
            std::weak_ptr<BaseObject> weakOwner = owner;
            record->setCleanup([plain, weakOwner] {
                auto holder = weakOwner.lock();
                if (holder && plain->isRemoved() && plain->owner.lock() == holder)
                    holder->removeChild(plain, true);
            });
        }
        run.place(record, pushAllowed);
    }
    undoRecorded = run.recorded;
    // For three copies the first group is pushed, the second becomes its child and the third a
    // child of the second, so undoing the first covers the whole chain.
    UndoBase* previous = copyGroups.empty() ? nullptr : copyGroups.back();
    const bool pushed = copyGroups.empty() && run.group != nullptr;
    if (previous && run.group)
        previous->addChild(run.group);
    // A null group is stored as well, so that the number of groups still equals the number of
    // copies, on which placedCount() relies.
    copyGroups.push_back(run.group);
    groupPushed.push_back(pushed);
    run.group = nullptr;
}

// Takes back the newest copy only. Bars, trusses and ordinary objects are just marked as removed
// and kept in the dropped lists until end() takes them out of their owners; item views are
// released at once.
void Command_Copy::dropLastCopy()
{
    if (objectCopies.empty())
        return;
    for (const auto& [bar, lines] : barCopies.back()) {
        droppedBars.push_back(bar);
        bar->setRemoved(true, true);
    }
    for (const auto& [truss, lines] : trussCopies.back()) {
        droppedTrusses.push_back(truss);
        truss->setRemoved(true);
    }
    for (const auto& copy : objectCopies.back()) {
        if (!copy)
            continue;
        if (copy->getTypeFlag() == VirtualObjectView::kTypeFlag) {
            VirtualObjectView::release(std::static_pointer_cast<VirtualObjectView>(copy));
        } else {
            droppedObjects.push_back(copy);
            copy->setRemoved(true, true, false);
        }
    }
    for (const auto& [panel, appended] : outlineCopies.back()) {
        if (!panel || !panel->outline)
            continue;
        {
            std::lock_guard<VORN::LightweightMutex> guard(panel->lock);
            // The appended lines are the last ones of the outline, so popping as many as were
            // added removes exactly this copy. With six lines of which two were appended, four
            // remain. The outline is never cut below two lines.
            auto& lines = panel->outline->lines;
            for (size_t k = 0; k < appended.size() && lines.size() > 2; ++k)
                lines.pop_back();
        }
        panel->markRenderDataDirty();
    }
    UndoBase* group = copyGroups.back();
    const bool pushed = groupPushed.back();
    copyGroups.pop_back();
    groupPushed.pop_back();
    // The first copy's group is on the stack and goes with the run's open records; a later one
    // hangs under the copy before it.
    if (group && !pushed) {
        // This group has already left the list, so back() is the copy before it. It must let go of
        // its child before the child is deleted, or it would keep a dangling pointer.
        if (!copyGroups.empty() && copyGroups.back())
            copyGroups.back()->removeChild(group);
        group->owned = 0;
        delete group;
    }
    barCopies.pop_back();
    trussCopies.pop_back();
    objectCopies.pop_back();
    outlineCopies.pop_back();
    appliedDisplacement = Vector3::ZERO;
}

// Clean-up for both outcomes; only a completed run refreshes the affected objects. The lists are
// cleared at the very end because the refresh and the removal of dropped parts still read them.
void Command_Copy::end(bool completed)
{
    // A failed step may have left a group half made: it is not on the stack, nor under a copy.
    if (run.group && !run.group->owned) {
        delete run.group;
        run.group = nullptr;
    }
    // Removes the floating copy, so from here on the lists hold placed copies only. It does
    // nothing when no copy was made.
    dropLastCopy();
    for (const auto& bar : droppedBars)
        if (auto* group = dynamic_cast<RebarBatch*>(bar->owner))
            group->removeRebar(bar.get());
    for (const auto& truss : droppedTrusses)
        if (truss->owner)
            truss->owner->removeWalkingReinforcement(truss.get());
    // Runs after dropLastCopy, so the objects of the floating copy are included along with those
    // of refused placements.
    for (const auto& object : droppedObjects) {
        object->hideRecursive();
        if (auto owner = object->owner.lock())
            owner->removeChild(object.get(), true);
    }
    if (completed) {
        for (const auto& plate : ownerPlates)
            if (plate)
                plate->markSplitDisplayDirty();
        for (const auto& panel : ownerPanels)
            if (panel)
                refreshPanel(*panel);
        for (const auto& copies : objectCopies)
            for (const auto& copy : copies) {
                if (!copy)
                    continue;
                const uint32_t flag = copy->getTypeFlag();
                // A copied region needs its split display and each of its panels refreshed, a
                // stair only its children with the part flag, and other kinds just themselves.
                if (flag == Plate::kTypeFlag) {
                    static_cast<Plate&>(*copy).markSplitDisplayDirty();
                    for (subPlate* panel : copy->childrenOfType<subPlate>())
                        refreshPanel(*panel);
                } else if (flag == subPlate::kTypeFlag) {
                    refreshPanel(static_cast<subPlate&>(*copy));
                } else if (flag == Stair::kTypeFlag) {
                    for (const auto& part : copy->getChildren())
                        if (part && part->getTypeFlag() == kStairPartFlag)
                            markCopyChanged(*part);
                } else {
                    markCopyChanged(*copy);
                }
            }
    }
    // Only the first copy's group can still be an unpushed root (its push was refused).
    if (!copyGroups.empty() && copyGroups.front() && !groupPushed.front() && !copyGroups.front()->owned)
        delete copyGroups.front();
    Command_Move::end(completed);
    copyGroups.clear();
    groupPushed.clear();
    barCopies.clear();
    trussCopies.clear();
    objectCopies.clear();
    outlineCopies.clear();
    droppedBars.clear();
    droppedTrusses.clear();
    droppedObjects.clear();
    if (CommandHost* host = commandHost())
        host->requestControlPointRebuild();
}

}  // namespace zel
