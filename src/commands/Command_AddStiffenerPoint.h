// The command "addstiffenerpoint" (添加自由加强筋): asks for the bar diameter, then lays a stiffener
// through each click, along the panel's X axis or along Z while Ctrl is held, clipped to the panel.
#pragma once

#include <memory>
#include <string>

#include "command/Command_AddObjectBase.h"

namespace zel {

// The diameter step shared by the stiffener commands: "" keeps the diameter, a whole number from
// 1 to 32 is taken as millimetres.
bool acceptsStiffenerDiameter(const std::string& text);
// Reads an accepted diameter text into the diameter (metres); false for a refused one.
bool readStiffenerDiameter(const std::string& text, float& diameter);
std::string stiffenerDiameterPrompt(float diameter);
// "(当前直径：N)".
std::string currentDiameterText(float diameter);

class Command_AddStiffenerPoint final : public Command_AddObjectBase {
public:
    Command_AddStiffenerPoint()
    {
        keyword = "addstiffenerpoint";
        title = "添加自由加强筋";
        prompts = {"", "开始添加（按住 CTRL 更改方向）"};
        acceptStep = 1;
    }
    void onInput(const std::string& text) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    void beginPlacement() override;
    void placeOnPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel) override;

    // Kept from run to run.
    float diameter = 0.012f;
};

}  // namespace zel
