#include "dialogs/GUI_WallSetting.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_WallSetting::GUI_WallSetting()
{
    makeStandInRoot(*this, "GUI_WallSetting");
}

GUI_WallSetting::~GUI_WallSetting()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
