// The commands that click built-in items of one wall: linking two of them, moving them to the
// other face, switching a cable box's upward outlet. Each change is one undo step holding the
// wall's items as saved text.
#include "commands/Command_Wall3D_AddCableLink.h"

#include <functional>
#include <vector>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/Command_Wall3D_FlipBuildIn.h"
#include "commands/Command_Wall3D_TopCable.h"
#include "commands/DrawingFloor.h"
#include "foundation/LogBase.h"
#include "model/UndoRecords.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr uint64_t kClickedItemsChange = uint64_t(1) << 37;

// One undo step for an item edit of the wall: a record that regenerates it on undo and redo, with
// the record of its items.
void recordClickedItems(const std::shared_ptr<Wall_prefab3D>& wall)
{
    UndoBase* group = FillValueUndo2::create([wall] { wall->raiseRegenerationFlag(); }, true);
    if (group)
        wall->recordChangeUndo(group, kClickedItemsChange);
}

// The item edit shows: both item steps raised, the merged part redrawn.
void refreshClickedItems(Wall_prefab3D& wall)
{
    wall.raiseFlags({6, 7});
    if (wall.mergedPart)
        wall.mergedPart->markRenderDataDirty();
}

// The interaction of the item steps: typed input at steps 1 and 2, selection otherwise.
void prepareClickedItemsStep(int position)
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    if (CommandManager* manager = commandManager())
        manager->busy = false;
    if (position == 1 || position == 2)
        host->setInteractionMode(0x200);
    else
        host->restoreIdleState();
}

// Without a picked wall the first wall of the set becomes it while the mouse moves.
void pickFirstClickedWall(Command_Wall3D_CheckInterSectionPointAtWall& command)
{
    if (!command.pickedWall && !command.selectedWalls.empty())
        command.pickedWall = *command.selectedWalls.begin();
}

// The item's rectangle with both diagonals (A B C D A C D B) in world coordinates: on its face
// outside plan views; in a plan view a box as deep as the item is wide, against its face.
std::vector<Vector3> clickedItemOutline(const Wall_prefab3D& wall, const WallBuildIn_base& item, float hw, float hh,
                                        bool notPlanView)
{
    const float cx = item.position.x, cy = item.position.y, t = wall.thickness() / 2;
    Vector3 a, b, c, d;
    if (notPlanView) {
        const float z = item.onFrontFace ? t : -t;
        a = {cx - hw, cy - hh, z};
        b = {cx + hw, cy - hh, z};
        c = {cx + hw, cy + hh, z};
        d = {cx - hw, cy + hh, z};
    } else {
        const float z1 = item.onFrontFace ? t - 2 * hw : -t, z2 = item.onFrontFace ? t : -(t - 2 * hw);
        a = {cx - hw, 0, z1};
        b = {cx + hw, 0, z1};
        c = {cx + hw, 0, z2};
        d = {cx - hw, 0, z2};
    }
    const MemberFrame frame = memberFrameOf(wall);
    std::vector<Vector3> out;
    for (const Vector3& p : {a, b, c, d, a, c, d, b})
        out.push_back(frame.toWorld(p));
    return out;
}

}  // namespace

// ---- Links ---------------------------------------------------------------------------------------

Command_Wall3D_AddCableLink::Command_Wall3D_AddCableLink()
{
    keyword = "Wall3D_AddCableLink";
    title = "添加连接线管（提示：在平面或者墙立面均可选择）";
    prompts = {"请选择要操作的墙（提示：在平面或者墙立面均可选择） ", "请点选线盒或手孔 (ESC退出)"};
    acceptKinds = 0x9000;
    refusalText = "非墙体";
}

void Command_Wall3D_AddCableLink::onInput(const std::string& text)
{
    if (stepPosition() <= 0)
        Command_ObjectRelevant::onInput(text);
}

void Command_Wall3D_AddCableLink::prepareStep()
{
    prepareClickedItemsStep(stepPosition());
}

void Command_Wall3D_AddCableLink::onClick()
{
    const int position = stepPosition();
    if (position <= 0) {
        Command_ObjectRelevant::onClick();
        return;
    }
    if (position != 1 || !pickedWall)
        return;
    const auto items = builtInsUnderCursor(true, false);
    if (items.empty())
        return;
    const std::shared_ptr<WallBuildIn_base> b = items.front();
    if (!firstItem) {
        firstItem = b;
        return;
    }
    const bool bothHandHoles =
        firstItem->typeCode == WallBuildIn_HandHole::kTypeCode && b->typeCode == WallBuildIn_HandHole::kTypeCode;
    if (b == firstItem || bothHandHoles) {
        consolePrint("选择错误，请重新选择", kConsoleError, kConsoleBlack);
        return;
    }
    recordClickedItems(pickedWall);
    WallBuildIn_base::linkBuildIns(*firstItem, b);
    firstItem.reset();
    for (int i = 0; i < 3; ++i)
        hidePreviewObject(i);
    refreshClickedItems(*pickedWall);
    pickedWall->raiseRegenerationFlag();
}

