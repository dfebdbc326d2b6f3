#include "dialogs/GUI_ProjectFile.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_ProjectFile::GUI_ProjectFile()
{
    makeStandInRoot(*this, "GUI_ProjectFile");
}

GUI_ProjectFile::~GUI_ProjectFile()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
