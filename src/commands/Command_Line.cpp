#include "commands/Command_Line.h"

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "command/CommandText.h"
#include "commands/Command_Closedline.h"
#include "commands/Command_PLine.h"
#include "commands/DrawingFloor.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/CreateUndo2.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"

namespace zel {

namespace {

constexpr const char* kFirstPointPrompt = "请选择或者输入起始点，ESC退出......  ";

bool isPointText(const std::string& text)
{
    return parseCoordinateList(text, !text.empty() && text.front() == '@').valid;
}

}  // namespace

// ---- Command_Line ---------------------------------------------------------------------------------

Command_Line::Command_Line()
{
    keyword = "line";
    title = "画线";
    prompts = {kFirstPointPrompt, ""};
}

Command_Line::~Command_Line() = default;

VORN::Vector3 Command_Line::cursorPoint() const
{
    CommandHost* host = commandHost();
    return host ? host->cursorPoint() : VORN::Vector3(0, 0, 0);
}

void Command_Line::pinCapturePoint(const VORN::Vector3& point)
{
    if (CommandHost* host = commandHost())
        host->setCapturePoint(point);
}

void Command_Line::refreshDrawShape()
{
    if (drawShape) {
        drawShape->markRenderDataDirty();
        queueObjectRefresh(drawShape.get());
    }
}

size_t Command_Line::segmentCount() const
{
    return drawShape ? drawShape->outline->lines.size() : 0;
}

void Command_Line::ensureDrawShape()
{
    if (!drawShape) {
        drawShape = makeShape3D();
        drawShape->customColour = {0.5f, 0.0f, 0.0f};
        drawShape->colourFlags = 1;
        drawShape->setOptionBits5(false);
        drawShape->lineStyle = (drawShape->lineStyle & ~0xF) | 6;
        drawShape->applyColourClassRenderQueue();
    }
    drawShape->setVisible(true);
}

void Command_Line::releaseResources()
{
    drawShape.reset();
}

void Command_Line::advance()
{
    if (!advanceDirectly) {
        nextStep();
        return;
    }
    if (auto* polyline = dynamic_cast<Command_PLine*>(this))
        polyline->Command_PLine::nextStep();
    else
        Command_Line::nextStep();
}

void Command_Line::onClick()
{
    const int position = stepPosition();
    if (position == 0)
        lastPoint = cursorPoint();
    else if (position == 1)
        currentPoint = cursorPoint();
    else
        return;
    advance();
}

void Command_Line::onInput(const std::string& text)
{
    const int position = stepPosition();
    if (position == -1) {
        advance();
        ensureDrawShape();
        return;
    }
    if (position == 0) {
        const PointInput typed = parsePointInput(text, lastPoint, cursorPoint());
        if (!typed.valid)
            return;
        lastPoint = typed.point;
        pinCapturePoint(lastPoint);
        advance();
        return;
    }
    if (position != 1 || text.empty())
        return;
    if (text == "c" || text == "C") {
        if (segmentCount() >= 2) {
            MultiLine& lines = *drawShape->outline;
            const VORN::Vector3 first = lines.lines.front().vertices.front().position();
            lines.addPoint(lastPoint);
            lines.addPoint(first);
            lines.closeCurrentLine(false);
            refreshDrawShape();
            cancel();
        }
        return;
    }
    if (text == "u" || text == "U") {
        removeLastSegment();
        return;
    }
    const PointInput typed = parsePointInput(text, lastPoint, cursorPoint());
    if (!typed.valid) {
        reportInvalidInput();
        return;
    }
    currentPoint = typed.point;
    pinCapturePoint(currentPoint);
    advance();
}

void Command_Line::removeLastSegment()
{
    if (segmentCount() == 0)
        return;
    MultiLine& lines = *drawShape->outline;
    const SingleLine& last = lines.lines.back();
    if (!last.vertices.empty())
        lastPoint = last.vertices.front().position();
    pinCapturePoint(lastPoint);
    lines.lines.pop_back();
    lines.currentLine = -1;
    lines.notifyListeners();
    refreshDrawShape();
    if (segmentCount() == 0) {
        step = previousStep();
        advance();
    }
    onMouseMove();
}

void Command_Line::prepareStep()
{
    if (CommandManager* manager = commandManager())
        manager->busy = false;
    if (CommandHost* host = commandHost())
        host->enterPointPick();
}

void Command_Line::cancel()
{
    if (segmentCount() >= 1) {
        end(true);
        return;
    }
    Command_Base::cancel();
}

bool Command_Line::acceptsInput(const std::string& text)
{
    const int position = stepPosition();
    if (position == 0)
        return isPointText(text);
    if (position == 1)
        return isPointText(text) || text == "c" || text == "C" || text == "u" || text == "U";
    return false;
}

std::string Command_Line::prompt()
{
    const int position = stepPosition();
    if (position == 0)
        return prompts.empty() ? std::string() : prompts[0];
    if (position == 1)
        return segmentCount() > 1 ? "请选择或者输入下一个点，或 [闭合（C） / 放弃（U）/ 退出（ESC）]：  "
                                  : "请选择或者输入下一个点，或 [ 放弃（U）/ 退出（ESC）]：  ";
    return {};
}

void Command_Line::onMouseMove()
{
    if (stepPosition() != 1)
        return;
    if (CommandManager* manager = commandManager())
        manager->showPreviewSegment(lastPoint, cursorPoint(), 0, 6);
}

void Command_Line::nextStep()
{
    const int position = stepPosition();
    if (position == 0) {
        consolePrint(" 起始点 ： " + formatPlanPoint(lastPoint), kConsoleHint, kConsoleBlack);
    } else if (position == 1) {
        // The point just taken, not the segment's start (that one was printed before).
        consolePrint(" 当前点 ： " + formatPlanPoint(currentPoint), kConsoleHint, kConsoleBlack);
        if (drawShape) {
            MultiLine& lines = *drawShape->outline;
            lines.addPoint(lastPoint);
            lines.addPoint(currentPoint);
            lines.closeCurrentLine(false);
            refreshDrawShape();
        }
        lastPoint = currentPoint;
        --step;
    }
    Command_Base::nextStep();
}

void Command_Line::handOnLines()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects || !drawShape || drawShape->outline->lines.empty())
        return;
    const auto made = objects->makeLineObjects(*drawShape->outline);
    UndoBase* group = nullptr;
    UndoStack* stack = UndoStack::getSingletonPtr();
    for (const auto& line : made) {
        std::weak_ptr<BaseObject> weak = std::static_pointer_cast<BaseObject>(line);
        CreateUndo2* record = CreateUndo2::make(
            line, [weak] { if (auto l = weak.lock()) l->setRemoved(true, true, false); },
            [weak] { if (auto l = weak.lock()) l->setRemoved(false, true, false); });
        record->setCleanup([weak] {
            auto l = weak.lock();
            if (!l || !l->isRemoved())
                return;
            if (auto owner = l->getOwner().lock())
                owner->removeChild(l.get(), true);
        });
        UndoBase::group(group, record);
    }
    // The lines are in the model already: a stack that cannot record them takes them back.
    if (group) {
        if (stack)
            stack->pushAppliedEdit(group);
        else
            delete group;
    }
    if (!made.empty())
        if (auto owner = made.front()->getOwner().lock())
            queueRefreshRecursive(owner.get());
}

