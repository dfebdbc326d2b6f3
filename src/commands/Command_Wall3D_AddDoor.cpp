// The rectangle commands on a wall face: openings, zones and free holes.
#include "commands/Command_Wall3D_AddDoor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "commands/AddObjectDialog.h"
#include "commands/Command_Wall3D_AddDensityHoop.h"
#include "commands/Command_Wall3D_AddEndPoint.h"
#include "commands/Command_Wall3D_AddFreeHole.h"
#include "commands/Command_Wall3D_AddHoopBrake.h"
#include "commands/DrawingFloor.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "foundation/LogBase.h"
#include "model/ObjectRefresh.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"

namespace zel {

namespace {

// prepareStep sets this snap bit while a corner is awaited and clears it at its other steps;
// releaseRectangleSnap clears it when the command ends.
constexpr uint32_t kWallRectOrthoHeld = 0x800000;
// Each of these masks is a single bit handed to recordChangeUndo. A kind's add and its delete must
// use the same mask, or undo would record state other than what the edit changes.
constexpr uint64_t kWallRectLayoutChange = uint64_t(1) << 11;
constexpr uint64_t kWallRectEndPointZones = uint64_t(1) << 40;
constexpr uint64_t kWallRectBreakZones = uint64_t(1) << 41;
constexpr uint64_t kWallRectHoopZones = uint64_t(1) << 42;

// Corners are held in metres and shown as whole millimetres: (1.2, 0.9) prints as "X=1200 ,
// Y=900".
std::string wallRectCornerText(const VORN::Vector2& corner)
{
    char text[96];
    std::snprintf(text, sizeof text, "X=%.0f , Y=%.0f", double(corner.x) * 1000.0, double(corner.y) * 1000.0);
    return text;
}

// The wall's collision data after an edit of its body.
void wallRectRefreshCollision(Wall_prefab3D& wall)
{
    updateCollisionDataExRecursive(&wall);
    updateCollisionDataRecursive(&wall);
}

// Clears the ortho-held bit and, unless point capture keeps them, the capture candidates.
void releaseRectangleSnap(CommandHost& host)
{
    // Only the ortho bit is masked out, so the two capture bits tested next still have the values
    // they had on entry.
    host.setSnapFlags(host.snapFlags() & ~kWallRectOrthoHeld);
    if (!(host.snapFlags() & (0x100 | 0x200)))
        host.clearCaptureList();
}

// The records of one kind's state by the wall's change mask.
std::function<void(Wall_prefab3D&, UndoBase*&)> wallRectRecordByMask(uint64_t mask)
{
    // The mask is captured by value, since the returned function is called after this one has
    // returned.
    return [mask](Wall_prefab3D& wall, UndoBase*& group) { wall.recordChangeUndo(group, mask); };
}

// The free-hole list (beam notches included), whose setter rebuilds the holes on undo and redo.
void wallRectRecordFreeHoles(Wall_prefab3D& wall, UndoBase*& group)
{
    // Needs a wall already owned by a shared_ptr. Both closures below hold this strong reference,
    // so the wall stays alive as long as the undo record does.
    std::shared_ptr<Wall_prefab3D> self = std::static_pointer_cast<Wall_prefab3D>(wall.shared_from_this());
    // The last argument is true only when no group exists yet. That is the case from
    // deleteAllOfKind, which starts each wall with a null group; applyTransaction calls this with
    // a group already open.
    UndoBase::group(group, ModifyUndo2<SingleLineList>::create(
                               [self] { return self->beamNotches(); },
                               [self](const SingleLineList& v) { self->setBeamNotches(v); }, {}, nullptr,
                               group == nullptr));
}

}  // namespace

Command_Wall3D_AddDoor::Command_Wall3D_AddDoor()
{
    keyword = "Wall3D_AddDoor";
    title = "在墙上添加门窗洞口";
    // One prompt per step position: 0 selects the wall, 1 and 2 take the corners. The derived
    // kinds keep this order.
    prompts = {"请选择要添加洞口的墙体  ",
               "请点击或者输入洞口角点坐标 1 ，洞类型：门窗（相对于墙内立面左下角，',' 隔开x，y值）",
               "请点击或者输入洞口角点坐标 2 （相对于第一点，',' 隔开x，y值，负数表示往左或者往下）"};
    acceptKinds = 0x9000;
    refusalText = "非墙体";
    refusedWallKinds = {3};
    planHeight = 900;
}

// The corners may be given in any order. For (2.0, 0.5) and (1.2, 2.1) the result is left 1.2,
// right 2.0, bottom 0.5, top 2.1, so the edits can rely on left <= right and bottom <= top.
Command_Wall3D_AddDoor::FaceRectangle Command_Wall3D_AddDoor::rectangle() const
{
    return {std::min(corner1.x, corner2.x), std::max(corner1.x, corner2.x), std::min(corner1.y, corner2.y),
            std::max(corner1.y, corner2.y)};
}

bool Command_Wall3D_AddDoor::isCornerText(const std::string& text)
{
    // A leading '@' is passed on to the parser as a flag, exactly as cornerInput does, so that
    // both read the same text alike. The number of values is checked in cornerInput.
    const CoordinateList list = parseCoordinateList(text, !text.empty() && text[0] == '@');
    return list.valid && !text.empty();
}

bool Command_Wall3D_AddDoor::acceptsInput(const std::string& text)
{
    // Coordinates are accepted only while a corner is awaited; during wall selection this returns
    // false.
    const int position = stepPosition();
    return (position == 1 || position == 2) && isCornerText(text);
}

// Runs the work due on leaving a step, then lets the base class advance. Clicks and typed corners
// both pass through here, so the messages and the final edit are the same for either kind of
// input.
void Command_Wall3D_AddDoor::nextStep()
{
    // Read before the base call at the end, which moves the step on.
    const int leaving = stepPosition();
    // The reference of the first selected wall is hidden while corners are picked; end() shows it
    // again.
    if (leaving == 0 && !selectedWalls.empty())
        (*selectedWalls.begin())->showReference(false);
    if (leaving == 1)
        consolePrint(" 已选择第一点（相对于墙体左下角坐标） ： " + wallRectCornerText(corner1), kConsoleHint, kConsoleBlack);
    // The second corner finishes the run, so the base nextStep is not reached. applyRectangle must
    // come before end(), because end() sets both corners back to zero.
    if (leaving == 2) {
        consolePrint(" 已选择第二点（相对于墙体左下角坐标） ： " + wallRectCornerText(corner2), kConsoleHint, kConsoleBlack);
        applyRectangle();
        end(true);
        return;
    }
    Command_Wall3D_CheckInterSectionPointAtWall::nextStep();
}

void Command_Wall3D_AddDoor::onClick()
{
    const int position = stepPosition();
    // Selection clicks go straight to Command_ObjectRelevant, passing over the direct base class.
    if (position <= 0) {
        Command_ObjectRelevant::onClick();
        return;
    }
    const PointHit hit = pointOnWall(0);
    if (position == 1) {
        // A miss returns without changing the step, so the user can simply click again.
        if (!hit.found || !pickedWall) {
            consolePrint("没有点中墙体，请在要开洞的墙体上点击", kConsoleHint, kConsoleBlack);
            return;
        }
        corner1 = VORN::Vector2(hit.point.x, hit.point.y);
        nextStep();
    } else if (position == 2) {
        if (!hit.found || !pickedWall) {
            consolePrint("无法选择第二个点，请将视点转到平面视图或者垂直于墙面的方向", kConsoleHint, kConsoleBlack);
            return;
        }
        // The hit is taken as it is for a face view; a plan view then raises y by the wall height.
        // With a hit at y = 0.9 on a wall 2.8 high, corner2.y becomes 3.7.
        corner2 = VORN::Vector2(hit.point.x, hit.point.y);
        // Two plan picks span from the insertion height up by the wall's height.
        if (!notPlanView)
            corner2.y += pickedWall->height();
        nextStep();
    }
}

// Shared by the derived kinds, whose onInput handles its own option letters first and passes the
// remaining text here.
void Command_Wall3D_AddDoor::cornerInput(const std::string& text)
{
    const int position = stepPosition();
    if (position <= 0) {
        Command_ObjectRelevant::onInput(text);
        return;
    }
    const CoordinateList list = parseCoordinateList(text, !text.empty() && text[0] == '@');
    if (position == 1) {
        // Typed numbers do not say which wall is meant, so exactly one must be selected. The test
        // also guards the dereference of begin() below against an empty selection.
        if (selectedWalls.size() != 1) {
            consolePrint("选择中有多个墙体，只能在第一个选中的墙上显示参照图，请用鼠标点击的方式确定洞口的第一个角点，或在只选择一个墙的时候用输入坐标确定角点",
                         kConsoleHint, kConsoleBlack);
            return;
        }
        pickedWall = *selectedWalls.begin();
        // Fewer than two numbers are reported and the step stays as it is; numbers after the
        // second are ignored.
        if (!list.valid || list.values.size() < 2) {
            reportInvalidInput();
            return;
        }
        corner1 = VORN::Vector2(list.values[0], list.values[1]);
        nextStep();
    } else if (position == 2) {
        if (!list.valid || list.values.size() < 2) {
            reportInvalidInput();
            return;
        }
        // The second corner is an offset from the first. With corner1 at (1.0, 0) and an offset of
        // (-0.9, 2.1) it lands at (0.1, 2.1); negative offsets are fine because rectangle() sorts
        // the edges.
        corner2 = corner1 + VORN::Vector2(list.values[0], list.values[1]);
        nextStep();
    }
}

void Command_Wall3D_AddDoor::onInput(const std::string& text)
{
    cornerInput(text);
}

void Command_Wall3D_AddDoor::prepareStep()
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    if (CommandManager* manager = commandManager())
        manager->busy = false;
    const int position = stepPosition();
    // The two corner steps need point picking with the ortho bit set; any other position returns
    // the host to its idle state without that bit.
    if (position == 1 || position == 2) {
        host->enterPointPick();
        host->setSnapFlags(host->snapFlags() | kWallRectOrthoHeld);
    } else {
        host->restoreIdleState();
        host->setSnapFlags(host->snapFlags() & ~kWallRectOrthoHeld);
    }
    if (!(host->snapFlags() & (0x100 | 0x200)))
        host->clearCaptureList();
}

