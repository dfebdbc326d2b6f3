#include "dialogs/GUI_PrefebProperty.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_PrefebProperty::GUI_PrefebProperty()
{
    makeStandInRoot(*this, "GUI_PrefebProperty");
}

GUI_PrefebProperty::~GUI_PrefebProperty()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
