#include "dialogs/GUI_CreateStair.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_CreateStair::GUI_CreateStair()
{
    makeStandInRoot(*this, "GUI_CreateStair");
}

GUI_CreateStair::~GUI_CreateStair()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
