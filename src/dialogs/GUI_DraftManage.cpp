#include "dialogs/GUI_DraftManage.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_DraftManage::GUI_DraftManage()
{
    makeStandInRoot(*this, "GUI_DraftManage");
}

GUI_DraftManage::~GUI_DraftManage()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
