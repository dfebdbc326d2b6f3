#include "ui/GUI_SelectionProperty.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_SelectionProperty::GUI_SelectionProperty()
{
    setRootWindow(makeStandInRoot("GUI_SelectionProperty"));
}

GUI_SelectionProperty::~GUI_SelectionProperty()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
