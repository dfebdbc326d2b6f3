// The command "addring" (添加吊环): the opened slab panels show their candidate ring positions; a
// click on one places a lifting ring there (one ring per position).
#pragma once

#include <memory>
#include <string>

#include "command/Command_AddObjectBase.h"

namespace zel {

class Command_AddRing final : public Command_AddObjectBase {
public:
    Command_AddRing()
    {
        keyword = "addring";
        title = "添加吊环";
        prompts = {""};
    }
    void beginPlacement() override;
    void finishPlacement() override;
    void placeOnPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel) override;
    // Shows (or removes) the ring candidates of the opened panels.
    void setRingMarksVisible(bool visible);
};

}  // namespace zel
