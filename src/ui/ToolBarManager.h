// The tool bar pages and their tabs in the upper area.
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include <string>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class ToolBarManager : public GUI_Base {
public:
    // Makes the hidden root window when the GUI is up (none without it).
    ToolBarManager();
    ~ToolBarManager() override;
    // The program's tool bar manager (the last one made), null when none lives.
    static ToolBarManager* instance();
    void loadPages();
    void buildTabs();
    // Hangs the tabs and pages into host.
    void attachHost(CEGUI::Window* host);
    // Lays the current page out (page: the page run to lay out, null for all).
    void relayout(CEGUI::Window* page);
    // The window of a page by its path, e.g. "plate/cablebox_reset" (made on first request).
    CEGUI::Window* findWindow(const std::string& path);
};

}  // namespace zel
