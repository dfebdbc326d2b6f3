/*
 * Keeps the commands in a keyword map and runs them as a stack whose top receives text, clicks and
 * mouse moves. The map owns the command objects through raw pointers; the stack and lastCommand
 * merely refer to them, so deleting a command must also deal with those references. Text and
 * clicks follow one path: the top command handles the input, is popped if that finished it, and
 * the prompt is then refreshed for whatever is on top. Registration has to come before keywords
 * can be resolved.
 */
#include "command/CommandManager.h"

#include "command/CommandHost.h"
#include "command/CommandRegistry.h"
#include "command/Command_AddObjectManager.h"
#include "command/Command_Base.h"
#include "foundation/LogBase.h"
#include "foundation/TextMarkup.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"

namespace zel {

CommandManager::CommandManager(CommandHost* hostWindow) : host(hostWindow) {}

// Deletes the commands without cancelling them, unlike clear(). After clear() the map is empty, so
// nothing is deleted twice.
CommandManager::~CommandManager()
{
    for (auto& [key, command] : commandMap)
        delete command;
    commandMap.clear();
    previewPool.clear();
    aliasMap.clear();
    activeCommands.clear();
    addObjectManager = nullptr;
    addObjectManagerOwned.reset();
}

void CommandManager::printHint(const std::string& text)
{
    consolePrint(text, kConsoleHint, kConsoleBlack);
}

void CommandManager::registerCommand(std::unique_ptr<Command_Base> command)
{
    if (!command)
        return;
    const std::string key = toLowerAscii(command->keyword);
    auto found = commandMap.find(key);
    // References to the old object are redirected or dropped before it is deleted: a running entry
    // continues with the new command, and lastCommand is forgotten.
    if (found != commandMap.end()) {
        // A later registration replaces the earlier one.
        for (auto& active : activeCommands)
            if (active == found->second)
                active = command.get();
        if (lastCommand == found->second)
            lastCommand = nullptr;
        delete found->second;
        found->second = command.release();
        return;
    }
    commandMap.emplace(key, command.release());
}

void CommandManager::registerCommands()
{
    // The map must be filled first, because the initialise loop below walks it. The add-object
    // manager is already set when the commands initialise.
    registerAllCommands(*this);
    addObjectManagerOwned = std::make_unique<Command_AddObjectManager>();
    addObjectManager = addObjectManagerOwned.get();
    addObjectManager->initialise();
    loadHotkeys();
    for (auto& [key, command] : commandMap)
        command->initialise();
    lastCommand = nullptr;
}

Command_Base* CommandManager::findCommand(const std::string& keyword) const
{
    auto found = commandMap.find(toLowerAscii(keyword));
    return found == commandMap.end() ? nullptr : found->second;
}

bool CommandManager::isFinished(const Command_Base& command)
{
    if (command.step == -1)
        return true;
    // The cast turns a negative position into a huge number, so it counts as finished as well.
    // With two prompts, positions 0 and 1 are still running and 2 is finished.
    return static_cast<size_t>(static_cast<unsigned>(command.stepPosition())) >= command.prompts.size();
}

// Looks at the top command only and pops at most one; a command underneath stays until it is on
// top itself.
void CommandManager::popIfFinished()
{
    if (!activeCommands.empty() && isFinished(*activeCommands.back()))
        activeCommands.pop_back();
}

void CommandManager::executeText(const std::string& typed)
{
    if (busy) {
        if (host)
            host->resetInput();
        return;
    }
    std::string text = toLowerAscii(typed);
    if (!text.empty()) {
        // The running command has first claim on the text, so an input it accepts is not taken for
        // an alias or keyword.
        const bool accepted = !activeCommands.empty() && activeCommands.back()->acceptsInput(text);
        if (!accepted) {
            // Aliases are resolved once: the target is looked up as a keyword, never as another
            // alias.
            auto alias = aliasMap.find(text);
            if (alias != aliasMap.end())
                text = toLowerAscii(alias->second);
            auto found = commandMap.find(text);
            // A command with mayNest 0 can start only on an empty stack; the running command then
            // stays active and the text is refused.
            if (found == commandMap.end() || (found->second->mayNest == 0 && !activeCommands.empty())) {
                printHint("参数错误，无法识别命令.....");
                refreshPrompt();
                return;
            }
            // Checked before the push, so a refused command reaches neither the stack nor
            // lastCommand.
            if (found->second->needsFloor && !floorReady()) {
                refreshPrompt();
                return;
            }
            activeCommands.push_back(found->second);
            lastCommand = found->second;
        }
    } else {
        // With a command running, empty text goes on to that command; only an idle stack brings
        // back lastCommand.
        if (activeCommands.empty() && lastCommand)
            activeCommands.push_back(lastCommand);
        if (activeCommands.empty())
            return;
    }
    // A command just started gets its own lower-cased keyword as its first input, even when an
    // alias was typed; a repeated one gets the empty text.
    activeCommands.back()->onInput(text);
    popIfFinished();
    refreshPrompt();
}

bool CommandManager::floorReady()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    // Floors that are only hidden are the commands' own case: they say how to show one.
    if (!objects || objects->buildings.empty() || objects->currentBuilding().floors.empty()) {
        consolePrint(kNoFloorText, kConsoleError, kConsoleBlack);
        return false;
    }
    return true;
}

