#include "commands/Command_DrawBeam.h"

#include <cmath>

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "commands/DrawingFloor.h"
#include "floor/FloorLayer.h"
#include "model/Shape3D.h"

namespace zel {

namespace {

VORN::Vector3 beamCursor()
{
    CommandHost* host = commandHost();
    return host ? host->cursorPoint() : VORN::Vector3(0, 0, 0);
}

bool isBeamCoordinateText(const std::string& text)
{
    return parseCoordinateList(text, !text.empty() && text.front() == '@').valid;
}

}  // namespace

Command_DrawBeam::Command_DrawBeam()
{
    keyword = "DrawBeam";
    needsFloor = true;
    title = "手动绘制梁";
    prompts = {"请选择或者输入起点，或者 [ 更改梁宽（W）/ 更改基准线位置（C）] , ",
               "请选择或者输入终点，或者 [ 更改梁宽（W）/ 更改基准线位置（C）] , ", "请输入梁宽：",
               "请选择基准线位置 ： [ 中心（C） / 左 上（L） / 右 下 （R）] ： < C >"};
}

std::vector<VORN::Vector3> Command_DrawBeam::beamOutline(const VORN::Vector3& start, const VORN::Vector3& end) const
{
    float dx = end.x - start.x, dz = end.z - start.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 0) {
        dx /= length;
        dz /= length;
    }
    // The larger component of the direction points to +x or +z.
    if ((std::fabs(dx) >= std::fabs(dz) && dx < 0) || (std::fabs(dx) < std::fabs(dz) && dz < 0)) {
        dx = -dx;
        dz = -dz;
    }
    // Across the beam: +z (down in the plan) for a line along x, +x for a line along z.
    const float nx = std::fabs(dz) <= std::fabs(dx) ? -dz : dz;
    const float nz = std::fabs(dz) <= std::fabs(dx) ? dx : -dx;
    const VORN::Vector3 s(start.x, 0, start.z), e(end.x, 0, end.z), n(nx, 0, nz);
    const float w = beamWidth;
    if (referenceLine == -1)
        return {s, e, e + n * w, s + n * w};
    if (referenceLine == 1)
        return {s - n * w, e - n * w, e, s};
    return {s - n * (w / 2), e - n * (w / 2), e + n * (w / 2), s + n * (w / 2)};
}

std::string Command_DrawBeam::prompt()
{
    std::string text = Command_Base::prompt();
    if (step == 0 || step == 1) {
        text += "当前梁宽 " + std::to_string(static_cast<long>(std::lround(beamWidth * 1000.0f))) + "  基准线 ";
        text += referenceLine == 0 ? "居中" : referenceLine == -1 ? "左 上" : "右 下";
    }
    return text;
}

bool Command_DrawBeam::acceptsInput(const std::string& text)
{
    switch (step) {
    case 0:
    case 1:
        return text == "w" || text == "c" || isBeamCoordinateText(text);
    case 2:
        return isBeamCoordinateText(text);
    case 3:
        return text == "c" || text == "l" || text == "r";
    default:
        return false;
    }
}

void Command_DrawBeam::onInput(const std::string& text)
{
    switch (step) {
    case -1:
        nextStep();
        break;
    case 0:
    case 1: {
        if (text == "w" || text == "c") {
            returnStep = step;
            step = text == "w" ? 1 : 2;
            nextStep();
            break;
        }
        const PointInput typed = parsePointInput(text, startPoint, beamCursor());
        if (!typed.valid) {
            reportInvalidInput();
            break;
        }
        CommandHost* host = commandHost();
        if (step == 0) {
            startPoint = typed.point;
            if (host)
                host->setCapturePoint(startPoint);
            nextStep();
        } else {
            endPoint = typed.point;
            if (host)
                host->setCapturePoint(endPoint);
            end(true);
        }
        break;
    }
    case 2: {
        const CoordinateList typed = parseCoordinateList(text, !text.empty() && text.front() == '@');
        if (!typed.valid || typed.values.empty()) {
            reportInvalidInput();
            break;
        }
        beamWidth = typed.values.front();
        step = returnStep - 1;
        nextStep();
        break;
    }
    case 3:
        if (text.empty() || text == "c")
            referenceLine = 0;
        else if (text == "l")
            referenceLine = -1;
        else if (text == "r")
            referenceLine = 1;
        else {
            reportInvalidInput();
            break;
        }
        step = returnStep - 1;
        nextStep();
        break;
    default:
        break;
    }
}

void Command_DrawBeam::onClick()
{
    if (step == 0) {
        startPoint = beamCursor();
        nextStep();
    } else if (step == 1) {
        endPoint = beamCursor();
        end(true);
    }
}

void Command_DrawBeam::prepareStep()
{
    if (CommandHost* host = commandHost())
        host->enterPointPick();
}

void Command_DrawBeam::onMouseMove()
{
    CommandManager* manager = commandManager();
    if (!manager)
        return;
    if (step == 1) {
        const auto outline = beamOutline(startPoint, beamCursor());
        manager->showPreviewPointArray(outline.data(), static_cast<int>(outline.size()), 0);
    } else {
        hidePreviewObject(0);
    }
}

void Command_DrawBeam::nextStep()
{
    Command_Base::nextStep();
    if (step == 1)
        onMouseMove();
}

void Command_DrawBeam::end(bool completed)
{
    if (completed) {
        if (FloorLayer* floor = currentFloorLayer()) {
            UndoBase* group = nullptr;
            addDrawnOutline(*floor, beamOutline(startPoint, endPoint), 3, false, group);
        }
    }
    Command_Base::end(completed);
    hidePreviewObject(0);
    startPoint = endPoint = VORN::Vector3(0, 0, 0);
    returnStep = -1;
}

}  // namespace zel
