// The command "addrebar" (添加底筋): a bottom bar through the click, along the panel's X axis, or along Z while Ctrl is held.
#pragma once

#include <memory>
#include <string>

#include "command/Command_AddObjectBase.h"

namespace zel {

class GUI_CustomBuildInManager;

class Command_AddRebar final : public Command_AddObjectBase {
public:
    Command_AddRebar()
    {
        keyword = "addrebar";
        title = "添加底筋";
        prompts = {""};
    }
    void beginPlacement() override;
    void placeOnPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel) override;
};

}  // namespace zel
