#include "dialogs/GUI_LiftVerify.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_LiftVerify::GUI_LiftVerify()
{
    makeStandInRoot(*this, "GUI_LiftVerify");
}

GUI_LiftVerify::~GUI_LiftVerify()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
