// The content of the command registry: every command of the program with its keyword, title,
// prompts and configuration, created in registration order.
#pragma once

namespace zel {

class CommandManager;

// Creates every command and registers it with the manager.
void registerAllCommands(CommandManager& manager);

}  // namespace zel
