#include "dialogs/GUI_PartitionType.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_PartitionType::GUI_PartitionType()
{
    makeStandInRoot(*this, "GUI_PartitionType");
}

GUI_PartitionType::~GUI_PartitionType()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
