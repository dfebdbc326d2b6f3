#include "commands/Command_DrawPlate.h"

#include <algorithm>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/DrawingFloor.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/GroundPlaneRelations.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "export/PanelRegeneration.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

constexpr float kSeedSpacing = 0.2f;

int plateWorkPhase()
{
    CommandHost* host = commandHost();
    return host ? host->workPhase() : 0;
}

// The first coordinate of a seed row: one spacing in from the low side, or the middle when the
// range is narrower than two spacings.
float firstSeedCoordinate(float low, float high)
{
    return high - low >= 2 * kSeedSpacing ? low + kSeedSpacing : (low + high) / 2;
}

bool regionSplitFailed(int answer, const Plate& region)
{
    return answer == kNoRegionGroup || region.panels().empty();
}

int splitRegionIntoPanels(const std::shared_ptr<Plate>& region)
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects || objects->buildings.empty())
        return kNoRegionGroup;
    return regeneratePanelsBySetting(objects->currentBuilding(), {region}, 1);
}

void hideRegionHoles(SearchResult& record)
{
    for (const auto& link : record.holes)
        if (auto hole = link.lock(); hole && !hole->hidden)
            hole->setHidden(true);
    record.holes.clear();
}

}  // namespace

Command_DrawPlate::Command_DrawPlate()
{
    own().keyword = "DrawPlate";
    own().needsFloor = true;
    own().title = "手动绘制板";
    own().prompts = {"请选择添加方式 [ 选点求边界（P）/ 矩形范围内自动搜索边界（RA）/ 矩形（R）/ 多段线（PL）] : < P > ",
                     "此步骤子command在处理  ",
                     "是否要将底图的洞口/线盒等添加到此板上？ [ 是（Y） / 否（N） ] ： < Y >"};
    outlinePart().advanceDirectly = true;
    rectanglePart().allowedPhases = {2, 1};
    boundaryPart().allowedPhases = {2, 1};
    boundaryPart().requiredCycleCount = 1;
}

std::vector<VORN::Vector2> Command_DrawPlate::rectangleSeeds(const std::vector<VORN::Vector3>& corners)
{
    std::vector<VORN::Vector2> seeds;
    if (corners.empty())
        return seeds;
    float minX = corners[0].x, maxX = minX, minZ = corners[0].z, maxZ = minZ;
    VORN::FastArray<VORN::Vector3> polygon;
    for (const auto& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minZ = std::min(minZ, c.z);
        maxZ = std::max(maxZ, c.z);
        polygon.push_back(c);
    }
    for (float x = firstSeedCoordinate(minX, maxX); x < maxX; x += kSeedSpacing)
        for (float z = firstSeedCoordinate(minZ, maxZ); z < maxZ; z += kSeedSpacing)
            if (pointInPolygon2D(VORN::Vector2(x, z), polygon, 1) == 1)
                seeds.emplace_back(x, z);
    return seeds;
}

// ---- routing to the active part ---------------------------------------------------------------------

void Command_DrawPlate::startActivePart(const std::string& text)
{
    switch (inputMode) {
    case kPointBoundary:
        boundaryPart().Command_SearchBoundery::onInput(text);
        break;
    case kRectangle:
    case kBoundariesInRectangle:
        rectanglePart().Command_Rect::onInput(text);
        break;
    default:
        outlinePart().Command_Closedline::onInput(text);
        break;
    }
}

void Command_DrawPlate::onInput(const std::string& text)
{
    const int phase = plateWorkPhase();
    if (phase != 1 && phase != 2) {
        consolePrint("请切换至构件设置或模型编辑使用该命令！", kConsoleHint, kConsoleBlack);
        own().cancel();
        return;
    }
    switch (own().step) {
    case -1:
        own().Command_Base::nextStep();
        break;
    case 0:
        if (text == "r")
            inputMode = kRectangle;
        else if (text == "ra")
            inputMode = kBoundariesInRectangle;
        else if (text == "pl")
            inputMode = kPolyline;
        else
            inputMode = kPointBoundary;
        // The part runs from here on; when it refuses to start, its cancel ends the whole
        // command, which then starts over at the choice.
        own().step = 1;
        startActivePart(text);
        if (own().step == -1)
            own().Command_Base::nextStep();
        break;
    case 1:
        startActivePart(text);
        break;
    case 2:
        addOpenings = text == "y" || text.empty();
        own().Command_Base::nextStep();
        break;
    default:
        break;
    }
}

bool Command_DrawPlate::acceptsInput(const std::string& text)
{
    switch (own().step) {
    case 0:
        return text.empty() || text == "ra" || text == "r" || text == "pl" || text == "p";
    case 1:
        if (inputMode == kRectangle || inputMode == kBoundariesInRectangle)
            return rectanglePart().Command_Rect::acceptsInput(text);
        if (inputMode == kPolyline)
            return outlinePart().Command_Line::acceptsInput(text);
        return false;
    case 2:
        return text.empty() || text == "y" || text == "n";
    default:
        return false;
    }
}

