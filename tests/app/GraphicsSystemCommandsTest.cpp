// The graphics system owns the command manager: made with the project services, its commands
// registered with the scene, cleared when the scene goes and gone with the services.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "command/CommandManager.h"
#include "command/Command_Base.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "ui/GUI_Console.h"

using namespace zel;

namespace {

TEST(GraphicsSystemCommands, RegisteredWithTheSceneAndClearedWithIt)
{
    testsupport::TempDir start;
    setStartupFolderForTesting(start.str());
    {
        GraphicsSystem graphics;
        ASSERT_TRUE(graphics.initialise());
        CommandManager* commands = CommandManager::getSingletonPtr();
        ASSERT_NE(commands, nullptr);
        EXPECT_NE(commands->findCommand("line"), nullptr);
        EXPECT_EQ(commands->aliasMap.at("l"), "line");
        commands->executeText("l");
        ASSERT_TRUE(commands->hasActiveCommand());
        // The object manager's cancellation reaches the commands.
        ObjectManager::getSingleton().cancelCommands();
        EXPECT_FALSE(commands->hasActiveCommand());

        commands->executeText("line");
        graphics.startNewProject();
        EXPECT_FALSE(commands->hasActiveCommand());
        EXPECT_NE(commands->findCommand("line"), nullptr);
        graphics.deinitialise();
        // The command manager goes with the project services.
        EXPECT_EQ(CommandManager::getSingletonPtr(), nullptr);
    }
    EXPECT_EQ(CommandManager::getSingletonPtr(), nullptr);
    // Registration reads the hotkey file but never writes one.
    EXPECT_FALSE(std::filesystem::exists(start.path() / "resource/hotkey.txt"));
}

}  // namespace

namespace {

size_t cancelledLines(const GUI_Console& console)
{
    size_t n = 0;
    for (const ConsoleEntry& e : console.entries())
        n += e.text == "*取消*";
    return n;
}

// The program's own refreshes (the start, a floor shown) cancel a running command and say so;
// with nothing running they say nothing, though Esc still answers "*取消*".
TEST(GraphicsSystemCommands, RefreshesSayCancelledOnlyWhenACommandWasRunning)
{
    testsupport::TempDir start;
    setStartupFolderForTesting(start.str());
    GUI_Console console;
    GraphicsSystem graphics;
    ASSERT_TRUE(graphics.initialise());
    graphics.startNewProject();
    ObjectManager& objects = ObjectManager::getSingleton();
    objects.refreshObjects(-1);
    EXPECT_EQ(cancelledLines(console), 0u);

    CommandManager& commands = *CommandManager::getSingletonPtr();
    commands.executeText("line");
    ASSERT_TRUE(commands.hasActiveCommand());
    objects.refreshObjects(-1);
    EXPECT_FALSE(commands.hasActiveCommand());
    EXPECT_EQ(cancelledLines(console), 1u);

    EXPECT_EQ(commands.cancelAll(), 0);
    EXPECT_EQ(cancelledLines(console), 2u);
    graphics.deinitialise();
}

}  // namespace
