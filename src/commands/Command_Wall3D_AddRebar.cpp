/*
 * Adds free bars to a wall from points picked on its face, and clears them by kind. Step 1 takes a
 * point or a letter option, step 2 the second corner of a tie box, step 3 a diameter; steps 2 and
 * 3 set step to 0 and call nextStep() to return to step 1, so one run can place many bars.
 * anchorPoint, in the wall's own frame, links the steps: clicks and mouse moves write it, the
 * preview and the tie box read it. Each change to a wall is recorded for undo before its bars are
 * touched.
 */
#include "commands/Command_Wall3D_AddRebar.h"

#include <algorithm>
#include <cmath>

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "commands/DrawingFloor.h"
#include "foundation/LogBase.h"
#include "model/ObjectRefresh.h"
#include "model/UndoBase.h"
#include "rebar/RebarBatch.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"

namespace zel {

using VORN::Vector3;

namespace {

// The change-mask bit and the wall's bar group of each kind (horizontal, vertical, ties).
constexpr int kFreeBarAspectBit[3] = {13, 14, 15};

RebarBatch* freeBarGroupOf(Wall_prefab3D& wall, int kind)
{
    // A kind other than 0 or 1 gives the tie group. onInput() tests the result for null before it
    // clears the group.
    return kind == 0 ? wall.barGroupCH : kind == 1 ? wall.barGroupCV : wall.barGroupCS;
}

}  // namespace

Command_Wall3D_AddRebar::Command_Wall3D_AddRebar()
{
    keyword = "Wall3D_AddRebar";
    title = "在墙上添加自由钢筋";
    prompts = {"请选择要添加自定义钢筋的墙体  ",
               "要添加的点或者 [ 水平筋（H）, 垂直筋（V），拉筋（S），清除水平筋（EH），清除垂直筋（EV），清除拉筋（ES）， 钢筋直径（D）]",
               "请选择范围的对角点  ", "请输入直径："};
    acceptKinds = 0x9000;
    refusalText = "非墙体";
}

bool Command_Wall3D_AddRebar::acceptsInput(const std::string& text)
{
    const int position = stepPosition();
    if (position == 1)
        return text == "h" || text == "v" || text == "s" || text == "d" || text == "eh" || text == "ev" || text == "es";
    // Only the form of the number is checked here; onInput() checks its range. Step 2 takes no
    // text and falls through to false.
    if (position == 3) {
        const CoordinateList list = parseCoordinateList(text, !text.empty() && text[0] == '@');
        return list.valid && !list.values.empty();
    }
    return false;
}

std::string Command_Wall3D_AddRebar::prompt()
{
    if (stepPosition() != 1)
        return Command_Wall3D_CheckInterSectionPointAtWall::prompt();
    // barDiameter is in metres, so 0.008 is shown as 8. Rounding hides the float error of the
    // product.
    return std::string(barKind == 2 ? "请框选" : "请点击") + prompts[1] + "（当前直径 ： " +
           std::to_string(static_cast<long>(std::lround(double(barDiameter) * 1000.0))) + " ）";
}

void Command_Wall3D_AddRebar::prepareStep()
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    if (CommandManager* manager = commandManager())
        manager->busy = false;
    const int position = stepPosition();
    if (position == 1 || position == 2)
        host->enterPointPick();
    else
        host->restoreIdleState();
}

void Command_Wall3D_AddRebar::nextStep()
{
    Command_Wall3D_CheckInterSectionPointAtWall::nextStep();
    if (stepPosition() != 1)
        return;
    if (!pickedWall && selectedWalls.size() == 1)
        pickedWall = *selectedWalls.begin();
    // While no wall is held, pointOnWall() also chooses one: it holds the nearest wall under the
    // cursor, which stays the command's wall until end(). A miss keeps the former anchor.
    const PointHit hit = pointOnWall(0);
    if (hit.found)
        anchorPoint = hit.point;
    updatePreview();
}

void Command_Wall3D_AddRebar::end(bool completed)
{
    Command_Wall3D_CheckInterSectionPointAtWall::end(completed);
    // The candidates belong to the wall the base end() has just released. barKind and barDiameter
    // are not reset.
    tieCandidates.reset();
    hidePreviewObject(0);
    hidePreviewObject(1);
}

