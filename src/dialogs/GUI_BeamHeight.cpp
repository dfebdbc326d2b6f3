#include "dialogs/GUI_BeamHeight.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_BeamHeight::GUI_BeamHeight()
{
    setRootWindow(makeStandInRoot("GUI_BeamHeight"));
}

GUI_BeamHeight::~GUI_BeamHeight()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
