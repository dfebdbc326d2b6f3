/*
 * Fits one stair between two picked beam edges. The clicks fill firstLine and then secondLine, and
 * nextStep does the work of each step as it is left: it reduces the selection to one stair,
 * previews the first line, and finally runs alignStairToBeamLines. That function brings the lines
 * into the stair's frame, lets stairBeamAlignSetting work out a new setting without touching the
 * stair, and applies the result only if the fit succeeds. A failed fit leads back to picking the
 * first line with the stair kept.
 */
#include "commands/Command_Stair_BeamAlign.h"

#include <cmath>
#include <utility>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/Command_ColumWallConvert.h"
#include "commands/DrawingFloor.h"
#include "commands/EditUndoRun.h"
#include "commands/StairSelection.h"
#include "foundation/LogBase.h"
#include "model/UndoRecords.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

constexpr uint32_t kBeamAlignEdgeMode = 0x200000;

// Differences up to 1e-4 count as equal, so float noise from the crossings does not pass for a
// change.
bool beamAlignDiffers(float a, float b) { return std::abs(double(a) - double(b)) > 1e-4; }

// Where the infinite line through a and b crosses the ray from (0, z) along +X; false when the
// line runs parallel to X or the crossing lies behind x = 0.
bool beamAlignCrossing(const VORN::Vector3& a, const VORN::Vector3& b, float z, float& x)
{
    const double dx = double(b.x) - a.x, dz = double(b.z) - a.z;
    // Guards the division below: a line with almost no extent in z has no usable crossing.
    if (std::abs(dz) <= 4e-5)
        return false;
    const double u = (double(z) - a.z) / dz;
    x = float(a.x + u * dx);
    return x >= 0;
}

}  // namespace

bool stairBeamAlignSetting(const stairSetting& current, VORN::Vector3 firstA, VORN::Vector3 firstB,
                           VORN::Vector3 secondA, VORN::Vector3 secondB, stairSetting& out)
{
    if (firstA.z > firstB.z)
        std::swap(firstA, firstB);
    if (secondA.z < secondB.z)
        std::swap(secondA, secondB);
    // The two beam lines are measured at the stair's two long sides, each set in by stairGapZ.
    // Below, the suffix 1 means the side at z = g and 2 the side at z = width - g.
    const float g = current.stairGapZ, nearSide = g, farSide = current.width - g;
    float a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    if (!beamAlignCrossing(firstA, firstB, nearSide, a1) || !beamAlignCrossing(firstA, firstB, farSide, a2) ||
        !beamAlignCrossing(secondA, secondB, nearSide, b1) || !beamAlignCrossing(secondA, secondB, farSide, b2))
        return false;
    float l1 = a1, l2 = a2, u1 = b1, u2 = b2;
    // The lines may be picked in either order. From here on l1 and l2 belong to the line nearer x
    // = 0, and u1 and u2 to the farther one.
    if (a1 > b2) {
        std::swap(l1, u1);
        std::swap(l2, u2);
    }
    // What is left of the longest flight once both platform lengths are taken off; it stays fixed
    // while the platforms are refitted around it.
    const float run = current.maxFlightLength(true) - current.topPlatformLength - current.bottomPlatformLength;
    // The gap must leave more than 0.6 beyond the run and stay more than 0.6 below the stair's
    // length. With run 2.6 and length 5, gaps between 3.2 and 4.4 pass. Both long sides are
    // tested, because skewed beams give two different gaps.
    auto gapFits = [&](float gap) { return gap > run + 0.6f && gap < current.length - 0.6f; };
    if (!gapFits(u1 - l1) || !gapFits(u2 - l2))
        return false;

    // From here a false return can leave out partly changed, so a caller must use it only after
    // true.
    out = current;
    bool changed = false, ok = true;
    // The limits are 0.2 and 10 with a little slack for rounding. Outside them the current start
    // offset stays and the fit goes on.
    if (l1 >= 0.1999f && l1 <= 10.0001f && beamAlignDiffers(l1, out.flightStartOffset))
        out.flightStartOffset = l1;
    // The space beyond the run is shared equally between both platforms, less stairGapX each. With
    // l1 = 0.5, u1 = 4.5, run 2.6 and stairGapX 0.02, p = (4 - 2.6) / 2 - 0.02 = 0.68.
    const float p = (u1 - l1 - run) * 0.5f - current.stairGapX;
    if (beamAlignDiffers(p, out.bottomPlatformLength)) {
        if (!out.setBottomPlatformLength(p))
            return false;
        changed = true;
    }
    if (beamAlignDiffers(p, out.topPlatformLength)) {
        ok = out.setTopPlatformLength(p);
        changed = true;
    }
    // Skew of the lower line between the two sides: l1 = 0.5 and l2 = 0.45 give 0.05. The upper
    // line below is taken the other way round, far side minus near side.
    const float d1 = l1 - l2;
    if (ok && beamAlignDiffers(d1, out.bottomPlatformLengthRevise)) {
        ok = out.setBottomPlatformLengthRevise(d1);
        changed = true;
    }
    if (!ok)
        return false;
    const float d2 = u2 - u1;
    if (beamAlignDiffers(d2, out.topPlatformLengthRevise)) {
        changed = true;
        if (!out.setTopPlatformLengthRevise(d2))
            return false;
    }
    return changed;
}

