// The layer-setting dialog of reverse modelling: which component kind the drawings show, among
// other recognition settings. This version keeps the kind selection the imports read.
#pragma once

#include <cstdint>

namespace zel {

class GUI_LayerSetting {
public:
    // Index 0 to 4 of the first selected component-kind button ("mComType_0" to "mComType_4"),
    // 0 when none is selected.
    int32_t selectedComponentKind() const;
    // Selects the button of that index; anything outside 0..4 selects none.
    void setSelectedComponentKind(int32_t kind);

private:
    int32_t selectedKind_ = -1;
};

}  // namespace zel
