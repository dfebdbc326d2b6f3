#include "commands/Command_Wall3D.h"

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "commands/Command_Dist.h"
#include "commands/DrawingFloor.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/CreateUndo2.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRefresh.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

VORN::Vector3 wallCursorPoint()
{
    CommandHost* host = commandHost();
    return host ? host->cursorPoint() : VORN::Vector3(0, 0, 0);
}

}  // namespace

Command_Wall3D::Command_Wall3D()
{
    keyword = "Wall3D";
    title = "添加3D墙";
    prompts = {"请选择或者输入起始点（墙中心定位）  ", "请选择或者输入终点（墙中心定位）  "};
}

bool Command_Wall3D::modelPhaseAllows()
{
    CommandHost* host = commandHost();
    if (host && host->workPhase() == 2 && currentFloorLayer())
        return true;
    consolePrint("请切换到模型阶段，并确保在相应楼层的时候进行此操作。", kConsoleHint, kConsoleBlack);
    cancel();
    return false;
}

bool Command_Wall3D::acceptsInput(const std::string& text)
{
    return parseCoordinateList(text, !text.empty() && text[0] == '@').valid;
}

void Command_Wall3D::onInput(const std::string& text)
{
    if (!modelPhaseAllows())
        return;
    if (stepPosition() == -1) {
        nextStep();
        return;
    }
    if (step != 0 && step != 1)
        return;
    const PointInput typed = parsePointInput(text, startPoint, wallCursorPoint());
    if (!typed.valid) {
        reportInvalidInput();
        return;
    }
    (step == 0 ? startPoint : endPoint) = typed.point;
    if (CommandHost* host = commandHost())
        host->setCapturePoint(typed.point);
    nextStep();
}

void Command_Wall3D::onClick()
{
    if (step == 0)
        startPoint = wallCursorPoint();
    else if (step == 1)
        endPoint = wallCursorPoint();
    else
        return;
    nextStep();
}

void Command_Wall3D::prepareStep()
{
    if (CommandManager* manager = commandManager())
        manager->busy = false;
    if (CommandHost* host = commandHost())
        host->enterPointPick();
}

void Command_Wall3D::onMouseMove()
{
    if (step != 1)
        return;
    if (CommandManager* manager = commandManager())
        manager->showPreviewSegment(startPoint, wallCursorPoint(), 0, 6);
}

void Command_Wall3D::end(bool completed)
{
    Command_Base::end(completed);
    hidePreviewObject(0);
    const VORN::Vector3 start = startPoint, finish = endPoint;
    startPoint = endPoint = VORN::Vector3(0, 0, 0);
    if (!completed || !modelPhaseAllows())
        return;
    FloorLayer* floor = currentFloorLayer();
    const float H = floor->storeyHeight;
    auto wall = std::dynamic_pointer_cast<Wall_prefab3D>(makeObjectByType(Wall_prefab3D::kTypeFlag));
    if (!wall)
        return;
    floor->addChild(wall);
    VORN::Vector3 a = start, b = finish;
    a.y = b.y = -H;
    wall->setSize(VORN::Vector3(0.0f, H, 0.2f), true, 0);
    if (!wall->placeBetween(a, b)) {
        floor->removeChild(wall.get(), false);
        consolePrint("墙体长度过短，无法生成", kConsoleHint, kConsoleBlack);
        return;
    }
    UndoBase* group = nullptr;
    floor->recordCreateUndo(group, wall);
    if (auto* created = dynamic_cast<CreateUndo2*>(group)) {
        // Dropped while undone, the wall leaves the floor for good.
        std::weak_ptr<Wall_prefab3D> weakWall = wall;
        std::weak_ptr<BaseObject> weakFloor = floor->shared_from_this();
        created->setCleanup([weakWall, weakFloor] {
            auto w = weakWall.lock();
            auto f = weakFloor.lock();
            if (w && f && w->isRemoved())
                f->removeChild(w.get(), false);
        });
    }
    floor->removeBeamsAlongLine(group, a, b, true);
    wall->addPlanLinesToFloor(a, b);
    updateCollisionDataExRecursive(wall.get());
    updateCollisionDataRecursive(wall.get());
    consolePrint("添加墙体成功", kConsoleHint, kConsoleBlack);
}

}  // namespace zel
