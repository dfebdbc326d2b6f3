#include "dialogs/GUI_SubWallSettingManager.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_SubWallSettingManager::GUI_SubWallSettingManager()
{
    makeStandInRoot(*this, "GUI_SubWallSettingManager");
}

GUI_SubWallSettingManager::~GUI_SubWallSettingManager()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
