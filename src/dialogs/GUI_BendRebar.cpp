#include "dialogs/GUI_BendRebar.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_BendRebar::GUI_BendRebar()
{
    makeStandInRoot(*this, "GUI_BendRebar");
}

GUI_BendRebar::~GUI_BendRebar()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
