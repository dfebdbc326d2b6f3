// The command "addcablebox" (添加线盒): cable boxes of the chosen catalogue record, placed centred on a click in an opened slab panel; the box under the cursor follows the size fields of the built-in settings dialog.
#pragma once

#include <memory>
#include <string>

#include "command/Command_AddObjectBase.h"

namespace zel {

class GUI_CustomBuildInManager;

class Command_AddCablebox final : public Command_AddObjectBase {
public:
    Command_AddCablebox()
    {
        keyword = "addcablebox";
        title = "添加线盒";
        prompts = {""};
    }
    void beginPlacement() override;
    void finishPlacement() override;
    void placeOnPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel) override;
    // The preview rectangle from the dialog's size fields.
    void updatePreviewOutline();

    float boxWidth = 0, boxDepth = 0;
};

}  // namespace zel
