#include "ui/GUI_WinLayersPop.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_WinLayersPop::GUI_WinLayersPop()
{
    makeStandInRoot(*this, "GUI_WinLayersPop");
}

GUI_WinLayersPop::~GUI_WinLayersPop()
{
    destroyStandInRoot(*this);
}

void GUI_WinLayersPop::open() {}

}  // namespace zel
