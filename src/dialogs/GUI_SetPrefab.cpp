#include "dialogs/GUI_SetPrefab.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_SetPrefab::GUI_SetPrefab()
{
    makeStandInRoot(*this, "GUI_SetPrefab");
}

GUI_SetPrefab::~GUI_SetPrefab()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
