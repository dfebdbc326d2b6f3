/*
 * Places built-in items on one picked beam from clicks or typed distances, and previews their
 * outline at the cursor. Step 0 picks the beam, step 1 takes the first point, step 2 takes further
 * points, and step 3 reads the plan height and leads back to step 1. Clicks and typed moves both
 * end in addBuiltIn, which reads firstPoint or movedPoint depending on the step, so the matching
 * point must be set before the call. An item accepted at step 2 makes its point the new
 * firstPoint, which chains the placements.
 */
#include "commands/Command_Beam_AddBuildin.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "beam/Beam2.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/PropertyLibrary.h"
#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "commands/AddObjectDialog.h"
#include "commands/EditUndoRun.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "foundation/LogBase.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr int32_t kBeamBuildInKind = kPropertyBeamBuildIn;

}  // namespace

Command_Beam_AddBuildin::Command_Beam_AddBuildin()
{
    keyword = "Beam_AddHole";
    title = "在梁上添加预埋（提示：在平面或者立面均可添加）";
    prompts = {"请选择要添加洞口的梁（提示：在平面或者梁立面均可添加）  ",
               "请点击添加的位置，或者 [ 修改平面图添加模式时的高度（H） ] ：",
               "请点击位置或输入要移动的距离（ESC或者空格结束添加）：", "请输入平面添加时的默认中心高度(单位MM)："};
    acceptKinds = 0x200;
    refusalText = "非梁";
    pickWalls = false;
    planHeight = 300;
}

// Asked from the dialog at each call and not cached, so another choice there takes effect at once.
// The result is null without a dialog, without a current record, or when the record is of another
// class.
std::shared_ptr<BeamBuildInProperty> Command_Beam_AddBuildin::chosenRecord() const
{
    GUI_CustomBuildInManager* dialog = builtInDialog();
    return dialog ? std::dynamic_pointer_cast<BeamBuildInProperty>(dialog->currentRecord(kBeamBuildInKind)) : nullptr;
}

// The beam works out the box for the record, so the size depends on both; it is also zero when no
// record is chosen.
Vector3 Command_Beam_AddBuildin::builtInSize() const
{
    const auto record = chosenRecord();
    if (!pickedBeam || !record)
        return Vector3::ZERO;
    const Beam2::LocalBox box = pickedBeam->builtInLocalBox(*record);
    return box.max - box.min;
}

// Fails only for want of a record. Without a beam it still returns true, with a zero size.
bool Command_Beam_AddBuildin::beamItemSize(Vector3& size, int32_t& type) const
{
    const auto record = chosenRecord();
    if (!record)
        return false;
    size = builtInSize();
    type = record->type;
    return true;
}

void Command_Beam_AddBuildin::nextStep()
{
    // Read before the base class advances the step, because the decisions below depend on the step
    // being left.
    const int leaving = stepPosition();
    if (leaving == 0 && takeOnlySelectedBeam())
        if (GUI_CustomBuildInManager* dialog = builtInDialog()) {
            dialog->openKind(kBeamBuildInKind);
            dialog->setVisible(true);
        }
    if (leaving == 3) {
        // Back from the plan height to the first point.
        step = 1;
        // The base advance is skipped on this path, so the input mode and the prompt have to be
        // set here.
        prepareStep();
        if (CommandHost* host = commandHost())
            host->setPrompt(prompt());
        return;
    }
    Command_Wall3D_CheckInterSectionPointAtWall::nextStep();
    onMouseMove();
}

// Derives the input mode from the current step alone, so it can be called again after step has
// been assigned directly, as the change to step 3 and the way back to step 1 do.
void Command_Beam_AddBuildin::prepareStep()
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    if (CommandManager* manager = commandManager())
        manager->busy = false;
    const int position = stepPosition();
    if (position == 1 || position == 2)
        host->enterPointPick();
    else if (position == 3)
        host->setInteractionMode(0x200);
    else
        host->restoreIdleState();
    host->clearCaptureList();
}

std::string Command_Beam_AddBuildin::prompt()
{
    std::string text = Command_Wall3D_CheckInterSectionPointAtWall::prompt();
    const int position = stepPosition();
    if (position >= 1 && position <= 3) {
        const auto record = chosenRecord();
        text += "当前设置 ： " + (record ? record->name : std::string()) + "   < H=" + std::to_string(planHeight) + " >";
    }
    return text;
}

