#include "dialogs/GUI_LiftPos.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_LiftPos::GUI_LiftPos()
{
    makeStandInRoot(*this, "GUI_LiftPos");
}

GUI_LiftPos::~GUI_LiftPos()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
