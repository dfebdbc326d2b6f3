// Faceted geometry among written IFC entities, counted the way the size estimate counts it:
// faces, point references over their loops, and the points of bodies (every Cartesian point but
// the one of each placement and each bounding box).
#pragma once

#include <ifcpp/IFC4/include/IfcAxis2Placement3D.h>
#include <ifcpp/IFC4/include/IfcBoundingBox.h>
#include <ifcpp/IFC4/include/IfcCartesianPoint.h>
#include <ifcpp/IFC4/include/IfcFace.h>
#include <ifcpp/IFC4/include/IfcPolyLoop.h>

#include "exchange/IFC_IO.h"

namespace testsupport {

struct IfcFacetCounts {
    int32_t faces = 0;
    int32_t loopPoints = 0;
    int32_t points = 0;
    // Faces whose loop has more than four points (tube caps).
    int32_t capFaces = 0;
};

inline IfcFacetCounts countFacets(const zel::IfcEntityList& entities)
{
    IfcFacetCounts c;
    for (const auto& e : entities) {
        if (std::dynamic_pointer_cast<IfcFace>(e))
            ++c.faces;
        else if (auto loop = std::dynamic_pointer_cast<IfcPolyLoop>(e)) {
            c.loopPoints += int32_t(loop->m_Polygon.size());
            c.capFaces += loop->m_Polygon.size() > 4 ? 1 : 0;
        } else if (std::dynamic_pointer_cast<IfcCartesianPoint>(e))
            ++c.points;
        else if (std::dynamic_pointer_cast<IfcAxis2Placement3D>(e) || std::dynamic_pointer_cast<IfcBoundingBox>(e))
            --c.points;
    }
    return c;
}

}  // namespace testsupport
