// The side bar over the 3D view: undo and redo, navigation, a few editing commands, the standard
// views, the snapping switches (one toggle per snap kind), the two ortho modes and the two
// display modes of the current viewport. Snap and ortho switches change the program-wide capture
// mask (GraphicsSystem::captureMask) and echo their new state into the console's input line.
// Application thread only.
#pragma once

#include <array>
#include <cstdint>

#include "command/Command_Listener.h"
#include "ui/GUI_Base.h"
#include "vorn/core/Singleton.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class SideBarManager : public GUI_Base, public VORN::Singleton<SideBarManager>, public Command_Listener {
public:
    // Capture mask bits.
    static constexpr uint32_t kEndPoint = 0x1, kMiddle = 0x2, kClosest = 0x4, kIntersect = 0x8, kFootPoint = 0x10,
                              k2D = 0x20, kOnPlane = 0x40, kExtension = 0x300, kSnapOn = 0x400, kOrthoOn = 0x800,
                              kOrthoCustom = 0x1000;
    // The 30 children of "SideBar" in layout order.
    static const std::array<const char*, 30> kChildren;

    SideBarManager();
    ~SideBarManager() override;
    // Reads "SideBar.layout" and puts the bar into area at (0, 0); subscribes buttons and toggles.
    void build(CEGUI::Window* area);
    // The snap, ortho and view-mode toggles report to onToggleChanged; they then show the mask,
    // with the model mode chosen (busy meanwhile, so no handler acts).
    void subscribeToggles();
    // Stacks the children in columns from the right edge of the parent area down and leftwards.
    void layoutButtons();
    void setOrtho(bool on);
    void setSnapping(bool on);
    // Shows the mask and the current viewport's display mode in the toggles (no handler fires).
    void syncToggles();

    void refresh() override;
    void leaveMode() override;
    void onResized(uint32_t width, uint32_t height) override;
    bool onSelectionChanged(void* undoSlot) override;
    void onEnd(Command_Base* command) override;
    void onCancel(Command_Base* command) override;
    // Re-enables the slab settings dialog a format brush disabled.
    void onCommandFinished();

    bool onButtonClicked(const CEGUI::EventArgs& args);
    bool onToggleChanged(const CEGUI::EventArgs& args);

    // The child window of a name (null when the layout lacks it).
    CEGUI::Window* child(const char* name) const;
    CEGUI::Window* bar() const { return bar_; }

private:
    uint32_t& mask();
    void changeMask(uint32_t set, uint32_t clear);
    void echo(const char* text);

    std::array<CEGUI::Window*, 30> children_{};
    CEGUI::Window* bar_ = nullptr;
    CEGUI::Window* area_ = nullptr;
    GUI_Base* plateSettings_ = nullptr;
    uint32_t ownMask_ = 0x400;  // used when no graphics system is up
};

}  // namespace zel
