// The stiffener property dialog "加强筋属性管理器": a check box and a diameter for opening
// stiffener bars. The slab tool bar builds, registers and hides it. The stiffener-line command
// shows it beside itself while stiffeners are laid: the box tells whether they run the full
// length, the edit box their diameter in millimetres; a change becomes the command's.
#pragma once

#include <functional>

#include "ui/GUI_CommandSideDialog.h"

namespace zel {

class GUI_StiffenerEdit : public GUI_CommandSideDialog {
public:
    static constexpr const char* kLayout = "StiffenerEdit.layout";
    static constexpr const char* kTitle = "加强筋属性管理器";
    // Loads the layout (nothing without a GUI) and stays hidden.
    GUI_StiffenerEdit();
    ~GUI_StiffenerEdit() override;

    CEGUI::Window* longBox = nullptr;
    CEGUI::Window* diameterBox = nullptr;

    // Beside the command: the windows show the values; a turned box or a valid typed diameter
    // (whole millimetres, 1 to 32, as the command takes them) is handed to changed.
    void showBesideCommand(bool throughLength, float diameterMm, std::function<void(bool, float)> changed);
    void hideFromCommand();

private:
    bool onChanged(const CEGUI::EventArgs& args);
    std::function<void(bool, float)> changed_;
};

}  // namespace zel
