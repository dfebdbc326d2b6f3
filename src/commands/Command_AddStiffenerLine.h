// The command "addstiffenerline" (选线添加加强筋): asks whether the stiffener runs the full length and
// for its diameter, then lays a stiffener beside each picked slab edge or round-hole side, on
// every opened panel that accepts the line. While the command runs the stiffener dialog beside it
// shows both answers, follows typed ones and takes changes of them.
#pragma once

#include <memory>
#include <string>

#include "command/Command_AddObjectBase.h"

namespace zel {

class Command_AddStiffenerLine final : public Command_AddObjectBase {
public:
    Command_AddStiffenerLine()
    {
        keyword = "addstiffenerline";
        title = "选线添加加强筋";
        prompts = {"", "", "开始添加"};
        acceptStep = 2;
    }
    void onInput(const std::string& text) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    // Base steps, then edge capture: the main window keeps the line under the cursor.
    void beginPlacement() override;
    // A click at the placement step lays the stiffeners along the held line on the opened
    // panels that take it, wherever the cursor lies.
    void onClick() override;
    void placeOnPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel) override;
    // The stiffener dialog goes with the command.
    void end(bool completed) override;
    // The stiffener dialog shown (or kept shown) with the current answers.
    void showDialog();

    // Kept from run to run.
    bool throughLength = true;
    float diameter = 0.012f;
    bool inputRefused = false;
};

}  // namespace zel
