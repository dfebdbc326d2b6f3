// The cable-box reset bar.
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class ToolBar_CableBoxReset : public GUI_Base {
public:
    // Makes the hidden root window when the GUI is up (none without it).
    ToolBar_CableBoxReset();
    ~ToolBar_CableBoxReset() override;
    // The bar acts through a tool bar button (may be null).
    explicit ToolBar_CableBoxReset(CEGUI::Window* button);
    CEGUI::Window* button() const { return button_; }
    bool onButtonClicked(const CEGUI::EventArgs& args);

private:
    CEGUI::Window* button_ = nullptr;
};

}  // namespace zel
