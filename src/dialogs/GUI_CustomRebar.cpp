#include "dialogs/GUI_CustomRebar.h"

#include "foundation/LogBase.h"
#include "rebar/RebarBatch.h"
#include "ui/StandInRoot.h"

namespace zel {

GUI_CustomRebar::GUI_CustomRebar()
{
    makeStandInRoot(*this, "GUI_CustomRebar");
    shapeFolder = defaultShapeFolder();
    libraryBatch = std::make_shared<RebarBatch>();
    loadLibrary();
}

GUI_CustomRebar::~GUI_CustomRebar()
{
    destroyStandInRoot(*this);
}

void GUI_CustomRebar::setVisible(bool show)
{
    if (show && !visible)
        loadLibrary();
    else if (!show && visible)
        saveLibrary();
    GUI_Base::setVisible(show);
}

}  // namespace zel
