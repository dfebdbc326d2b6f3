#include "dialogs/GUI_StiffenerEdit.h"

#include <CEGUI/CEGUI.h>

#include "dialogs/DialogHelpers.h"
#include "ui/DialogScopes.h"

namespace zel {

GUI_StiffenerEdit::GUI_StiffenerEdit()
{
    caption = kTitle;
    windowTitle = kTitle;
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "StaticImage");
    if (!root)
        return;
    longBox = findWindowBelow(root, "CheckboxLong");
    diameterBox = findWindowBelow(root, "EditboxDiameter");
    GUI_Base::setVisible(false);
}

GUI_StiffenerEdit::~GUI_StiffenerEdit()
{
    updating = true;
    destroyDialogRoot(*this);
}

}  // namespace zel
