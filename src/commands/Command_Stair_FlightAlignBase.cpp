/*
 * Moves one end or the step run of a single flight to the point under the cursor, with mode
 * choosing which: -1 for support length A, 1 for support length B, 0 for the step shift. Mouse
 * moves and the final click both run alignFlightToCursor, so the preview and the edit use the same
 * target. flightAlignTarget decides whether a flight takes the point and where its new ends lie,
 * and applyFlightAlignTarget turns that into a new value with its undo record. All of this happens
 * in the flight's own frame.
 */
#include "commands/Command_Stair_FlightAlignBase.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/DrawingFloor.h"
#include "commands/EditUndoRun.h"
#include "commands/StairSelection.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/UndoRecords.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

// The step run of the flight: length × count over its groups, less the first group's length.
float flightAlignStepRun(const subStairStair& flight, const stairSetting& setting)
{
    const StepCompList* groups = setting.flightSteps(flight.flightIndex);
    if (!groups || groups->empty())
        return 0;
    float run = 0;
    for (const StepComp& group : *groups)
        run += group.width * float(group.count);
    // Groups of 4 steps at 0.26 and 5 at 0.3 give 1.04 + 1.5 - 0.26 = 2.28.
    return run - groups->front().width;
}

}  // namespace

// Tests whether the flight takes the point p, given in the flight's frame, and fills out with the
// new extent. After false, out may already hold this flight's zA and zB, so its values count only
// after true.
bool flightAlignTarget(const subStairStair& flight, const VORN::Vector3& p, int mode, bool facing,
                       FlightAlignTarget& out)
{
    const stairSetting* setting = flight.getStairSetting();
    if (!setting || !flight.profile || flight.profile->lines.empty())
        return false;
    const auto& v = flight.profile->lines.front().vertices;
    // The cases below read profile vertices up to index 7, so a shorter outline cannot be used.
    if (v.size() < 8)
        return false;
    // Without a flight count the width is undefined: no flight takes the point.
    if (setting->cutFlightNum <= 0)
        return false;
    const float w = flight.flightWidth();
    // A flipped flight extends towards negative z. With width 1.2 and shaftWidth 0.1 the point may
    // lie from -0.05 to 1.25, or from -1.25 to 0.05 when flipped.
    out.zA = setting->flipStartFlight ? -w : 0.0f;
    out.zB = setting->flipStartFlight ? 0.0f : w;
    const float halfGap = setting->shaftWidth / 2;
    // Seen along the z axis, the cursor's depth says nothing about the flight, so its height is
    // tested instead.
    if (facing ? !(v[1].y < p.y && p.y < v[5].y) : !(out.zA - halfGap <= p.z && p.z <= out.zB + halfGap))
        return false;
    switch (mode) {
    case 0: {
        if (!(v[1].x < p.x && p.x < v[5].x))
            return false;
        // The answer tells which end of the step run goes to the point; the other end follows at
        // distance s. With p.x = 3 and s = 2.34, 1 gives 3 to 5.34 and 2 gives 0.66 to 3.
        const int end = flight.pickRiserToAlign(p);
        const float s = flightAlignStepRun(flight, *setting);
        if (end == 1)
            out.a = p.x, out.b = p.x + s;
        else if (end == 2)
            out.a = p.x - s, out.b = p.x;
        else
            return false;
        out.yLow = v[1].y, out.yHigh = v[5].y;
        return true;
    }
    case -1:
        // The point may lie up to 3 outside the present end but must stay short of the steps' side
        // vertex. Mode 1 mirrors this at the other end.
        if (!(v[1].x - 3 < p.x && p.x < v[2].x) || !flight.canMoveNearerEnd(p))
            return false;
        out.a = p.x, out.b = v[v.size() - 2].x;
        out.yLow = v[1].y, out.yHigh = v[0].y;
        return true;
    case 1:
        if (!(v[3].x < p.x && p.x < v[5].x + 3) || !flight.canMoveNearerEnd(p))
            return false;
        out.a = v[7].x, out.b = p.x;
        out.yLow = v[4].y, out.yHigh = v[5].y;
        return true;
    default: return false;
    }
}

void applyFlightAlignTarget(subStairStair& flight, int mode, const FlightAlignTarget& target)
{
    auto shared = std::static_pointer_cast<subStairStair>(flight.shared_from_this());
    // A reference into the live profile, not a copy. Each branch reads its vertex before calling
    // the setter, which may lead to a new profile.
    const auto& v = flight.profile->lines.front().vertices;
    EditUndoRun run;
    EditUndoGuard guard(run);
    if (mode == 0) {
        run.place(ModifyUndo2<float>::create(shared, &subStairStair::getStepShift, &subStairStair::setStepShift, false));
        const std::shared_ptr<subStairSetting> active = flight.getActiveSetting();
        const bool endOption = active && active->getStepChamferDownR() != 0;
        // Which vertex marks the start of the steps depends on the chamfer value: the last but one
        // when it is not zero, otherwise the last.
        const size_t idx = endOption ? v.size() - 2 : v.size() - 1;
        const float old = flight.getStepShift();
        // The profile already contains the old shift, so only the difference is added to it. With
        // the vertex at 0.6, a target of 0.65 and an old shift of 0.1, the new shift is 0.15.
        const float shifted = target.a - v[idx].x + old;
        if (std::abs(shifted - old) > 1e-4f)
            flight.setStepShift(shifted);
    } else if (mode == -1) {
        run.place(ModifyUndo2<float>::create(shared, &subStairStair::getSupportLengthA, &subStairStair::setSupportLengthA,
                                             false));
        flight.setSupportLengthA(target.a - v[0].x + flight.getSupportLengthA());
    } else {
        run.place(ModifyUndo2<float>::create(shared, &subStairStair::getSupportLengthB, &subStairStair::setSupportLengthB,
                                             false));
        // The same correction for the other end: with v[5].x = 3, a target of 3.05 and an old
        // length of 0.1, the result is 0.15.
        flight.setSupportLengthB(target.b - v[5].x + flight.getSupportLengthB());
    }
    guard.commit();
}

