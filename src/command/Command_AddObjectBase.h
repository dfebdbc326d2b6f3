// The base of the commands that put single items into the opened slab panels (rings, lifting
// points, water stops, cable boxes, bottom bars, stiffeners, truss bars). A run arms the shared
// add-object manager; each click at the accept step places one item on the first open panel that
// contains the click, and the command stays at that step until ESC.
#pragma once

#include <memory>
#include <string>

#include "command/Command_Base.h"

namespace zel {

class BaseObject;
class Command_AddObjectManager;
class UndoBase;

class Command_AddObjectBase : public Command_Base {
public:
    void initialise() override;
    void releaseResources() override;
    // At the accept step: places an item at the cursor.
    void onClick() override;
    // At the start: refuses without an open slab panel, else arms the placement.
    void onInput(const std::string& text) override;
    void prepareStep() override {}
    void cancel() override;
    void end(bool completed) override;
    // The manager's prompt.
    std::string prompt() override;

    // Arms the manager and puts the main window into placement (0x400000) with work-plane
    // tracking.
    virtual void beginPlacement();
    // Offers the click to the open slab panels in order; the first that contains it receives
    // the item. True when one did.
    virtual bool placeAtCursor(UndoBase*& undoGroup);
    // The kind's item on the panel, at the manager's placement point (panel coordinates).
    virtual void placeOnPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel) = 0;
    // Disarms the manager and puts the main window back into plain selection.
    virtual void finishPlacement();

    Command_AddObjectManager* manager = nullptr;
    int acceptStep = 0;

protected:
    // The step position that starts a run; the kinds with typed steps share it.
    void startRun();
};

}  // namespace zel