bool alignStairToBeamLines(Stair& stair, const VORN::Vector3& firstA, const VORN::Vector3& firstB,
                           const VORN::Vector3& secondA, const VORN::Vector3& secondB)
{
    // A separate copy takes the fit. On failure it is dropped, before any undo record exists or
    // the stair is changed.
    stairSetting fitted(&stair);
    if (!stairBeamAlignSetting(stair.getSetting(), toObjectFrame(stair, firstA), toObjectFrame(stair, firstB),
                               toObjectFrame(stair, secondA), toObjectFrame(stair, secondB), fitted))
        return false;
    auto shared = std::static_pointer_cast<Stair>(stair.shared_from_this());
    Stair* plain = &stair;
    EditUndoRun run;
    EditUndoGuard guard(run);
    // The getter shares ownership of the stair while the setter holds a plain pointer, so the two
    // lambdas belong together in one record.
    run.place(ModifyUndo2<stairSetting>::make([shared] { return shared->getSetting(); },
                                              [plain](const stairSetting& value) { plain->applySetting(value); },
                                              stairSetting(plain)));
    for (subStairStair* flight : stair.collectFlights(false)) {
        auto f = std::static_pointer_cast<subStairStair>(flight->shared_from_this());
        // Both old support lengths are recorded before the zeros are written; the records must
        // stay ahead of the setters.
        run.place(ModifyUndo2<float>::create(f, &subStairStair::getSupportLengthA, &subStairStair::setSupportLengthA, false));
        run.place(ModifyUndo2<float>::create(f, &subStairStair::getSupportLengthB, &subStairStair::setSupportLengthB, false));
        flight->setSupportLengthA(0);
        flight->setSupportLengthB(0);
    }
    stair.applySetting(fitted);
    guard.commit();
    return true;
}

Command_Stair_BeamAlign::Command_Stair_BeamAlign()
{
    keyword = "StairBeamAlign";
    title = "设置楼梯平台梁对齐位置";
    prompts = {"请选择要设置楼梯平台梁的楼梯", "请选择第一条需要平台梁（靠近踏步侧）对齐的线",
               "请选择第二条需要平台梁（靠近踏步侧）对齐的线，或者 [ U ] 重新选择第一条线 ： < U > "};
    acceptKinds = 0x500;
    refusalText = "非楼梯";
}

// Copies the edge under the cursor into the given line. Without a host or an edge it returns false
// and leaves the line as it was, so the click has no effect and the step stays.
bool Command_Stair_BeamAlign::takeCapturedEdge(VORN::Vector3 (&line)[2])
{
    CommandHost* host = commandHost();
    VORN::Vector3 a, b, direction;
    if (!host || !host->edgeUnderCursor(a, b, direction))
        return false;
    line[0] = a;
    line[1] = b;
    return true;
}

void Command_Stair_BeamAlign::onClick()
{
    switch (step) {
    case 0:
        takeStairSelectionClick(*this);
        break;
    case 1:
        if (takeCapturedEdge(firstLine))
            nextStep();
        break;
    case 2:
        if (takeCapturedEdge(secondLine))
            nextStep();
        break;
    default:
        break;
    }
}

void Command_Stair_BeamAlign::onInput(const std::string& text)
{
    if (step == -1 || step == 0) {
        takeStairSelectionInput(*this, text);
        return;
    }
    if (step == 2 && (text == "u" || text.empty())) {
        // Setting the step directly is enough here, because steps 1 and 2 use the same interaction
        // mode. The preview of the rejected first line has to go.
        step = 1;
        hidePreviewObject(0);
    }
}

bool Command_Stair_BeamAlign::acceptsInput(const std::string& text)
{
    return step == 2 && (text == "u" || text.empty());
}

void Command_Stair_BeamAlign::prepareStep()
{
    if (step == 1 || step == 2) {
        if (CommandHost* host = commandHost())
            host->setInteractionMode(kBeamAlignEdgeMode);
        return;
    }
    Command_ColumWallConvert::preparePlainSelection();
}

void Command_Stair_BeamAlign::end(bool completed)
{
    Command_ObjectRelevant::end(completed);
    hidePreviewObject(0);
}

void Command_Stair_BeamAlign::nextStep()
{
    if (stepPosition() == 0) {
        // Selected stair parts are replaced by their stairs, so the later steps find a stair at
        // the front of plainObjects. If none is found, the command stays at this step.
        const auto stairs = stairsOfSelection(plainObjects);
        plainObjects.assign(stairs.begin(), stairs.end());
        if (stairs.empty())
            return;
        if (stairs.size() >= 2) {
            // More than one stair: both the command's copies and the host's selection are emptied
            // before the selection step is entered again, or the same stairs would still be
            // chosen.
            selectionCopy.clear();
            clearFiledSelection();
            if (CommandHost* host = commandHost())
                host->clearSelection(false);
            consolePrint(" 一次只可以调整一个楼梯，请重新选择  ", kConsoleHint, kConsoleBlack);
            step = -1;
            Command_ObjectRelevant::nextStep();
            return;
        }
    } else if (step == 1) {
        if (CommandManager* manager = commandManager())
            manager->showPreviewSegment(firstLine[0], firstLine[1], 0, 7);
    } else if (step == 2) {
        auto stair = plainObjects.empty() ? nullptr : stairOfSelected(plainObjects.front());
        if (!stair || !alignStairToBeamLines(*stair, firstLine[0], firstLine[1], secondLine[0], secondLine[1])) {
            hidePreviewObject(0);
            consolePrint(" 支座尺寸过小，无法生成，请重新选择", kConsoleHint, kConsoleBlack);
            // Going on from step 0 asks for the first line again; plainObjects still holds the
            // stair.
            step = 0;
            Command_ObjectRelevant::nextStep();
            return;
        }
        if (CommandHost* host = commandHost())
            host->refreshStairSettingPanel();
    }
    Command_ObjectRelevant::nextStep();
}

}  // namespace zel
