// The hole property dialog "洞属性管理器": the length and width of a slab hole. The slab tool bar
// builds, registers and hides it; it holds no model data and writes nothing into the model.
#pragma once

#include <functional>

#include "ui/GUI_Base.h"

namespace zel {

class GUI_HoleProperty : public GUI_Base {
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
};

}  // namespace zel
