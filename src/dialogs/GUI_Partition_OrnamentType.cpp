#include "dialogs/GUI_Partition_OrnamentType.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_Partition_OrnamentType::GUI_Partition_OrnamentType()
{
    makeStandInRoot(*this, "GUI_Partition_OrnamentType");
}

GUI_Partition_OrnamentType::~GUI_Partition_OrnamentType()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
