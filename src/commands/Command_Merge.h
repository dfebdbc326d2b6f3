// The command "merge" (从项目文件合并): opens the project-merge dialog and ends at once. Its end
// folds a second building record, when one is loaded, into the current building floor by floor:
// the members of each floor move to the floor of the same number at unchanged world positions,
// the recognition results are appended, and the second record is removed. The fold is one undo
// step; floors that have no counterpart are reported.
#pragma once

#include <string>

#include "commands/Command_Move.h"

namespace zel {

struct BuildingRecord;

class Command_Merge final : public Command_Move {
public:
    Command_Merge();

    void onClick() override;
    void onInput(const std::string& text) override;
    void end(bool completed) override;
    void nextStep() override;
    void recordMoveUndo() override {}

    // Folds the second building into the current one (see above); the number of members moved.
    static int foldSecondBuilding();
};

}  // namespace zel
