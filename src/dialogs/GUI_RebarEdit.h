// A tab of the selection property panel with one button, "buttonRebarEdit", that shows the bar end pick-and-edit dialog.
// The selection property panel builds, attaches, shows and hides it.
#pragma once

#include "ui/GUI_Base.h"

namespace zel {

class GUI_RebarEdit : public GUI_Base {
public:
    static constexpr const char* kLayout = "SelectionProperty.layout";
    // Takes the window "RebarEdit" out of the layout (nothing without a GUI) and stays hidden.
    GUI_RebarEdit();
    ~GUI_RebarEdit() override;

    bool onButtonClicked(const CEGUI::EventArgs& args);
    // Shows the dialog the button stands for, which then does its own work on show.
    void openDialog();

    CEGUI::Window* button = nullptr;
};

}  // namespace zel
