#include "commands/Command_EditPlate.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "command/CommandText.h"
#include "command/Command_AddObjectManager.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/BaseObject.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

namespace {

constexpr int kEditMove = 0, kEditInsert = 1, kEditDelete = 2;
constexpr int32_t kCableBoxFrameKind = 3;
constexpr float kPreviewLift = 0.001f;
const char* const kOutlineBrokenText = "检测到无法形成闭合图形的边线，无法完成操作";

void setEditPlateColourClass(Shape3D& shape, int32_t colourClass)
{
    shape.lineStyle = (shape.lineStyle & ~0xF) | colourClass;
    shape.applyColourClassRenderQueue();
}

void hideEditPlatePreviewSegment()
{
    CommandManager* manager = commandManager();
    if (!manager || manager->previewPool.empty() || !manager->previewPool[0])
        return;
    manager->previewPool[0]->setVisible(false);
    setEditPlateColourClass(*manager->previewPool[0], 6);
}

std::shared_ptr<Shape3D> makeEndpointMarker()
{
    auto marker = makeShape3D();
    if (!marker->outline)
        marker->outline = std::make_shared<MultiLine>();
    SingleLine a, b;
    a.vertices = {SingleLine::Vertex(Vector3(-0.02f, 0, -0.02f)), SingleLine::Vertex(Vector3(0.02f, 0, 0.02f))};
    b.vertices = {SingleLine::Vertex(Vector3(0.02f, 0, -0.02f)), SingleLine::Vertex(Vector3(-0.02f, 0, 0.02f))};
    marker->outline->addLine(a);
    marker->outline->addLine(b);
    marker->customColour = {0.7f, 0.3f, 0.0f};
    for (const auto& child : marker->getChildren())
        if (child)
            child->customColour = marker->customColour;
    marker->colourFlags = 1;
    marker->setOptionBits5(true);
    marker->setRebarFlag10Recursive(false);
    setEditPlateColourClass(*marker, 7);
    marker->markRenderDataDirty();
    queueObjectRefresh(marker.get());
    return marker;
}

// A panel's local points (x, y + height + 1 mm, z) in world coordinates.
class LiftedPanelFrame {
public:
    explicit LiftedPanelFrame(const subPlate& panel) : lift(panel.getThickness() + kPreviewLift)
    {
        panel.worldTransform(position, orientation, scale);
    }
    Vector3 operator()(const SingleLine::Vertex& v) const
    {
        return position + orientation * (scale * Vector3(v.x, v.y + lift, v.z));
    }

private:
    float lift;
    Vector3 position, scale;
    Quaternion orientation;
};

// The world point in the panel's frame, in its plane (y = 0).
Vector3 panelPlanPoint(const subPlate& panel, const Vector3& world)
{
    Vector3 position, scale;
    Quaternion orientation;
    panel.worldTransform(position, orientation, scale);
    Vector3 local = orientation.Inverse() * (world - position);
    if (scale.x != 0)
        local.x /= scale.x;
    if (scale.z != 0)
        local.z /= scale.z;
    local.y = 0;
    return local;
}

void markArcsStaleIfCurved(SingleLine& line)
{
    if (line.cacheStale)
        return;
    for (const auto& v : line.vertices)
        if (!(v.arcValue == 0.0f)) {  // a NaN counts as non-zero
            line.markArcsStale();
            return;
        }
}

void refreshEditedPanel(subPlate& panel)
{
    panel.markRenderDataDirty();
    queueObjectRefresh(&panel);
}

// Whether a flattened copy of the line keeps at least three corners.
bool editPlateKeepsClosedShape(const SingleLine& line)
{
    SingleLine copy = line;
    copy.flattenAndRemoveCollinear(1);
    return copy.vertices.size() >= 3;
}

// The plan distance from q to the edge from v (its end) back to previous.
float editPlateEdgeDistance(const SingleLine::Vertex& v, const SingleLine::Vertex& previous, const Vector3& q)
{
    const float qx = q.x - v.x, qz = q.z - v.z;
    float ex = previous.x - v.x, ez = previous.z - v.z;
    const float length = std::sqrt(ex * ex + ez * ez);
    if (length <= 4e-5f)
        return std::sqrt(qx * qx + qz * qz);
    ex /= length, ez /= length;
    const float t = ex * qx + ez * qz;
    if (t >= 0 && ex * (previous.x - q.x) + ez * (previous.z - q.z) >= 0)
        return std::fabs(ex * qz - ez * qx);
    if (t < 0)
        return std::sqrt(qx * qx + qz * qz);
    const float px = q.x - previous.x, pz = q.z - previous.z;
    return std::sqrt(px * px + pz * pz);
}

// The records of a finished run are ordinary ones.
void closeEditRecords(UndoBase& record)
{
    record.open = 0;
    for (UndoBase* child : record.children)
        if (child)
            closeEditRecords(*child);
}

}  // namespace

