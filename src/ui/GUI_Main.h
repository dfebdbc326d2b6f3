// The main window's GUI: for now a title line and the console's lines, so that the window shows
// what the program reports. The full main window (menus, tool bars, dialogs) grows here.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "model/SelectionSet.h"

#include "vorn/core/Singleton.h"

namespace CEGUI {
class Window;
}

namespace zel {

class GUI_Console;

class GUI_Main : public VORN::Singleton<GUI_Main> {
public:
    // Builds its windows under parent (the main GUI context's root window).
    GUI_Main(CEGUI::Window* parent, GUI_Console* console);
    ~GUI_Main();
    GUI_Main(const GUI_Main&) = delete;
    GUI_Main& operator=(const GUI_Main&) = delete;

    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    // Shows console lines that arrived since the last call and the command line being typed;
    // true when anything changed.
    bool update(float seconds);

    // The command line as last shown under the console.
    const std::string& shownCommandLine() const { return shownCommandLine_; }

    // The search panel (Ctrl+F): shown with the keyboard in its box.
    void showSearchPanel();
    bool searchPanelVisible() const;
    // The Delete key: the command "erase" when something is selected and no command is busy.
    void deleteSelected();

    SelectionSet selection;
    // The command framework's runner and busy state (none yet: Delete does nothing).
    std::function<void(const std::string&)> runCommand;
    std::function<bool()> commandBusy;

private:
    CEGUI::Window* root_ = nullptr;
    CEGUI::Window* consoleView_ = nullptr;
    CEGUI::Window* searchBox_ = nullptr;
    CEGUI::Window* commandLineView_ = nullptr;
    std::string shownCommandLine_ = "\n";  // never a real line: the first update shows it
    GUI_Console* console_ = nullptr;
    size_t shownCount_ = static_cast<size_t>(-1);
    std::string shownLast_;
    bool visible_ = false;
};

}  // namespace zel
