// The command "erase" (删除): deletes the selection (whole objects, lines of bars and truss bars
// picked inside a bar group, and panel openings picked through their control points). Deleted
// objects are only flagged removed and live on in the undo records; one undo step brings
// everything back.
#pragma once

#include "command/Command_ObjectRelevant.h"

namespace zel {

class UndoBase;

class Command_Erase final : public Command_ObjectRelevant {
public:
    Command_Erase();

    void prepareStep() override;
    void nextStep() override;

    // Records, then deletes, the selection; the number of objects and picked lines deleted.
    int eraseSelection(UndoBase*& group);
};

}  // namespace zel
