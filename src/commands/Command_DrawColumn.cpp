#include "commands/Command_DrawColumn.h"

#include <algorithm>
#include <cmath>

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "commands/DrawingFloor.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/GroundPlaneRelations.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "geometry/RectangleFromDiagonal.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"
#include "recognition/StrReferenceGraph.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

constexpr int32_t kAxisLineCategory = 7;
constexpr float kShortestAxis = 0.3f;

VORN::Vector3 columnCursor()
{
    CommandHost* host = commandHost();
    return host ? host->cursorPoint() : VORN::Vector3(0, 0, 0);
}

std::string columnMillimetres(float metres)
{
    return std::to_string(static_cast<long>(std::lround(metres * 1000.0f)));
}

const char* columnAnchorName(int anchor)
{
    switch (anchor) {
    case 1: return "左上";
    case 2: return "左下";
    case 3: return "右上";
    case 4: return "右下";
    default: return "中心";
    }
}

// The floor's axis lines as world plan segments, from the shapes of the axis category of its
// reference drawings.
void addAxisLines(const StrReferenceGraph& drawing, SegmentProcessor& segments)
{
    const auto found = drawing.objectLists.find(kAxisLineCategory);
    if (found == drawing.objectLists.end())
        return;
    for (const auto& object : found->second) {
        auto shape = std::dynamic_pointer_cast<Shape3D>(object);
        if (!shape || !shape->outline || shape->isRemoved())
            continue;
        VORN::Vector3 position, scale;
        VORN::Quaternion orientation;
        shape->worldTransform(position, orientation, scale);
        for (const auto& line : shape->outline->lines) {
            const size_t n = line.vertices.size();
            const size_t edges = line.closed ? n : (n > 0 ? n - 1 : 0);
            for (size_t i = 0; i < edges; ++i) {
                const VORN::Vector3 a = position + orientation * (line.vertices[i].position() * scale);
                const VORN::Vector3 b = position + orientation * (line.vertices[(i + 1) % n].position() * scale);
                segments.addSegment(a.x, a.z, b.x, b.z, 0);
            }
        }
    }
}

}  // namespace

Command_DrawColumn::Command_DrawColumn()
{
    own().keyword = "DrawColumn";
    own().needsFloor = true;
    own().title = "手动绘制柱";
    own().prompts = {
        "请选择添加方式 [ 点选添加（P） / 角点添加（C） / 多段线添加（PL） / 批量添加(添加于框选的轴线交点)（R）] :",
        "请选择柱中心点或者输入距离或坐标，或者 [ 更改尺寸（S）/ 更改定位点（C） ]，",
        "请框选第一个点，或者 [ 更改尺寸（S） ]，",
        "请框选第二个点，",
        "请输入柱尺寸（宽 * 高）：",
        "定位点 [ 中心（C) / 左下（LB） / 左上（LT） / 右下（RB） / 右上（RT） ]：< C > "};
    rectanglePart().allowedPhases = {2};
}

// ---- footprints and placement -------------------------------------------------------------------------

std::vector<VORN::Vector3> Command_DrawColumn::footprintAt(const VORN::Vector3& point, int anchorKind) const
{
    const float w = columnWidth, h = columnHeight;
    float ox = 0, oz = 0;
    switch (anchorKind) {
    case 1: ox = w / 2; oz = h / 2; break;
    case 2: ox = w / 2; oz = -h / 2; break;
    case 3: ox = -w / 2; oz = h / 2; break;
    case 4: ox = -w / 2; oz = -h / 2; break;
    default: break;
    }
    const float cx = point.x + ox, cz = point.z + oz;
    return {{cx - w / 2, point.y, cz - h / 2}, {cx + w / 2, point.y, cz - h / 2},
            {cx + w / 2, point.y, cz + h / 2}, {cx - w / 2, point.y, cz + h / 2}};
}

