/*
 * Links the tool bars to the command registry and the main window. Each helper looks up its
 * singleton on every call and does nothing, or returns 0, when there is none, so the bars need no
 * checks of their own.
 */
#include "ui/ToolbarCommands.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "app/GraphicsSystem.h"
#include "command/CommandManager.h"
#include "command/Command_Base.h"
#include "ui/GUI_Main.h"

namespace zel {

void sendToolbarKeyword(const char* keyword)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->runCommand) {
        main->runCommand(keyword);
        return;
    }
    if (CommandManager* commands = CommandManager::getSingletonPtr())
        commands->executeText(keyword);
}

void listenToCommand(const char* keyword, Command_Listener* listener)
{
    CommandManager* commands = CommandManager::getSingletonPtr();
    Command_Base* command = commands ? commands->findCommand(keyword) : nullptr;
    // An unregistered keyword is skipped silently, so the commands must be registered before a bar
    // is built.
    if (command && std::find(command->listeners.begin(), command->listeners.end(), listener) == command->listeners.end())
        command->addListener(listener);
}

void stopListening(Command_Listener* listener)
{
    CommandManager* commands = CommandManager::getSingletonPtr();
    if (!commands)
        return;
    // The whole map is walked because nothing records which commands the listener joined. A bar's
    // destructor relies on this to leave no pointer to itself behind.
    for (auto& [keyword, command] : commands->commandMap)
        if (command)
            std::erase(command->listeners, listener);
}

void returnKeyboard(CEGUI::Window* clicked)
{
    if (clicked)
        clicked->deactivate();
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (CEGUI::Window* root = main->rootWindow())
            root->activate();
}

int toolbarWorkPhase()
{
    const GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
    return system ? system->workPhase : 0;
}

}  // namespace zel