Command_EditPlate::Command_EditPlate()
{
    keyword = "editplate";
    title = "板边线/洞口边线编辑";
    acceptKinds = 0x1;
    refuseKinds = 0;
    refusalText = "非板边线物体";
    prompts = {"请选择要操作的端点，或 [ 移动端点（M）/ 插入端点（I）/ 删除端点(E) / 边线去重（D）/ 撤销（U）/ 退出（X） ]  ",
               "", "请输入移动距离或者选择目标点  "};
}

Command_EditPlate::~Command_EditPlate() = default;

void Command_EditPlate::releaseResources()
{
    outlinePreview.reset();
    endpointMarkers.clear();
    markerTags.clear();
    markerIndex.clear();
}

template <class Step>
void Command_EditPlate::guarded(Step&& step)
{
    runGuarded(std::forward<Step>(step), [this] { abandonEditRun(); });
}

void Command_EditPlate::abandonEditRun()
{
    // The first group undoes the whole run, newest operation first.
    if (!operationGroups.empty()) {
        UndoStack* stack = UndoStack::getSingletonPtr();
        UndoBase* first = operationGroups.front();
        operationGroups.clear();
        if (stack && !stack->activeRecords().empty() && stack->activeRecords().back() == first) {
            EditUndoRun::undoEach(*first);
            undoStackPopOpenRecords();
        }
    }
    restoreAfterRun();
    Command_Move::end(false);
}

const Command_EditPlate::MarkerTag* Command_EditPlate::markerTag(const BaseObject* object) const
{
    auto found = markerIndex.find(object);
    if (found == markerIndex.end() || found->second >= markerTags.size())
        return nullptr;
    return &markerTags[found->second];
}

std::string Command_EditPlate::prompt()
{
    static const char* const kModeNames[] = {"移动端点", "插入端点", "删除端点"};
    const int position = stepPosition();
    std::string text;
    if (position == 0)
        text = prompts[0];
    else if (position == 1)
        text = editMode == kEditMove   ? "请选择或者输入基准点"
               : editMode == kEditInsert ? "请选择插入位置, 或 [ 移动端点（m）/ 插入端点（i）/ 删除端点(e) / "
                                           "边线去重（d）/ 撤销（u）/ 退出（x） ] "
                                         : "";
    else if (position == 2)
        text = prompts[2];
    else
        return {};
    const int mode = std::clamp(editMode, 0, 2);
    return text + "（当前操作 ：" + kModeNames[mode] + " ）：";
}

bool Command_EditPlate::acceptsInput(const std::string& text)
{
    const int position = stepPosition();
    if ((position == 0 || position == 1) &&
        (text == "i" || text == "e" || text == "m" || text == "d" || text == "x" || text == "u"))
        return true;
    return Command_Move::acceptsInput(text);
}

void Command_EditPlate::onInput(const std::string& text)
{
    const int position = stepPosition();
    if (position == -1) {
        if (!Command_AddObjectManager::hasOpenPanel())
            return;
        guarded([&] { nextStep(); });
        return;
    }
    if (position == 2 || (position == 1 && editMode == kEditMove)) {
        guarded([&] {
            if (readPoint(text, position == 1 ? basePoint : targetPoint))
                nextStep();
        });
        return;
    }
    if (position == 0 || position == 1)
        guarded([&] { onModeInput(text); });
}

void Command_EditPlate::onModeInput(const std::string& text)
{
    const int position = stepPosition();
    if (text == "d") {
        removeDuplicateEndpoints();
        return;
    }
    if (text == "u") {
        undoLastOperation();
        return;
    }
    if (text == "x") {
        end(true);
        return;
    }
    if (text == "m" || text == "e" || text == "i") {
        editMode = text == "m" ? kEditMove : text == "e" ? kEditDelete : kEditInsert;
        step = 0;
        if (editMode == kEditInsert)
            clearEndpointSelection();
    } else if (position == 1) {
        // A typed insertion point.
        if (readPoint(text, basePoint))
            nextStep();
        return;
    }
    if (editMode == kEditInsert) {
        nextStep();
        return;
    }
    if (!selectedEndpoints.empty() && !selectionCopy.objects.empty())
        nextStep();
}

