#include "dialogs/GUI_LayoutManager.h"

#include <CEGUI/CEGUI.h>

#include "ui/StandInRoot.h"

namespace zel {

GUI_LayoutManager::GUI_LayoutManager()
{
    makeStandInRoot(*this, "GUI_LayoutManager");
    if (CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr()) {
        strip_ = manager->createWindow("DefaultWindow", "GUI_LayoutManager_strip");
        strip_->setVisible(false);
    }
}

GUI_LayoutManager::~GUI_LayoutManager()
{
    if (strip_)
        if (CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr())
            manager->destroyWindow(strip_);
    destroyStandInRoot(*this);
}

}  // namespace zel