bool Command_DrawColumn::placeColumnAt(const VORN::Vector3& point, int anchorKind, UndoBase*& group, bool report)
{
    if (!currentFloorLayer())
        return false;
    return addColumnFromOutline(footprintAt(point, anchorKind), group, report);
}

bool Command_DrawColumn::addColumnFromOutline(const std::vector<VORN::Vector3>& outline, UndoBase*& group, bool report)
{
    FloorLayer* floor = currentFloorLayer();
    if (!floor || !floor->search)
        return false;
    const VORN::FastArray<VORN::Vector3> local = outlineInFloor(*floor, outline);
    const auto found = floor->search->results.find(1);
    if (found != floor->search->results.end())
        for (const auto& record : found->second) {
            if (!record || record->hidden)
                continue;
            // Touching counts: columns may not share an edge.
            if (classifyPolygonOverlapXZ(local, record->outline()) != -1) {
                if (report)
                    consolePrint("无法添加，该位置已有柱子，请选择其他位置......", kConsoleHint, kConsoleBlack);
                return false;
            }
        }
    addDrawnOutline(*floor, outline, 1, false, group);
    if (report) {
        consolePrint("添加成功", kConsoleHint, kConsoleBlack);
        if (CommandHost* host = commandHost())
            host->refreshPanels();
    }
    return true;
}

std::vector<VORN::Vector2> Command_DrawColumn::axisCrossingsInBox(const VORN::Vector3& a, const VORN::Vector3& b) const
{
    std::vector<VORN::Vector2> out;
    FloorLayer* floor = currentFloorLayer();
    if (!floor)
        return out;
    SegmentProcessor segments;
    if (floor->mainReferenceDrawing)
        addAxisLines(*floor->mainReferenceDrawing, segments);
    for (const auto& further : floor->furtherReferenceDrawings)
        if (further)
            addAxisLines(*further, segments);
    segments.mergeCollinearSegments(0.008726535, 0.001);
    const double minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const double minZ = std::min(a.z, b.z), maxZ = std::max(a.z, b.z);
    std::vector<std::vector<const SegmentProcessor::Segment*>> groups;
    for (const auto& group : segments.mergedByDirection) {
        std::vector<const SegmentProcessor::Segment*> kept;
        for (const SegmentProcessor::Segment* s : group) {
            if (s->length < kShortestAxis)
                continue;
            const bool beside = (s->x0 < minX && s->x1 < minX) || (s->x0 > maxX && s->x1 > maxX) ||
                                (s->y0 < minZ && s->y1 < minZ) || (s->y0 > maxZ && s->y1 > maxZ);
            if (!beside)
                kept.push_back(s);
        }
        if (!kept.empty())
            groups.push_back(std::move(kept));
    }
    for (size_t i = 0; i < groups.size(); ++i)
        for (size_t j = i + 1; j < groups.size(); ++j)
            for (const auto* p : groups[i])
                for (const auto* q : groups[j]) {
                    const auto hit = segmentIntersection2D(
                        VORN::Vector2(float(p->x0), float(p->y0)), VORN::Vector2(float(p->x1), float(p->y1)),
                        VORN::Vector2(float(q->x0), float(q->y0)), VORN::Vector2(float(q->x1), float(q->y1)));
                    if (hit.kind == 1)
                        out.push_back(hit.point);
                }
    return out;
}

void Command_DrawColumn::placeColumnsAtAxisCrossings()
{
    const auto crossings = axisCrossingsInBox(lastPoint, boxCorner);
    UndoBase* group = nullptr;
    int added = 0;
    for (const auto& c : crossings)
        if (placeColumnAt(VORN::Vector3(c.x, 0, c.y), 0, group, false))
            ++added;
    std::string text = "共添加了 " + std::to_string(added) + " 个";
    const size_t refused = crossings.size() - static_cast<size_t>(added);
    if (refused > 0)
        text += "，忽略了 " + std::to_string(refused) + " 个碰撞位置";
    consolePrint(text, kConsoleHint, kConsoleBlack);
    if (CommandHost* host = commandHost())
        host->refreshPanels();
    hidePreviewObject(0);
}

