// The volume of a column's bars and parts that lies outside its concrete body.
#include <cmath>
#include <numbers>

#include "column/Column2.h"
#include "geometry/MoveableMesh.h"
#include "layout/HiddenLineMesh.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

float Column2::barVolumeOutsideBody()
{
    if (!mesh || !mesh->positions || !mesh->triangles || mesh->triangles->empty()) return 0.0f;
    HiddenLineMesh body;
    body.setMesh(mesh->positions.get(), mesh->triangles.get());
    double volume = 0;
    for (RebarBatch* group : {verticalCornerBars, verticalBSideBars, verticalHSideBars, verticalAddedBars, hoops,
                              addedHoops, airOutlets, liftingRings, holdingParts, mj2Parts, mj3Parts}) {
        if (!group) continue;
        for (const std::shared_ptr<RebarData>& bar : group->copyRebarList(true)) {
            MultiLine lines;
            {
                std::lock_guard lock(bar->mutex);
                lines = bar->getShape();
            }
            // Bar shapes are relative to the bar's position; the body is in the column's frame.
            for (SingleLine& line : lines.lines)
                for (SingleLine::Vertex& v : line.vertices) v.setPosition(v.position() + bar->offset);
            MultiLine outside, inside;
            body.splitLinesAtMesh(lines, outside, inside);
            for (SingleLine& line : outside.lines) {
                const double r = line.sweepRadius < 1e-4f ? bar->radius : line.sweepRadius;
                volume += double(line.getLength()) * std::numbers::pi * r * r;
            }
        }
    }
    return static_cast<float>(volume);
}

}  // namespace zel
