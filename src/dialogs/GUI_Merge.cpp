#include "dialogs/GUI_Merge.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_Merge::GUI_Merge()
{
    makeStandInRoot(*this, "GUI_Merge");
}

GUI_Merge::~GUI_Merge()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