// ---- steps ----------------------------------------------------------------------------------------------

std::string Command_DrawColumn::prompt()
{
    const int step = own().step;
    if (step == 1 && placementMode == kCorners)
        return rectanglePart().Command_Rect::prompt();
    if (step == 1 && placementMode == kPolyline)
        return outlinePart().Command_Closedline::prompt();
    std::string text = own().Command_Base::prompt();
    if (step == 0) {
        static const char* const kModes[] = {" < P > ", " < C > ", " < PL > ", " < R > "};
        text += kModes[std::clamp(placementMode, 0, 3)];
    } else if (step >= 1 && step <= 4) {
        text += "当前设定  " + columnMillimetres(columnWidth) + "*" + columnMillimetres(columnHeight);
        if (step == 1)
            text += std::string("，定位点：") + columnAnchorName(anchor) + "，ESC退出......";
    }
    return text;
}

bool Command_DrawColumn::acceptsInput(const std::string& text)
{
    switch (own().step) {
    case 0:
        return text.empty() || text == "p" || text == "c" || text == "pl" || text == "r";
    case 1:
        if (placementMode == kCorners)
            return rectanglePart().Command_Rect::acceptsInput(text);
        if (placementMode == kPolyline)
            return outlinePart().Command_Line::acceptsInput(text);
        return text == "s" || text == "c" || parsePointInput(text, lastPoint, columnCursor()).valid;
    case 2:
        return text == "s";
    case 4: {
        const CoordinateList typed = parseCoordinateList(text, !text.empty() && text.front() == '@');
        return typed.valid && typed.values.size() == 2;
    }
    case 5:
        return text.empty() || text == "c" || text == "lb" || text == "lt" || text == "rb" || text == "rt";
    default:
        return false;
    }
}

void Command_DrawColumn::onInput(const std::string& text)
{
    Command_Base& self = own();
    switch (self.step) {
    case -1:
        self.Command_Base::nextStep();
        break;
    case 0: {
        int mode = placementMode;
        if (text == "r")
            mode = kAxisCrossings;
        else if (text == "p")
            mode = kAtPoint;
        else if (text == "c")
            mode = kCorners;
        else if (text == "pl")
            mode = kPolyline;
        placementMode = mode;
        if (mode == kAxisCrossings) {
            self.step = 1;
            self.Command_Base::nextStep();
        } else if (mode == kAtPoint) {
            self.step = 0;
            self.Command_Base::nextStep();
        } else {
            // The part runs from step 1 on; when it refuses to start, its cancel ends the whole
            // command, which then starts over at the choice.
            self.step = 1;
            if (mode == kCorners)
                rectanglePart().Command_Rect::onInput(text);
            else
                outlinePart().Command_Closedline::onInput(text);
            if (self.step == -1)
                self.Command_Base::nextStep();
        }
        break;
    }
    case 1:
        if (placementMode == kCorners) {
            rectanglePart().Command_Rect::onInput(text);
        } else if (placementMode == kPolyline) {
            outlinePart().Command_Closedline::onInput(text);
        } else if (text == "s" || text == "c") {
            returnStep = 1;
            self.step = text == "s" ? 3 : 4;
            self.Command_Base::nextStep();
        } else {
            const PointInput typed = parsePointInput(text, lastPoint, columnCursor());
            if (!typed.valid) {
                reportInvalidInput();
                break;
            }
            UndoBase* group = nullptr;
            placeColumnAt(typed.point, anchor, group, true);
            end(false);
        }
        break;
    case 2:
        if (text == "s") {
            returnStep = 2;
            self.step = 3;
            self.Command_Base::nextStep();
        }
        break;
    case 4: {
        const CoordinateList typed = parseCoordinateList(text, !text.empty() && text.front() == '@');
        if (!typed.valid || typed.values.size() != 2)
            break;
        columnWidth = typed.values[0];
        columnHeight = typed.values[1];
        self.step = returnStep - 1;
        self.Command_Base::nextStep();
        refreshPreview();
        break;
    }
    case 5:
        if (text.empty() || text == "c")
            anchor = 0;
        else if (text == "lt")
            anchor = 1;
        else if (text == "lb")
            anchor = 2;
        else if (text == "rt")
            anchor = 3;
        else if (text == "rb")
            anchor = 4;
        else
            break;
        self.step = returnStep - 1;
        self.Command_Base::nextStep();
        refreshPreview();
        break;
    default:
        break;
    }
}

