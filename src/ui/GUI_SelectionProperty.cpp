#include "ui/GUI_SelectionProperty.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_SelectionProperty::GUI_SelectionProperty()
{
    makeStandInRoot(*this, "GUI_SelectionProperty");
}

GUI_SelectionProperty::~GUI_SelectionProperty()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