void Command_EditPlate::onClick()
{
    const int position = stepPosition();
    if (position == 1 || position == 2) {
        CommandHost* host = commandHost();
        if (!host)
            return;
        (position == 1 ? basePoint : targetPoint) = host->cursorPoint();
        guarded([&] { nextStep(); });
        return;
    }
    if (position != 0)
        return;
    copyMainSelection();
    filterSelection();
    std::erase_if(selectionCopy.objects, [&](const auto& object) { return !markerTag(object.get()); });
    std::erase_if(plainObjects, [&](const auto& object) { return !markerTag(object.get()); });
    if (CommandHost* host = commandHost())
        host->setSelection(selectionCopy);
    selectedEndpoints.clear();
    for (const auto& object : selectionCopy.objects) {
        constexpr uint32_t kShown = BaseObject::kVisible | BaseObject::kDrawable;
        if ((object->displayFlags & kShown) != kShown || (object->stateFlags & BaseObject::kRemoved))
            continue;
        const MarkerTag* tag = markerTag(object.get());
        if (!tag || !tag->panel)
            continue;
        selectedEndpoints[tag->panel][tag->line].push_back(tag->point);
    }
}

void Command_EditPlate::onMouseMove()
{
    if (editMode != kEditMove) {
        hideEditPlatePreviewSegment();
        return;
    }
    if (stepPosition() != 2 || selectionCopy.objects.empty())
        return;
    CommandHost* host = commandHost();
    if (!host)
        return;
    const Vector3 cursor = host->cursorPoint();
    guarded([&] {
        if (CommandManager* manager = commandManager())
            manager->showPreviewSegment(basePoint, cursor, 0, 6);
        moveBy(cursor - basePoint, false);
    });
}

void Command_EditPlate::nextStep()
{
    const int position = stepPosition();
    if (position == -1) {
        collectPanels();
        placeEndpointMarkers();
        Command_Base::nextStep();
        return;
    }
    if (editMode == kEditDelete) {
        if (position == 0) {
            deleteSelectedEndpoints();
            Command_Base::nextStep();
        }
        return;
    }
    if (editMode == kEditInsert) {
        if (position == 1) {
            insertEndpoint(basePoint);
            step = 0;
        }
        Command_Base::nextStep();
        return;
    }
    // Move mode: the base-point and target-point steps of the move.
    if (position == 1) {
        for (const auto& panel : editedPanels)
            panel->setRebarFlag10Recursive(false);
        normaliseSelection();
        appliedDisplacement = Vector3::ZERO;
        recordMoveUndo();
        consolePrint(" 已选择基准点 ： " + formatPlanPoint(basePoint), kConsoleHint, kConsoleBlack);
    } else if (position == 2) {
        for (const auto& panel : editedPanels)
            panel->setRebarFlag10Recursive(true);
        moveBy(targetPoint - basePoint, true);
        consolePrint(" 移动到目标点 ： " + formatPlanPoint(targetPoint), kConsoleHint, kConsoleBlack);
    }
    Command_Base::nextStep();
}

void Command_EditPlate::collectPanels()
{
    editedPanels.clear();
    if (!outlinePreview) {
        outlinePreview = makeShape3D();
        outlinePreview->customColour = {0.5f, 0.0f, 0.5f};
        outlinePreview->colourFlags = 1;
        outlinePreview->setOptionBits5(false);
        setEditPlateColourClass(*outlinePreview, 7);
    }
    if (!outlinePreview->outline)
        outlinePreview->outline = std::make_shared<MultiLine>();
    outlinePreview->outline->clear();
    outlinePreview->setVisible(true);
    CommandHost* host = commandHost();
    if (host)
        for (const auto& object : host->openedGroup()) {
            if (!object || object->getTypeFlag() != subPlate::kTypeFlag)
                continue;
            auto panel = std::static_pointer_cast<subPlate>(object);
            editedPanels.push_back(panel);
            panel->setOptionBits5(false);
            if (!panel->outline)
                continue;
            const LiftedPanelFrame toWorld(*panel);
            for (const auto& line : panel->outline->lines) {
                if (line.kind == kCableBoxFrameKind)
                    continue;
                SingleLine shown;
                shown.closed = true;
                for (const auto& v : line.vertices)
                    shown.vertices.emplace_back(toWorld(v), v.arcValue);
                shown.markArcsStale();
                outlinePreview->outline->addLine(shown);
            }
        }
    outlinePreview->markRenderDataDirty();
    queueObjectRefresh(outlinePreview.get());
    if (!editedPanels.empty() && host) {
        host->setIsolationLock(true);
        isolationLocked = true;
    }
}

