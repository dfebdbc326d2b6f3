// The command "resetwalking" (重布桁架筋): the truss bars of the selected slab panels laid again, in one undo step.
#pragma once

#include "commands/Command_ResetBase.h"

namespace zel {

class Command_ResetWalking final : public Command_ResetBase {
public:
    Command_ResetWalking()
    {
        keyword = "resetwalking";
        title = "重布桁架筋";
    }
    void resetPanel(subPlate& panel, UndoBase*& undoGroup) override;
};

}  // namespace zel
