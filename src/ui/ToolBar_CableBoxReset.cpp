#include "ui/ToolBar_CableBoxReset.h"

#include <CEGUI/CEGUI.h>

#include "slab/PanelToolbarEdits.h"
#include "ui/GUI_Main.h"
#include "ui/StandInRoot.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolbarCommands.h"

namespace zel {

namespace {

struct ResetBusy {
    explicit ResetBusy(bool& flag) : flag(flag), before(flag) { flag = true; }
    ~ResetBusy() { flag = before; }
    bool& flag;
    bool before;
};

CEGUI::Window* managedResetButton()
{
    ToolBarManager* bars = ToolBarManager::instance();
    return bars ? bars->findWindow("plate/cablebox_reset") : nullptr;
}

}  // namespace

ToolBar_CableBoxReset::ToolBar_CableBoxReset() : ToolBar_CableBoxReset(managedResetButton()) {}

ToolBar_CableBoxReset::ToolBar_CableBoxReset(CEGUI::Window* button) : button_(button)
{
    makeStandInRoot(*this, "ToolBar_CableBoxReset");
    if (button_) {
        button_->subscribeEvent(CEGUI::PushButton::EventClicked,
                                CEGUI::Event::Subscriber(&ToolBar_CableBoxReset::onButtonClicked, this));
        button_->setEnabled(false);
    }
}

ToolBar_CableBoxReset::~ToolBar_CableBoxReset() { destroyStandInRoot(*this); }

bool ToolBar_CableBoxReset::isSlabOnlySelection()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return false;
    const std::vector<int> flags = main->selectedTypeFlags();
    if (flags.empty())
        return false;
    for (int flag : flags)
        if (flag != 0x80000 && flag != 0x100000)
            return false;
    return true;
}

bool ToolBar_CableBoxReset::onSelectionChanged(void* undoSlot)
{
    if (toolbarWorkPhase() != 2) {
        if (button_)
            button_->setEnabled(false);
        return true;
    }
    if (button_)
        button_->setEnabled(isSlabOnlySelection());
    forEachChild([undoSlot](GUI_Base& child) { child.onSelectionChanged(undoSlot); });
    return false;
}

void ToolBar_CableBoxReset::leaveMode()
{
    if (button_)
        button_->setEnabled(isSlabOnlySelection());
}

bool ToolBar_CableBoxReset::onButtonClicked(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!event || event->window != button_)
        return true;
    ResetBusy busy(updating);
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        const std::vector<std::shared_ptr<BaseObject>> objects = main->selection.objects;
        UndoBase* group = nullptr;
        resetPanelCableBoxes(objects, group);
    }
    returnKeyboard(button_);
    return true;
}

}  // namespace zel
