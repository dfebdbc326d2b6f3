#include "dialogs/GUI_PlaneDesign_ZJ.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_PlaneDesign_ZJ::GUI_PlaneDesign_ZJ()
{
    makeStandInRoot(*this, "GUI_PlaneDesign_ZJ");
}

GUI_PlaneDesign_ZJ::~GUI_PlaneDesign_ZJ()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
