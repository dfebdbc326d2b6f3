/*
 * Finds the open panel under the mouse, converts the point into that panel's frame and moves a
 * preview of the item along with it. onIsolationChanged sets the work plane that pickPanel later
 * intersects with the mouse ray. While follow is set, onMouseMove shows the preview on the first
 * panel containing the point; on a click, pickPanel repeats the test and leaves the result in
 * placementPoint. Both share the outline test, while the mouse path uses cached panel transforms.
 */
#include "command/Command_AddObjectManager.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "model/BaseObject.h"
#include "model/ObjectFactories.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

constexpr uint32_t kAddPanelFlag = 0x100000;
constexpr uint32_t kAddModePointPick = 0x80000;
constexpr int kAddPreviewColourClass = 6;
// The plane the mouse is read on while items are placed.
const VORN::Plane kAddWorkPlane(VORN::Vector3::UNIT_Y, VORN::Vector3(0, 1.5f, 0));

// Null for an object that is not a SimpleMesh or has no lines; both callers treat that as not hit.
const SingleLine* panelFirstLine(const BaseObject& object)
{
    const auto* mesh = dynamic_cast<const SimpleMesh*>(&object);
    if (!mesh)
        return nullptr;
    const MultiLine& outline = mesh->getOutline();
    return outline.lines.empty() ? nullptr : &outline.lines.front();
}

}  // namespace

Command_AddObjectManager* addObjectManager()
{
    CommandManager* manager = commandManager();
    return manager ? manager->addObjectManager : nullptr;
}

Command_AddObjectManager::Command_AddObjectManager() = default;
Command_AddObjectManager::~Command_AddObjectManager() = default;

void Command_AddObjectManager::initialise()
{
    preview = makeShape3D();
    preview->lineStyle = (preview->lineStyle & ~0xFu) | kAddPreviewColourClass;
    preview->applyColourClassRenderQueue();
    preview->setVisible(false);
    outline.reserve(25);
}

// The preview is detached from its panel before it is released. The parent is held weakly, so a
// panel that is already gone is skipped.
void Command_AddObjectManager::releaseResources()
{
    if (preview)
        if (auto parent = previewParent.lock())
            parent->removeChild(preview.get(), false);
    preview.reset();
    previewParent.reset();
    outline.clear();
    panelFrames_.clear();
}

std::string Command_AddObjectManager::prompt()
{
    // The step is tested first because hasOpenPanel prints an error when it fails, and asking for
    // the prompt at another step must not do that.
    if (step == -1 && hasOpenPanel())
        return "开始添加";
    return {};
}

// Prints the error itself on every false result, including when there is no host.
bool Command_AddObjectManager::hasOpenPanel()
{
    CommandHost* host = commandHost();
    if (host)
        for (const auto& object : host->openedGroup())
            if (object && object->getTypeFlag() == kAddPanelFlag)
                return true;
    consolePrint("请先打开至少一块板", kConsoleError, kConsoleBlack);
    return false;
}

// Undoes the transform in reverse: position, rotation, then scale. With position x = 2, no
// rotation and scale 2, world x = 6 gives 4 and then 2. If any scale component is 0 the division
// is skipped on all axes.
VORN::Vector3 Command_AddObjectManager::toPanelFrame(const BaseObject& panel, const VORN::Vector3& world)
{
    VORN::Vector3 position, scale;
    VORN::Quaternion orientation;
    panel.worldTransform(position, orientation, scale);
    VORN::Vector3 local = orientation.Inverse() * (world - position);
    if (scale.x != 0 && scale.y != 0 && scale.z != 0)
        local = local / scale;
    return local;
}

// Same result as toPanelFrame, but the decomposed matrix is kept per panel, as mouse moves ask for
// it again and again. A panel that moved has a different matrix and is decomposed anew, so an old
// entry is not used for it.
VORN::Vector3 Command_AddObjectManager::panelFrame(const BaseObject& panel, const VORN::Vector3& world)
{
    VORN::Matrix4 m;
    if (!panel.composedWorldMatrix(m))
        return toPanelFrame(panel, world);
    auto [it, added] = panelFrames_.try_emplace(&panel);
    PanelFrame& frame = it->second;
    // The bits, not the values: a NaN or a signed zero decomposes anew.
    if (added || std::memcmp(frame.matrix.ptr(), m.ptr(), 16 * sizeof(*m.ptr())) != 0) {
        VORN::Quaternion orientation;
        m.decomposition(frame.position, frame.scale, orientation);
        frame.inverse = orientation.Inverse();
        frame.matrix = m;
    }
    VORN::Vector3 local = frame.inverse * (world - frame.position);
    if (frame.scale.x != 0 && frame.scale.y != 0 && frame.scale.z != 0)
        local = local / frame.scale;
    return local;
}