void Command_Wall3D_AddCableLink::onMouseMove()
{
    CommandManager* manager = commandManager();
    if (stepPosition() != 1 || !manager)
        return;
    pickFirstClickedWall(*this);
    if (!pickedWall)
        return;
    const auto items = builtInsUnderCursor(true, false);
    if (items.empty()) {
        manager->hidePreview(0);
    } else {
        const VORN::Vector2 h = items.front()->halfSize();
        manager->showPreviewPolyline(clickedItemOutline(*pickedWall, *items.front(), h.x, h.y, notPlanView), 0);
    }
    if (!firstItem) {
        manager->hidePreview(1);
        manager->hidePreview(2);
        return;
    }
    const VORN::Vector2 h = firstItem->halfSize();
    const std::vector<Vector3> outline = clickedItemOutline(*pickedWall, *firstItem, h.x, h.y, notPlanView);
    manager->showPreviewPolyline(outline, 1);
    CommandHost* host = commandHost();
    manager->showPreviewSegment((outline[0] + outline[2]) * 0.5f, host ? host->cursorPoint() : Vector3::ZERO, 2, 6);
}

void Command_Wall3D_AddCableLink::end(bool completed)
{
    Command_Wall3D_CheckInterSectionPointAtWall::end(completed);
    for (int i = 0; i < 3; ++i)
        hidePreviewObject(i);
    firstItem.reset();
    pickedWall.reset();
}

// ---- Items to the other face and upward outlets ----------------------------------------------------

namespace {

// A click at the item step changes the items under the cursor in one undo step; whether any.
bool changeClickedItems(Command_Wall3D_CheckInterSectionPointAtWall& command, bool withHandHoles,
                        bool withEmbeddedParts, const std::function<void(WallBuildIn_base&)>& change)
{
    const int position = command.stepPosition();
    if (position <= 0) {
        command.Command_ObjectRelevant::onClick();
        return false;
    }
    if (position != 1 || !command.pickedWall)
        return false;
    const auto items = command.builtInsUnderCursor(withHandHoles, withEmbeddedParts);
    if (items.empty())
        return false;
    recordClickedItems(command.pickedWall);
    for (const auto& item : items)
        change(*item);
    refreshClickedItems(*command.pickedWall);
    return true;
}

// The outline of the first item under the cursor; embedded parts measured by their placed box
// when asked.
void previewClickedItem(Command_Wall3D_CheckInterSectionPointAtWall& command, bool withHandHoles,
                        bool withEmbeddedParts, bool boxOfEmbeddedParts)
{
    CommandManager* manager = commandManager();
    if (command.stepPosition() != 1 || !manager)
        return;
    pickFirstClickedWall(command);
    if (!command.pickedWall)
        return;
    const auto items = command.builtInsUnderCursor(withHandHoles, withEmbeddedParts);
    if (items.empty()) {
        hidePreviewObject(0);
        return;
    }
    const WallBuildIn_base& item = *items.front();
    VORN::Vector2 h = item.halfSize();
    if (boxOfEmbeddedParts && item.typeCode == 0) {
        const Wall_prefab3D::ItemBox box = command.pickedWall->buildInBox(item);
        h = VORN::Vector2((box.max.x - box.min.x) / 2, (box.max.y - box.min.y) / 2);
    }
    manager->showPreviewPolyline(clickedItemOutline(*command.pickedWall, item, h.x, h.y, command.notPlanView), 0);
}

}  // namespace

Command_Wall3D_FlipBuildIn::Command_Wall3D_FlipBuildIn()
{
    keyword = "Wall3D_FlipBuildIn";
    title = "翻转埋件内外（提示：在平面或者墙立面均可选择）";
    prompts = {"请选择要操作的墙（提示：在平面或者墙立面均可选择） ", "请点选埋件 (ESC退出)"};
    acceptKinds = 0x9000;
    refusalText = "非墙体";
}

void Command_Wall3D_FlipBuildIn::onInput(const std::string& text)
{
    if (stepPosition() <= 0)
        Command_ObjectRelevant::onInput(text);
}

void Command_Wall3D_FlipBuildIn::prepareStep()
{
    prepareClickedItemsStep(stepPosition());
}

void Command_Wall3D_FlipBuildIn::onClick()
{
    if (changeClickedItems(*this, true, true, [](WallBuildIn_base& item) { item.onFrontFace = item.onFrontFace ? 0 : 1; }))
        pickedWall->raiseRegenerationFlag();
}

void Command_Wall3D_FlipBuildIn::onMouseMove()
{
    previewClickedItem(*this, true, true, true);
}

void Command_Wall3D_FlipBuildIn::end(bool completed)
{
    Command_Wall3D_CheckInterSectionPointAtWall::end(completed);
    hidePreviewObject(0);
    pickedWall.reset();
}

Command_Wall3D_TopCable::Command_Wall3D_TopCable()
{
    keyword = "Wall3D_TopCable";
    title = "切换线盒是否向上出线（提示：在平面或者墙立面均可选择）";
    prompts = {"请选择要操作的墙（提示：在平面或者墙立面均可选择） ", "请点选线盒 (ESC退出)"};
    acceptKinds = 0x9000;
    refusalText = "非墙体";
}

void Command_Wall3D_TopCable::onInput(const std::string& text)
{
    if (stepPosition() <= 0)
        Command_ObjectRelevant::onInput(text);
}

void Command_Wall3D_TopCable::prepareStep()
{
    prepareClickedItemsStep(stepPosition());
}

void Command_Wall3D_TopCable::onClick()
{
    changeClickedItems(*this, false, false, [](WallBuildIn_base& item) {
        if (auto* box = dynamic_cast<WallBuildIn_CableBox*>(&item))
            box->outletUp = box->isOutletUp() ? 2 : 1;
    });
}

void Command_Wall3D_TopCable::onMouseMove()
{
    previewClickedItem(*this, false, false, false);
}

void Command_Wall3D_TopCable::end(bool completed)
{
    Command_Wall3D_CheckInterSectionPointAtWall::end(completed);
    hidePreviewObject(0);
    pickedWall.reset();
}

}  // namespace zel
