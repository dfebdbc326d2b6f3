/*
 * Turns the selected objects about a base point by an angle that is picked or typed, optionally
 * measured from a reference direction. Clicks and typed text drive the same steps, numbered by
 * stepPosition(): 0 selection, 1 base point, 2 angle, 3 and 4 the reference direction, which leads
 * back to 2. Leaving step 1 stores the poses in startStates, and rotateBy() starts from them for
 * previews, the final turn and the reset alike. end() clears that state, so the final turn has to
 * run before it.
 */
#include "commands/Command_Rotate.h"

#include <cmath>
#include <cstdio>

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "command/CommandText.h"
#include "commands/EditUndoRun.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "model/CreateUndo2.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "slab/Plate.h"
#include "vorn/core/Math.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

namespace {

constexpr float kPi = 3.14159265358979f;

void hideRotatePreview()
{
    CommandManager* manager = commandManager();
    if (!manager || manager->previewPool.empty() || !manager->previewPool[0])
        return;
    Shape3D& shape = *manager->previewPool[0];
    shape.setVisible(false);
    // Replaces just the low four bits, so 0x23 becomes 0x26 and the higher bits stay; the render
    // queue is reapplied when they changed.
    if ((shape.lineStyle & 0xF) != 6) {
        shape.lineStyle = (shape.lineStyle & ~0xF) | 6;
        shape.applyColourClassRenderQueue();
    }
}

// Typed angles pass through the length reader (millimetres to metres): back to degrees, then
// radians.
float typedRadians(float value)
{
    // Typing 90 arrives as 0.09; times 1000 it is 90 again, and 90 / 180 * kPi gives about 1.5708.
    return value * 1000.0f / 180.0f * kPi;
}

bool isRotateInputText(const std::string& text)
{
    return parseCoordinateList(text, !text.empty() && text.front() == '@').valid;
}

}  // namespace

Command_Rotate::Command_Rotate()
{
    keyword = "rotate";
    title = "旋转";
    prompts = {"请选择要旋转的物体  ", "请选择或者输入基点  ", "请输入角度(单位度)  或  [ 参照(R) ]  ",
               "请输入参照角度(单位度)  或  选择参照线第一个点  ", "请输入参照角度(单位度)  或  选择参照线第二个点  "};
    acceptKinds = 0x18E740;
}

Command_Rotate::~Command_Rotate() = default;

float Command_Rotate::screenAngle(const Vector3& from, const Vector3& to, const Vector3& viewDirection,
                                  const Vector3& up)
{
    // The frame is built from the reversed view and up directions, so r points to screen left and
    // u to screen down. A target on the right therefore has px = -1, and one straight above has py
    // = -1.
    const Vector3 d = -viewDirection;
    const Vector3 u = -up;
    const Vector3 r = u.crossProduct(d);
    Quaternion rotation;
    rotation.FromAxes(r, u, d);
    // The direction in the camera's frame (the inverse of the frame's rotation; in the plan and
    // front views the rotation is its own inverse).
    const Vector3 v = rotation.Inverse() * (to - from);
    float px = v.x, py = v.y;
    const float length = std::sqrt(px * px + py * py);
    // Points closer than 0.001 on the screen give no usable direction and count as angle 0.
    // Written as a negated test, it catches NaN as well.
    if (!(length > 0.001f))
        return 0.0f;
    px /= length;
    py /= length;
    // Adding kPi makes up for the reversed axes. Right: acos(-1) + π = 2π, mirrored below to 0.
    // Up: acos(0) + π = 3π/2, mirrored to π/2. Down has py = 1, is not mirrored and stays 3π/2.
    // The clamp keeps rounding from handing acos a value beyond 1, which would give NaN.
    float a = std::acos(std::max(-1.0f, std::min(1.0f, px))) + kPi;
    if (py < 1e-4f)
        a = 2 * kPi - a;
    if (a < 0)
        a += 2 * kPi;
    while (a > 2 * kPi)
        a -= 2 * kPi;
    return a;
}

float Command_Rotate::screenAngleOf(const Vector3& from, const Vector3& to) const
{
    CommandHost* host = commandHost();
    if (!host)
        return 0.0f;
    return screenAngle(from, to, host->cameraDirection(), host->cameraUp());
}

std::string Command_Rotate::prompt()
{
    std::string text = Command_Base::prompt();
    if (stepPosition() >= 2) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(referenceAngle * 180.0f / kPi));
        text += "(当前参照 " + std::string(buffer) + " 度) ";
    }
    return text;
}

void Command_Rotate::onClick()
{
    const int position = stepPosition();
    CommandHost* host = commandHost();
    if (position == 0) {
        Command_ObjectRelevant::onClick();
        return;
    }
    if (!host)
        return;
    const Vector3 cursor = host->cursorPoint();
    if (position == 1) {
        basePoint = cursor;
        nextStep();
    } else if (position == 2) {
        // The turn is the picked direction less the reference: a cursor at 75 degrees with a
        // reference of 30 turns the objects by 45.
        rotateBy(screenAngleOf(basePoint, cursor) - referenceAngle, true);
        end(true);
    } else if (position == 3) {
        referencePoint = cursor;
        nextStep();
    } else if (position == 4) {
        referenceAngle = screenAngleOf(referencePoint, cursor);
        // Setting the step back to 1 and advancing returns to the angle step, now with the new
        // reference in force.
        step = 1;
        nextStep();
    }
}

bool Command_Rotate::acceptsInput(const std::string& text)
{
    const int position = stepPosition();
    if (position < 1 || position > 4)
        return false;
    return isRotateInputText(text) || (position == 2 && text == "r");
}