// On true, placementPoint holds the click in the panel's frame. It is written before the outline
// test, so after false it may hold a point outside the panel and must not be used.
bool Command_AddObjectManager::pickPanel(UndoBase*& /*undoGroup*/, const std::shared_ptr<BaseObject>& panel)
{
    if (!active || !panel)
        return false;
    CommandHost* host = commandHost();
    if (!host)
        return false;
    host->clearSelection(false);
    VORN::Ray ray;
    if (!host->buildPickRay(ray))
        return false;
    const SingleLine* line = panelFirstLine(*panel);
    if (!line)
        return false;
    // A ray along the plane or pointing away from it meets it nowhere the user clicked.
    const auto [hit, distance] = ray.intersects(workPlane);
    if (!hit || distance < 0)
        return false;
    placementPoint = toPanelFrame(*panel, ray.getPoint(distance));
    if (pointInSingleLine2D(placementPoint, *line) == -1)
        return false;
    editedObjects[panel.get()] = panel;
    return true;
}

void Command_AddObjectManager::rebuildPreview()
{
    if (!preview)
        return;
    MultiLine shape;
    // Arc values count only when there is one for each point; otherwise every point gets 0.
    const bool arcs = arcValues.size() == outline.size();
    for (size_t i = 0; i < outline.size(); ++i)
        shape.addPoint(outline[i], arcs ? arcValues[i] : 0.0f);
    // An empty outline has no line to close.
    if (!outline.empty())
        shape.closeCurrentLine(true);
    preview->outline = std::make_shared<MultiLine>(shape);
    preview->markRenderDataDirty();
    queueObjectRefresh(preview.get());
}

void Command_AddObjectManager::onMouseMove()
{
    if (!follow || outline.empty() || !preview)
        return;
    CommandHost* host = commandHost();
    if (!host)
        return;
    const auto group = host->openedGroup();
    if (group.empty()) {
        preview->setVisible(false);
        return;
    }
    for (const auto& panel : group) {
        if (!panel || panel->getTypeFlag() != kAddPanelFlag)
            continue;
        VORN::Vector3 world;
        // In point pick mode the snapped point is used and remembered; otherwise the mouse
        // position on the work plane.
        if (host->interactionMode() == kAddModePointPick) {
            world = host->snapPoint();
            lastCapturePoint = world;
        } else {
            world = host->workPlanePoint();
        }
        const VORN::Vector3 point = panelFrame(*panel, world);
        const SingleLine* line = panelFirstLine(*panel);
        if (!line || pointInSingleLine2D(point, *line) == -1)
            continue;
        const bool ctrl = host->ctrlHeld();
        // Swaps x and z only when Ctrl changes, not on every move, so releasing the key swaps the
        // outline back.
        if (swapWithCtrl && ctrl != lastCtrl) {
            lastCtrl = ctrl;
            for (auto& p : outline)
                std::swap(p.x, p.z);
            rebuildPreview();
        }
        if (outlineDirty) {
            outlineDirty = false;
            rebuildPreview();
        }
        // Attaches the preview only when the mouse reaches another panel, not on each move.
        if (previewParent.lock() != panel) {
            panel->addChild(preview);
            preview->setRemoved(false, false, false);
            previewParent = panel;
        }
        // The outline is not empty here, so these start values are always replaced by real points.
        float minX = std::numeric_limits<float>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
        for (const auto& p : outline) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        }
        // Half the extents, not the middle of the outline. For x from 0 to 0.4 the offset is 0.2,
        // so a cursor at 1 puts the preview at 0.8 and it spans 0.8 to 1.2, centred on the cursor.
        centreOffset = VORN::Vector3((maxX - minX) / 2, point.y + 0.1f, (maxZ - minZ) / 2);
        offsetKnown = true;
        preview->setVisible(true);
        preview->setPositionPlain(
            VORN::Vector3(point.x - centreOffset.x, point.y + 0.1f, point.z - centreOffset.z));
        preview->updateCollisionData();
        preview->updateCollisionDataEx();
        return;
    }
    // Reached when no panel contains the point.
    preview->setVisible(false);
}

bool Command_AddObjectManager::onIsolationChanged()
{
    CommandHost* host = commandHost();
    if (!host)
        return false;
    const auto group = host->openedGroup();
    if (group.empty())
        return false;
    bool result = false;
    for (const auto& object : group)
        if (object && object->getTypeFlag() == kAddPanelFlag)
            result = true;
    if (result) {
        workPlane = kAddWorkPlane;
        host->setWorkPlane(workPlane);
    }
    // Both maps are keyed by panel address and belong to the previous group, so they start empty
    // for the new one.
    editedObjects.clear();
    panelFrames_.clear();
    return result;
}

}  // namespace zel