void Command_Wall3D_AddRebar::updatePreview()
{
    CommandManager* manager = commandManager();
    if (!manager)
        return;
    if (barKind == 2) {
        if (!pickedWall && !selectedWalls.empty())
            pickedWall = *selectedWalls.begin();
        if (!pickedWall)
            return;
        // Fetched again on every call, so the list follows bars just added. onClick() filters this
        // same list at step 2, so it must be filled before a box is closed.
        tieCandidates = pickedWall->shroudingCandidates();
        const MemberFrame frame = memberFrameOf(*pickedWall);
        std::vector<Vector3> points;
        if (tieCandidates)
            for (const ShroudingData& tie : *tieCandidates) {
                points.push_back(frame.toWorld(tie.first));
                points.push_back(frame.toWorld(tie.second));
            }
        manager->showPreviewCrossedSquares(points, frame.orientation * Vector3::UNIT_Z, 0.015f);
        manager->hidePreview(0);
        return;
    }
    if (!pickedWall)
        return;
    const MemberFrame frame = memberFrameOf(*pickedWall);
    // With the anchor at x 1.2, y 0.9 on a wall 3 long, a horizontal bar runs from (0, 0.9) to (3,
    // 0.9); a vertical one stays at x 1.2 from 0 to the wall's height.
    const Vector3 a = barKind == 0 ? Vector3(0, anchorPoint.y, anchorPoint.z) : Vector3(anchorPoint.x, 0, anchorPoint.z);
    const Vector3 b = barKind == 0 ? Vector3(pickedWall->length(), anchorPoint.y, anchorPoint.z)
                                   : Vector3(anchorPoint.x, pickedWall->height(), anchorPoint.z);
    manager->showPreviewSegment(frame.toWorld(a), frame.toWorld(b), 0, 6);
    manager->hidePreview(1);
}

void Command_Wall3D_AddRebar::onInput(const std::string& text)
{
    const int position = stepPosition();
    if (position <= 0) {
        Command_ObjectRelevant::onInput(text);
        return;
    }
    if (position == 1) {
        if (text == "h" || text == "v" || text == "s") {
            barKind = text == "h" ? 0 : text == "v" ? 1 : 2;
            // Stepping back first lets nextStep() enter the point step again, now with the prompt
            // and preview of the new kind.
            step = previousStep();
            updatePreview();
            nextStep();
        } else if (text == "eh" || text == "ev" || text == "es") {
            const int kind = text == "eh" ? 0 : text == "ev" ? 1 : 2;
            step = previousStep();
            std::vector<std::shared_ptr<Wall_prefab3D>> walls;
            // With three walls selected and none held yet, all three are cleared; once the cursor
            // has met one, only that wall is.
            if (pickedWall)
                walls.push_back(pickedWall);
            else
                walls.assign(selectedWalls.begin(), selectedWalls.end());
            UndoBase* group = nullptr;
            for (const auto& wall : walls) {
                // Recorded before clear(), while the bars still exist. Kind 0 gives bit 13, a mask
                // of 0x2000.
                wall->recordChangeUndo(group, uint64_t(1) << kFreeBarAspectBit[kind]);
                if (RebarBatch* bars = freeBarGroupOf(*wall, kind))
                    bars->clear();
                updateCollisionDataExRecursive(wall.get());
                updateCollisionDataRecursive(wall.get());
            }
            updatePreview();
            nextStep();
        } else if (text == "d") {
            // Moves on one step before nextStep() moves on another, so the box corner step is
            // passed over and the diameter step follows.
            step = nextStepIndex();
            updatePreview();
            nextStep();
        } else {
            reportInvalidInput();
        }
        return;
    }
    if (position == 3) {
        // Only the first value counts. The range test is written as a negation so that a NaN is
        // refused too; after a refusal the step stays the same.
        const CoordinateList list = parseCoordinateList(text, !text.empty() && text[0] == '@');
        // Bars of 4 to 50 mm; a zero or negative diameter would make bars of no radius.
        if (!list.valid || list.values.empty() || !(list.values[0] >= 0.004f - 1e-6f && list.values[0] <= 0.05f + 1e-6f)) {
            reportInvalidInput();
            return;
        }
        barDiameter = list.values[0];
        step = 0;
        nextStep();
    }
}

