// The sheet layout manager (its windows will come from "LayoutEdit.layout").
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing.
#pragma once

#include <cstdint>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class GUI_LayoutManager : public GUI_Base {
public:
    static constexpr const char* kLayout = "LayoutEdit.layout";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_LayoutManager();
    ~GUI_LayoutManager() override;
    // The floating strip window the main window puts on its first viewport.
    CEGUI::Window* stripWindow() const { return strip_; }
    // The member kind laid out (0 slab panels, 1 beams, 2 columns, 3 walls, 4 stairs, 5 contents)
    // and the work phase to go back to.
    int32_t memberKind = 0;
    int32_t returnPhase = 0;

private:
    CEGUI::Window* strip_ = nullptr;
};

}  // namespace zel
