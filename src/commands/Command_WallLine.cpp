/*
 * Asks for a wall type and a width, then leaves the picking of points to the line command and
 * turns the drawn segments into wall lines on the current floor. Steps 0 and 1 are handled here;
 * from step 2 on, input, clicks and stepping pass to Command_Line. The type and width wait in
 * members until end() hands them to the floor together with the drawn shape.
 */
#include "commands/Command_WallLine.h"

#include <cstdio>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "command/CommandInput.h"
#include "commands/DrawingFloor.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"

namespace zel {

Command_WallLine::Command_WallLine()
{
    keyword = "wall";
    needsFloor = true;
    title = "画墙线";
    prompts = {"请输入要绘制的墙线类型，[外墙（o） / 内墙（i）]： ", "请输入墙宽（mm ）： ", "请选择或者输入起始点，ESC退出......  ", ""};
    stepNumbers = {2, 3};
}

void Command_WallLine::onInput(const std::string& text)
{
    // First of all, so that the command cannot even start outside the scheme phase.
    CommandHost* host = commandHost();
    // Tested on every input, so leaving the phase halfway through cancels the command at the next
    // entry.
    if (!host || host->workPhase() != 4) {
        consolePrint("请切换至方案阶段使用该命令！", kConsoleHint, kConsoleBlack);
        cancel();
        return;
    }
    if (step == -1) {
        nextStep();
        return;
    }
    if (step == 0) {
        if (text == "o" || text == "O")
            outerWall = true;
        else if (text == "i" || text == "I")
            outerWall = false;
        else if (!text.empty())
            return;
        nextStep();
        return;
    }
    if (step == 1) {
        if (!text.empty()) {
            const CoordinateList numbers = parseCoordinateList(text, false);
            if (!numbers.valid || numbers.values.size() != 1)
                return;
            // A wall line needs a real width: out of range the step stays.
            // The list holds metres, scaled as the bounds are here.
            const float metres = numbers.values.front();
            // Written as a negated range so that a NaN is refused too.
            if (!(metres >= float(double(kMinWidthMm) * 0.001) && metres <= float(double(kMaxWidthMm) * 0.001))) {
                reportInvalidInput();
                return;
            }
            wallWidth = metres;
        }
        // Runs for blank text as well, which keeps the width held so far; the shape has to exist
        // before the point steps begin.
        ensureDrawShape();
        nextStep();
        return;
    }
    Command_Line::onInput(text);
}

void Command_WallLine::onClick()
{
    if (step == 0 || step == 1) {
        if (CommandHost* host = commandHost())
            host->clearSelection(false);
        return;
    }
    Command_Line::onClick();
}

bool Command_WallLine::acceptsInput(const std::string& text)
{
    if (step == 0)
        return text.empty() || text == "o" || text == "O" || text == "i" || text == "I";
    if (step == 1)
        return text.empty() || parseCoordinateList(text, !text.empty() && text.front() == '@').valid;
    return Command_Line::acceptsInput(text);
}

std::string Command_WallLine::prompt()
{
    if (step == 0)
        return prompts[0] + "< " + (outerWall ? "o" : "i") + " >  ";
    if (step == 1) {
        char width[32];
        // The width is held in metres and shown in whole millimetres: 0.24 prints as 240.
        std::snprintf(width, sizeof width, "%.0f", double(wallWidth) * 1000.0);
        return prompts[1] + "< " + width + " >  ";
    }
    // The line command reads its start prompt from the first entry; here it is the third.
    if (step == 2)
        return prompts[2];
    return Command_Line::prompt();
}

void Command_WallLine::nextStep()
{
    if (step < 2) {
        Command_Base::nextStep();
        return;
    }
    Command_Line::nextStep();
}

int Command_WallLine::nextStepIndex()
{
    if (step < 2)
        return step + 1;
    return Command_Base::nextStepIndex();
}

// The flag is ignored, so a drawing that is broken off still yields walls from its segments. The
// shape is read before finishDrawing(); without a floor or a segment nothing is drawn.
void Command_WallLine::end(bool /*completed*/)
{
    if (FloorLayer* floor = currentFloorLayer(); floor && drawShape && segmentCount() > 0) {
        UndoBase* chain = nullptr;
        floor->drawWallLines(chain, drawShape.get(), outerWall, &wallWidth);
    }
    Command_Base::end(true);
    finishDrawing();
}

}  // namespace zel
