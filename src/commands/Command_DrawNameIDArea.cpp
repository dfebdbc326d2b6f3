#include "commands/Command_DrawNameIDArea.h"

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "commands/DrawingFloor.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"

namespace zel {

namespace {

bool isOneFloorNumber(const std::string& text)
{
    const IntegerList typed = parseIntegerList(text);
    return typed.valid && typed.values.size() == 1;
}

}  // namespace

Command_DrawNameIDArea::Command_DrawNameIDArea()
{
    keyword = "DrawNameIDArea";
    needsFloor = true;
    title = "添加编号区域";
    stepNumbers = {3, 4};
}

void Command_DrawNameIDArea::onInput(const std::string& text)
{
    CommandHost* host = commandHost();
    const int phase = host ? host->workPhase() : 0;
    if (phase != 1 && phase != 2) {
        consolePrint("请切换至构件设置或模型编辑使用该命令！", kConsoleHint, kConsoleBlack);
        cancel();
        return;
    }
    if (step == 3 || step == 4) {
        Command_Closedline::onInput(text);
        return;
    }
    switch (step) {
    case -1:
        step = 0;
        consolePrint(headerText(), kConsoleHint, kConsoleBlack);
        break;
    case 0: {
        uint32_t kind = 0;
        if (text == "b" || text.empty())
            kind = 0x80000;
        else if (text == "q")
            kind = 0x8000;
        else if (text == "l")
            kind = 512;
        else if (text == "z")
            kind = 8192;
        else if (text == "t")
            kind = 256;
        if (kind == 0)
            break;
        targetKind = kind;
        step = 1;
        consolePrint(headerText(), kConsoleHint, kConsoleBlack);
        if (ObjectManager* objects = ObjectManager::getSingletonPtr())
            objects->setNameIDAreaKindShown(targetKind, true);
        break;
    }
    case 1:
        if (text == "s" || text.empty()) {
            step = -1;
            Command_PLine::nextStep();
        } else if (text == "c") {
            step = 2;
            consolePrint(headerText(), kConsoleHint, kConsoleBlack);
        }
        break;
    case 2: {
        const IntegerList typed = parseIntegerList(text);
        FloorLayer* floor = currentFloorLayer();
        ObjectManager* objects = ObjectManager::getSingletonPtr();
        const int own = currentFloorNumber();
        if (floor && objects && typed.valid && typed.values.size() == 1) {
            const auto& floors = objects->currentBuilding().floors;
            const int n = typed.values.front();
            if (n >= 1 && n <= static_cast<int>(floors.size()) && n != own) {
                if (auto* source = dynamic_cast<FloorLayer*>(floors[size_t(n - 1)].get())) {
                    floor->copyNumberingAreas(targetKind, *source);
                    Command_Closedline::end(true);
                    return;
                }
            }
        }
        consolePrint("输入的序号有误，请重新输入", kConsoleHint, kConsoleBlack);
        break;
    }
    default:
        break;
    }
}

bool Command_DrawNameIDArea::acceptsInput(const std::string& text)
{
    switch (step) {
    case 0:
        return text.empty() || text == "b" || text == "q" || text == "l" || text == "z" || text == "t";
    case 1:
        return text.empty() || text == "s" || text == "c";
    case 2:
        return isOneFloorNumber(text);
    default:
        return false;
    }
}

void Command_DrawNameIDArea::onClick()
{
    if (step == 3 || step == 4)
        Command_Closedline::onClick();
}

std::string Command_DrawNameIDArea::prompt()
{
    switch (step) {
    case 0:
        return "请选择作用类型：[ 板(B) / 墙(Q) / 梁(L) / 柱(Z) / 楼梯(T) ] ： < B > ";
    case 1:
        return "请选择添加方式：[ 手动绘制（ S ） / 从其他层拷贝（ C ） ] ： < S > ";
    case 2:
        return "请输入要复制的标准层序号 ： ";
    default:
        return Command_Closedline::prompt();
    }
}

void Command_DrawNameIDArea::end(bool completed)
{
    if (completed) {
        const bool closed = drawShape && !drawShape->outline->lines.empty() &&
                            drawShape->outline->lines.front().vertices.size() > 2;
        if (!closed)
            consolePrint("板区域必须为一个封闭面域", kConsoleHint, kConsoleBlack);
        else if (FloorLayer* floor = currentFloorLayer())
            floor->addNameIDArea(targetKind, drawShape.get());
    }
    Command_Closedline::end(completed);
}

}  // namespace zel