void Command_DrawPlate::onClick()
{
    if (own().step != 1)
        return;
    switch (inputMode) {
    case kRectangle:
    case kBoundariesInRectangle:
        rectanglePart().Command_Rect::onClick();
        break;
    case kPolyline:
        outlinePart().Command_Closedline::onClick();
        break;
    default:
        if (boundaryPart().step == 0) {
            CommandHost* host = commandHost();
            const VORN::Vector3 cursor = host ? host->cursorPoint() : VORN::Vector3(0, 0, 0);
            boundaryPart().searchBoundaries({VORN::Vector2(cursor.x, cursor.z)});
            if (!boundaryPart().boundaries.empty())
                boundaryPart().Command_SearchBoundery::nextStep();
        }
        break;
    }
}

void Command_DrawPlate::onMouseMove()
{
    if (own().step != 1)
        return;
    if (inputMode == kRectangle || inputMode == kBoundariesInRectangle)
        rectanglePart().Command_Rect::onMouseMove();
    else if (inputMode == kPolyline)
        outlinePart().Command_Line::onMouseMove();
}

void Command_DrawPlate::prepareStep()
{
    if (own().step != 1)
        return;
    switch (inputMode) {
    case kRectangle:
    case kBoundariesInRectangle:
        rectanglePart().Command_Rect::prepareStep();
        break;
    case kPolyline:
        outlinePart().Command_Line::prepareStep();
        break;
    default:
        boundaryPart().Command_SearchBoundery::prepareStep();
        break;
    }
}

std::string Command_DrawPlate::prompt()
{
    if (own().step != 1)
        return own().Command_Base::prompt();
    switch (inputMode) {
    case kRectangle:
    case kBoundariesInRectangle:
        return rectanglePart().Command_Rect::prompt();
    case kPolyline:
        return outlinePart().Command_Closedline::prompt();
    default:
        return boundaryPart().Command_SearchBoundery::prompt();
    }
}

void Command_DrawPlate::nextStep()
{
    if (own().step != 1) {
        own().Command_Base::nextStep();
        return;
    }
    switch (inputMode) {
    case kRectangle:
    case kBoundariesInRectangle:
        rectanglePart().Command_Rect::nextStep();
        break;
    case kPolyline:
        outlinePart().Command_PLine::nextStep();
        break;
    default:
        boundaryPart().Command_SearchBoundery::nextStep();
        break;
    }
}

void Command_DrawPlate::releaseResources()
{
    outlinePart().Command_Line::releaseResources();
}

// ---- outlines -----------------------------------------------------------------------------------------

void Command_DrawPlate::restartActivePart()
{
    const bool pointCapture = boundaryPart().savedPointCapture;
    const bool ortho = boundaryPart().savedOrtho;
    outlinePart().step = -1;
    rectanglePart().step = -1;
    boundaryPart().step = -1;
    if (inputMode == kPolyline)
        Command_Closedline::finishDrawing();
    startActivePart(std::string());
    // The switches were off already: what is restored at the end stays what the user had.
    if (inputMode == kPointBoundary) {
        boundaryPart().savedPointCapture = pointCapture;
        boundaryPart().savedOrtho = ortho;
    }
}

bool Command_DrawPlate::overlapsExistingSlab(const std::vector<VORN::Vector3>& outline) const
{
    FloorLayer* floor = currentFloorLayer();
    if (!floor)
        return false;
    const VORN::FastArray<VORN::Vector3> local = outlineInFloor(*floor, outline);
    for (Plate* region : floor->childrenOfType<Plate>()) {
        const SearchResult* record = region->getSearchResult();
        if (!record)
            continue;
        const int relation = classifyPolygonOverlapXZ(local, record->outline());
        if (relation != -1 && relation != 0)
            return true;
    }
    return false;
}

void Command_DrawPlate::outlineFinished()
{
    std::vector<VORN::Vector3> outline;
    switch (inputMode) {
    case kRectangle:
    case kBoundariesInRectangle:
        for (const auto& c : rectanglePart().corners)
            outline.emplace_back(c.x, 0.0f, c.z);
        break;
    case kPolyline:
        if (outlinePart().drawShape && !outlinePart().drawShape->outline->lines.empty())
            for (const auto& v : outlinePart().drawShape->outline->lines.front().vertices)
                outline.emplace_back(v.position().x, 0.0f, v.position().z);
        break;
    default:
        if (boundaryPart().boundaries.size() == 1)
            for (const auto& p : boundaryPart().boundaries.front())
                outline.emplace_back(p.x, 0.0f, p.y);
        break;
    }
    if (outline.size() < 4) {
        consolePrint("板不能小于四个顶点", kConsoleHint, kConsoleBlack);
        restartActivePart();
        return;
    }
    if (inputMode == kBoundariesInRectangle) {
        boundaryPart().searchBoundaries(rectangleSeeds(outline));
        for (const auto& boundary : boundaryPart().boundaries) {
            std::vector<VORN::Vector3> found;
            for (const auto& p : boundary)
                found.emplace_back(p.x, 0.0f, p.y);
            outlines.push_back(std::move(found));
        }
        if (outlines.empty()) {
            restartActivePart();
            consolePrint("没有选择的区域，请重新绘制......", kConsoleError, kConsoleBlack);
            return;
        }
    } else {
        if (overlapsExistingSlab(outline)) {
            consolePrint("该区域与已有的板重叠，请重新绘制......", kConsoleError, kConsoleBlack);
            restartActivePart();
            return;
        }
        outlines.push_back(std::move(outline));
    }
    showOutlines();
    own().Command_Base::nextStep();
}

