// The stiffener property dialog "加强筋属性管理器": a check box and a diameter for opening
// stiffener bars. The slab tool bar builds, registers and hides it; no handler reads its windows.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_StiffenerEdit : public GUI_Base {
public:
    static constexpr const char* kLayout = "StiffenerEdit.layout";
    static constexpr const char* kTitle = "加强筋属性管理器";
    // Loads the layout (nothing without a GUI) and stays hidden.
    GUI_StiffenerEdit();
    ~GUI_StiffenerEdit() override;

    CEGUI::Window* longBox = nullptr;
    CEGUI::Window* diameterBox = nullptr;
};

}  // namespace zel
