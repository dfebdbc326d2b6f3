#include "dialogs/GUI_PlatePointProperty.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_PlatePointProperty::GUI_PlatePointProperty()
{
    setRootWindow(makeStandInRoot("GUI_PlatePointProperty"));
}

GUI_PlatePointProperty::~GUI_PlatePointProperty()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
