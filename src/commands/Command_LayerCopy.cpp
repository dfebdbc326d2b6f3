#include "commands/Command_LayerCopy.h"

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "commands/DrawingFloor.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "model/ObjectManagerServices.h"

namespace zel {

namespace {

// The member kinds a whole-floor copy takes: reverse models, stairs, beams, columns, walls,
// prefabricated walls and slab regions.
bool isCopiedMemberKind(uint32_t flag)
{
    return flag == 0x40 || flag == 0x100 || flag == 0x200 || flag == 0x2000 || flag == 0x4000 || flag == 0x8000 ||
           flag == 0x80000;
}

}  // namespace

Command_LayerCopy::Command_LayerCopy()
{
    keyword = "layercopy";
    title = "层间复制";
    acceptKinds = 0x8E340;
    refusalText = "无法复制的物体";
    prompts = {"请选择要复制的物体或者 [ 含参照图整层复制（A） / 不含参照图整层复制（B）] ", ""};
}

std::string Command_LayerCopy::prompt()
{
    if (step == 1)
        return "请输入标准层序号（ 当前楼层序号  " + std::to_string(std::max(currentFloorNumber(), 1)) +
               "  ) , (  如要复制到多个标准层，可以用“逗号”分割，输入多层  )：  ";
    return Command_ObjectRelevant::prompt();
}

bool Command_LayerCopy::acceptsInput(const std::string& text)
{
    if (step == 0)
        return text == "a" || text == "b";
    if (step == 1) {
        const IntegerList typed = parseIntegerList(text);
        return typed.valid && !typed.values.empty();
    }
    return false;
}

void Command_LayerCopy::onInput(const std::string& text)
{
    if (step == -1) {
        copyMode = 0;
        if (ObjectManager* objects = ObjectManager::getSingletonPtr())
            objects->services().messageBox("注意", "本操作涉及多重数据拷贝，无法撤销，请注意保存项目");
        Command_ObjectRelevant::onInput(text);
        return;
    }
    if (step == 0) {
        if (text == "a" || text == "b") {
            copyMode = text == "a" ? 1 : 2;
            nextStep();
            return;
        }
        copyMode = 0;
        Command_ObjectRelevant::onInput(text);
        return;
    }
    if (step == 1)
        copyToFloors(text);
}

void Command_LayerCopy::copyToFloors(const std::string& text)
{
    const IntegerList typed = parseIntegerList(text);
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!typed.valid || typed.values.empty() || !objects) {
        reportInvalidInput();
        return;
    }
    FloorLayer* current = currentFloorLayer();
    // A whole-floor copy reads the current floor: without one there is nothing to copy.
    if (copyMode != 0 && !current) {
        consolePrint("没有当前楼层，请切换至想要操作的楼层", kConsoleError, kConsoleBlack);
        cancel();
        return;
    }
    const auto& floors = objects->currentBuilding().floors;
    const int currentIndex = std::max(currentFloorNumber() - 1, 0);
    std::vector<FloorLayer*> targets;
    std::vector<int> refused;
    for (int n : typed.values) {
        const int index = n - 1;
        FloorLayer* target = index >= 0 && index < static_cast<int>(floors.size()) && index != currentIndex
                                 ? dynamic_cast<FloorLayer*>(floors[size_t(index)].get())
                                 : nullptr;
        if (target)
            targets.push_back(target);
        else
            refused.push_back(n);
    }
    if (!refused.empty()) {
        std::string message = " 已滤除 " + std::to_string(refused.size()) + "  个无效标准层 （ " + std::to_string(refused[0]);
        for (size_t i = 1; i < refused.size(); ++i)
            message += " ，" + std::to_string(refused[i]);
        consolePrint(message + "  ) ", kConsoleHint, kConsoleBlack);
    }
    if (targets.empty()) {
        reportInvalidInput();
        return;
    }
    const StrReferenceGraph* drawing = nullptr;
    if (copyMode != 0) {
        plainObjects.clear();
        for (const auto& child : current->getChildren())
            if (child && !child->isRemoved() && isCopiedMemberKind(child->getTypeFlag()))
                plainObjects.push_back(child);
        if (copyMode == 1)
            drawing = current->mainReferenceDrawing.get();
    }
    consolePrint(" 共复制 " + std::to_string(plainObjects.size()) + "  个物体到目标层  ", kConsoleHint, kConsoleBlack);
    for (FloorLayer* target : targets)
        target->pasteMembers(plainObjects, drawing);
    if (CommandHost* host = commandHost())
        host->clearSelection(false);
    nextStep();
}

void Command_LayerCopy::prepareStep()
{
    if (step == 1) {
        if (CommandHost* host = commandHost())
            host->setInteractionMode(0x80000);
        return;
    }
    Command_ObjectRelevant::prepareStep();
}

void Command_LayerCopy::end(bool completed)
{
    copyMode = 0;
    Command_ObjectRelevant::end(completed);
}

}  // namespace zel
