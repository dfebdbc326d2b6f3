#include "command/CommandRegistry.h"

#include "command/CommandManager.h"

namespace zel {

void registerAllCommands(CommandManager& /*manager*/) {}

}  // namespace zel
