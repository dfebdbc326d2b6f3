// The graphics system's command manager: created with the project services, filled when the
// scene is built, emptied when the scene goes, and connected to the window's inputs.
#include "app/GraphicsSystem.h"
#include "command/CommandManager.h"
#include "command/MainWindowCommandHost.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"

namespace zel {

void GraphicsSystem::createCommandManager()
{
    if (CommandManager::getSingletonPtr())
        return;
    ownCommandHost_ = std::make_unique<MainWindowCommandHost>();
    ownCommandManager_ = std::make_unique<CommandManager>(ownCommandHost_.get());
}

void GraphicsSystem::registerCommands()
{
    CommandManager* commands = CommandManager::getSingletonPtr();
    if (!commands)
        return;
    if (commands->commandMap.empty())
        commands->registerCommands();
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        objects->cancelCommands = [] {
            if (CommandManager* m = CommandManager::getSingletonPtr())
                m->cancelAllQuietly();
        };
    if (auto* console = dynamic_cast<GUI_Console*>(LogBase::getSingletonPtr()))
        console->commandHandler = [](const std::string& line) {
            if (CommandManager* m = CommandManager::getSingletonPtr())
                m->executeText(line);
        };
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        main->runCommand = [](const std::string& text) {
            if (CommandManager* m = CommandManager::getSingletonPtr())
                m->executeText(text);
        };
        main->commandBusy = [] {
            CommandManager* m = CommandManager::getSingletonPtr();
            return m && m->hasActiveCommand();
        };
    }
}

void GraphicsSystem::clearCommands()
{
    if (CommandManager* commands = CommandManager::getSingletonPtr())
        commands->clear();
}

void GraphicsSystem::destroyCommandManager()
{
    ownCommandManager_.reset();
    ownCommandHost_.reset();
}

}  // namespace zel