void Command_DrawPlate::showOutlines()
{
    CommandManager* manager = commandManager();
    if (!manager)
        return;
    for (size_t i = 0; i < outlines.size(); ++i) {
        const int index = static_cast<int>(i);
        manager->ensurePreviewObjects(index);
        Shape3D& shape = *manager->previewPool[i];
        shape.setOutlineFilled(true);
        MultiLine& lines = *shape.outline;
        lines.clear();
        for (const auto& p : outlines[i])
            lines.addPoint(VORN::Vector3(p.x, 0.0f, p.z));
        lines.closeCurrentLine(true);
        lines.notifyListeners();
        shape.setVisible(true);
        shape.updateCollisionData();
        shape.markRenderDataDirty();
        queueObjectRefresh(&shape);
    }
}

void Command_DrawPlate::createSlabs()
{
    if (outlines.empty()) {
        consolePrint("板不能小于四个顶点", kConsoleHint, kConsoleBlack);
        return;
    }
    FloorLayer* floor = currentFloorLayer();
    if (!floor)
        return;
    int count = 0, holeFallbacks = 0, lineBoxFallbacks = 0;
    UndoBase* group = nullptr;
    for (const auto& outline : outlines) {
        const DrawnMember made = addDrawnOutline(*floor, outline, 4, addOpenings, group);
        auto region = std::dynamic_pointer_cast<Plate>(made.member);
        if (!made.record || !region)
            continue;
        ++count;
        region->setDetailFlag(1);
        made.record->setPrefab(true);
        if (!regionSplitFailed(splitRegionIntoPanels(region), *region))
            continue;
        // The panels cannot be laid out around the openings: without them, then without the
        // line boxes too, and at last the region stays cast in place.
        ++holeFallbacks;
        region->clearPanels();
        hideRegionHoles(*made.record);
        if (!regionSplitFailed(splitRegionIntoPanels(region), *region))
            continue;
        ++lineBoxFallbacks;
        region->clearPanels();
        made.record->hideAndClearCableBoxes();
        made.record->hideAndClearWaterStops();
        if (!regionSplitFailed(splitRegionIntoPanels(region), *region))
            continue;
        region->clearPanels();
        region->setDetailFlag(0);
        made.record->setPrefab(false);
    }
    std::string text = "成功添加了 " + std::to_string(count) + " 个板区域";
    if (holeFallbacks > 0) {
        text += "，其中切分异常忽略了洞口的 " + std::to_string(holeFallbacks) + " 个";
        if (lineBoxFallbacks > 0)
            text += "，忽略了线盒的 " + std::to_string(lineBoxFallbacks) + " 个";
        text += "，请检查并尝试手动添加";
    }
    consolePrint(text, holeFallbacks > 0 ? kConsoleError : kConsoleHint, kConsoleBlack);
    if (CommandHost* host = commandHost())
        host->refreshPanels();
}

void Command_DrawPlate::finishRun(bool completed)
{
    if (CommandManager* manager = commandManager()) {
        for (size_t i = 0; i < outlines.size() && i < manager->previewPool.size(); ++i) {
            Shape3D& shape = *manager->previewPool[i];
            shape.outline->clear();
            shape.updateCollisionData();
            shape.setOutlineFilled(false);
            shape.setVisible(false);
            if ((shape.lineStyle & 0xF) != 6) {
                shape.lineStyle = (shape.lineStyle & ~0xF) | 6;
                shape.applyColourClassRenderQueue();
            }
        }
    }
    outlines.clear();
    own().Command_Base::end(completed);
    switch (inputMode) {
    case kRectangle:
    case kBoundariesInRectangle:
        rectanglePart().Command_Rect::end(completed);
        break;
    case kPolyline:
        outlinePart().Command_Closedline::end(completed);
        break;
    default:
        boundaryPart().Command_SearchBoundery::end(completed);
        break;
    }
}

void Command_DrawPlate::end(bool completed)
{
    if (completed && own().step == 1) {
        outlineFinished();
        return;
    }
    if (completed && own().step > 2)
        createSlabs();
    finishRun(completed);
}

}  // namespace zel
