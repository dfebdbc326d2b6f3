#include "dialogs/GUI_RebarAvoid.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_RebarAvoid::GUI_RebarAvoid()
{
    makeStandInRoot(*this, "GUI_RebarAvoid");
}

GUI_RebarAvoid::~GUI_RebarAvoid()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
