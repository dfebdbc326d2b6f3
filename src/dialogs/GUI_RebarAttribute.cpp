#include "dialogs/GUI_RebarAttribute.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_RebarAttribute::GUI_RebarAttribute()
{
    makeStandInRoot(*this, "GUI_RebarAttribute");
}

GUI_RebarAttribute::~GUI_RebarAttribute()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
