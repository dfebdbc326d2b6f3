#include "dialogs/GUI_WallSplit.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_WallSplit::GUI_WallSplit()
{
    makeStandInRoot(*this, "GUI_WallSplit");
}

GUI_WallSplit::~GUI_WallSplit()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
