// The hole property dialog "洞属性管理器": the length and width of a slab hole. The slab tool bar
// builds, registers and hides it; it holds no model data and writes nothing into the model. The
// hole command shows it beside itself while a hole is placed by size: the boxes show the size
// in millimetres and a typed size becomes the command's.
#pragma once

#include <functional>

#include "ui/GUI_CommandSideDialog.h"

namespace zel {

class GUI_HoleProperty : public GUI_CommandSideDialog {
public:
    static constexpr const char* kLayout = "HoleManager.layout";
    static constexpr const char* kTitle = "洞属性管理器";
    // Loads the layout (nothing without a GUI) and stays hidden.
    GUI_HoleProperty();
    ~GUI_HoleProperty() override;

    // Text change of either box: calls onSizeChanged when it is set.
    bool onTextChanged(const CEGUI::EventArgs& args);

    CEGUI::Window* lengthBox = nullptr;
    CEGUI::Window* widthBox = nullptr;
    std::function<void()> onSizeChanged;

    // Beside the command: the boxes show the size (the width box is off for a round hole) and a
    // valid typed size (whole or decimal millimetres, 1 to 99999) is handed to changed.
    void showBesideCommand(float lengthMm, float widthMm, bool round, std::function<void(float, float)> changed);
    // The command ended: hidden, the call let go of.
    void hideFromCommand();
    // The millimetres a box's text gives, or a negative value when it gives none.
    static float typedMillimetres(const CEGUI::Window* box);
};

}  // namespace zel
