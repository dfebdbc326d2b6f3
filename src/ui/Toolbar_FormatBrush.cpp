/*
 * Turns clicks on three ribbon buttons into the "format" and "splitformat" commands and locks the
 * slab settings panel for the first. The constructor binds the buttons and joins both commands as
 * a listener; the end or cancel of either one enables the panel again.
 */
#include "ui/Toolbar_FormatBrush.h"

#include <CEGUI/CEGUI.h>

#include "dialogs/GUI_PlateSettings.h"
#include "ui/GUI_Main.h"
#include "ui/StandInRoot.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolbarCommands.h"

namespace zel {

namespace {

// Puts back the former value, not false, so an inner scope does not lower the flag for an outer
// one.
struct BrushBusy {
    explicit BrushBusy(bool& flag) : flag(flag), before(flag) { flag = true; }
    ~BrushBusy() { flag = before; }
    bool& flag;
    bool before;
};

}  // namespace

Toolbar_FormatBrush::Toolbar_FormatBrush()
{
    makeStandInRoot(*this, "Toolbar_FormatBrush");
    if (ToolBarManager* bars = ToolBarManager::instance())
        for (int i = 0; i < 3; ++i)
            if ((buttons_[i] = bars->findWindow(kPaths[i])))
                buttons_[i]->subscribeEvent(CEGUI::PushButton::EventClicked,
                                            CEGUI::Event::Subscriber(&Toolbar_FormatBrush::onButtonClicked, this));
    listenToCommand("format", this);
    listenToCommand("splitformat", this);
}

Toolbar_FormatBrush::~Toolbar_FormatBrush()
{
    stopListening(this);
    destroyStandInRoot(*this);
}

GUI_Base* Toolbar_FormatBrush::plateSettings()
{
    // A failed lookup is not remembered, so the next call tries again. A found panel is kept as a
    // raw pointer and must outlive its use here.
    if (!plateSettings_)
        if (GUI_Main* main = GUI_Main::getSingletonPtr())
            plateSettings_ = main->plateSettings.get();
    return plateSettings_;
}

bool Toolbar_FormatBrush::onButtonClicked(const CEGUI::EventArgs& args)
{
    if (toolbarWorkPhase() != 2)
        return true;
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    CEGUI::Window* window = event ? event->window : nullptr;
    BrushBusy busy(updating);
    // The null test keeps an event without a window from matching a button that was not found.
    if (window && (window == buttons_[0] || window == buttons_[2])) {
        // Disabled before the keyword is sent: a command that ends at once calls onEnd inside the
        // send, and its enable must come last.
        if (GUI_Base* panel = plateSettings())
            panel->disable();
        sendToolbarKeyword("format");
    } else if (window && window == buttons_[1]) {
        sendToolbarKeyword("splitformat");
    }
    return true;
}

void Toolbar_FormatBrush::onEnd(Command_Base*) { onCommandFinished(); }
void Toolbar_FormatBrush::onCancel(Command_Base*) { onCommandFinished(); }

void Toolbar_FormatBrush::onCommandFinished()
{
    if (GUI_Base* panel = plateSettings())
        panel->enable();
}

void Toolbar_FormatBrush::leaveMode()
{
    if (toolbarWorkPhase() != 2)
        return;
    if (GUI_Base* panel = plateSettings())
        panel->enable();
    forEachChild([](GUI_Base& child) { child.leaveMode(); });
}

}  // namespace zel