void Command_EditPlate::placeEndpointMarkers()
{
    size_t count = 0;
    for (const auto& panel : editedPanels)
        if (panel->outline)
            for (const auto& line : panel->outline->lines)
                if (line.kind != kCableBoxFrameKind)
                    count += line.vertices.size();
    while (endpointMarkers.size() < count) {
        endpointMarkers.push_back(makeEndpointMarker());
        markerIndex[endpointMarkers.back().get()] = endpointMarkers.size() - 1;
    }
    markerTags.assign(endpointMarkers.size(), MarkerTag());
    for (size_t i = 0; i < endpointMarkers.size(); ++i)
        endpointMarkers[i]->setVisible(i < count);
    size_t k = 0;
    for (const auto& panel : editedPanels) {
        if (!panel->outline)
            continue;
        const LiftedPanelFrame toWorld(*panel);
        const auto& lines = panel->outline->lines;
        for (size_t li = 0; li < lines.size(); ++li) {
            if (lines[li].kind == kCableBoxFrameKind)
                continue;
            for (size_t vi = 0; vi < lines[li].vertices.size(); ++vi, ++k) {
                endpointMarkers[k]->setPosition(toWorld(lines[li].vertices[vi]), false, false);
                markerTags[k] = MarkerTag{panel.get(), static_cast<int>(li), static_cast<int>(vi)};
            }
        }
    }
}

void Command_EditPlate::clearEndpointSelection()
{
    selectionCopy.clear();
    plainObjects.clear();
    selectedEndpoints.clear();
    if (CommandHost* host = commandHost())
        host->clearSelection(false);
}

void Command_EditPlate::collectRegenerationSets()
{
    ownerPanels.clear();
    ownerPlates.clear();
    for (const auto& panel : editedPanels) {
        ownerPanels.insert(panel);
        if (auto plate = panel->region(); plate && !plate->isRemoved())
            ownerPlates.insert(plate);
    }
}

void Command_EditPlate::recordMoveUndo()
{
    if (editedPanels.empty())
        return;
    UndoBase* group = nullptr;
    if (operationGroups.empty()) {
        collectRegenerationSets();
        recordRefreshUndo(group, true);
    }
    for (const auto& panel : editedPanels) {
        auto self = std::static_pointer_cast<subPlate>(panel->shared_from_this());
        auto* a = FillValueUndo2::createWithValue([self] { self->updateCollisionData(); }, true, false);
        auto* b = FillValueUndo2::createWithValue([self] { self->updateCollisionDataEx(); }, true, false);
        subPlate* plain = self.get();
        auto* c = ModifyUndo2<MultiLine>::make([self] { return self->getOutline(); },
                                               [plain](const MultiLine& value) {
                                                   plain->setOutline(value);
                                                   plain->markRenderDataDirty();
                                               },
                                               MultiLine());
        c->open = 1;
        b->addChild(c);
        if (!group) {
            if (operationGroups.empty()) {
                UndoStack* stack = UndoStack::getSingletonPtr();
                if (!stack || !stack->push(a)) {
                    // The stack refused (or there is none): the record is gone; edits of this
                    // operation are not recorded.
                    delete b;
                    continue;
                }
            }
            group = a;
        } else {
            group->addChild(a);
        }
        a->addChild(b);
    }
    if (!group)
        return;
    if (!operationGroups.empty())
        operationGroups.back()->addChild(group);
    operationGroups.push_back(group);
}

void Command_EditPlate::undoLastOperation()
{
    if (operationGroups.empty())
        return;
    UndoBase* last = operationGroups.back();
    operationGroups.pop_back();
    if (!operationGroups.empty()) {
        operationGroups.back()->removeChild(last);
        EditUndoRun::undoEach(*last);
        delete last;
    } else {
        EditUndoRun::undoEach(*last);
        undoStackPopOpenRecords();
    }
    placeEndpointMarkers();
}