void Command_Line::finishDrawing()
{
    hidePreviewObject(0);
    lastPoint = VORN::Vector3(0, 0, 0);
    currentPoint = VORN::Vector3(0, 0, 0);
    if (drawShape) {
        drawShape->outline->clear();
        drawShape->updateCollisionData();
        drawShape->setVisible(false);
    }
}

void Command_Line::end(bool completed)
{
    Command_Base::end(completed);
    if (completed)
        handOnLines();
    finishDrawing();
}

// ---- Command_PLine --------------------------------------------------------------------------------

Command_PLine::Command_PLine()
{
    keyword = "pline";
    title = "画多段线";
}

size_t Command_PLine::vertexCount() const
{
    if (!drawShape || drawShape->outline->lines.empty())
        return 0;
    return drawShape->outline->lines.front().vertices.size();
}

void Command_PLine::closePolyline()
{
    if (!drawShape)
        return;
    MultiLine& lines = *drawShape->outline;
    if (!lines.lines.empty()) {
        lines.currentLine = 0;
        lines.closeCurrentLine(true);
    }
    refreshDrawShape();
}

void Command_PLine::removeLastVertex()
{
    if (vertexCount() == 0)
        return;
    MultiLine& lines = *drawShape->outline;
    auto& vertices = lines.lines.front().vertices;
    lastPoint = vertices.size() >= 2 ? vertices[vertices.size() - 2].position() : vertices.front().position();
    pinCapturePoint(lastPoint);
    vertices.pop_back();
    lines.lines.front().markArcsStale();
    lines.notifyListeners();
    refreshDrawShape();
    if (vertices.empty()) {
        step = previousStep();
        if (dynamic_cast<Command_Closedline*>(this))
            nextStep();
        else
            Command_PLine::nextStep();
    }
    onMouseMove();
}

