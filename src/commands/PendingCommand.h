// The run of a registered command whose work is not built yet: the start header, then the end.
#pragma once

#include "command/Command_Base.h"
#include "foundation/LogBase.h"

namespace zel {

inline void finishPendingRun(Command_Base& command)
{
    if (command.step == -1)
        consolePrint(command.headerText(), kConsoleHint, kConsoleBlack);
    command.end(false);
}

}  // namespace zel
