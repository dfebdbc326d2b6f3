#include "dialogs/GUI_BeamHeight.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_BeamHeight::GUI_BeamHeight()
{
    makeStandInRoot(*this, "GUI_BeamHeight");
}

GUI_BeamHeight::~GUI_BeamHeight()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
