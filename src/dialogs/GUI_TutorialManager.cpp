#include "dialogs/GUI_TutorialManager.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_TutorialManager::GUI_TutorialManager() { makeStandInRoot(*this, "GUI_TutorialManager"); }

GUI_TutorialManager::~GUI_TutorialManager() { destroyStandInRoot(*this); }

}  // namespace zel
