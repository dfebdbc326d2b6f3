/*
 * Takes one panel out of the selection property layout and turns a click on its button into
 * showing the bar end dialog that GUI_Main holds. Without a layout root the constructor stops
 * early and button stays null.
 */
#include "dialogs/GUI_RebarEdit.h"

#include <CEGUI/CEGUI.h>

#include "dialogs/GUI_RebarAttribute.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"

namespace zel {

GUI_RebarEdit::GUI_RebarEdit()
{
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "RebarEdit");
    if (!root)
        return;
    root->setHorizontalAlignment(CEGUI::HA_LEFT);
    root->setVerticalAlignment(CEGUI::VA_TOP);
    // CEGUI's getChild throws on an unknown path, so the path is tested first.
    if (root->isChild("Buttons/buttonRebarEdit")) {
        button = root->getChild("Buttons/buttonRebarEdit");
        button->subscribeEvent(CEGUI::PushButton::EventClicked,
                               CEGUI::Event::Subscriber(&GUI_RebarEdit::onButtonClicked, this));
    }
    GUI_Base::setVisible(false);
}

GUI_RebarEdit::~GUI_RebarEdit()
{
    updating = true;
    destroyDialogRoot(*this);
}

bool GUI_RebarEdit::onButtonClicked(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!updating && event && event->window == button)
        openDialog();
    return true;
}

void GUI_RebarEdit::openDialog()
{
    // The flag stays set while the dialog opens, so a click event raised meanwhile does not open
    // it a second time.
    restoreUpdatingFlag scope(updating);
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->rebarAttribute)
        main->rebarAttribute->setVisible(true);
}

}  // namespace zel
