/*
 * Runs the shared life cycle of the placing commands: start, one placement per click, and cleanup.
 * The first input arms the add-object manager and steps on; each click then asks that manager
 * which open panel was hit and lets the subclass place its item there. Ending and cancelling both
 * go through finishPlacement, which undoes what beginPlacement and startRun set on the manager and
 * the host.
 */
#include "command/Command_AddObjectBase.h"

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "command/Command_AddObjectManager.h"
#include "model/BaseObject.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

constexpr uint32_t kAddPlacementMode = 0x400000;

// Closes the undo group of one placement on every way out.
struct PlacementUndoGuard {
    // A reference, so the destructor sees the group that the placement stored after the guard was
    // built. If it is still null, nothing is committed.
    UndoBase*& group;
    ~PlacementUndoGuard()
    {
        if (group)
            undoStackCommitOpenRecords();
    }
};

}  // namespace

void Command_AddObjectBase::initialise()
{
    manager = addObjectManager();
}

void Command_AddObjectBase::releaseResources()
{
    manager = nullptr;
}

void Command_AddObjectBase::startRun()
{
    // hasOpenPanel prints the error itself, so the run just ends here.
    if (!Command_AddObjectManager::hasOpenPanel()) {
        end(false);
        return;
    }
    beginPlacement();
    nextStep();
    if (CommandHost* host = commandHost())
        host->setIsolationLock(true);
}

void Command_AddObjectBase::onInput(const std::string& /*text*/)
{
    // Step -1 means not started; later input is ignored.
    if (step == -1)
        startRun();
}

void Command_AddObjectBase::onClick()
{
    if (stepPosition() != acceptStep)
        return;
    // Declared before the guard so that it outlives the guard's destructor.
    UndoBase* group = nullptr;
    PlacementUndoGuard guard{group};
    placeAtCursor(group);
}

void Command_AddObjectBase::cancel()
{
    finishPlacement();
    Command_Base::cancel();
}

void Command_AddObjectBase::end(bool completed)
{
    finishPlacement();
    Command_Base::end(completed);
}

std::string Command_AddObjectBase::prompt()
{
    return manager ? manager->prompt() : std::string();
}

void Command_AddObjectBase::beginPlacement()
{
    // The manager may be missing if it did not exist yet at initialise, so it is looked up again.
    if (!manager)
        manager = addObjectManager();
    if (manager) {
        manager->active = true;
        manager->follow = true;
        manager->outlineDirty = true;
        manager->outline.clear();
        manager->swapWithCtrl = false;
        manager->lastCtrl = false;
        if (manager->preview) {
            manager->preview->outline = std::make_shared<MultiLine>();
            manager->preview->setVisible(false);
        }
    }
    if (CommandHost* host = commandHost()) {
        host->restoreIdleState();
        host->setInteractionMode(kAddPlacementMode);
        host->clearCaptureList();
        host->setWorkPlaneTracking(true);
        host->clearSelection(false);
    }
}

bool Command_AddObjectBase::placeAtCursor(UndoBase*& undoGroup)
{
    if (!Command_AddObjectManager::hasOpenPanel() || !manager)
        return false;
    CommandHost* host = commandHost();
    if (!host)
        return false;
    for (const auto& object : host->openedGroup()) {
        if (!object || object->getTypeFlag() != subPlate::kTypeFlag)
            continue;
        // pickPanel also stores the placement point in this panel's frame, so it must succeed
        // before placeOnPanel runs. The loop stops at the first hit, giving one item per click.
        if (!manager->pickPanel(undoGroup, object))
            continue;
        placeOnPanel(undoGroup, object);
        auto& panel = static_cast<subPlate&>(*object);
        panel.needsRefresh = 1;
        panel.regenerateRequested = 1;
        panel.steps.dimensionsDirty = 1;
        panel.markRenderDataDirty();
        return true;
    }
    return false;
}

// The manager part assigns fixed values, so repeating it does no harm. Without a manager the host
// is still reset.
void Command_AddObjectBase::finishPlacement()
{
    if (manager) {
        manager->active = false;
        manager->follow = false;
        if (manager->preview)
            manager->preview->setVisible(false);
        manager->centreOffset = VORN::Vector3::ZERO;
        manager->lastCapturePoint = VORN::Vector3::ZERO;
        manager->placementPoint = VORN::Vector3::ZERO;
        manager->offsetKnown = false;
    }
    if (CommandHost* host = commandHost()) {
        host->setWorkPlaneTracking(false);
        host->setIsolationLock(false);
        host->restoreIdleState();
    }
    if (CommandManager* commands = commandManager())
        commands->busy = false;
}

}  // namespace zel
