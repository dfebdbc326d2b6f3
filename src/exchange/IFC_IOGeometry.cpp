/*
 * Turns plain vectors, index lists and boxes into IFC4 entities and links them into placements,
 * faces, representations and relations. Entities pass through addEntity, while simple values such
 * as labels, measures and flags only hang on the attribute that holds them. Points are made first
 * as one list, and faces then pick from it by index, so neighbouring faces share the same point
 * entities. Many entities are handed to addEntity before their attributes are set and are filled
 * through the same shared pointer afterwards.
 */
#include "exchange/IFC_IO.h"

#include <ifcpp/IFC4/include/IfcAxis2Placement3D.h>
#include <ifcpp/IFC4/include/IfcBoolean.h>
#include <ifcpp/IFC4/include/IfcBoundingBox.h>
#include <ifcpp/IFC4/include/IfcCartesianPoint.h>
#include <ifcpp/IFC4/include/IfcDirection.h>
#include <ifcpp/IFC4/include/IfcFace.h>
#include <ifcpp/IFC4/include/IfcFaceBound.h>
#include <ifcpp/IFC4/include/IfcFaceOuterBound.h>
#include <ifcpp/IFC4/include/IfcLabel.h>
#include <ifcpp/IFC4/include/IfcLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcLocalPlacement.h>
#include <ifcpp/IFC4/include/IfcObjectDefinition.h>
#include <ifcpp/IFC4/include/IfcPolyLoop.h>
#include <ifcpp/IFC4/include/IfcPositiveLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcProduct.h>
#include <ifcpp/IFC4/include/IfcReal.h>
#include <ifcpp/IFC4/include/IfcRelAggregates.h>
#include <ifcpp/IFC4/include/IfcRelContainedInSpatialStructure.h>
#include <ifcpp/IFC4/include/IfcShapeRepresentation.h>
#include <ifcpp/IFC4/include/IfcSpatialElement.h>

#include "exchange/IfcEntitySink.h"
#include "geometry/PolygonData.h"

namespace zel {

namespace {

// Not registered here: the caller has to pass the result to addEntity, as createLocalPlacement
// does for both of its directions. The ratios are taken as given, without normalising.
std::shared_ptr<IfcDirection> makeIfcDirection(const VORN::Vector3& d)
{
    auto direction = std::make_shared<IfcDirection>();
    direction->m_DirectionRatios = {std::make_shared<IfcReal>(double(d.x)), std::make_shared<IfcReal>(double(d.y)),
                                    std::make_shared<IfcReal>(double(d.z))};
    return direction;
}

// Shares the point entities and keeps the order of the indices. An index outside the list is
// skipped: with 4 points, {0, 1, 4, 2} gives a loop of points 0, 1 and 2. The first point is not
// repeated at the end, since an IfcPolyLoop closes itself.
void fillIfcLoop(IfcPolyLoop& loop, const IfcPointList& points, const int* indices, size_t count)
{
    loop.m_Polygon.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const int index = indices[i];
        if (index >= 0 && size_t(index) < points.size())
            loop.m_Polygon.push_back(points[size_t(index)]);
    }
}

}  // namespace

// The location and directions are read in the parent's system; a null parent makes the placement
// absolute. IFC derives the Y axis from Z and X, so the two directions must be neither zero nor
// parallel. X (1,0,0) with Z (0,0,1) leaves the axes unturned.
std::shared_ptr<IfcLocalPlacement> IFC_IO::createLocalPlacement(const VORN::Vector3& location,
                                                                const VORN::Vector3& xDir, const VORN::Vector3& zDir,
                                                                const std::shared_ptr<IfcObjectPlacement>& parent)
{
    auto axes = std::make_shared<IfcAxis2Placement3D>();
    addEntity(axes);
    axes->m_Location = createCartesianPoint(location);
    axes->m_Axis = makeIfcDirection(zDir);
    addEntity(axes->m_Axis);
    axes->m_RefDirection = makeIfcDirection(xDir);
    addEntity(axes->m_RefDirection);
    auto placement = std::make_shared<IfcLocalPlacement>();
    placement->m_PlacementRelTo = parent;
    placement->m_RelativePlacement = axes;
    addEntity(placement);
    return placement;
}

std::shared_ptr<IfcCartesianPoint> IFC_IO::createCartesianPoint(const VORN::Vector3& p)
{
    auto point = std::make_shared<IfcCartesianPoint>();
    point->m_Coordinates = {std::make_shared<IfcLengthMeasure>(double(p.x)), std::make_shared<IfcLengthMeasure>(double(p.y)),
                            std::make_shared<IfcLengthMeasure>(double(p.z))};
    addEntity(point);
    return point;
}