void Command_Wall3D_AddDoor::onMouseMove()
{
    // The preview needs a first corner and its wall, so it is drawn only while the second corner
    // is awaited.
    if (stepPosition() != 2 || !pickedWall)
        return;
    const PointHit hit = pointOnWall(0);
    CommandManager* manager = commandManager();
    CommandHost* host = commandHost();
    if (!hit.found || !manager || !host)
        return;
    const MemberFrame frame = memberFrameOf(*pickedWall);
    // The two wall faces lie at +t and -t on the local z axis: a thickness of 0.2 puts them at 0.1
    // and -0.1.
    const float t = pickedWall->thickness() / 2;
    const VORN::Vector3 zAxis = frame.orientation * VORN::Vector3::UNIT_Z;
    // When local z runs along the camera direction the -t face is used, otherwise the +t face,
    // which also covers a dot product of exactly zero.
    const float face = zAxis.dotProduct(host->cameraDirection()) > 0 ? -t : t;
    // In a plan view the quad spans the thickness.
    const float far = notPlanView ? face : -face;
    // The corners go round the quad in order. The two at corner1.x lie at depth face, the two at
    // the pointer's x at depth far; in a face view both depths are equal and the quad is flat on
    // the wall.
    const VORN::Vector3 corners[4] = {frame.toWorld({corner1.x, corner1.y, face}),
                                      frame.toWorld({hit.point.x, corner1.y, far}),
                                      frame.toWorld({hit.point.x, hit.point.y, far}),
                                      frame.toWorld({corner1.x, hit.point.y, face})};
    manager->showPreviewQuad(corners);
}