void Command_PLine::onInput(const std::string& text)
{
    if (stepPosition() == 1) {
        if (text == "c" || text == "C") {
            if (vertexCount() >= 3) {
                currentPoint = drawShape->outline->lines.front().vertices.front().position();
                closePolyline();
                cancel();
            }
            return;
        }
        if (text == "u" || text == "U") {
            removeLastVertex();
            return;
        }
        if (text.empty()) {
            cancel();
            return;
        }
    }
    Command_Line::onInput(text);
}

void Command_PLine::cancel()
{
    if (vertexCount() > 1) {
        end(true);
        return;
    }
    Command_Base::cancel();
}

std::string Command_PLine::prompt()
{
    const int position = stepPosition();
    if (position == 0)
        return prompts.empty() ? std::string() : prompts[0];
    if (position == 1)
        return vertexCount() > 2 ? "请选择或者输入下一个点，或 [闭合（C） / 放弃（U）] 空格或回车完成绘制 ：  "
                                 : "请选择或者输入下一个点，或 [ 放弃（U）] 空格或回车完成绘制 ：  ";
    return {};
}

void Command_PLine::nextStep()
{
    const int position = stepPosition();
    if (position == -1) {
        prepareStep();
    } else if (position == 0) {
        ensureDrawShape();
        consolePrint(" 起始点 ： " + formatPlanPoint(lastPoint), kConsoleHint, kConsoleBlack);
        prepareStep();
        drawShape->outline->addPoint(lastPoint);
    } else if (position == 1) {
        consolePrint(" 当前点 ： " + formatPlanPoint(currentPoint), kConsoleHint, kConsoleBlack);
        prepareStep();
        if (drawShape)
            drawShape->outline->addPoint(currentPoint);
        refreshDrawShape();
        lastPoint = currentPoint;
        --step;
    }
    Command_Base::nextStep();
}

// ---- Command_Closedline ---------------------------------------------------------------------------

void Command_Closedline::onClick()
{
    const int position = stepPosition();
    if (position == 0) {
        lastPoint = cursorPoint();
        nextStep();
        return;
    }
    if (position != 1)
        return;
    currentPoint = cursorPoint();
    if (vertexCount() > 0) {
        const VORN::Vector3 first = drawShape->outline->lines.front().vertices.front().position();
        if (currentPoint.positionEquals(first, 0.001f)) {
            currentPoint = first;
            closePolyline();
            cancel();
            return;
        }
    }
    nextStep();
}

void Command_Closedline::onInput(const std::string& text)
{
    if (stepPosition() < 1) {
        Command_PLine::onInput(text);
        return;
    }
    if (text.empty()) {
        closePolyline();
        cancel();
        return;
    }
    if (text == "u" || text == "U") {
        removeLastVertex();
        return;
    }
    const PointInput typed = parsePointInput(text, lastPoint, cursorPoint());
    if (!typed.valid) {
        reportInvalidInput();
        return;
    }
    currentPoint = typed.point;
    pinCapturePoint(currentPoint);
    nextStep();
}

void Command_Closedline::end(bool completed)
{
    Command_Base::end(completed);
    finishDrawing();
}

std::string Command_Closedline::prompt()
{
    const int position = stepPosition();
    if (position > 0)
        return "请选择或者输入下一个点，或 [ 放弃（u）]：  ";
    if (position == 0)
        return prompts.empty() ? std::string() : prompts[0];
    return {};
}

}  // namespace zel
