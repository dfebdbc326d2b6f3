#include "dialogs/GUI_ConflictListManager.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_ConflictListManager::GUI_ConflictListManager()
{
    makeStandInRoot(*this, "GUI_ConflictListManager");
}

GUI_ConflictListManager::~GUI_ConflictListManager()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
