// The command "resetstiffener" (重布加强筋): the stiffener bars of the selected slab panels laid again, in one undo step.
#pragma once

#include "commands/Command_ResetBase.h"

namespace zel {

class Command_ResetStiffener final : public Command_ResetBase {
public:
    Command_ResetStiffener()
    {
        keyword = "resetstiffener";
        title = "重布加强筋";
    }
    void resetPanel(subPlate& panel, UndoBase*& undoGroup) override;
};

}  // namespace zel