void Command_EditPlate::moveBy(const Vector3& displacement, bool commit)
{
    const Vector3 d = displacement - appliedDisplacement;
    appliedDisplacement = displacement;
    constexpr uint32_t kShown = BaseObject::kVisible | BaseObject::kDrawable;
    for (const auto& object : selectionCopy.objects)
        if (object && (object->displayFlags & kShown) == kShown)
            object->setPosition(object->MultiThreadSceneNodePack::getPosition() + d, false, false);
    for (const auto& [panel, lines] : selectedEndpoints) {
        if (!panel->outline)
            continue;
        Vector3 position, scale;
        Quaternion orientation;
        panel->worldTransform(position, orientation, scale);
        const Vector3 local = orientation.Inverse() * d;
        auto& set = panel->outline->lines;
        for (const auto& [li, indices] : lines) {
            if (li < 0 || static_cast<size_t>(li) >= set.size())
                continue;
            SingleLine& line = set[static_cast<size_t>(li)];
            for (int vi : indices) {
                if (vi < 0 || static_cast<size_t>(vi) >= line.vertices.size())
                    continue;
                auto& v = line.vertices[static_cast<size_t>(vi)];
                v.x += local.x, v.y += local.y, v.z += local.z;
            }
            markArcsStaleIfCurved(line);
        }
        refreshEditedPanel(*panel);
    }
    if (!commit)
        return;
    bool failed = false;
    for (const auto& [panel, lines] : selectedEndpoints) {
        if (!panel->outline)
            continue;
        for (const auto& [li, indices] : lines) {
            if (li < 0 || static_cast<size_t>(li) >= panel->outline->lines.size())
                continue;
            if (!editPlateKeepsClosedShape(panel->outline->lines[static_cast<size_t>(li)])) {
                failed = true;
                break;
            }
        }
    }
    if (failed) {
        consolePrint(kOutlineBrokenText, kConsoleError, kConsoleBlack);
        undoLastOperation();
    }
    step = -1;
    clearEndpointSelection();
    hideEditPlatePreviewSegment();
}

void Command_EditPlate::insertEndpoint(const Vector3& point)
{
    recordMoveUndo();
    auto refuse = [&](const char* text) {
        consolePrint(text, kConsoleError, kConsoleBlack);
        undoLastOperation();
    };
    for (const auto& panel : editedPanels) {
        if (!panel->outline)
            continue;
        const Vector3 q = panelPlanPoint(*panel, point);
        for (const auto& line : panel->outline->lines)
            for (const auto& v : line.vertices) {
                const float dx = v.x - q.x, dy = v.y - q.y, dz = v.z - q.z;
                if (dx * dx + dy * dy + dz * dz < 1e-5f) {
                    refuse(" 选择的点与已有端点过近，无法添加 ");
                    return;
                }
            }
    }
    subPlate* bestPanel = nullptr;
    size_t bestLine = 0, bestVertex = 0;
    float best = 0.2f;
    Vector3 bestPoint = Vector3::ZERO;
    for (const auto& panel : editedPanels) {
        if (!panel->outline)
            continue;
        const Vector3 q = panelPlanPoint(*panel, point);
        const auto& lines = panel->outline->lines;
        for (size_t li = 0; li < lines.size(); ++li) {
            const auto& vs = lines[li].vertices;
            for (size_t vi = 0; vi < vs.size(); ++vi) {
                const auto& previous = vs[vi == 0 ? vs.size() - 1 : vi - 1];
                const float distance = editPlateEdgeDistance(vs[vi], previous, q);
                if (distance < best) {
                    best = distance;
                    bestPanel = panel.get();
                    bestLine = li;
                    bestVertex = vi;
                    bestPoint = q;
                }
            }
        }
    }
    if (!bestPanel) {
        refuse(" 选择的点与已有边线过远，无法添加 ");
        return;
    }
    SingleLine& line = bestPanel->outline->lines[bestLine];
    SingleLine::Vertex added = line.vertices[bestVertex];
    added.x = bestPoint.x, added.y = 0, added.z = bestPoint.z;
    line.vertices.insert(line.vertices.begin() + static_cast<std::ptrdiff_t>(bestVertex), added);
    markArcsStaleIfCurved(line);
    refreshEditedPanel(*bestPanel);
    placeEndpointMarkers();
}

