#include "dialogs/GUI_PrefebProperty.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_PrefebProperty::GUI_PrefebProperty()
{
    setRootWindow(makeStandInRoot("GUI_PrefebProperty"));
}

GUI_PrefebProperty::~GUI_PrefebProperty()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
