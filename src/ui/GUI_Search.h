// The search panel (Ctrl+F) (its windows will come from "search.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class GUI_Search : public GUI_Base {
public:
    static constexpr const char* kLayout = "search.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_Search();
    ~GUI_Search() override;
    // Shows the panel with the keyboard in its search box.
    void setVisible(bool show) override;
    CEGUI::Window* searchBox() const { return box_; }

private:
    CEGUI::Window* box_ = nullptr;
};

}  // namespace zel