// Entry k stands for input point k, with equal points kept apart. Merging or dropping any would
// shift the indices the faces use.
IfcPointList IFC_IO::createCartesianPoints(const std::vector<VORN::Vector3>& points)
{
    IfcPointList out;
    out.reserve(points.size());
    for (const VORN::Vector3& p : points)
        out.push_back(createCartesianPoint(p));
    return out;
}

// The index order sets which way the face looks, by the right-hand rule while the flag is true.
std::shared_ptr<IfcFace> IFC_IO::createFace(const IfcPointList& points, const std::vector<int>& indices,
                                            const std::shared_ptr<IfcBoolean>& orientation)
{
    auto face = std::make_shared<IfcFace>();
    addEntity(face);
    auto bound = std::make_shared<IfcFaceOuterBound>();
    // A caller with many faces can pass one flag for all of them to share; a null one gets its own
    // true flag.
    bound->m_Orientation = orientation ? orientation : std::make_shared<IfcBoolean>(true);
    face->m_Bounds.push_back(bound);
    addEntity(bound);
    auto loop = std::make_shared<IfcPolyLoop>();
    bound->m_Bound = loop;
    addEntity(loop);
    fillIfcLoop(*loop, points, indices.data(), indices.size());
    return face;
}

std::shared_ptr<IfcFace> IFC_IO::createPolygonFace(const IfcPointList& points, const PolygonData& polygon)
{
    // Returns before anything is registered, so no empty face is left behind; callers must expect
    // null.
    if (polygon.loops.empty())
        return nullptr;
    auto face = std::make_shared<IfcFace>();
    addEntity(face);
    bool outer = true;
    for (const auto& indices : polygon.loops) {
        // The first loop bounds the face; the later ones are its holes, each written in the sense
        // it is used in (against the outer loop), so that readers which ignore the flag agree.
        std::shared_ptr<IfcFaceBound> bound = outer ? std::make_shared<IfcFaceOuterBound>() : std::make_shared<IfcFaceBound>();
        bound->m_Orientation = std::make_shared<IfcBoolean>(true);
        face->m_Bounds.push_back(bound);
        addEntity(bound);
        auto loop = std::make_shared<IfcPolyLoop>();
        bound->m_Bound = loop;
        addEntity(loop);
        fillIfcLoop(*loop, points, indices.data(), indices.size());
        outer = false;
    }
    return face;
}

std::shared_ptr<IfcShapeRepresentation> IFC_IO::createBoundingBoxRepresentation(const VORN::Aabb& box)
{
    auto representation = std::make_shared<IfcShapeRepresentation>();
    representation->m_RepresentationIdentifier = std::make_shared<IfcLabel>(L"Box");
    representation->m_RepresentationType = std::make_shared<IfcLabel>(L"BoundingBox");
    addEntity(representation);
    auto bounds = std::make_shared<IfcBoundingBox>();
    addEntity(bounds);
    bounds->m_Corner = createCartesianPoint(box.getMinimum());
    // IFC wants full edge lengths from the minimum corner, so a half size of 1.5 becomes 3.0. Each
    // must be above zero, which the caller has to check beforehand.
    bounds->m_XDim = std::make_shared<IfcPositiveLengthMeasure>(double(2.0f * box.getHalfSize().x));
    bounds->m_YDim = std::make_shared<IfcPositiveLengthMeasure>(double(2.0f * box.getHalfSize().y));
    bounds->m_ZDim = std::make_shared<IfcPositiveLengthMeasure>(double(2.0f * box.getHalfSize().z));
    representation->m_Items.push_back(bounds);
    return representation;
}

// Each call adds a separate relation with one child, so five children of one parent give five
// relations.
void IFC_IO::createAggregation(const std::shared_ptr<IfcObjectDefinition>& relating,
                               const std::shared_ptr<IfcObjectDefinition>& related)
{
    auto relation = std::make_shared<IfcRelAggregates>();
    relation->m_RelatingObject = relating;
    relation->m_RelatedObjects.push_back(related);
    addEntity(relation);
}

// Places the whole list in the structure with a single relation, unlike createAggregation.
void IFC_IO::createContainment(const std::shared_ptr<IfcSpatialElement>& structure,
                               const std::vector<std::shared_ptr<IfcProduct>>& elements)
{
    auto relation = std::make_shared<IfcRelContainedInSpatialStructure>();
    relation->m_RelatingStructure = structure;
    relation->m_RelatedElements = elements;
    addEntity(relation);
}

}  // namespace zel