void Command_EditPlate::deleteSelectedEndpoints()
{
    recordMoveUndo();
    bool failed = false, replaced = false;
    for (const auto& [panel, lines] : selectedEndpoints) {
        if (!panel->outline)
            continue;
        auto& set = panel->outline->lines;
        for (const auto& [li, indices] : lines) {
            if (li < 0 || static_cast<size_t>(li) >= set.size())
                continue;
            SingleLine& line = set[static_cast<size_t>(li)];
            if (static_cast<int64_t>(line.vertices.size()) - static_cast<int64_t>(indices.size()) < 3) {
                failed = true;
                break;
            }
            SingleLine kept = line;
            kept.vertices.clear();
            for (size_t vi = 0; vi < line.vertices.size(); ++vi)
                if (std::find(indices.begin(), indices.end(), static_cast<int>(vi)) == indices.end())
                    kept.vertices.push_back(line.vertices[vi]);
            if (!editPlateKeepsClosedShape(kept)) {
                failed = true;
                break;
            }
            line.vertices = std::move(kept.vertices);
            markArcsStaleIfCurved(line);
            replaced = true;
        }
        refreshEditedPanel(*panel);
    }
    if (failed) {
        consolePrint(kOutlineBrokenText, kConsoleError, kConsoleBlack);
        undoLastOperation();
    }
    if (replaced)
        placeEndpointMarkers();
    step = -1;
    clearEndpointSelection();
}

void Command_EditPlate::removeDuplicateEndpoints()
{
    recordMoveUndo();
    size_t before = 0, after = 0;
    for (const auto& panel : editedPanels) {
        if (!panel->outline)
            continue;
        bool touched = false;
        for (auto& line : panel->outline->lines) {
            const size_t count = line.vertices.size();
            line.flattenAndRemoveCollinear(1);
            before += count;
            after += line.vertices.size();
            if (line.vertices.size() != count) {
                markArcsStaleIfCurved(line);
                touched = true;
            }
        }
        if (touched)
            refreshEditedPanel(*panel);
    }
    if (before == after)
        consolePrint(" 没有找到重叠的端点 ", kConsoleHint, kConsoleBlack);
    else
        consolePrint(" 已经删除 " + std::to_string(before - after) + " 个端点", kConsoleHint, kConsoleBlack);
    placeEndpointMarkers();
    clearEndpointSelection();
}

void Command_EditPlate::cancel()
{
    guarded([&] {
        if (editMode == kEditMove && stepPosition() == 2)
            undoLastOperation();
        end(true);
    });
}

void Command_EditPlate::restoreAfterRun()
{
    editMode = kEditMove;
    if (outlinePreview) {
        if (outlinePreview->outline)
            outlinePreview->outline->clear();
        outlinePreview->updateCollisionData();
        outlinePreview->setVisible(false);
    }
    for (const auto& marker : endpointMarkers)
        marker->setVisible(false);
    for (const auto& panel : editedPanels) {
        panel->setOptionBits5(true);
        panel->setRebarFlag10Recursive(true);
    }
    editedPanels.clear();
    selectedEndpoints.clear();
    CommandHost* host = commandHost();
    if (host && isolationLocked)
        host->setIsolationLock(false);
    isolationLocked = false;
    if (host)
        host->requestControlPointRebuild();
    selectionCopy.clear();
    plainObjects.clear();
    if (host)
        host->clearSelection(false);
}

void Command_EditPlate::end(bool finished)
{
    if (step == -1 && editedPanels.empty()) {
        Command_Move::end(finished);
        return;
    }
    // Whatever happens below, the run's records leave the stack closed or taken back.
    guarded([&] {
        removeDuplicateEndpoints();
        if (finished) {
            collectRegenerationSets();
            for (const auto& plate : ownerPlates)
                plate->markSplitDisplayDirty();
            for (const auto& panel : ownerPanels) {
                panel->steps.dimensionsDirty = 1;
                panel->needsRefresh = 1;
                queueObjectUpdate(*panel);
            }
        }
    });
    if (!operationGroups.empty()) {
        closeEditRecords(*operationGroups.front());
        undoStackCommitOpenRecords();
        operationGroups.clear();
    }
    restoreAfterRun();
    Command_Move::end(finished);
}

}  // namespace zel
