#include "dialogs/GUI_StiffenerEdit.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_StiffenerEdit::GUI_StiffenerEdit()
{
    makeStandInRoot(*this, "GUI_StiffenerEdit");
}

GUI_StiffenerEdit::~GUI_StiffenerEdit()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
