#include "dialogs/GUI_LayerSetting.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_LayerSetting::GUI_LayerSetting() { makeStandInRoot(*this, "GUI_LayerSetting"); }

GUI_LayerSetting::~GUI_LayerSetting() { destroyStandInRoot(*this); }

int32_t GUI_LayerSetting::selectedComponentKind() const
{
    return selectedKind_ >= 0 && selectedKind_ <= 4 ? selectedKind_ : 0;
}

void GUI_LayerSetting::setSelectedComponentKind(int32_t kind)
{
    selectedKind_ = kind >= 0 && kind <= 4 ? kind : -1;
}

void GUI_LayerSetting::refreshCategories() {}

void GUI_LayerSetting::updateCreateModelButton() {}

}  // namespace zel
