#include "dialogs/GUI_BendRebar.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_BendRebar::GUI_BendRebar()
{
    setRootWindow(makeStandInRoot("GUI_BendRebar"));
}

GUI_BendRebar::~GUI_BendRebar()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
