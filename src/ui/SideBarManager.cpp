#include "ui/SideBarManager.h"

#include <CEGUI/CEGUI.h>

#include "ui/StandInRoot.h"

namespace zel {

SideBarManager::SideBarManager()
{
    makeStandInRoot(*this, "SideBarManager");
}

SideBarManager::~SideBarManager()
{
    destroyStandInRoot(*this);
}

void SideBarManager::build(CEGUI::Window* area)
{
    if (area && rootWindow_)
        area->addChild(rootWindow_);
}

void SideBarManager::layoutButtons() {}

void SideBarManager::setOrtho(bool) {}

void SideBarManager::setSnapping(bool) {}

void SideBarManager::syncToggles() {}

}  // namespace zel
