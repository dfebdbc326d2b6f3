// The enclosure finish type panel: sets the finish sub-type (0..3) of the selected outer 2D
// walls (kind 0). Root "Wall2" of "prefeb.layout"; walls of other kinds keep theirs.
#pragma once

#include "dialogs/WallTypePanel.h"

namespace zel {

class GUI_Retaining_OrnamentType : public WallTypePanel {
public:
    static constexpr int32_t kTypeCount = 4;
    GUI_Retaining_OrnamentType();
    int32_t& typeOf(Wall2D& wall) const override;
};

}  // namespace zel
