#include "dialogs/GUI_Export.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_Export::GUI_Export()
{
    makeStandInRoot(*this, "GUI_Export");
}

GUI_Export::~GUI_Export()
{
    destroyStandInRoot(*this);
}

void GUI_Export::loadExportParameters() {}

}  // namespace zel
