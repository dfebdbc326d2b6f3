#include "dialogs/GUI_RebarAttribute.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_RebarAttribute::GUI_RebarAttribute()
{
    setRootWindow(makeStandInRoot("GUI_RebarAttribute"));
}

GUI_RebarAttribute::~GUI_RebarAttribute()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
