// The main window's GUI: for now a title line and the console's lines, so that the window shows
// what the program reports. The full main window (menus, tool bars, dialogs) grows here.
#pragma once

#include <cstddef>
#include <string>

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
    // Shows console lines that arrived since the last call; true when anything changed.
    bool update(float seconds);

private:
    CEGUI::Window* root_ = nullptr;
    CEGUI::Window* consoleView_ = nullptr;
    GUI_Console* console_ = nullptr;
    size_t shownCount_ = static_cast<size_t>(-1);
    std::string shownLast_;
    bool visible_ = false;
};

}  // namespace zel
