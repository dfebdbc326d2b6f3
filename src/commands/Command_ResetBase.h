// The base of the bar-reset commands: in the model phase, the selected slab regions (their
// panels) and slab panels record their state in one undo step and lay the kind's bars again.
#pragma once

#include <string>

#include "command/Command_Base.h"

namespace zel {

class UndoBase;
class subPlate;

class Command_ResetBase : public Command_Base {
public:
    void onInput(const std::string& text) override;
    void onClick() override {}
    void prepareStep() override {}
    // Records the panel's bars of the kind into the group and asks it to lay them again.
    virtual void resetPanel(subPlate& panel, UndoBase*& undoGroup) = 0;
};

}  // namespace zel
