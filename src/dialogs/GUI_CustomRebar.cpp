#include "dialogs/GUI_CustomRebar.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_CustomRebar::GUI_CustomRebar()
{
    makeStandInRoot(*this, "GUI_CustomRebar");
}

GUI_CustomRebar::~GUI_CustomRebar()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
