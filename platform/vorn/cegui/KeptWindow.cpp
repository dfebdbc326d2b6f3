#include "vorn/cegui/KeptWindow.h"

#include <CEGUI/Event.h>
#include <CEGUI/Window.h>

namespace VORN {

// The subscription to the kept window's destruction.
struct KeptWindow::Watch {
    CEGUI::Event::Connection destroyed;
};

KeptWindow::KeptWindow() : watch_(std::make_unique<Watch>()) {}

KeptWindow::~KeptWindow() { keep(nullptr); }

void KeptWindow::keep(CEGUI::Window* window)
{
    if (window == window_)
        return;
    // A connection of a destroyed window's event is already cut; disconnecting it again is harmless.
    if (watch_->destroyed.isValid())
        watch_->destroyed->disconnect();
    watch_->destroyed = CEGUI::Event::Connection();
    window_ = window;
    if (window)
        watch_->destroyed = window->subscribeEvent(CEGUI::Window::EventDestructionStarted,
                                                   [this](const CEGUI::EventArgs&) {
                                                       window_ = nullptr;
                                                       return false;
                                                   });
}

void KeptWindow::giveKeysBack(CEGUI::Window* root)
{
    CEGUI::Window* window = window_;
    keep(nullptr);
    if (!root || !window || root->getActiveChild())
        return;
    if ((window == root || window->isAncestor(root)) && window->isEffectiveVisible())
        window->activate();
}

}  // namespace VORN