void Command_Wall3D_AddDoor::end(bool completed)
{
    // Done before the base end() so that it does not depend on what that call leaves in
    // selectedWalls.
    if (!selectedWalls.empty())
        (*selectedWalls.begin())->showReference(true);
    Command_Wall3D_CheckInterSectionPointAtWall::end(completed);
    hidePreviewObject(0);
    if (CommandHost* host = commandHost())
        releaseRectangleSnap(*host);
    // The next run starts from zeroed corners, so anything that needs the rectangle has to run
    // before end().
    corner1 = corner2 = VORN::Vector2(0, 0);
    if (GUI_CustomBuildInManager* manager = builtInDialog())
        manager->setVisible(false);
}

void Command_Wall3D_AddDoor::applyTransaction(const std::function<void(Wall_prefab3D&, UndoBase*&)>& record,
                                              const std::function<bool(Wall_prefab3D&)>& operation,
                                              const std::string& refusal)
{
    if (!pickedWall) {
        consolePrint(missingWallText, kConsoleError, kConsoleBlack);
        return;
    }
    // This local copy keeps the wall alive through the edit, and the closure below captures it, so
    // the undo entry does not depend on pickedWall staying set.
    std::shared_ptr<Wall_prefab3D> wall = pickedWall;
    // The result may be null. The operation then still runs, but nothing is recorded and there is
    // nothing to commit or pop.
    UndoBase* group =
        FillValueUndo2::createWithValue([wall] { wall->raiseRegenerationFlag(); }, true, true);
    // The records have to be taken before the operation runs, while the wall still holds its old
    // state.
    if (group)
        record(*wall, group);
    // The operation's return value decides the outcome: true commits the open records and
    // refreshes collision data, false takes them back and prints the refusal text. An operation
    // must therefore return false only if it left the wall unchanged.
    if (operation(*wall)) {
        if (group)
            undoStackCommitOpenRecords();
        wallRectRefreshCollision(*wall);
        consolePrint("添加成功", kConsoleHint, kConsoleBlack);
    } else {
        if (group)
            undoStackPopOpenRecords();
        consolePrint(refusal, kConsoleError, kConsoleBlack);
    }
}

