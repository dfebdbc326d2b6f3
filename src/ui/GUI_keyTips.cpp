#include "ui/GUI_keyTips.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_keyTips::GUI_keyTips()
{
    makeStandInRoot(*this, "GUI_keyTips");
}

GUI_keyTips::~GUI_keyTips()
{
    destroyStandInRoot(*this);
}

void GUI_keyTips::selectThirdPage() {}

}  // namespace zel
