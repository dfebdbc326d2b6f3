#include "dialogs/GUI_Conflict.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_Conflict::GUI_Conflict()
{
    makeStandInRoot(*this, "GUI_Conflict");
}

GUI_Conflict::~GUI_Conflict()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
