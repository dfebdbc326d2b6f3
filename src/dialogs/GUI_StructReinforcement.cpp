#include "dialogs/GUI_StructReinforcement.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_StructReinforcement::GUI_StructReinforcement()
{
    makeStandInRoot(*this, "GUI_StructReinforcement");
}

GUI_StructReinforcement::~GUI_StructReinforcement()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
