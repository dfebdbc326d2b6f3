#include "ui/Toolbar_FormatBrush.h"

#include "ui/StandInRoot.h"

namespace zel {

Toolbar_FormatBrush::Toolbar_FormatBrush()
{
    makeStandInRoot(*this, "Toolbar_FormatBrush");
}

Toolbar_FormatBrush::~Toolbar_FormatBrush()
{
    destroyStandInRoot(*this);
}

void Toolbar_FormatBrush::onCommandFinished() {}

}  // namespace zel
