#include "ui/ToolBar_Function.h"

#include <CEGUI/CEGUI.h>

#include "beam/BeamInstallOrder.h"
#include "model/ObjectManager.h"
#include "ui/StandInRoot.h"
#include "ui/ToolBarManager.h"

namespace zel {

ToolBar_Function::ToolBar_Function()
{
    makeStandInRoot(*this, "ToolBar_Function");
    ToolBarManager* bars = ToolBarManager::instance();
    if (!rootWindow_ || !bars)
        return;
    beamAutoLiftOrder_ = bars->findWindow("beam/mBtAutoLiftOrder");
    if (!beamAutoLiftOrder_)
        return;
    beam_ = beamAutoLiftOrder_->getParent();
    beamAutoLiftOrder_->subscribeEvent(CEGUI::PushButton::EventClicked,
                                       CEGUI::Event::Subscriber(&ToolBar_Function::onMenuClicked, this));
}

ToolBar_Function::~ToolBar_Function()
{
    destroyStandInRoot(*this);
}

void ToolBar_Function::applyPhase(int32_t) {}

void ToolBar_Function::syncToggles() {}

bool ToolBar_Function::onMenuClicked(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    CEGUI::Window* window = event ? event->window : nullptr;
    if (!window)
        return true;
    if (beam_ && beam_->isVisible() && window->isAncestor(beam_)) {
        if (window == beamAutoLiftOrder_) {
            if (ObjectManager* objects = ObjectManager::getSingletonPtr())
                orderShownFloorBeams(*objects);
        }
    }
    window->deactivate();
    if (CEGUI::Window* root = window->getGUIContext().getRootWindow())
        root->activate();
    return true;
}

bool ToolBar_Function::orderShownFloorBeams(ObjectManager& objects)
{
    BaseObject* floor = objects.currentBuilding().shownFloor();
    if (!floor)
        return false;
    BeamInstallOrder::compute(*floor, true);
    return true;
}

}  // namespace zel
