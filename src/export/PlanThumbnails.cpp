/*
 * Draws each storey as a small plan in a grid cell with its storey text underneath.
 * renderPlanThumbnail checks the viewport, sets the shared sketch text height, has
 * buildFloorPlanItems make one item per floor and passes the items to the page renderer. For each
 * floor, floorPlanLoops gathers panel, wall, beam and column shapes as loops in one common view,
 * and the builder scales them together into the cell. Grid rows run downwards, so item y values go
 * from 0 into the negative.
 */
#include "export/PlanThumbnails.h"

#include <algorithm>
#include <cfloat>
#include <memory>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "drawing/plan/FloorPlanDrawing.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/RebarSketch.h"
#include "dxf/SketchImageSet.h"
#include "floor/FloorLayer.h"
#include "floor/PanelPlanLines.h"
#include "geometry/MoveableMesh.h"
#include "geometry/SingleLine.h"
#include "layout/BoundProcessor.h"
#include "layout/ViewMatrices.h"
#include "model/ObjectManager.h"
#include "vorn/core/UTFString.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

constexpr int kSegmentsPerCircle = 24;
constexpr float kLabelHeight = 0.06f;

// A closed polyline of plan points (metres, seen from above).
using PlanLoop = std::vector<Vector2>;

// Projects world points into the plan view and drops the depth. Loops can be compared and scaled
// together only when they were made with the same view matrix.
PlanLoop planLoop(const std::vector<Vector3>& world, const Matrix4& view)
{
    PlanLoop loop;
    for (const Vector3& p : world) {
        const Vector3 q = projectPointToView(p, view);
        loop.emplace_back(q.x, q.y);
    }
    return loop;
}

// The four corners of a member's box in its frame, through its world placement.
std::vector<Vector3> worldBox(const BaseObject& object, const Vector3& lo, const Vector3& hi)
{
    // Height is dropped by setting y to 0, and the corners run round the rectangle so that joining
    // them in order crosses no diagonal. Each corner is scaled, then rotated, then moved.
    Vector3 position = Vector3::ZERO, scale(1, 1, 1);
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    object.worldTransform(position, orientation, scale);
    std::vector<Vector3> out;
    for (const Vector3& c : {Vector3(lo.x, 0, lo.z), Vector3(hi.x, 0, lo.z), Vector3(hi.x, 0, hi.z),
                             Vector3(lo.x, 0, hi.z)})
        out.push_back(orientation * (c * scale) + position);
    return out;
}

void addMeshBox(std::vector<PlanLoop>& loops, const BaseObject& object, const std::shared_ptr<MoveableMesh>& mesh,
                const Matrix4& view)
{
    if (!mesh)
        return;
    const VORN::Aabb& b = mesh->getBounds();
    // Null or infinite bounds would spoil the minimum and maximum that later set the scale of the
    // whole plan.
    if (b.isNull() || !b.isFinite())
        return;
    loops.push_back(planLoop(worldBox(object, b.getMinimum(), b.getMaximum()), view));
}

// The plan loops of a floor: panel outlines and holes, then walls, beams and columns.
std::vector<PlanLoop> floorPlanLoops(const FloorLayer& floor)
{
    const Matrix4 view = floorPlanMatrices(floor, Vector2(0, 0)).view;
    std::vector<PlanLoop> loops;
    PanelPlanLines lines;
    floor.collectPanelDrawingLines(lines);
    // The line is taken by value, so the arc caches are built on a copy and the collected lines
    // stay unchanged. Results with fewer than two points are dropped, as they draw nothing.
    const auto add = [&](SingleLine line) {
        line.buildArcCaches();
        PlanLoop loop = planLoop(line.getTessellatedPoints(kSegmentsPerCircle), view);
        if (loop.size() >= 2)
            loops.push_back(std::move(loop));
    };
    for (const auto* list : {&lines.standardOutlines, &lines.nonStandardOutlines})
        for (const SingleLine& line : *list)
            add(line);
    for (const auto& [entry, holes] : lines.holes)
        for (const SingleLine& hole : holes)
            add(hole);
    // Walls take their footprint from size, starting at their own origin, so unlike beams and
    // columns they need no mesh.
    for (const Wall_prefab3D* wall : floor.childrenOfType<Wall_prefab3D>())
        loops.push_back(planLoop(worldBox(*wall, Vector3::ZERO, Vector3(wall->size.x, 0, wall->size.z)), view));
    for (const Beam2* beam : floor.childrenOfType<Beam2>())
        addMeshBox(loops, *beam, beam->mesh, view);
    for (const Column2* column : floor.childrenOfType<Column2>())
        addMeshBox(loops, *column, column->mesh, view);
    return loops;
}

}  // namespace

