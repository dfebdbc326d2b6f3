#include "dialogs/GUI_BeamSetting.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_BeamSetting::GUI_BeamSetting()
{
    makeStandInRoot(*this, "GUI_BeamSetting");
}

GUI_BeamSetting::~GUI_BeamSetting()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
