#include "dialogs/GUI_Retaining_OrnamentType.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_Retaining_OrnamentType::GUI_Retaining_OrnamentType()
{
    makeStandInRoot(*this, "GUI_Retaining_OrnamentType");
}

GUI_Retaining_OrnamentType::~GUI_Retaining_OrnamentType()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
