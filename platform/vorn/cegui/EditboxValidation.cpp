/*
 * While installed, a subscription to the window manager's creation event gives each new edit box
 * its own matcher, a handler that rules on validity changes and one that frees the matcher. The
 * static connection is the only shared state.
 */
#include "vorn/cegui/EditboxValidation.h"

#include <CEGUI/WindowManager.h>
#include <CEGUI/widgets/Editbox.h>

#include "vorn/cegui/StdRegexMatcher.h"

namespace VORN {

CEGUI::Event::Connection EditboxValidation::sCreated;

namespace {

bool onValidityChanged(const CEGUI::EventArgs& args)
{
    const auto& state = static_cast<const CEGUI::RegexMatchStateEventArgs&>(args);
    // True marks the event handled, which tells the box to accept the new match state.
    return state.matchState != CEGUI::RegexMatcher::MS_INVALID;
}

bool onWindowCreated(const CEGUI::EventArgs& args)
{
    auto* box = dynamic_cast<CEGUI::Editbox*>(static_cast<const CEGUI::WindowEventArgs&>(args).window);
    if (!box)
        return false;
    auto* matcher = new StdRegexMatcher;
    box->setValidator(matcher);
    box->subscribeEvent(CEGUI::Editbox::EventTextValidityChanged, CEGUI::Event::Subscriber(&onValidityChanged));
    // The box never deletes a matcher it was given: take it back when the box goes.
    box->subscribeEvent(CEGUI::Window::EventDestructionStarted,
                        CEGUI::Event::Subscriber([box, matcher](const CEGUI::EventArgs&) {
                            // The box must let go of the pointer before the matcher is deleted.
                            box->setValidator(nullptr);
                            delete matcher;
                            return false;
                        }));
    return false;
}

}  // namespace

void EditboxValidation::install()
{
    // A repeated call while connected does nothing, so no box gets two matchers.
    if (sCreated.isValid() && sCreated->connected())
        return;
    sCreated = CEGUI::WindowManager::getSingleton().subscribeEvent(CEGUI::WindowManager::EventWindowCreated,
                                                                   CEGUI::Event::Subscriber(&onWindowCreated));
}

// Boxes made earlier keep their matchers and handlers.
void EditboxValidation::uninstall()
{
    if (sCreated.isValid())
        sCreated->disconnect();
    sCreated = CEGUI::Event::Connection();
}

bool EditboxValidation::isInstalled() { return sCreated.isValid() && sCreated->connected(); }

}  // namespace VORN
