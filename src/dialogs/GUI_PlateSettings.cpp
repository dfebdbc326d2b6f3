#include "dialogs/GUI_PlateSettings.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_PlateSettings::GUI_PlateSettings()
{
    makeStandInRoot(*this, "GUI_PlateSettings");
}

GUI_PlateSettings::~GUI_PlateSettings()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
