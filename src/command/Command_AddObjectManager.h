// The shared add-object manager: created by the command manager after the registered commands,
// never registered under a keyword and never on the active stack. The main window calls its
// onMouseMove every frame after the top command's; the add-object commands fill it.
#pragma once

#include <map>
#include <memory>

#include "command/Command_Base.h"

namespace zel {

class BaseObject;

class Command_AddObjectManager : public Command_Base {
public:
    Command_AddObjectManager();
    ~Command_AddObjectManager() override;

    void onClick() override {}
    void onInput(const std::string& /*text*/) override {}
    void prepareStep() override {}
    void onMouseMove() override {}

    // True when the open group of the main window holds a slab panel (and then sets the edit
    // plane of the add-object commands from the shown floor layer).
    bool preparePanelEdit();

    // The objects the add-object commands edited, by address; the slab tool bar visits them
    // after an undo.
    std::map<const BaseObject*, std::shared_ptr<BaseObject>> editedObjects;
};

}  // namespace zel
