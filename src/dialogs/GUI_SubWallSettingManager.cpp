#include "dialogs/GUI_SubWallSettingManager.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_SubWallSettingManager::GUI_SubWallSettingManager()
{
    setRootWindow(makeStandInRoot("GUI_SubWallSettingManager"));
}

GUI_SubWallSettingManager::~GUI_SubWallSettingManager()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
