#include "ui/GUI_WinBreakPop.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_WinBreakPop::GUI_WinBreakPop()
{
    makeStandInRoot(*this, "GUI_WinBreakPop");
}

GUI_WinBreakPop::~GUI_WinBreakPop()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
