#include "ui/GUI_Search.h"

#include <CEGUI/CEGUI.h>

#include "ui/StandInRoot.h"

namespace zel {

GUI_Search::GUI_Search()
{
    makeStandInRoot(*this, "GUI_Search");
    if (CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr(); manager && rootWindow_) {
        box_ = manager->createWindow("centre/Editbox", "search_text");
        box_->setArea(CEGUI::URect(CEGUI::UDim(0, 10), CEGUI::UDim(0, 30), CEGUI::UDim(1, -10), CEGUI::UDim(0, 56)));
        rootWindow_->addChild(box_);
    }
}

GUI_Search::~GUI_Search()
{
    destroyStandInRoot(*this);
}

void GUI_Search::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    if (show && box_)
        box_->activate();
}

}  // namespace zel
