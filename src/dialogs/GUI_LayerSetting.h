// The layer-setting dialog of reverse modelling: which component kind the drawings show, among
// other recognition settings. This version keeps the kind selection the imports read; until its
// windows are built its root window only names the class.
#pragma once

#include <cstdint>

#include "reverse/SearchParams.h"
#include "ui/GUI_Base.h"
#include "varkon/ComponentKindChoice.h"

namespace zel {

class GUI_LayerSetting : public GUI_Base, public ComponentKindChoice {
public:
    static constexpr const char* kLayout = "LayerSetting.layout";

    // Makes the hidden root window when the GUI is up (none without it).
    GUI_LayerSetting();
    ~GUI_LayerSetting() override;

    // Index 0 to 4 of the first selected component-kind button ("mComType_0" to "mComType_4"),
    // 0 when none is selected.
    int32_t selectedComponentKind() const override;
    // Selects the button of that index; anything outside 0..4 selects none.
    void setSelectedComponentKind(int32_t kind);

    // Hooks of the main window: the category list and the create-model button follow the model
    // and the interaction mode.
    void refreshCategories();
    void updateCreateModelButton();

    // "ButtonPhaseDwg": parses the slab detail sheets of the current reference drawing. Needs
    // objects in its frame (19) and table-border (20) categories and a table-head range of kind 1
    // to 4, else says which is missing and touches nothing. The processor of the first floor of
    // the first building runs it (a floor is added when there is none); the record gets the
    // component kind and keeps its other values. True when the run was started.
    bool startDetailParse(SearchParams& params);

private:
    int32_t selectedKind_ = -1;
};

}  // namespace zel
