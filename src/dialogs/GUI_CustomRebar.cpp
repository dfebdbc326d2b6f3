#include "dialogs/GUI_CustomRebar.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_CustomRebar::GUI_CustomRebar()
{
    makeStandInRoot(*this, "GUI_CustomRebar");
}

GUI_CustomRebar::~GUI_CustomRebar()
{
    destroyStandInRoot(*this);
}

bool GUI_CustomRebar::fillRebarInfo(rebarInfo& row, const std::string& shapeName)
{
    (void)row, (void)shapeName;
    return false;
}

}  // namespace zel
