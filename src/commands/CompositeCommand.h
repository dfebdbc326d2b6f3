// The own steps of a command that is built from several input commands at once (line, closed
// outline, rectangle, boundary search). Every part is a whole command object of its own; the
// composite derives from this class first and from the parts after it, without virtual
// inheritance, so that one override of the composite serves every part: a part that ends or
// advances itself reaches the composite, which routes the call by its input mode. The command
// manager holds the composite through this base.
#pragma once

#include <memory>

#include "command/Command_Base.h"

namespace zel {

class Command_CompositeSteps : public Command_Base {
public:
    // The composite's own state (step, prompts, keyword), apart from those of its parts.
    Command_Base& own() { return *this; }
    const Command_Base& own() const { return *this; }
};

// Hands a composite to the registry through its own steps.
template <class Composite>
std::unique_ptr<Command_Base> compositeCommand(std::unique_ptr<Composite> command)
{
    return std::unique_ptr<Command_Base>(static_cast<Command_CompositeSteps*>(command.release()));
}

}  // namespace zel