void Command_Wall3D_AddDoor::applyRectangle()
{
    const FaceRectangle r = rectangle();
    // The group is opened before the clip and taken back when the opening comes out too narrow, so
    // that a refused opening leaves no undo step.
    applyTransaction([](Wall_prefab3D& wall, UndoBase*& group) { wall.recordChangeUndo(group, kWallRectLayoutChange); },
                     [r](Wall_prefab3D& wall) {
                         // The fields go in as left, top, right, bottom. The clamped result, not
                         // the drawn rectangle, is what gets tested and added.
                         const Wall_prefab3D::Opening c = wall.clampOpening({r.left, r.top, r.right, r.bottom, 0}, 0);
                         // Requires a width of 0.05 m with 0.1 mm of tolerance for float rounding.
                         // From 1.00 to 1.04 is refused, since 1.0401 < 1.05; from 1.00 to 1.05
                         // passes. The negated form also refuses a NaN.
                         if (!(c.end + 0.0001f >= c.start + 0.05f))
                             return false;
                         wall.addOpening(c);
                         // The parts are rebuilt after the opening is added, so that they are made
                         // from the new layout.
                         wall.rebuildParts(false);
                         return true;
                     },
                     "添加洞口失败：洞口宽度不足50mm（洞口须在墙体可用范围内且不与已有洞口重叠）");
}

