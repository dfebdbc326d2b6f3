#include "dialogs/GUI_WallSplit.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_WallSplit::GUI_WallSplit()
{
    setRootWindow(makeStandInRoot("GUI_WallSplit"));
}

GUI_WallSplit::~GUI_WallSplit()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
