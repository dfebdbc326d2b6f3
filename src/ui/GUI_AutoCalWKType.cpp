#include "ui/GUI_AutoCalWKType.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_AutoCalWKType::GUI_AutoCalWKType()
{
    makeStandInRoot(*this, "GUI_AutoCalWKType");
}

GUI_AutoCalWKType::~GUI_AutoCalWKType()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
