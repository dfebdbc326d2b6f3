// The command "addwalking" (添加桁架筋): a truss bar through the click, in the panel's truss direction.
#pragma once

#include <memory>
#include <string>

#include "command/Command_AddObjectBase.h"

namespace zel {

class GUI_CustomBuildInManager;

class Command_AddWalking final : public Command_AddObjectBase {
public:
    Command_AddWalking()
    {
        keyword = "addwalking";
        title = "添加桁架筋";
        prompts = {""};
    }
    void beginPlacement() override;
    void placeOnPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel) override;
};

}  // namespace zel
