#include "dialogs/GUI_StiffenerEdit.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_StiffenerEdit::GUI_StiffenerEdit()
{
    setRootWindow(makeStandInRoot("GUI_StiffenerEdit"));
}

GUI_StiffenerEdit::~GUI_StiffenerEdit()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
