#include "dialogs/GUI_ColumnSetting.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_ColumnSetting::GUI_ColumnSetting()
{
    makeStandInRoot(*this, "GUI_ColumnSetting");
}

GUI_ColumnSetting::~GUI_ColumnSetting()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
