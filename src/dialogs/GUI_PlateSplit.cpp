#include "dialogs/GUI_PlateSplit.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_PlateSplit::GUI_PlateSplit()
{
    makeStandInRoot(*this, "GUI_PlateSplit");
}

GUI_PlateSplit::~GUI_PlateSplit()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