void buildFloorPlanItems(const BuildingRecord& building, std::vector<SketchItem>& items, float cellWidth, float gap,
                         int perRow, const ExportDxfParm* options, bool /*alternate*/)
{
    std::vector<const FloorLayer*> floors;
    // A non-empty floor list in the options replaces the building's floors altogether; null
    // entries are skipped.
    if (options && !options->floors.empty()) {
        for (const FloorLayer* floor : options->floors)
            if (floor)
                floors.push_back(floor);
    } else {
        for (const auto& object : building.floors)
            if (const auto* floor = dynamic_cast<const FloorLayer*>(object.get()))
                floors.push_back(floor);
    }
    // Keeps the divisions below from dividing by zero.
    perRow = std::max(1, perRow);
    // The label line under the plan inside the cell.
    const float labelBand = 2.5f * kLabelHeight;
    for (size_t n = 0; n < floors.size(); ++n) {
        const FloorLayer& floor = *floors[n];
        SketchItem item;
        item.key = floor.floorId;
        item.width = cellWidth;
        item.height = cellWidth;
        // Item x and y are the cell's top left corner. With width 1, gap 0.2 and three per row,
        // floor n = 4 lands in column 1, row 1, at (1.2, -1.2).
        item.x = float(n % size_t(perRow)) * (cellWidth + gap);
        item.y = -float(n / size_t(perRow)) * (cellWidth + gap);

        const std::vector<PlanLoop> loops = floorPlanLoops(floor);
        float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
        for (const PlanLoop& loop : loops)
            for (const Vector2& p : loop) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        // The plan fits the cell above the label band with a margin of a twentieth each side,
        // centred; one scale both ways.
        const float margin = cellWidth / 20;
        // For a cell of width 1 the margin is 0.05 and the label band 0.15, which leaves a room of
        // 0.9 by 0.75.
        const float roomX = cellWidth - 2 * margin, roomY = cellWidth - 2 * margin - labelBand;
        // A floor without loops gets no lines but still keeps its cell and label.
        if (!loops.empty() && maxX >= minX && roomY > 0) {
            const float w = maxX - minX, h = maxY - minY;
            // The tighter direction decides: a 12 by 6 plan in a room of 0.9 by 0.75 gives
            // min(0.075, 0.125) = 0.075. A direction with almost no extent is left out, and if
            // both are, the scale falls back to 1.
            const float k = std::min(w > 1e-6f ? roomX / w : FLT_MAX, h > 1e-6f ? roomY / h : FLT_MAX);
            const float scale = k == FLT_MAX ? 1.0f : k;
            const float left = item.x + margin + (roomX - w * scale) / 2;
            // The height left over is split evenly above and below. In that example 0.75 - 0.45
            // leaves 0.3, so the plan starts 0.15 below the margin.
            const float top = item.y - margin - (roomY - h * scale) / 2;
            for (const PlanLoop& loop : loops) {
                auto line = std::make_shared<SingleLine>();
                for (const Vector2& p : loop)
                    line->addPoint(Vector3(left + (p.x - minX) * scale, top - (maxY - p.y) * scale, 0));
                // A loop of two points stays an open segment.
                line->closed = loop.size() > 2;
                item.lines.push_back(std::move(line));
            }
        }
        // The storey text centred in the band at the cell's foot.
        auto texts = std::make_shared<BoundProcessor>();
        // Half a band above the cell's lower edge; for the first cell of width 1 this is (0.5,
        // -0.925).
        const Vector2 at(item.x + cellWidth / 2, item.y - cellWidth + labelBand / 2);
        auto* label = texts->addText(at, at - Vector2(cellWidth / 2, labelBand / 2), at + Vector2(cellWidth / 2, labelBand / 2),
                                     VORN::UTFString(floor.floorRangeText() + "F"), kLabelHeight, 0.7f, 0, 0.0f, 1, false);
        label->boxes.assign(1, BoundProcessor::Rect{at.x - kLabelHeight, at.y + kLabelHeight, at.x + kLabelHeight,
                                                    at.y - kLabelHeight});
        // The qualified name calls BoundData's own version even if the label's class overrides it.
        label->BoundData::computeBox();
        item.content = texts;
        items.push_back(std::move(item));
    }
}

bool renderPlanThumbnail(SketchImageSet& set, const ExportDxfParm* options, bool alternate)
{
    int W = 0, H = 0;
    const SketchRenderOptions o = sketchRenderOptions(options);
    // Leaves before the shared text height is touched. The width test also rules out a viewport
    // too narrow for one cell per row.
    if (!activeSketchViewport(W, H) || W < o.scale)
        return false;
    const bool small = options && (alternate ? o.lineStyleFlag2 : o.lineStyleFlag1);
    // Set before the items are built and drawn, and not put back afterwards. The storey labels
    // keep kLabelHeight whichever value is chosen.
    sketchTextHeight = small ? 0.048f : 0.06f;
    std::vector<SketchItem> items;
    buildFloorPlanItems(ObjectManager::getSingleton().currentBuilding(), items, 1.0f, 0.2f, W / o.scale, options,
                        alternate);
    return renderSketchPages(set, items, options, true);
}

}  // namespace zel
