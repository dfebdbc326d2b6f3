/*
 * Places a stair in the current floor from the corners picked by the rectangle input.
 * stairPlacementFrom() turns the corners into an origin, an orientation and two sizes;
 * placeStair() makes the object, fits its setting to those sizes and records the placement for
 * undo. It runs from end() when the run was completed.
 */
#include "commands/Command_Stair.h"

#include <algorithm>
#include <cmath>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/DrawingFloor.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/CreateUndo2.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRefresh.h"
#include "model/UndoStack.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"

namespace zel {

bool stairPlacementFrom(const std::vector<VORN::Vector3>& corners, StairPlacement& out)
{
    if (corners.size() < 4)
        return false;
    // Corner 0 and its neighbours 1 and 3 define the rectangle; corner 2 is not read. Sides of 2.6
    // and 5.2 give width 2.6 and length 5.2, and equal sides take the first as the length.
    const VORN::Vector3 c0 = corners[0];
    const VORN::Vector3 a(corners[1].x - c0.x, 0, corners[1].z - c0.z);
    const VORN::Vector3 b(corners[3].x - c0.x, 0, corners[3].z - c0.z);
    const float lengthA = a.length(), lengthB = b.length();
    if (lengthA < 0.5f || lengthB < 0.5f)
        return false;
    const bool firstLonger = lengthA >= lengthB;
    out.length = firstLonger ? lengthA : lengthB;
    out.width = firstLonger ? lengthB : lengthA;
    const VORN::Vector3 l = (firstLonger ? a : b) / out.length;
    VORN::Vector3 s = (firstLonger ? b : a) / out.width;
    out.origin = VORN::Vector3(c0.x, 0, c0.z);
    out.flipStartFlight = false;
    // Keeps length, up and width a right-handed frame. With l = (1, 0, 0), s = (0, 0, -1) and
    // width 2.6 the value is -1, so the origin moves by -2.6 in z and s becomes (0, 0, 1): the
    // same rectangle, measured from its other side.
    if (s.z * l.x - s.x * l.z <= 0) {
        out.origin = out.origin + s * out.width;
        s = -s;
        out.flipStartFlight = true;
    }
    out.orientation = VORN::Quaternion(VORN::Vector3(l.x, 0, l.z), VORN::Vector3(0, 1, 0), VORN::Vector3(s.x, 0, s.z));
    return true;
}

Command_Stair::Command_Stair()
{
    keyword = "Stair";
    title = "添加楼梯";
    prompts = {"请选择起步梯段处 楼梯间墙内边角点（矩形角点）[矩形角点（R）/ 三点定位（S）]   ",
               "请选择楼梯间半平台处 角点（矩形角点）[矩形角点（R）/ 三点定位（S）]   ",
               "请选择或起步梯段处 楼梯间墙内边角点（三点定位）[矩形角点（R）/ 三点定位（S）]     ",
               "请选择起步梯段处 楼梯间墙内边第二点（三点定位）[矩形角点（R）/ 三点定位（S）]     ",
               "请选择楼梯间半平台处角点（三点定位）[矩形角点（R）/ 三点定位（S）]     "};
}

void Command_Stair::end(bool completed)
{
    if (completed)
        placeStair();
    Command_Rect::end(completed);
}

void Command_Stair::placeStair()
{
    FloorLayer* floor = currentFloorLayer();
    CommandHost* host = commandHost();
    if (!floor || !host || host->workPhase() != 2) {
        consolePrint("请切换到模型阶段，并确保在相应楼层的时候进行此操作。", kConsoleHint, kConsoleBlack);
        return;
    }
    StairPlacement placement;
    if (!stairPlacementFrom(corners, placement))
        return;
    auto stair = std::dynamic_pointer_cast<Stair>(makeObjectByType(Stair::kTypeFlag));
    if (!stair)
        return;
    floor->addChild(stair);

    stairSetting record(stair.get());
    record.setTotalHeight(std::min(floor->storeyHeight, 8.0f));
    const float w = placement.width, l = placement.length;
    // A width or length outside its range leaves the record's own value, and the stair is still
    // placed. The extra 0.0001 lets a drawn 6 or 15 pass despite rounding.
    if (w > 0 && w <= 6.0001f && std::abs(w - record.width) > 1e-4f)
        record.width = w;
    if (l > record.maxFlightLength(false) + 0.1f && l <= 15.0001f && std::abs(l - record.length) > 1e-4f)
        record.length = l;
    record.flipStartFlight = placement.flipStartFlight;
    if (!record.equals(stair->getSetting()))
        stair->applySetting(record);
    stair->setPosition(placement.origin, false, true);
    stair->setOrientationAndNotify(placement.orientation);

    Stair* plain = stair.get();
    // A refused push takes the placement back as a whole (the stair is flagged removed).
    UndoBase* placed = CreateUndo2::make(
        stair, [plain] { plain->setRemoved(true, true, false); }, [plain] { plain->setRemoved(false, true, false); });
    // Without an undo stack nobody takes the record over, so it is deleted here and the stair
    // stays.
    if (UndoStack* undo = UndoStack::getSingletonPtr())
        undo->pushAppliedEdit(placed);
    else
        delete placed;
    updateCollisionDataRecursive(stair.get());
    updateCollisionDataExRecursive(stair.get());
    lastPlaced = stair;
}

}  // namespace zel