Command_Stair_FlightAlignBase::Command_Stair_FlightAlignBase(int alignMode) : mode(alignMode)
{
    acceptKinds = 0x500;
    refusalText = "非楼梯";
}

void Command_Stair_FlightAlignBase::onClick()
{
    // The click at step 1 only triggers nextStep, which reads the cursor again and applies the
    // edit.
    if (step == 0)
        takeStairSelectionClick(*this);
    else if (step == 1)
        nextStep();
}

void Command_Stair_FlightAlignBase::onInput(const std::string& text)
{
    // Text matters only while selecting; the point at step 1 has to be clicked.
    if (step == -1 || step == 0)
        Command_ObjectRelevant::onInput(text);
}

void Command_Stair_FlightAlignBase::prepareStep()
{
    CommandHost* host = commandHost();
    if (step == 1) {
        if (host)
            host->setInteractionMode(0x80000);
        return;
    }
    Command_ObjectRelevant::prepareStep();
    if (host)
        host->clearCaptureList();
}

void Command_Stair_FlightAlignBase::end(bool completed)
{
    hidePreviewObject(0);
    Command_ObjectRelevant::end(completed);
}

void Command_Stair_FlightAlignBase::onMouseMove()
{
    if (step == 1)
        alignFlightToCursor(false);
}

void Command_Stair_FlightAlignBase::nextStep()
{
    if (stepPosition() == 0) {
        std::vector<std::shared_ptr<Stair>> stairs = stairsOfSelection(plainObjects);
        std::sort(stairs.begin(), stairs.end());
        if (stairs.empty())
            return;
        if (stairs.size() >= 2) {
            // Clears the command's and the host's selection before going back to step -1, so the
            // next choice starts empty.
            selectionCopy.clear();
            clearFiledSelection();
            consolePrint(" 一次只可以调整一个楼梯，请重新选择  ", kConsoleHint, kConsoleBlack);
            if (CommandHost* host = commandHost())
                host->clearSelection(false);
            step = -1;
            Command_ObjectRelevant::nextStep();
            return;
        }
        plainObjects.assign(stairs.begin(), stairs.end());
    } else if (step == 1 && !alignFlightToCursor(true)) {
        consolePrint(" 支座尺寸过小，无法生成，请重新输入", kConsoleHint, kConsoleBlack);
        return;
    }
    Command_ObjectRelevant::nextStep();
}

bool Command_Stair_FlightAlignBase::alignFlightToCursor(bool apply)
{
    CommandHost* host = commandHost();
    auto* stair = plainObjects.empty() ? nullptr : dynamic_cast<Stair*>(plainObjects.front().get());
    if (!host || !stair) {
        hidePreviewObject(0);
        return false;
    }
    // True when the camera looks along the stair's z axis from either side, within about 8
    // degrees, since cos 8° is about 0.99.
    facing = std::abs(host->cameraDirection().normalisedCopy().dotProduct(stair->getWorldZAxis())) >= 0.99f;
    const VORN::Vector3 cursor = host->cursorPoint();
    subStairStair* chosen = nullptr;
    FlightAlignTarget target;
    for (subStairStair* flight : stair->collectFlights(false)) {
        // Flights hidden in both the main and the overlay display cannot be picked.
        if (flight->getMainVisibilityFlags() == 0 && flight->getOverlayVisibilityFlags() == 0)
            continue;
        // Each flight has its own frame, so the cursor is converted anew for each one. The first
        // flight that accepts the point wins.
        if (flightAlignTarget(*flight, toObjectFrame(*flight, cursor), mode, facing, target)) {
            chosen = flight;
            break;
        }
    }
    CommandManager* manager = commandManager();
    if (!chosen) {
        hidePreviewObject(0);
        return false;
    }
    if (manager) {
        // Facing the stair's side, the preview is an upright rectangle at z = 0. Otherwise both
        // heights are yHigh and it lies flat across the flight's width.
        const float zA = facing ? 0.0f : target.zA, zB = facing ? 0.0f : target.zB;
        const float yLow = facing ? target.yLow : target.yHigh;
        const VORN::Vector3 c[4] = {fromObjectFrame(*chosen, {target.a, yLow, zA}),
                                    fromObjectFrame(*chosen, {target.a, target.yHigh, zB}),
                                    fromObjectFrame(*chosen, {target.b, target.yHigh, zB}),
                                    fromObjectFrame(*chosen, {target.b, yLow, zA})};
        // One continuous line draws the four sides and then both diagonals; the side from c[2] to
        // c[3] is passed twice to reach the second diagonal.
        manager->showPreviewPolyline({c[0], c[1], c[2], c[3], c[0], c[2], c[3], c[1]}, 0);
    }
    if (apply)
        applyFlightAlignTarget(*chosen, mode, target);
    return true;
}

}  // namespace zel