// Decides which text is let through at each step: exactly a lower-case h at step 1, an empty line
// or parsable numbers at steps 2 and 3, and nothing elsewhere.
bool Command_Beam_AddBuildin::acceptsInput(const std::string& text)
{
    switch (stepPosition()) {
    case 1:
        return text == "h";
    case 2: {
        if (text.empty())
            return true;
        // A leading @ is passed on as a flag; onInput parses the same way, so both judge a text
        // alike.
        const CoordinateList list = parseCoordinateList(text, !text.empty() && text[0] == '@');
        return list.valid && !list.values.empty();
    }
    case 3: {
        if (text.empty())
            return true;
        const IntegerList list = parseIntegerList(text);
        return list.valid && !list.values.empty();
    }
    default:
        return false;
    }
}

void Command_Beam_AddBuildin::onInput(const std::string& text)
{
    const int position = stepPosition();
    if (position <= 0) {
        Command_ObjectRelevant::onInput(text);
        return;
    }
    if (position == 1) {
        if (text == "h") {
            step = 3;
            prepareStep();
            if (CommandHost* host = commandHost())
                host->setPrompt(prompt());
        }
        return;
    }
    if (position == 3) {
        const IntegerList list = parseIntegerList(text);
        // Only the first number is used. An entry without a usable number keeps the old height,
        // and the step goes back to 1 in either case.
        if (list.valid && !list.values.empty())
            planHeight = list.values[0];
        nextStep();
        return;
    }
    // Step 2: a distance towards the cursor, or x and y from the last point; empty ends the run.
    if (text.empty()) {
        end(true);
        return;
    }
    const CoordinateList list = parseCoordinateList(text, text[0] == '@');
    if (!list.valid || list.values.empty())
        return;
    // One number is a distance from firstPoint along the direction to the cursor, so the mouse
    // position matters even for typed input.
    if (list.values.size() == 1) {
        const PointHit hit = pointAtCursor();
        Vector3 d(hit.point.x - firstPoint.x, hit.point.y - firstPoint.y, 0);
        CommandHost* host = commandHost();
        // With this snap flag set the direction is forced onto the longer axis: an offset of (3,
        // 1) becomes (3, 0), and a typed 2 then moves 2 along x. A tie goes to x.
        if (host && (host->snapFlags() & 0x800)) {
            if (std::fabs(d.x) >= std::fabs(d.y))
                d.y = 0;
            else
                d.x = 0;
        }
        // With the cursor exactly on firstPoint there is no direction to follow, so nothing is
        // placed.
        if (d.normalise() <= 0)
            return;
        movedPoint = firstPoint + d * list.values[0];
        movedPoint.z = firstPoint.z;
    } else {
        // Two numbers are offsets from firstPoint: from (1.0, 0.3) the values 0.5 and 0.1 lead to
        // (1.5, 0.4).
        movedPoint = Vector3(firstPoint.x + list.values[0], firstPoint.y + list.values[1], firstPoint.z);
    }
    addBuiltIn();
}

void Command_Beam_AddBuildin::onClick()
{
    const int position = stepPosition();
    if (position <= 0) {
        Command_ObjectRelevant::onClick();
        return;
    }
    if (position != 1 && position != 2)
        return;
    // This catches an empty catalogue; a filled one with nothing chosen is reported by addBuiltIn.
    if (getPropertyLibrary(kBeamBuildInKind).snapshot().empty()) {
        consolePrint("没有设置，请先添加一个设置。", kConsoleHint, kConsoleBlack);
        return;
    }
    // Refreshed before the cursor lookup here and in onMouseMove, so that a click and its preview
    // start from the same first point.
    memberFirstPoint = firstPoint;
    const PointHit hit = builtInPointAtCursor(position == 2);
    if (!hit.found || !pickedBeam) {
        consolePrint("没有点中梁，请在要开洞的梁上点击", kConsoleHint, kConsoleBlack);
        return;
    }
    if (position == 1) {
        firstPoint = hit.point;
        // Must run before the step advances: addBuiltIn takes firstPoint only while the step is
        // not 2.
        addBuiltIn();
        Command_Wall3D_CheckInterSectionPointAtWall::nextStep();
        onMouseMove();
        return;
    }
    movedPoint = hit.point;
    addBuiltIn();
}

