#include "dialogs/GUI_RebarInfo.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_RebarInfo::GUI_RebarInfo()
{
    makeStandInRoot(*this, "GUI_RebarInfo");
}

GUI_RebarInfo::~GUI_RebarInfo()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
