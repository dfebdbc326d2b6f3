// The command "resetrebar" (重布底筋): the bottom bars of the selected slab panels laid again, in one undo step.
#pragma once

#include "commands/Command_ResetBase.h"

namespace zel {

class Command_ResetRebar final : public Command_ResetBase {
public:
    Command_ResetRebar()
    {
        keyword = "resetrebar";
        title = "重布底筋";
    }
    void resetPanel(subPlate& panel, UndoBase*& undoGroup) override;
};

}  // namespace zel
