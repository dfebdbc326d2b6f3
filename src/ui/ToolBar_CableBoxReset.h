// The cable-box reset bar: "plate/cablebox_reset" puts the cable boxes of the selected slab
// regions and panels back on their centre points, as one undo step. The button is enabled in
// work phase 2 while the selection holds only slab regions and panels. Application thread only.
#pragma once

#include "ui/ToolbarBase.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class ToolBar_CableBoxReset : public ToolbarBase {
public:
    // Finds "plate/cablebox_reset" through the tool bar manager.
    ToolBar_CableBoxReset();
    // Acts through the given button (may be null): the bar subscribes its click (the only
    // subscription) and disables it.
    explicit ToolBar_CableBoxReset(CEGUI::Window* button);
    ~ToolBar_CableBoxReset() override;

    CEGUI::Window* button() const { return button_; }
    bool onButtonClicked(const CEGUI::EventArgs& args);
    bool onSelectionChanged(void* undoSlot) override;
    void leaveMode() override;

    // False for an empty selection; true when every distinct type flag of the main window's
    // selection is a slab region's (0x80000) or a slab panel's (0x100000).
    static bool isSlabOnlySelection();

private:
    CEGUI::Window* button_ = nullptr;
};

}  // namespace zel