void Command_DrawColumn::onClick()
{
    Command_Base& self = own();
    switch (self.step) {
    case 1:
        if (placementMode == kCorners) {
            rectanglePart().Command_Rect::onClick();
        } else if (placementMode == kPolyline) {
            outlinePart().Command_Closedline::onClick();
        } else {
            lastPoint = columnCursor();
            UndoBase* group = nullptr;
            placeColumnAt(lastPoint, anchor, group, true);
            end(false);
        }
        break;
    case 2:
        lastPoint = columnCursor();
        self.Command_Base::nextStep();
        break;
    case 3:
        boxCorner = columnCursor();
        placeColumnsAtAxisCrossings();
        end(false);
        break;
    default:
        break;
    }
}

void Command_DrawColumn::onMouseMove()
{
    CommandManager* manager = commandManager();
    if (!manager)
        return;
    const int step = own().step;
    if (step == 1) {
        if (placementMode == kCorners) {
            rectanglePart().Command_Rect::onMouseMove();
        } else if (placementMode == kPolyline) {
            outlinePart().Command_Line::onMouseMove();
        } else {
            const auto footprint = footprintAt(columnCursor(), anchor);
            manager->showPreviewPointArray(footprint.data(), static_cast<int>(footprint.size()), 1);
        }
    } else if (step == 3) {
        CommandHost* host = commandHost();
        const VORN::Vector3 right = host ? host->cameraRight() : VORN::Vector3(1, 0, 0);
        const VORN::Vector3 cursor = columnCursor();
        const auto plan = rectangleFromDiagonal(VORN::Vector2(lastPoint.x, lastPoint.z), VORN::Vector2(cursor.x, cursor.z),
                                                VORN::Vector2(right.x, right.z));
        std::vector<VORN::Vector3> box;
        for (const auto& c : plan)
            box.emplace_back(c.x, lastPoint.y, c.y);
        manager->showPreviewPointArray(box.data(), static_cast<int>(box.size()), 0);
        hidePreviewObject(1);
    }
}

void Command_DrawColumn::prepareStep()
{
    const int step = own().step;
    if (step <= 0)
        return;
    if (placementMode == kCorners && step == 1) {
        rectanglePart().Command_Rect::prepareStep();
        return;
    }
    if (CommandHost* host = commandHost())
        host->enterPointPick();
}

void Command_DrawColumn::end(bool completed)
{
    if (completed && own().step == 1) {
        std::vector<VORN::Vector3> outline;
        if (placementMode == kCorners) {
            for (const auto& c : rectanglePart().corners)
                outline.emplace_back(c.x, 0.0f, c.z);
        } else if (placementMode == kPolyline && outlinePart().drawShape &&
                   !outlinePart().drawShape->outline->lines.empty()) {
            for (const auto& v : outlinePart().drawShape->outline->lines.front().vertices)
                outline.emplace_back(v.position().x, 0.0f, v.position().z);
        }
        if (!outline.empty()) {
            UndoBase* group = nullptr;
            addColumnFromOutline(outline, group, true);
        }
    }
    if (placementMode == kCorners)
        rectanglePart().Command_Rect::end(completed);
    else if (placementMode == kPolyline)
        outlinePart().Command_Closedline::end(completed);
    hidePreviewObject(0);
    hidePreviewObject(1);
    own().Command_Base::end(completed);
}

}  // namespace zel
