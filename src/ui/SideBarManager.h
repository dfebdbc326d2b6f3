// The side bar beside the view.
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class SideBarManager : public GUI_Base {
public:
    // Makes the hidden root window when the GUI is up (none without it).
    SideBarManager();
    ~SideBarManager() override;
    // Builds the bar in the given area.
    void build(CEGUI::Window* area);
    void layoutButtons();
    void setOrtho(bool on);
    void setSnapping(bool on);
    void syncToggles();
};

}  // namespace zel
