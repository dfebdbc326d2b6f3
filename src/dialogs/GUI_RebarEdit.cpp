#include "dialogs/GUI_RebarEdit.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_RebarEdit::GUI_RebarEdit()
{
    makeStandInRoot(*this, "GUI_RebarEdit");
}

GUI_RebarEdit::~GUI_RebarEdit()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
