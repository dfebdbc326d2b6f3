#include "command/CommandManager.h"

namespace zel {

void CommandManager::loadHotkeys() {}
bool CommandManager::writeHotkeyFile() { return false; }
void CommandManager::editHotkeyFile() {}
std::string CommandManager::hotkeyFilePath() const { return hotkeyPath; }

}  // namespace zel
