/*
 * Cuts notches into the top of one picked beam and shows a wire box at the cursor before each
 * click. The step position splits the work: at step 0 clicks go to the object selection of the
 * base class, at step 1 to notchPointAtCursor, whose hit feeds both the preview and addNotch.
 * pickedBeam is the target these methods share, so they test it for null. The notch size is read
 * from the host again at each use, so a new popup value takes effect with the next mouse move or
 * click.
 */
#include "commands/Command_Beam_AddBreak.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "beam/Beam2.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "foundation/LogBase.h"

namespace zel {

using VORN::Vector3;

namespace {

// The clearance kept between notches on a beam of section height H: the 15° spread of the
// concrete under a notch, plus 0.2 m.
float notchClearance(float H) { return float(std::tan(15.0 * std::numbers::pi / 180.0)) * H + 0.2f; }

bool spanTouchesNotches(const std::vector<BeamBreak>& notches, float from, float to, float clearance)
{
    for (const BeamBreak& n : notches)
        if (from <= n.x + n.width / 2 + clearance && to >= n.x - n.width / 2 - clearance)
            return true;
    return false;
}

}  // namespace

Command_Beam_AddBreak::Command_Beam_AddBreak()
{
    keyword = "Beam_AddBreak";
    title = "在梁上添加槽口";
    prompts = {"请选择要添加槽口的梁 ", "请点击添加的位置"};
    acceptKinds = 0x200;
    refusalText = "非梁";
    pickWalls = false;
    planHeight = 300;
}

Command_Beam_AddBreak::NotchSize Command_Beam_AddBreak::notchSize() const
{
    NotchSize n;
    // Without a host the size stays 0 by 0, which addNotch refuses.
    if (CommandHost* host = commandHost())
        host->beamNotchSettings(n.width, n.depth, n.singleSide);
    return n;
}

void Command_Beam_AddBreak::nextStep()
{
    if (stepPosition() == 0 && takeOnlySelectedBeam())
        if (CommandHost* host = commandHost())
            host->showBeamNotchPopup(true);
    Command_Wall3D_CheckInterSectionPointAtWall::nextStep();
    // A step change brings no mouse move of its own, so the preview is refreshed by hand.
    onMouseMove();
}

void Command_Beam_AddBreak::prepareStep() { memberPickPrepareStep(); }

void Command_Beam_AddBreak::onInput(const std::string& text) { memberPickInput(text); }

void Command_Beam_AddBreak::onClick()
{
    if (stepPosition() <= 0) {
        Command_ObjectRelevant::onClick();
        return;
    }
    const PointHit hit = notchPointAtCursor();
    if (!hit.found || !pickedBeam) {
        consolePrint("点不在梁上", kConsoleHint, kConsoleBlack);
        return;
    }
    if (!addNotch(hit.point))
        consolePrint("点不合法", kConsoleHint, kConsoleBlack);
}

bool Command_Beam_AddBreak::addNotch(const Vector3& p)
{
    if (!pickedBeam)
        return false;
    Beam2& beam = *pickedBeam;
    const NotchSize size = notchSize();
    // A notch of no width or depth is no notch.
    if (!(size.width > 0) || !(size.depth > 0))
        return false;
    const float H = beam.resolveAutoDrawingValue();
    const float c = notchClearance(H);
    const float from = p.x - size.width / 2, to = p.x + size.width / 2;
    // Both lists count as obstacles, but the new notch is stored in breaks alone.
    if (spanTouchesNotches(beam.breaks, from, to, c) || spanTouchesNotches(beam.derivedBreaks, from, to, c))
        return false;
    // Recorded before breaks changes, so the undo step holds the old state; if recording fails the
    // beam is left untouched.
    if (!BeamNotchUndo::record(beam))
        return false;

    BeamBreak notch;
    notch.x = p.x;
    // This is the height left under the notch, not the depth cut away: H = 0.6 with a cut of 0.1
    // stores 0.5, and a cut of 0.58 stores 0.05 because of the lower limit.
    notch.depth = std::max(H - size.depth, 0.05f);
    notch.width = size.width;
    // The side is stored as the bit pattern of a float, so a reader must cast it back; converting
    // the integer by value would give a meaningless number.
    const auto face = [](float side) { return std::bit_cast<uint32_t>(side); };
    if (size.singleSide)
        notch.values = {face(p.z > 0 ? 0.01f : -0.01f)};
    else
        notch.values = {face(0.01f), face(-0.01f)};
    // Inserting before the first larger x keeps a list that is sorted by x in order.
    auto at = std::find_if(beam.breaks.begin(), beam.breaks.end(), [&](const BeamBreak& b) { return b.x > p.x; });
    beam.breaks.insert(at, notch);

    beam.markRenderDataDirty();
    // Bars, dimensions and collision shape are flagged together, since a notch changes the section
    // they are laid out in.
    beam.dirtyBottomBars = beam.dirtySideBars = beam.dirtySideBarBreaks = beam.dirtyHoops = 1;
    beam.dirtySpecialEnds = beam.dirtyShroud = beam.dirtyRings = beam.dirtyErectionBars = 1;
    beam.dirtyAdditionalErectionBars = beam.dirtyHaunchBars = beam.dirtyBuiltIns = beam.dirtyDimensions = 1;
    beam.dirtyCollisionShape = beam.dirtyBreakLayout = 1;
    return true;
}

void Command_Beam_AddBreak::onMouseMove()
{
    CommandManager* manager = commandManager();
    if (!manager)
        return;
    manager->hidePreview(1);
    if (stepPosition() != 1 || !pickedBeam) {
        manager->hidePreview(0);
        return;
    }
    const PointHit hit = notchPointAtCursor();
    if (!hit.found) {
        manager->hidePreview(0);
        return;
    }
    Beam2& beam = *pickedBeam;
    const NotchSize size = notchSize();
    const float H = beam.resolveAutoDrawingValue(), W = beam.width;
    // The same 0.05 limit as in addNotch, seen from the cut side, so the box bottom lies at the
    // height that would be stored.
    const float depth = std::min(size.depth, H - 0.05f);
    const float x0 = hit.point.x - size.width / 2, x1 = hit.point.x + size.width / 2;
    const float y0 = H - depth, y1 = H, z0 = -W / 2, z1 = W / 2;
    const MemberFrame frame = memberFrameOf(beam);
    const auto at = [&](float x, float y, float z) { return frame.toWorld(Vector3(x, y, z)); };
    // The twelve edges of the box as one polyline that runs over some edges twice.
    const std::vector<Vector3> box = {
        at(x0, y0, z0), at(x1, y0, z0), at(x1, y1, z0), at(x0, y1, z0), at(x0, y0, z0), at(x0, y0, z1),
        at(x1, y0, z1), at(x1, y1, z1), at(x0, y1, z1), at(x0, y0, z1), at(x0, y1, z1), at(x0, y1, z0),
        at(x1, y1, z0), at(x1, y1, z1), at(x1, y0, z1), at(x1, y0, z0)};
    manager->showPreviewPolyline(box, 0);
}

void Command_Beam_AddBreak::end(bool completed)
{
    if (CommandHost* host = commandHost())
        host->showBeamNotchPopup(false);
    endMemberPick(completed);
}

}  // namespace zel
