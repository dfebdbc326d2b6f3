/*
 * Collects a rectangle either from two opposite corners (steps 0 and 1) or from three points
 * (steps 2 to 4). Typed text picks the branch in onInput(), and each click in onClick() stores a
 * point and moves on, until the last one fills corners and calls end(true). cornersFor() serves
 * both the final click and the mouse preview, so what is shown is what a click gives. The step
 * number decides how a point is read, so steps, prompts and cases must stay aligned.
 */
#include "commands/Command_Rect.h"

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "commands/DrawingFloor.h"
#include "foundation/LogBase.h"
#include "geometry/RectangleFromDiagonal.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"

namespace zel {

namespace {

constexpr uint32_t kOrthoSuspended = 0x800000;

// Clears the ortho suspension and, unless 0x100 or 0x200 is set, the capture candidates.
void releaseSnap(CommandHost& host)
{
    // The 0x300 test may use the flags read before the write, because the write changes only the
    // suspension bit.
    const uint32_t flags = host.snapFlags();
    host.setSnapFlags(flags & ~kOrthoSuspended);
    if ((flags & 0x300) == 0)
        host.clearCaptureList();
}

}  // namespace

Command_Rect::Command_Rect()
{
    keyword = "Rect";
    title = "画矩形";
    const char* corner = "请选择点（矩形角点）[矩形角点（R）/ 三点定位（S）]  ";
    prompts = {corner, corner, "请选择第一点（三点定位）[矩形角点（R）/ 三点定位（S）]    ",
               "请选择第二点（三点定位）[矩形角点（R）/ 三点定位（S）]    ",
               "请选择第三点（三点定位）[矩形角点（R）/ 三点定位（S）]    "};
}

bool Command_Rect::phaseAllowsRun() const
{
    return drawingPhaseAllows(allowedPhases);
}

void Command_Rect::onInput(const std::string& text)
{
    // The phase is checked on every input, not just at the start, so a running command is
    // cancelled once the phase no longer allows it.
    if (!phaseAllowsRun()) {
        cancel();
        return;
    }
    if (step == -1) {
        nextStep();
        return;
    }
    if (text == "r" || text.empty()) {
        // nextStep() advances by one, so step is set to the one before the target: -1 leads to
        // corner step 0, and 1 leads to step 2 of the three-point branch.
        step = -1;
        nextStep();
    } else if (text == "s") {
        step = 1;
        nextStep();
    }
    hidePreviewObject(0);
}

bool Command_Rect::acceptsInput(const std::string& text)
{
    if (step < 0 || step > 4)
        return false;
    if (text == "r" || text == "s")
        return true;
    return parseCoordinateList(text, !text.empty() && text.front() == '@').valid;
}

// Works in plan, with the world z held in the y of the 2D vectors, and gives all corners the
// height of firstPoint.
std::vector<VORN::Vector3> Command_Rect::cornersFor(const VORN::Vector3& point) const
{
    VORN::Vector2 direction;
    VORN::Vector2 opposite(point.x, point.z);
    // Only at step 4 does secondPoint give the direction of the first side; in the two-corner
    // branch the sides follow the camera's right vector, or the x axis without a host.
    if (step == 4) {
        direction = VORN::Vector2(secondPoint.x - firstPoint.x, secondPoint.z - firstPoint.z);
    } else {
        CommandHost* host = commandHost();
        const VORN::Vector3 right = host ? host->cameraRight() : VORN::Vector3(1, 0, 0);
        direction = VORN::Vector2(right.x, right.z);
    }
    const auto plan = rectangleFromDiagonal(VORN::Vector2(firstPoint.x, firstPoint.z), opposite, direction);
    std::vector<VORN::Vector3> out;
    for (const auto& c : plan)
        out.emplace_back(c.x, firstPoint.y, c.y);
    return out;
}

void Command_Rect::onClick()
{
    CommandHost* host = commandHost();
    const VORN::Vector3 point = host ? host->cursorPoint() : VORN::Vector3(0, 0, 0);
    switch (step) {
    case 0:
    case 2:
        firstPoint = point;
        nextStep();
        break;
    case 1:
    case 3:
        secondPoint = VORN::Vector3(point.x, firstPoint.y, point.z);
        if (step == 3) {
            nextStep();
            break;
        }
        // corners must be computed before end(), which resets the three points but leaves corners
        // filled.
        corners = cornersFor(secondPoint);
        end(true);
        break;
    case 4:
        thirdPoint = VORN::Vector3(point.x, firstPoint.y, point.z);
        corners = cornersFor(thirdPoint);
        end(true);
        break;
    default:
        break;
    }
}

void Command_Rect::onMouseMove()
{
    CommandManager* manager = commandManager();
    CommandHost* host = commandHost();
    if (!manager || !host)
        return;
    const VORN::Vector3 cursor = host->cursorPoint();
    if (step == 1 || step == 4)
        manager->showPreviewPolyline(cornersFor(VORN::Vector3(cursor.x, firstPoint.y, cursor.z)), 0);
    else if (step == 3)
        manager->showPreviewSegment(firstPoint, cursor, 0, 6);
}

void Command_Rect::prepareStep()
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    if (step != 6) {
        host->enterPointPick();
        const uint32_t flags = host->snapFlags();
        // Ortho is suspended while the opposite corner is picked, since a diagonal locked to the
        // side direction would give a rectangle without area.
        host->setSnapFlags(step == 1 || step == 4 ? flags | kOrthoSuspended : flags & ~kOrthoSuspended);
    } else {
        host->setInteractionMode(0);
        host->setSnapFlags(host->snapFlags() & ~kOrthoSuspended);
    }
    if ((host->snapFlags() & 0x300) == 0)
        host->clearCaptureList();
}

void Command_Rect::end(bool completed)
{
    Command_Base::end(completed);
    hidePreviewObject(0);
    firstPoint = secondPoint = thirdPoint = VORN::Vector3(0, 0, 0);
    if (CommandHost* host = commandHost()) {
        host->clearSelection(false);
        releaseSnap(*host);
    }
}

}  // namespace zel
