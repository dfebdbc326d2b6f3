// The partition type panel: sets `partitionType` (0..6) of the selected kind-0 2D walls, for the
// rate calculators. Root "Wall" of "prefeb.layout".
#pragma once

#include "dialogs/WallTypePanel.h"

namespace zel {

class GUI_PartitionType : public WallTypePanel {
public:
    static constexpr int32_t kTypeCount = 7;
    GUI_PartitionType();
    int32_t& typeOf(Wall2D& wall) const override;
};

}  // namespace zel