void Command_Wall3D_AddDoor::deleteAllOfKind(const std::function<void(Wall_prefab3D&, UndoBase*&)>& record,
                                             const std::function<void(Wall_prefab3D&)>& clear)
{
    for (const auto& wall : selectedWalls) {
        if (!wall)
            continue;
        // A fresh null group for each wall gives each its own undo step, unlike the single open
        // group in applyTransaction.
        UndoBase* group = nullptr;
        // Recorded before clear empties the list; in the other order undo would bring back an
        // empty list.
        record(*wall, group);
        clear(*wall);
        wall->raiseRegenerationFlag();
    }
    // Called once after the loop, because end() closes the whole run and the loop still needs
    // selectedWalls.
    end(true);
}

// ---- Longitudinal-bar densification zones ----------------------------------------------------------

Command_Wall3D_AddEndPoint::Command_Wall3D_AddEndPoint()
{
    keyword = "Wall3D_AddEndPoint";
    title = "在墙上 添加/删除 纵筋加密区";
    prompts = {"请选择要添加纵筋加密区的墙体  ",
               "请点击或者输入纵筋加密区角点坐标 1 （相对于墙内立面左下角，',' 隔开x，y值）或 [ 删除已有( E ) ] ：",
               "请点击或者输入纵筋加密区角点坐标 2 （相对于第一点，',' 隔开x，y值，负数表示往左或者往下）"};
    // The base constructor has already put kind 3 in this list; clearing it lets this command take
    // such walls too.
    refusedWallKinds.clear();
    planHeight = 2400;
    missingWallText = "数据错误，添加纵筋加密区失败";
}

bool Command_Wall3D_AddEndPoint::acceptsInput(const std::string& text)
{
    // The option letter is matched exactly, in lower case, and only while the first corner is
    // awaited.
    return (stepPosition() == 1 && text == "e") || Command_Wall3D_AddDoor::acceptsInput(text);
}

void Command_Wall3D_AddEndPoint::onInput(const std::string& text)
{
    // Handled before cornerInput, which would report the letter as invalid coordinates.
    if (stepPosition() == 1 && text == "e") {
        deleteAllOfKind(wallRectRecordByMask(kWallRectEndPointZones), [](Wall_prefab3D& wall) {
            wall.setSpanListA({});
            wall.rebuildParts(true);
        });
        return;
    }
    cornerInput(text);
}

void Command_Wall3D_AddEndPoint::applyRectangle()
{
    const FaceRectangle r = rectangle();
    // Only left and right are passed on: the zone is a span along the wall, and the heights of the
    // two corners have no effect on it.
    applyTransaction([](Wall_prefab3D& wall, UndoBase*& group) { wall.recordChangeUndo(group, kWallRectEndPointZones); },
                     [r](Wall_prefab3D& wall) { return wall.addEndPointZone(r.left, r.right); },
                     "添加纵筋加密区失败：该范围已在现有加密区之内");
}

// ---- Horizontal distribution-bar break zones -------------------------------------------------------

Command_Wall3D_AddHoopBrake::Command_Wall3D_AddHoopBrake()
{
    keyword = "Wall3D_AddHoopBrake";
    title = "在墙上 添加/删除 水平分布筋断开区";
    prompts = {"请选择要添加分布筋断开区的墙体  ",
               "请点击或者输入分布筋断开区角点坐标 1 （相对于墙内立面左下角，',' 隔开x，y值）或 [ 删除已有( E ) ] ：",
               "请点击或者输入分布筋断开区角点坐标 2 （相对于第一点，',' 隔开x，y值，负数表示往左或者往下）"};
    refusedWallKinds = {3};
    planHeight = 2400;
    missingWallText = "数据错误，添加水平分布筋打断区失败";
}

bool Command_Wall3D_AddHoopBrake::acceptsInput(const std::string& text)
{
    return (stepPosition() == 1 && text == "e") || Command_Wall3D_AddDoor::acceptsInput(text);
}

