// The main menu bar.
// Until its contents are built its root window only names the class, and the hooks the main
// window calls do nothing; of the menu's commands only the beam page's installation order is
// bound so far.
#pragma once

#include <cstdint>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class ObjectManager;

class ToolBar_Function : public GUI_Base {
public:
    // Makes the hidden root window when the GUI is up (none without it) and binds the menu's
    // command buttons found through the tool bar manager.
    ToolBar_Function();
    ~ToolBar_Function() override;
    void applyPhase(int32_t phase);
    void syncToggles();

    // Click of a command button: handled in the first page group whose page is visible and holds
    // the button; afterwards the keyboard goes back to the main window's root.
    bool onMenuClicked(const CEGUI::EventArgs& args);

    // "beam/mBtAutoLiftOrder": installation order of the beams of the current building's shown
    // floor (the first one displayed and not removed), reported in the console. False, and
    // nothing done, when no floor is shown.
    static bool orderShownFloorBeams(ObjectManager& objects);

private:
    CEGUI::Window* beam_ = nullptr;  // the beam page
    CEGUI::Window* beamAutoLiftOrder_ = nullptr;
};

}  // namespace zel
