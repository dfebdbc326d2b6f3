// The format-brush bar: "edit/format" and "common/format" start the format brush (with the slab
// settings panel disabled while it runs), "plate/splitBrush" the split-format brush. Clicks act in
// work phase 2 only; the settings panel is enabled again when a brush command ends or is
// cancelled, and when the bar leaves its mode in phase 2. Application thread only.
#pragma once

#include "command/Command_Listener.h"
#include "ui/ToolbarBase.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class Toolbar_FormatBrush : public ToolbarBase, public Command_Listener {
public:
    static constexpr const char* kPaths[3] = {"edit/format", "plate/splitBrush", "common/format"};

    // Finds and binds the three buttons through the tool bar manager.
    Toolbar_FormatBrush();
    ~Toolbar_FormatBrush() override;

    void leaveMode() override;
    void onEnd(Command_Base* command) override;
    void onCancel(Command_Base* command) override;
    void onCommandFinished();
    bool onButtonClicked(const CEGUI::EventArgs& args);

    CEGUI::Window* button(int index) const { return buttons_[index]; }

private:
    // The main window's slab settings panel, looked up on first use.
    GUI_Base* plateSettings();

    CEGUI::Window* buttons_[3] = {nullptr, nullptr, nullptr};
    GUI_Base* plateSettings_ = nullptr;
};

}  // namespace zel
