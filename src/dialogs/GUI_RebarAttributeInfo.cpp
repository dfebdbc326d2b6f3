#include "dialogs/GUI_RebarAttributeInfo.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_RebarAttributeInfo::GUI_RebarAttributeInfo()
{
    makeStandInRoot(*this, "GUI_RebarAttributeInfo");
}

GUI_RebarAttributeInfo::~GUI_RebarAttributeInfo()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
