#include "dialogs/GUI_StairSetting.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_StairSetting::GUI_StairSetting()
{
    makeStandInRoot(*this, "GUI_StairSetting");
}

GUI_StairSetting::~GUI_StairSetting()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
