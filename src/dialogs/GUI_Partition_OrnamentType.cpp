#include "dialogs/GUI_Partition_OrnamentType.h"

#include "wall/Wall2D.h"

namespace zel {

GUI_Partition_OrnamentType::GUI_Partition_OrnamentType() : WallTypePanel("Wall22", kTypeCount, 2) {}

int32_t& GUI_Partition_OrnamentType::typeOf(Wall2D& wall) const
{
    return wall.partitionFinishType();
}

}  // namespace zel
