#include "dialogs/GUI_PartitionType.h"

#include "wall/Wall2D.h"

namespace zel {

GUI_PartitionType::GUI_PartitionType() : WallTypePanel("Wall", kTypeCount, 0) {}

int32_t& GUI_PartitionType::typeOf(Wall2D& wall) const
{
    return wall.partitionType();
}

}  // namespace zel
