// The command "WallMerge" (合并非预制墙): the selected plain (cast-in-place) walls whose plan
// outlines touch or overlap are united; the united outlines go into the first walls and the walls
// left over are removed, in one undo step.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"

namespace zel {

class Command_WallMerge final : public Command_ObjectRelevant {
public:
    Command_WallMerge();

    // Idle: hides the wall-split panel, then the selection step; at the confirming step the empty
    // line merges and ends the command.
    void onInput(const std::string& text) override;
    bool acceptsInput(const std::string&) override { return false; }
    void prepareStep() override;
    // Takes the highlight off the walls and clears the main window's selection.
    void end(bool completed) override;

    // Unites the walls of the object list group by group (each group in its own task on the
    // worker pool) and applies the result on this thread; prints the outcome. Nothing changes
    // when the union leaves as many pieces as walls, or one with a hole.
    void mergeWalls();
};

}  // namespace zel
