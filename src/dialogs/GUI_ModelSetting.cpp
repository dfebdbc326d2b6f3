#include "dialogs/GUI_ModelSetting.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_ModelSetting::GUI_ModelSetting()
{
    makeStandInRoot(*this, "GUI_ModelSetting");
}

GUI_ModelSetting::~GUI_ModelSetting()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
