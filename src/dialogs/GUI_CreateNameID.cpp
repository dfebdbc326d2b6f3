#include "dialogs/GUI_CreateNameID.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_CreateNameID::GUI_CreateNameID()
{
    makeStandInRoot(*this, "GUI_CreateNameID");
}

GUI_CreateNameID::~GUI_CreateNameID()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
