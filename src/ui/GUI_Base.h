// What the window layer needs of a dialog: its root window, its class name (for the saved
// window position) and its visibility. The dialog framework grows here.
#pragma once

#include <string>

namespace CEGUI {
class Window;
}

namespace zel {

class GUI_Base {
public:
    GUI_Base(std::string className, CEGUI::Window* root) : className_(std::move(className)), root_(root) {}
    virtual ~GUI_Base() = default;

    CEGUI::Window* rootWindow() const { return root_; }
    const std::string& className() const { return className_; }
    // The user-setting key of the dialog's window position.
    std::string makeWindowPositionKey() const { return "WINPOS_" + className_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    // The window the dialog is shown in was shown or hidden.
    virtual void windowVisibilityChanged(bool visible) { (void)visible; }

    // Reads the current user's saved position ("x y" in decimal) into savedX and savedY; false
    // (and nothing changed) when there is none or it is not two whole numbers.
    bool loadSavedPosition();

    // Where the window was last moved to (set from the window events and the stored setting).
    int savedX = 0;
    int savedY = 0;

private:
    std::string className_;
    CEGUI::Window* root_ = nullptr;
    bool visible_ = false;
};

}  // namespace zel
