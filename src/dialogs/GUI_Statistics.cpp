#include "dialogs/GUI_Statistics.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_Statistics::GUI_Statistics()
{
    makeStandInRoot(*this, "GUI_Statistics");
}

GUI_Statistics::~GUI_Statistics()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
