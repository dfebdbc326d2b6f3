// The partition finish type panel: sets `partitionFinishType` (0..2) of the selected kind-2 2D
// walls, for the rate calculators. Root "Wall22" of "prefeb.layout".
#pragma once

#include "dialogs/WallTypePanel.h"

namespace zel {

class GUI_Partition_OrnamentType : public WallTypePanel {
public:
    static constexpr int32_t kTypeCount = 3;
    GUI_Partition_OrnamentType();
    int32_t& typeOf(Wall2D& wall) const override;
};

}  // namespace zel
