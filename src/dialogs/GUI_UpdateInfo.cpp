#include "dialogs/GUI_UpdateInfo.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_UpdateInfo::GUI_UpdateInfo()
{
    makeStandInRoot(*this, "GUI_UpdateInfo");
}

GUI_UpdateInfo::~GUI_UpdateInfo()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