void Command_Wall3D_AddRebar::onClick()
{
    const int position = stepPosition();
    if (position <= 0) {
        Command_ObjectRelevant::onClick();
        return;
    }
    if (position == 1) {
        const PointHit hit = pointOnWall(0);
        if (!hit.found || !pickedWall) {
            consolePrint("没有点中墙体，请在要添加的墙体上点击", kConsoleHint, kConsoleBlack);
            return;
        }
        // For ties this is the box's first corner. nextStep() leaves it alone when it arrives at
        // step 2.
        anchorPoint = hit.point;
        if (barKind == 2) {
            nextStep();
            return;
        }
        UndoBase* group = nullptr;
        pickedWall->recordChangeUndo(group, uint64_t(1) << kFreeBarAspectBit[barKind]);
        // The wall takes a radius: a diameter of 0.008 is passed as 0.004. A result of -1 brings
        // up the hint.
        if (pickedWall->addStraightBarPair(VORN::Vector2(hit.point.x, hit.point.y), barKind == 1, barDiameter / 2) == -1)
            consolePrint("只能在窗间墙上添加，请在窗间墙上点击", kConsoleHint, kConsoleBlack);
        return;
    }
    if (position == 2) {
        // The wall is already held, so off the plan view the hit may lie beyond its edges or over
        // an opening, and a box can be drawn past the wall.
        const PointHit hit = pointOnWall(0);
        if (hit.found && tieCandidates && !tieCandidates->empty()) {
            const float x0 = std::min(anchorPoint.x, hit.point.x), x1 = std::max(anchorPoint.x, hit.point.x);
            const float y0 = std::min(anchorPoint.y, hit.point.y), y1 = std::max(anchorPoint.y, hit.point.y);
            std::vector<ShroudingData> taken;
            // Each tie is a copy, so setting its radius leaves the candidates unchanged. Only its
            // first end is tested, and strictly: for x from 1 to 2, a tie at 1.5 can be taken but
            // one at 2 cannot.
            for (ShroudingData tie : *tieCandidates)
                if (tie.first.x > x0 && tie.first.x < x1 && tie.first.y > y0 && tie.first.y < y1) {
                    tie.radiusStart = tie.radiusEnd = barDiameter / 2;
                    taken.push_back(tie);
                }
            if (!taken.empty() && pickedWall) {
                UndoBase* group = nullptr;
                pickedWall->recordChangeUndo(group, uint64_t(1) << kFreeBarAspectBit[2]);
                pickedWall->addShroudingWires(taken);
                updatePreview();
            }
        }
        // Reached after a miss or an empty box as well, so the next box starts from a new first
        // corner.
        step = 0;
        nextStep();
    }
}

void Command_Wall3D_AddRebar::onMouseMove()
{
    const int position = stepPosition();
    if (position == 1 && barKind != 2) {
        const PointHit hit = pointOnWall(0);
        if (hit.found && pickedWall) {
            anchorPoint = hit.point;
            updatePreview();
        }
        return;
    }
    CommandManager* manager = commandManager();
    CommandHost* host = commandHost();
    if (position != 2 || !manager || !host)
        return;
    const PointHit hit = pointOnWall(0);
    if (!hit.found || !pickedWall)
        return;
    const MemberFrame frame = memberFrameOf(*pickedWall);
    const float t = pickedWall->thickness() / 2;
    // Puts the box on the face turned to the camera: looking along the wall's +z shows the -z
    // face, so a thickness of 0.2 gives z = -0.1.
    const float z = (frame.orientation * Vector3::UNIT_Z).dotProduct(host->cameraDirection()) > 0 ? -t : t;
    const float x0 = std::min(anchorPoint.x, hit.point.x), x1 = std::max(anchorPoint.x, hit.point.x);
    const float y0 = std::min(anchorPoint.y, hit.point.y), y1 = std::max(anchorPoint.y, hit.point.y);
    // The corners go round the rectangle in order; swapping two neighbours would make the outline
    // cross itself.
    const Vector3 corners[4] = {frame.toWorld({x0, y0, z}), frame.toWorld({x0, y1, z}), frame.toWorld({x1, y1, z}),
                                frame.toWorld({x1, y0, z})};
    manager->showPreviewQuad(corners);
}

}  // namespace zel
