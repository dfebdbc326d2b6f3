#include "dialogs/GUI_DraftManage.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_DraftManage::GUI_DraftManage()
{
    setRootWindow(makeStandInRoot("GUI_DraftManage"));
}

GUI_DraftManage::~GUI_DraftManage()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
