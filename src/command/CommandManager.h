// The registry and dispatcher of the interactive commands: creates every command once, resolves
// hotkey aliases and keywords, keeps the stack of active commands and routes typed text, clicks in
// the model view and cancellation to the top command. It also owns the pool of preview line
// objects that the commands draw their rubber bands with, and the add-object manager.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/Singleton.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Command_AddObjectManager;
class Command_Base;
class CommandHost;
class Shape3D;

class CommandManager : public VORN::Singleton<CommandManager> {
public:
    // Empty maps and stack; host may be given later (the window that shows the prompts).
    explicit CommandManager(CommandHost* host = nullptr);
    ~CommandManager();
    CommandManager(const CommandManager&) = delete;
    CommandManager& operator=(const CommandManager&) = delete;

    void setHost(CommandHost* value) { host = value; }
    CommandHost* getHost() const { return host; }

    // Creates and registers all commands, then the add-object manager, loads the hotkeys and
    // initialises every command. Once per scene.
    void registerCommands();
    // Registers one further command under its keyword (lower-cased); the manager owns it.
    void registerCommand(std::unique_ptr<Command_Base> command);
    // One typed or sent text: offered to the top command, else an alias or keyword; an empty text
    // repeats the last command.
    void executeText(const std::string& text);
    // A left click in the model view, for the top command.
    void onClick();
    // Cancels every active command (top first), prints "*取消*"; returns how many were active.
    int cancelAll();
    // cancelAll for the program's own refreshes (a floor shown, a project started): the same
    // steps, but "*取消*" only when a command was running, since the user cancelled nothing.
    int cancelAllQuietly();
    // Shows the top command's prompt, or puts the main window back into its plain state.
    void refreshPrompt();
    // Cancels everything and deletes all commands (the scene is being torn down).
    void clear();

    // The top active command, or null.
    Command_Base* activeCommand() const { return activeCommands.empty() ? nullptr : activeCommands.back(); }
    bool hasActiveCommand() const { return !activeCommands.empty(); }
    // The registered command of a keyword (any letter case), or null.
    Command_Base* findCommand(const std::string& keyword) const;
    // Per frame from the main window: the top command's onMouseMove, then the add-object
    // manager's.
    void onMouseMove();

    // ---- hotkey file ---------------------------------------------------------------------------
    // Reads the default text and then the hotkey file into aliasMap; every command's shortcut is
    // then an alias that starts it (or empty).
    void loadHotkeys();
    // Writes the hotkey file with the default text when there is none (the first start of an
    // installation), so that the user finds it in the start folder; false when that failed.
    bool ensureHotkeyFile();
    // Writes the default text and the own aliases (commented out when asked) over the file
    // through a temporary file; false, with an error line and the old file kept, on failure.
    bool writeHotkeyFile(bool commentOutOwn);
    // Opens the hotkey file in the desktop's text editor (writing it first when missing or
    // outdated); where no editor opens it, a console line names the file.
    void editHotkeyFile();
    // The file: "resource/hotkey.txt" of the start folder unless set.
    std::string hotkeyFilePath() const;
    std::string hotkeyPath;

    // ---- preview objects -----------------------------------------------------------------------
    void ensurePreviewObjects(int index);
    void showPreviewSegment(const VORN::Vector3& a, const VORN::Vector3& b, int index, int colourClass);
    void showPreviewQuad(const VORN::Vector3 (&corners)[4]);
    void showPreviewPolyline(const std::vector<VORN::Vector3>& points, int index);
    void showPreviewPointArray(const VORN::Vector3* points, int count, int index);
    void showPreviewPointSquares(const std::vector<VORN::Vector3>& points, const VORN::Vector3& normal);
    void showPreviewCrossedSquares(const std::vector<VORN::Vector3>& points, const VORN::Vector3& normal,
                                   float halfSize);
    // Hides one preview entry (when it exists).
    void hidePreview(int index);

    // Printed instead of starting a command that draws into the current floor while the current
    // building has no floor at all.
    static constexpr const char* kNoFloorText =
        "当前项目还没有楼层，无法执行此命令：请先在右侧面板选择“手动建模”，用“添加标准层”添加楼层";

    // Set while a dialog has taken the mouse (slab splitting): input only restores the prompt.
    bool busy = false;
    std::vector<Command_Base*> activeCommands;
    Command_Base* lastCommand = nullptr;
    std::map<std::string, std::string> aliasMap;
    std::map<std::string, Command_Base*> commandMap;
    std::vector<std::shared_ptr<Shape3D>> previewPool;
    Command_AddObjectManager* addObjectManager = nullptr;

private:
    // Whether the current building has a floor to draw into; else says so in the console.
    static bool floorReady();
    void popIfFinished();
    static bool isFinished(const Command_Base& command);
    void printHint(const std::string& text);
    int cancelCommands(bool sayWhenIdle);

    CommandHost* host = nullptr;
    std::unique_ptr<Command_AddObjectManager> addObjectManagerOwned;
};

// The one manager (null when none exists).
inline CommandManager* commandManager() { return CommandManager::getSingletonPtr(); }
// The host window of the one manager (null when there is no manager or no host).
inline CommandHost* commandHost()
{
    CommandManager* manager = commandManager();
    return manager ? manager->getHost() : nullptr;
}

}  // namespace zel
