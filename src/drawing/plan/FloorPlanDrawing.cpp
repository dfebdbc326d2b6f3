#include "drawing/plan/FloorPlanDrawing.h"

#include <vector>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "floor/PanelPlanLines.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

constexpr const char* kPlanLayer = "PC-方位指示";

VORN::Vector3 planPoint(const VORN::Vector3& world) { return VORN::Vector3(world.x * 1000.0f, -world.z * 1000.0f, 0); }

void addClosed(DXF_IO& document, const std::vector<VORN::Vector3>& points)
{
    if (points.size() < 2)
        return;
    if (DRW_LWPolyline* line = document.addPolyline(points, kPlanLayer, 0, "BYLAYER", 256))
        line->flags |= 1;
}

// The plan rectangle of a member's box, turned with the member.
void addBoxOutline(DXF_IO& document, const BaseObject& member)
{
    if (!member.localBounds.isFinite())
        return;
    VORN::Vector3 position, scale;
    VORN::Quaternion orientation;
    member.worldTransform(position, orientation, scale);
    const VORN::Vector3 lo = member.localBounds.getMinimum(), hi = member.localBounds.getMaximum();
    std::vector<VORN::Vector3> points;
    for (const VORN::Vector3& corner : {VORN::Vector3(lo.x, lo.y, lo.z), VORN::Vector3(hi.x, lo.y, lo.z),
                                        VORN::Vector3(hi.x, lo.y, hi.z), VORN::Vector3(lo.x, lo.y, hi.z)})
        points.push_back(planPoint(orientation * (scale * corner) + position));
    addClosed(document, points);
}

bool wants(uint64_t options, uint64_t bit)
{
    const uint64_t kinds = kPlanDrawSlabs | kPlanDrawBeams | kPlanDrawColumns | kPlanDrawWalls | kPlanDrawStairs;
    return (options & kinds) == 0 || (options & bit) != 0;
}

}  // namespace

std::string floorPlanBlockName(const FloorLayer& floor) { return "FloorPlan-" + std::to_string(floor.floorId); }

std::string exportFloorBlock(DXF_IO& document, const FloorLayer& floor, uint64_t options)
{
    const std::string name = floorPlanBlockName(floor);
    if (!document.hasDrawing() || document.findBlock(name))
        return name;
    DXF_IO::BlockScope block = document.beginBlock(name, VORN::Vector3::ZERO, kPlanLayer, false);
    if (wants(options, kPlanDrawSlabs)) {
        PanelPlanLines lines;
        floor.collectPanelPlanLines(lines);
        for (const auto* list : {&lines.standardOutlines, &lines.nonStandardOutlines})
            for (const SingleLine& line : *list) {
                std::vector<VORN::Vector3> points;
                for (const auto& vertex : line.vertices)
                    points.push_back(planPoint(vertex.position()));
                addClosed(document, points);
            }
    }
    if (wants(options, kPlanDrawWalls))
        for (const Wall_prefab3D* wall : floor.childrenOfType<Wall_prefab3D>())
            addBoxOutline(document, *wall);
    if (wants(options, kPlanDrawBeams))
        for (const Beam2* beam : floor.childrenOfType<Beam2>())
            addBoxOutline(document, *beam);
    if (wants(options, kPlanDrawColumns))
        for (const Column2* column : floor.childrenOfType<Column2>())
            addBoxOutline(document, *column);
    if (wants(options, kPlanDrawStairs))
        for (const Stair* stair : floor.childrenOfType<Stair>())
            for (const subStairStair* flight : stair->collectFlights(false))
                addBoxOutline(document, *flight);
    // An empty floor still gets a valid block: one point-sized line keeps it measurable.
    document.addLine(VORN::Vector3::ZERO, VORN::Vector3(1, 0, 0), kPlanLayer, "BYLAYER", 256);
    return name;
}

int exportFloorDrawing(ThreadTaskBase*, DXF_IO& document, const FloorLayer& floor, const VORN::Vector3& at,
                       uint64_t options)
{
    if (!document.hasDrawing())
        return 0;
    const std::string name = exportFloorBlock(document, floor, options);
    const VORN::Vector3 origin(at.x * 1000.0f, at.y * 1000.0f, 0);
    document.addInsert(origin, kPlanLayer, name, 1.0f, 0.0f, VORN::Vector3(0, 0, 1));
    if (options & kPlanPanelLabels)
        for (const Plate* region : floor.childrenOfType<Plate>())
            for (subPlate* panel : region->childrenOfType<subPlate>()) {
                VORN::Vector3 position, scale;
                VORN::Quaternion orientation;
                panel->worldTransform(position, orientation, scale);
                const VORN::Vector3 centre = orientation * (scale * panel->localBounds.getCenter()) + position;
                document.addText(makeQualifiedName(*panel, true), origin + planPoint(centre), 250.0f, "PC-text", 256,
                                 1.0f);
            }
    return 0;
}

}  // namespace zel
