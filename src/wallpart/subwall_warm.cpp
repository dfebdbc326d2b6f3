/*
 * Builds the insulation body by extruding each outline of the wall's face region through the
 * layer's thickness and joining the results in one mesh. Work is done only when the render data is
 * marked dirty, and a layer without size or wall gets an empty mesh.
 */
#include "wallpart/subwall_warm.h"

#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "wallpart/WallPartBodyMesh.h"

namespace zel {

subwall_warm::subwall_warm()
{
    kind = kWarm;
    setSecondCustomColour({0.8509804f, 0.34117648f, 0.16862746f});
    setCustomColour({0.8509804f / 2, 0.34117648f / 2, 0.16862746f / 2});
    colourFlags |= 0x1;
    updateColours();
}

void subwall_warm::updateRenderData()
{
    if (!dirtyFlags[2])
        return;
    dirtyFlags[2] = 0;
    if ((size.x == 0 && size.y == 0 && size.z == 0) || !owningWall()) {
        bodyMesh->clear();
        return;
    }
    // The rectangle as far as the wall reaches, with the wall's openings cut out.
    const auto outlines = wallPartFaceRegion(*this, 0, false);
    // The sweep runs along z, centred on the layer's own origin.
    MultiLine path;
    path.addPoint(VORN::Vector3(0, 0, -size.z / 2));
    path.addPoint(VORN::Vector3(0, 0, size.z / 2));
    path.closeCurrentLine(false);
    bool first = true;
    for (const auto& outline : outlines) {
        std::unique_ptr<MoveableMesh> made = buildExtrudedMesh(outline, path, 3, false, 24);
        if (!made)
            continue;
        // The first piece replaces the previous mesh; later ones are added to it.
        if (first)
            bodyMesh->assign(*made);
        else
            bodyMesh->append(*made);
        first = false;
    }
    finishBodyMesh(*bodyMesh);
}

}  // namespace zel