void CommandManager::onClick()
{
    if (busy) {
        if (host)
            host->resetInput();
        return;
    }
    if (activeCommands.empty())
        return;
    activeCommands.back()->onClick();
    popIfFinished();
    refreshPrompt();
}

int CommandManager::cancelAll() { return cancelCommands(true); }

int CommandManager::cancelAllQuietly() { return cancelCommands(false); }

int CommandManager::cancelCommands(bool sayWhenIdle)
{
    if (busy) {
        if (host)
            host->resetInput();
        return 0;
    }
    // Taken before the loop empties the stack, as both the message and the return value need it.
    const int count = static_cast<int>(activeCommands.size());
    while (!activeCommands.empty()) {
        Command_Base* top = activeCommands.back();
        top->cancel();
        // The command may have been popped by a nested call already.
        if (!activeCommands.empty() && activeCommands.back() == top)
            activeCommands.pop_back();
    }
    if (count > 0 || sayWhenIdle)
        printHint("*取消*");
    refreshPrompt();
    return count;
}

void CommandManager::refreshPrompt()
{
    if (!activeCommands.empty()) {
        Command_Base* top = activeCommands.back();
        // The step is prepared before its prompt is read, so preparation can still affect the text
        // shown.
        top->prepareStep();
        if (host) {
            host->setPrompt(top->prompt());
            host->setNoCommand(false);
        }
        return;
    }
    // Running out of commands also ends the busy state, so input is accepted again.
    busy = false;
    if (host) {
        host->setPrompt(std::string());
        host->restoreIdleState();
        host->setNoCommand(true);
    }
}

// The add-object manager sees mouse moves only while some command is active.
void CommandManager::onMouseMove()
{
    if (activeCommands.empty())
        return;
    activeCommands.back()->onMouseMove();
    if (addObjectManager)
        addObjectManager->onMouseMove();
}

void CommandManager::clear()
{
    previewPool.clear();
    std::vector<Command_Base*> running;
    // The stack is emptied before the cancel calls, so code they reach finds no active command.
    // Here the commands are cancelled bottom first, the reverse of cancelCommands.
    running.swap(activeCommands);
    for (Command_Base* command : running)
        command->cancel();
    // Every command releases its resources and listeners while all the others still exist;
    // deletion waits for a second loop.
    for (auto& [key, command] : commandMap) {
        command->releaseResources();
        command->listeners.clear();
    }
    if (addObjectManager)
        addObjectManager->releaseResources();
    addObjectManager = nullptr;
    addObjectManagerOwned.reset();
    for (auto& [key, command] : commandMap)
        delete command;
    commandMap.clear();
    lastCommand = nullptr;
}

}  // namespace zel
