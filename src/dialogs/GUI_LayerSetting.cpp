#include "dialogs/GUI_LayerSetting.h"

namespace zel {

int32_t GUI_LayerSetting::selectedComponentKind() const
{
    return selectedKind_ >= 0 && selectedKind_ <= 4 ? selectedKind_ : 0;
}

void GUI_LayerSetting::setSelectedComponentKind(int32_t kind)
{
    selectedKind_ = kind >= 0 && kind <= 4 ? kind : -1;
}

}  // namespace zel
