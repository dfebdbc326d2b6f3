#include "ui/Toolbar_Plate.h"

#include "ui/StandInRoot.h"

namespace zel {

Toolbar_Plate::Toolbar_Plate()
{
    makeStandInRoot(*this, "Toolbar_Plate");
}

Toolbar_Plate::~Toolbar_Plate()
{
    destroyStandInRoot(*this);
}

void Toolbar_Plate::onCommandFinished() {}

}  // namespace zel
