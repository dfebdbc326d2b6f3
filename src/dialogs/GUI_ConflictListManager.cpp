#include "dialogs/GUI_ConflictListManager.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_ConflictListManager::GUI_ConflictListManager()
{
    setRootWindow(makeStandInRoot("GUI_ConflictListManager"));
}

GUI_ConflictListManager::~GUI_ConflictListManager()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
