/*
 * Measures the distance between two points, picked by click or typed, and prints it with the
 * increment on the console. Both ways store the point for the current step and then call
 * nextStep(), which reads it for the message, so the point must be set first. Nothing in the model
 * is changed; the preview segment is borrowed from the manager's pool and put back in order by
 * end().
 */
#include "commands/Command_Dist.h"

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "command/CommandText.h"
#include "foundation/LogBase.h"
#include "model/Shape3D.h"

namespace zel {

namespace {

// Without a host the origin is returned, so callers need no check of their own.
VORN::Vector3 cursor()
{
    CommandHost* host = commandHost();
    return host ? host->cursorPoint() : VORN::Vector3(0, 0, 0);
}

}  // namespace

Command_Dist::Command_Dist()
{
    keyword = "dist";
    title = "距离测量";
    prompts = {"请选择或者输入基准点  ", "请选择或者输入目标点  "};
}

void Command_Dist::onClick()
{
    if (step == 0)
        basePoint = cursor();
    else if (step == 1)
        targetPoint = cursor();
    else
        return;
    nextStep();
}

void Command_Dist::onInput(const std::string& text)
{
    if (step == -1) {
        nextStep();
        return;
    }
    if (step != 0 && step != 1)
        return;
    // The base point is passed along at both steps. Invalid text is reported and leaves the step
    // and both points unchanged.
    const PointInput typed = parsePointInput(text, basePoint, cursor());
    if (!typed.valid) {
        reportInvalidInput();
        return;
    }
    (step == 0 ? basePoint : targetPoint) = typed.point;
    if (CommandHost* host = commandHost())
        host->setCapturePoint(typed.point);
    nextStep();
}

void Command_Dist::prepareStep()
{
    if (CommandManager* manager = commandManager())
        manager->busy = false;
    if (CommandHost* host = commandHost())
        host->enterPointPick();
}

void Command_Dist::end(bool completed)
{
    Command_Base::end(completed);
    basePoint = VORN::Vector3(0, 0, 0);
    targetPoint = VORN::Vector3(0, 0, 0);
    CommandManager* manager = commandManager();
    if (manager && !manager->previewPool.empty()) {
        Shape3D& shape = *manager->previewPool[0];
        shape.setVisible(false);
        // Only the low four bits are replaced, so 0x23 becomes 0x26. The render queue is applied
        // again only when the style really changed.
        if ((shape.lineStyle & 0xF) != 6) {
            shape.lineStyle = (shape.lineStyle & ~0xF) | 6;
            shape.applyColourClassRenderQueue();
        }
    }
}

// A leading "@" is passed to the parser as a flag; empty text is tested first because front()
// needs a character.
bool Command_Dist::acceptsInput(const std::string& text)
{
    if (step != 0 && step != 1)
        return false;
    return parseCoordinateList(text, !text.empty() && text.front() == '@').valid;
}

void Command_Dist::onMouseMove()
{
    if (step != 1)
        return;
    if (CommandManager* manager = commandManager())
        manager->showPreviewSegment(basePoint, cursor(), 0, 6);
}

void Command_Dist::nextStep()
{
    if (step == -1) {
        if (CommandHost* host = commandHost())
            host->clearSelection(true);
    } else if (step == 0) {
        consolePrint(" 已选择基准点 ： " + formatPlanPoint(basePoint), kConsoleHint, kConsoleBlack);
    } else if (step == 1) {
        // For base (0, 0, 0) and target (3, 4, 0) the length is 5 and the printed distance 5000.
        // The z difference counts too.
        const VORN::Vector3 increment = targetPoint - basePoint;
        const double distance = static_cast<double>(increment.length()) * 1000.0;
        consolePrint(" 已选择目标点 ： " + formatPlanPoint(targetPoint) + "\n" + "  距离 = " + formatWhole(distance) +
                         "    增量 ： " + formatPlanPoint(increment),
                     kConsoleHint, kConsoleBlack);
    }
    Command_Base::nextStep();
}

}  // namespace zel
