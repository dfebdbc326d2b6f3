#include "dialogs/GUI_HoleProperty.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_HoleProperty::GUI_HoleProperty()
{
    makeStandInRoot(*this, "GUI_HoleProperty");
}

GUI_HoleProperty::~GUI_HoleProperty()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