void Command_Rotate::onInput(const std::string& text)
{
    const int position = stepPosition();
    if (position < 1) {
        Command_ObjectRelevant::onInput(text);
        return;
    }
    CommandHost* host = commandHost();
    if (position == 1) {
        const PointInput input = parsePointInput(text, basePoint, host ? host->cursorPoint() : basePoint);
        if (!input.valid) {
            reportInvalidInput();
            return;
        }
        basePoint = input.point;
        if (host)
            host->setCapturePoint(input.point);
        nextStep();
        return;
    }
    if (position == 2 && text == "r") {
        for (const auto& object : plainObjects)
            if (object)
                object->setRebarFlag10Recursive(true);
        // An angle of 0 takes back the live preview, so the reference line is picked against the
        // objects in their start poses.
        rotateBy(0.0f, false);
        nextStep();
        return;
    }
    const CoordinateList list = parseCoordinateList(text, !text.empty() && text.front() == '@');
    if (!list.valid || list.values.empty()) {
        reportInvalidInput();
        return;
    }
    // The first number is the angle; further values in the list are ignored.
    const float angle = typedRadians(list.values.front());
    if (position == 2) {
        rotateBy(angle - referenceAngle, true);
        end(true);
    } else if (position == 3 || position == 4) {
        // Typed at either reference step, the angle stands in for the whole picked line, so one
        // entry is enough.
        referenceAngle = angle;
        step = 1;
        nextStep();
    }
}

void Command_Rotate::prepareStep()
{
    const int position = stepPosition();
    CommandHost* host = commandHost();
    if (position >= 1 && position <= 4) {
        if (host)
            host->enterPointPick();
        return;
    }
    Command_ObjectRelevant::prepareStep();
}

void Command_Rotate::onMouseMove()
{
    const int position = stepPosition();
    CommandHost* host = commandHost();
    CommandManager* manager = commandManager();
    if (!host || !manager)
        return;
    if (position == 2 || position == 4) {
        const Vector3 cursor = host->cursorPoint();
        manager->showPreviewSegment(position == 2 ? basePoint : referencePoint, cursor, 0, 6);
        if (position == 2)
            rotateBy(screenAngleOf(basePoint, cursor) - referenceAngle, false);
        return;
    }
    hideRotatePreview();
}

void Command_Rotate::nextStep()
{
    // The position is read before the base class advances it, so this runs when the base point has
    // just been fixed.
    if (stepPosition() == 1) {
        for (const auto& object : plainObjects)
            if (object)
                object->setRebarFlag10Recursive(false);
        recordStartStates();
        consolePrint(" 已选择基准点 ： " + formatPlanPoint(basePoint), kConsoleHint, kConsoleBlack);
    }
    Command_Base::nextStep();
}

void Command_Rotate::recordStartStates()
{
    if (selectionCopyEmpty())
        return;
    startStates.clear();
    // Keyed by object pointer, so an object listed twice is stored, and later turned, once. The
    // qualified calls use that base class's getters even where a derived class overrides them.
    for (const auto& object : plainObjects)
        if (object)
            startStates[object.get()] = {object, object->MultiThreadSceneNodePack::getOrientation(),
                                         object->MultiThreadSceneNodePack::getPosition()};
}

void Command_Rotate::rotateBy(float angle, bool commit)
{
    // Puts the objects back on every call, so successive previews replace one another instead of
    // adding up, and an angle of 0 is a plain reset without undo records.
    for (auto& [key, state] : startStates) {
        state.object->setOrientation(state.orientation, false);
        state.object->setPosition(state.position, false, false);
    }
    if (angle == 0.0f)
        return;
    CommandHost* host = commandHost();
    // The axis points towards the viewer, which makes a positive angle counter-clockwise on the
    // screen. Without a host the turn is about the vertical.
    const Vector3 axis = host ? -host->cameraDirection() : Vector3::UNIT_Y;
    Quaternion q;
    q.FromAngleAxis(VORN::Radian(angle), axis);
    const Quaternion inverse = q.Inverse();
    EditUndoRun run;
    run.recorded = true;  // every record of the turn is closed
    // A local copy for the undo functions to capture by value, because end() sets basePoint to
    // zero while they are still needed.
    const Vector3 centre = basePoint;
    for (auto& [key, state] : startStates) {
        const std::shared_ptr<BaseObject>& object = state.object;
        if (!commit) {
            object->rotateAbout(centre, q, false, false);
            continue;
        }
        const bool isPlate = object->getTypeFlag() == Plate::kTypeFlag;
        auto* plate = isPlate ? dynamic_cast<Plate*>(object.get()) : nullptr;
        if (plate) {
            auto holder = std::static_pointer_cast<Plate>(object);
            run.place(FillValueUndo2::create([holder] { holder->updateSplitFrame(); }, false));
        }
        BaseObject* plain = object.get();
        // Undo turns by the inverse about the same centre and redo repeats the turn; the turn
        // itself is carried out below.
        run.place(CreateUndo2::make(object, [plain, centre, inverse] { plain->rotateAbout(centre, inverse, true, false); },
                                    [plain, centre, q] { plain->rotateAbout(centre, q, true, false); }));
        object->rotateAbout(centre, q, true, false);
        if (plate)
            plate->updateSplitFrame();
    }
}

void Command_Rotate::cancel()
{
    // Comes before the base class, since the start poses are needed here and end() clears them.
    rotateBy(0.0f, false);
    Command_Base::cancel();
}

void Command_Rotate::end(bool completed)
{
    for (const auto& object : plainObjects)
        if (object)
            object->setRebarFlag10Recursive(true);
    Command_ObjectRelevant::end(completed);
    hideRotatePreview();
    basePoint = Vector3::ZERO;
    startStates.clear();
    // 0 is screen right, so the next run starts without a reference.
    referenceAngle = 0.0f;
}

}  // namespace zel