void Command_Wall3D_AddHoopBrake::onInput(const std::string& text)
{
    if (stepPosition() == 1 && text == "e") {
        // Emptying the list here does not rebuild the parts; the flat and endpoint parts only get
        // their bars marked dirty.
        deleteAllOfKind(wallRectRecordByMask(kWallRectBreakZones), [](Wall_prefab3D& wall) {
            wall.setSpanListB({});
            for (int32_t kind : {subwall_base::kFlat, subwall_base::kEndpoint})
                for (subwall_base* part : wall.subWallsOfKind(kind))
                    part->markBarsDirty();
        });
        return;
    }
    cornerInput(text);
}

void Command_Wall3D_AddHoopBrake::applyRectangle()
{
    const FaceRectangle r = rectangle();
    // As with the longitudinal-bar zones, only the horizontal extent of the rectangle counts.
    applyTransaction([](Wall_prefab3D& wall, UndoBase*& group) { wall.recordChangeUndo(group, kWallRectBreakZones); },
                     [r](Wall_prefab3D& wall) { return wall.addHoopBreakZone(r.left, r.right); },
                     "添加水平分布筋断开区失败：该范围已在现有断开区之内");
}

// ---- Hoop densification zones ----------------------------------------------------------------------

Command_Wall3D_AddDensityHoop::Command_Wall3D_AddDensityHoop()
{
    keyword = "Wall3D_AddDinesityHoop";
    title = "在墙上 添加/删除 箍筋加密区";
    prompts = {"请选择要添加箍筋加密区的墙体  ",
               "请点击或者输入箍筋加密区角点坐标 1 （相对于墙内立面左下角，',' 隔开x，y值）或 [ 删除已有( E ) ] ：",
               "请点击或者输入箍筋加密区角点坐标 2 （相对于第一点，',' 隔开x，y值，负数表示往左或者往下）"};
    refusedWallKinds.clear();
    planHeight = 2400;
    missingWallText = "数据错误，添加箍筋加密区失败";
}

bool Command_Wall3D_AddDensityHoop::acceptsInput(const std::string& text)
{
    return (stepPosition() == 1 && text == "e") || Command_Wall3D_AddDoor::acceptsInput(text);
}

void Command_Wall3D_AddDensityHoop::onInput(const std::string& text)
{
    if (stepPosition() == 1 && text == "e") {
        deleteAllOfKind(wallRectRecordByMask(kWallRectHoopZones), [](Wall_prefab3D& wall) { wall.setRectList({}); });
        return;
    }
    cornerInput(text);
}

void Command_Wall3D_AddDensityHoop::applyRectangle()
{
    const FaceRectangle r = rectangle();
    applyTransaction([](Wall_prefab3D& wall, UndoBase*& group) { wall.recordChangeUndo(group, kWallRectHoopZones); },
                     [r](Wall_prefab3D& wall) {
                         // Zones may not overlap or touch one another.
                         for (const Wall_prefab3D::Rect& z : wall.rectList) {
                             // A stored zone may have its edges in either order, so they are
                             // sorted before the comparison.
                             const float zl = std::min(z.left, z.right), zr = std::max(z.left, z.right);
                             const float zb = std::min(z.top, z.bottom), zt = std::max(z.top, z.bottom);
                             // A zone passes only if it is strictly apart on at least one axis.
                             // Next to a zone from 1.0 to 2.0 at the same height, a new one
                             // starting at 2.0 is refused because 2.0 < 2.0 is false; one starting
                             // at 2.01 passes.
                             if (!(r.right < zl || zr < r.left || r.top < zb || zt < r.bottom))
                                 return false;
                         }
                         // The list is copied, extended and handed back through setRectList, the
                         // same setter the delete option uses.
                         std::vector<Wall_prefab3D::Rect> zones = wall.rectList;
                         zones.emplace_back(r.left, r.top, r.right, r.bottom);
                         wall.setRectList(zones);
                         wall.raiseRegenerationFlag();
                         return true;
                     },
                     "添加箍筋加密区失败：与现有箍筋加密区重叠或相接");
}

