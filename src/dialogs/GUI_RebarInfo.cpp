/*
 * Takes the bar information panel out of the selection property layout and lets its button open
 * the attribute manager held by GUI_Main. The click handler and openDialog share the updating
 * flag, which stops a nested click from reopening the dialog.
 */
#include "dialogs/GUI_RebarInfo.h"

#include <CEGUI/CEGUI.h>

#include "dialogs/GUI_RebarAttributeInfo.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"

namespace zel {

GUI_RebarInfo::GUI_RebarInfo()
{
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "RebarInfo");
    if (!root)
        return;
    root->setHorizontalAlignment(CEGUI::HA_LEFT);
    root->setVerticalAlignment(CEGUI::VA_TOP);
    // A layout lacking this path leaves button null instead of raising CEGUI's unknown-object
    // exception.
    if (root->isChild("Buttons/buttonRebarInfo")) {
        button = root->getChild("Buttons/buttonRebarInfo");
        button->subscribeEvent(CEGUI::PushButton::EventClicked,
                               CEGUI::Event::Subscriber(&GUI_RebarInfo::onButtonClicked, this));
    }
    GUI_Base::setVisible(false);
}

GUI_RebarInfo::~GUI_RebarInfo()
{
    updating = true;
    destroyDialogRoot(*this);
}

bool GUI_RebarInfo::onButtonClicked(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!updating && event && event->window == button)
        openDialog();
    return true;
}

void GUI_RebarInfo::openDialog()
{
    restoreUpdatingFlag scope(updating);
    // Showing the manager is enough, since its own setVisible collects the selected bars and fills
    // the windows.
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->rebarAttributeInfo)
        main->rebarAttributeInfo->setVisible(true);
}

}  // namespace zel
