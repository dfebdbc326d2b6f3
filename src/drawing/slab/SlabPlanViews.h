// The lifting-point symbol of the slab plan views and floor plans (subPlate::drawPlanViews draws
// the views themselves).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;
class RebarBatch;
class SingleLine;
class subPlate;

// Size, centre and angle (radians, of the longest edge against +X, signed) of a cable box's
// outline in view coordinates: with four or more vertices the box of the vertices turned so that
// the longest edge lies along +X, around their mean; else the plain box at angle 0.
struct CableBoxShape {
    VORN::Vector2 size{0, 0}, centre{0, 0};
    float angle = 0;
};
CableBoxShape cableBoxShape(const SingleLine& line);

// The consolidated pieces of a TC panel (its live spacer pads) through the view matrix, each edge
// a LINE on "预埋件" in a block at the origin (millimetres); built from copies, the panel's
// records are never changed. Returns each drawn piece's mean point in view metres; nothing for
// another slab kind or a panel without pieces.
std::vector<VORN::Vector2> drawConsolidatedPieces(const subPlate& panel, DXF_IO& document, const VORN::Matrix4& view,
                                                  const VORN::Vector3& origin);

// The truss a section along the trusses shows: among the live trusses in group order, the one
// before the first whose reference point (world) lies past cutZ - 0.01 in z; 0 when the first
// already does, the last when none does; -1 without trusses.
int32_t sectionTrussIndex(const RebarBatch& trusses, float cutZ);

// The position (metres) is turned into millimetres in place. With a mark length (whole
// millimetres) two 8 mm wide marks 100 mm either side in a block of their own on
// "PC-吊点加强筋", turned by the angle (radians); then the "plate_liftpoint" symbol on the layer.
void drawLiftingPointSymbol(DXF_IO& document, VORN::Vector3& position, std::string_view layer, int32_t markLength,
                            float angle);

}  // namespace zel
