#include "dialogs/GUI_HoleProperty.h"

#include <CEGUI/CEGUI.h>

#include "dialogs/DialogHelpers.h"
#include "ui/DialogScopes.h"

namespace zel {

GUI_HoleProperty::GUI_HoleProperty()
{
    caption = kTitle;
    windowTitle = kTitle;
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "HoleProperty");
    if (!root)
        return;
    lengthBox = findWindowBelow(root, "EditboxLength");
    widthBox = findWindowBelow(root, "EditboxWidth");
    for (CEGUI::Window* box : {lengthBox, widthBox})
        if (box)
            box->subscribeEvent(CEGUI::Window::EventTextChanged,
                                CEGUI::Event::Subscriber(&GUI_HoleProperty::onTextChanged, this));
    GUI_Base::setVisible(false);
}

GUI_HoleProperty::~GUI_HoleProperty()
{
    updating = true;
    destroyDialogRoot(*this);
}

bool GUI_HoleProperty::onTextChanged(const CEGUI::EventArgs&)
{
    if (onSizeChanged)
        onSizeChanged();
    return true;
}

}  // namespace zel