bool Command_Beam_AddBuildin::addBuiltIn()
{
    const auto record = chosenRecord();
    if (!record) {
        consolePrint("请先选择一种预埋设置，如没有请先新建一个", kConsoleError, kConsoleBlack);
        return false;
    }
    if (!pickedBeam) {
        consolePrint("没有找到选中的梁，请退出后重新执行当前命令", kConsoleError, kConsoleBlack);
        return false;
    }
    const bool atFirst = stepPosition() != 2;
    const Vector3 p = atFirst ? firstPoint : movedPoint;
    const bool plan = !notPlanView;
    // The open records of this item leave the stack on every way out but the accepted one.
    EditUndoRun run;
    EditUndoGuard guard(run);
    // Taken before the beam is changed, so that the record holds the earlier state. When there is
    // no record the item is still tried.
    if (UndoBase* record = BeamNotchUndo::record(*pickedBeam, true)) {
        run.group = record;
        run.recorded = true;
    }
    // The first coordinate runs along the beam; the second is z in a plan view and y in a side
    // view, and the flag tells the beam which one it gets.
    if (!pickedBeam->tryAddBuiltIn(p.x, plan ? p.z : p.y, record->name, plan)) {
        guard.discard();
        consolePrint("添加失败！（大小不合适  或  距边太小  或  与现有洞口/埋件重叠）", kConsoleError, kConsoleBlack);
        return false;
    }
    pickedBeam->markRenderDataDirty();
    guard.commit();
    consolePrint("添加成功", kConsoleHint, kConsoleBlack);
    if (!atFirst) {
        // The base point moves only after success, so after a refusal a new distance is still
        // measured from the same point.
        firstPoint = movedPoint;
        onMouseMove();
    }
    return true;
}

void Command_Beam_AddBuildin::onMouseMove()
{
    CommandManager* manager = commandManager();
    if (!manager)
        return;
    const int position = stepPosition();
    // Slot 1 holds the line from firstPoint to the cursor, which exists at step 2 only; slot 0
    // holds the item outline.
    if (position != 2)
        manager->hidePreview(1);
    if ((position != 1 && position != 2) || !pickedBeam) {
        manager->hidePreview(0);
        return;
    }
    memberFirstPoint = firstPoint;
    const PointHit hit = builtInPointAtCursor(position == 2);
    const auto record = chosenRecord();
    if (!hit.found || !record) {
        manager->hidePreview(0);
        return;
    }
    const Vector3 size = builtInSize();
    const MemberFrame frame = memberFrameOf(*pickedBeam);
    const Vector3& c = hit.point;
    std::vector<Vector3> outline;
    const auto circle = [&](bool inPlan) {
        // 25 points in steps of 15 degrees; the last one repeats the first to close the circle.
        // The radius is half of size.x, and inPlan lays the circle in x and z instead of x and y.
        for (int i = 0; i <= 24; ++i) {
            const float a = float(i) * float(2 * std::numbers::pi / 24);
            const float u = std::cos(a) * size.x / 2, v = std::sin(a) * size.x / 2;
            outline.push_back(frame.toWorld(inPlan ? Vector3(c.x + u, c.y, c.z + v) : Vector3(c.x + u, c.y + v, c.z)));
        }
    };
    // The outline depends on view and type: type 0 is a circle in a side view but a rectangle in
    // plan, while type 2 is a circle in both.
    if (notPlanView) {
        if (record->type == 0 || record->type == 2) {
            circle(false);
        } else {
            const float hx = size.x / 2, hy = size.y / 2;
            for (const auto& [u, v] : {std::pair{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}, {-hx, -hy}})
                outline.push_back(frame.toWorld(Vector3(c.x + u, c.y + v, c.z)));
        }
    } else if (record->type == 2) {
        circle(true);
    } else {
        // The plan rectangle starts at the beam face z = W / 2 and reaches inwards by size.z: for
        // W = 0.3 and size.z = 0.1 it runs from z = 0.15 to 0.05.
        const float W = pickedBeam->width, hx = size.x / 2;
        for (const auto& [u, z] : {std::pair{-hx, W / 2}, {hx, W / 2}, {hx, W / 2 - size.z}, {-hx, W / 2 - size.z},
                                   {-hx, W / 2}})
            outline.push_back(frame.toWorld(Vector3(c.x + u, c.y, z)));
    }
    manager->showPreviewPolyline(outline, 0);
    if (position == 2)
        manager->showPreviewSegment(frame.toWorld(firstPoint), frame.toWorld(c), 1, 6);
}

void Command_Beam_AddBuildin::end(bool completed) { endMemberPick(completed); }

}  // namespace zel
