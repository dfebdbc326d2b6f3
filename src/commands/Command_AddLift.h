// The command "addlift" (添加吊点): the opened slab panels show their candidate lifting points on
// the truss-bar nodes; a click on one places a lifting point linked to its truss bar.
#pragma once

#include <memory>
#include <string>

#include "command/Command_AddObjectBase.h"

namespace zel {

class Command_AddLift final : public Command_AddObjectBase {
public:
    Command_AddLift()
    {
        keyword = "addlift";
        title = "添加吊点";
        prompts = {""};
    }
    void beginPlacement() override;
    void finishPlacement() override;
    void placeOnPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel) override;
    // Shows (or removes) the lifting-point candidates of the opened panels.
    void setLiftMarksVisible(bool visible);
};

}  // namespace zel
