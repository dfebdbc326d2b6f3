#include "dialogs/GUI_AutoSaveSet.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_AutoSaveSet::GUI_AutoSaveSet()
{
    makeStandInRoot(*this, "GUI_AutoSaveSet");
}

GUI_AutoSaveSet::~GUI_AutoSaveSet()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