// ---- Free holes ----------------------------------------------------------------------------------

Command_Wall3D_AddFreeHole::Command_Wall3D_AddFreeHole()
{
    keyword = "Wall3D_AddFreeHole";
    title = "在墙上 添加/删除 自由洞口";
    // The fourth prompt belongs to step 3, the range question reached by option C. It and the
    // first-corner prompt end in an open bracket that prompt() closes with the current range.
    prompts = {"请选择要添加洞口的墙体  ",
               "请点击或者输入洞口角点坐标 1 （相对于墙内立面左下角，',' 隔开x，y值）或 [ 修改洞范围( C ) / 删除已有( E ) ] (当前范围：",
               "请点击或者输入洞口角点坐标 2 （相对于第一点，',' 隔开x，y值，负数表示往左或者往下）",
               "请选择要开洞的范围：[ 内墙( N ) / 外墙( W ) / 内外贯通( A )] (当前范围："};
    refusedWallKinds.clear();
    planHeight = 2400;
    missingWallText = "数据错误，添加自由洞口失败";
}

std::string Command_Wall3D_AddFreeHole::prompt()
{
    std::string text = Command_Wall3D_AddDoor::prompt();
    const int position = stepPosition();
    // 16 is the inner wall and 32 the outer; any other value reads as both, which option A stores
    // as 48 = 16 + 32.
    if (position == 1 || position == 3)
        text += faceRange == 16 ? "内墙)  " : faceRange == 32 ? "外墙)  " : "内外贯通)  ";
    return text;
}

bool Command_Wall3D_AddFreeHole::acceptsInput(const std::string& text)
{
    const int position = stepPosition();
    if (position == 1 && (text == "c" || text == "e"))
        return true;
    // Empty text is accepted here and leaves the range as it was.
    if (position == 3)
        return text.empty() || text == "n" || text == "w" || text == "a";
    return Command_Wall3D_AddDoor::acceptsInput(text);
}

void Command_Wall3D_AddFreeHole::onInput(const std::string& text)
{
    const int position = stepPosition();
    if (position == 1 && text == "e") {
        deleteAllOfKind(wallRectRecordFreeHoles, [](Wall_prefab3D& wall) {
            wall.setBeamNotches({});
        });
        return;
    }
    if (position == 1 && text == "c") {
        // The step is set directly, since nextStep would report a first corner that has not been
        // given.
        step = 3;
        return;
    }
    if (position == 3) {
        if (text == "n")
            faceRange = 16;
        else if (text == "w")
            faceRange = 32;
        else if (text == "a")
            faceRange = 48;
        // Goes back to the first corner with the selection kept. The call names the base class to
        // pass over the override in Command_Wall3D_AddDoor, whose work on leaving step 0 was
        // already done after the selection.
        step = 0;
        Command_Wall3D_CheckInterSectionPointAtWall::nextStep();
        return;
    }
    cornerInput(text);
}

void Command_Wall3D_AddFreeHole::prepareStep()
{
    // The range question is answered by text, so the corner set-up of the base class is skipped
    // for it.
    if (stepPosition() != 3) {
        Command_Wall3D_AddDoor::prepareStep();
        return;
    }
    if (CommandHost* host = commandHost())
        host->setInteractionMode(0x200);
}

void Command_Wall3D_AddFreeHole::applyRectangle()
{
    const FaceRectangle r = rectangle();
    // Copied to a local so that the lambda captures the value and not this command.
    const int32_t range = faceRange;
    applyTransaction(
        wallRectRecordFreeHoles,
        [r, range](Wall_prefab3D& wall) { return wall.addFreeOpening({r.left, r.top, r.right, r.bottom, 0}, range); },
        "添加自由洞口失败：洞口不在墙体上或与门窗洞口重叠");
}

}  // namespace zel
