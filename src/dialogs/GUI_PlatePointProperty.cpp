#include "dialogs/GUI_PlatePointProperty.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_PlatePointProperty::GUI_PlatePointProperty()
{
    makeStandInRoot(*this, "GUI_PlatePointProperty");
}

GUI_PlatePointProperty::~GUI_PlatePointProperty()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
