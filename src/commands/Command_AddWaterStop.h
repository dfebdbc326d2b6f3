// The command "addWaterStop" (添加止水节): water stops of the chosen catalogue record, placed centred on a click in an opened slab panel; a circle of the dialog's size follows the cursor.
#pragma once

#include <memory>
#include <string>

#include "command/Command_AddObjectBase.h"

namespace zel {

class GUI_CustomBuildInManager;

class Command_AddWaterStop final : public Command_AddObjectBase {
public:
    Command_AddWaterStop()
    {
        keyword = "addWaterStop";
        title = "添加止水节";
        prompts = {""};
    }
    void beginPlacement() override;
    void finishPlacement() override;
    void placeOnPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel) override;
    // The preview circle from the dialog's size field.
    void updatePreviewOutline();

    float size = 0;
};

}  // namespace zel
