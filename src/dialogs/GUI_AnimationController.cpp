#include "dialogs/GUI_AnimationController.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_AnimationController::GUI_AnimationController()
{
    makeStandInRoot(*this, "GUI_AnimationController");
}

GUI_AnimationController::~GUI_AnimationController()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
