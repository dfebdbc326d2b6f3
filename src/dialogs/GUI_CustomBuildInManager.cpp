#include "dialogs/GUI_CustomBuildInManager.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_CustomBuildInManager::GUI_CustomBuildInManager()
{
    makeStandInRoot(*this, "GUI_CustomBuildInManager");
}

GUI_CustomBuildInManager::~GUI_CustomBuildInManager()
{
    destroyStandInRoot(*this);
}

void GUI_CustomBuildInManager::openKind(int32_t) {}

}  // namespace zel
