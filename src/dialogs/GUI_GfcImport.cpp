#include "dialogs/GUI_GfcImport.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_GfcImport::GUI_GfcImport()
{
    makeStandInRoot(*this, "GUI_GfcImport");
}

GUI_GfcImport::~GUI_GfcImport()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
