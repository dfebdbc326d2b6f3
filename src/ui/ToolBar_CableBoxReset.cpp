#include "ui/ToolBar_CableBoxReset.h"

#include <CEGUI/CEGUI.h>

#include "ui/StandInRoot.h"

namespace zel {

ToolBar_CableBoxReset::ToolBar_CableBoxReset()
{
    makeStandInRoot(*this, "ToolBar_CableBoxReset");
}

ToolBar_CableBoxReset::~ToolBar_CableBoxReset()
{
    destroyStandInRoot(*this);
}

ToolBar_CableBoxReset::ToolBar_CableBoxReset(CEGUI::Window* button) : ToolBar_CableBoxReset()
{
    button_ = button;
    if (button_)
        button_->subscribeEvent(CEGUI::PushButton::EventClicked,
                                CEGUI::Event::Subscriber(&ToolBar_CableBoxReset::onButtonClicked, this));
}

bool ToolBar_CableBoxReset::onButtonClicked(const CEGUI::EventArgs&) { return true; }

}  // namespace zel
