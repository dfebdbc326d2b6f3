#include "dialogs/GUI_ParmtabPhase.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_ParmtabPhase::GUI_ParmtabPhase()
{
    makeStandInRoot(*this, "GUI_ParmtabPhase");
}

GUI_ParmtabPhase::~GUI_ParmtabPhase()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
