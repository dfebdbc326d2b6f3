#include "dialogs/GUI_ExportNUBRA.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_ExportNUBRA::GUI_ExportNUBRA()
{
    makeStandInRoot(*this, "GUI_ExportNUBRA");
}

GUI_ExportNUBRA::~GUI_ExportNUBRA()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
