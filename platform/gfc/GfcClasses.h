// The typed entity classes of the GFC schema (GFC3X0 to GFC3X3) that the reader knows, with a
// has-test and a getter for each attribute, and the reader of that schema. An entity is made as
// the class of its type when its attribute count fits the class's layout; type tests follow the
// supertype tree (entity_cast<GfcSweptAreaSolidShape> also matches extruded solids).
//
// Getters return the value, or for a reference the number of the entity referred to; an absent
// or ill-typed attribute gives has-false and 0, 0.0, false or the empty string. List getters give
// the item count and item i (0 for an item that is not a reference).
#pragma once

#include "gfc/GfcEngine.h"

namespace gfc::classes::x3 {

// Class, supertype: the order fixes the class ids.
#define GFC_CLASS_LIST(X)                                      \
    X(GfcObject, CEntity)                                      \
    X(GfcProject, GfcObject)                                   \
    X(GfcSite, GfcObject)                                      \
    X(GfcBuilding, GfcObject)                                  \
    X(GfcFloor, GfcObject)                                     \
    X(GfcElement, GfcObject)                                   \
    X(GfcElementType, GfcObject)                               \
    X(GfcRelationShip, CEntity)                                \
    X(GfcRelAggregates, GfcRelationShip)                       \
    X(GfcRelVoidsElement, GfcRelationShip)                     \
    X(GfcRelDefinesByProperties, GfcRelationShip)              \
    X(GfcRelDefinesByType, GfcRelationShip)                    \
    X(GfcRelCoversBldgElements, GfcRelationShip)               \
    X(GfcRelConnectsElements, GfcRelationShip)                 \
    X(GfcPropertySet, CEntity)                                 \
    X(GfcProperty, CEntity)                                    \
    X(GfcIntegerProperty, GfcProperty)                         \
    X(GfcDoubleProperty, GfcProperty)                          \
    X(GfcBooleanProperty, GfcProperty)                         \
    X(GfcStringProperty, GfcProperty)                          \
    X(GfcEntityProperty, GfcProperty)                          \
    X(GfcGeoProperty, GfcProperty)                             \
    X(GfcVector2d, CEntity)                                    \
    X(GfcVector3d, CEntity)                                    \
    X(GfcCoordinates2d, CEntity)                               \
    X(GfcCoordinates3d, CEntity)                               \
    X(GfcShape, CEntity)                                       \
    X(GfcGeometryShape, GfcShape)                              \
    X(GfcSweptAreaSolidShape, GfcShape)                        \
    X(GfcExtrudedAreaSolidShape, GfcSweptAreaSolidShape)       \
    X(GfcExtrudedAreaSolidTaperedShape, GfcExtrudedAreaSolidShape) \
    X(GfcRevolvedAreaSolidShape, GfcSweptAreaSolidShape)       \
    X(GfcCompositeCurve2dSweptSolidShape, GfcSweptAreaSolidShape) \
    X(GfcSection, CEntity)                                     \
    X(GfcArbitrarySection, GfcSection)                         \
    X(GfcParameterizedSection, GfcSection)                     \
    X(GfcRectangleSection, GfcParameterizedSection)            \
    X(GfcRectangleHollowSection, GfcRectangleSection)          \
    X(GfcCircleSection, GfcParameterizedSection)               \
    X(GfcCircleHollowSection, GfcCircleSection)                \
    X(GfcEllipseSection, GfcParameterizedSection)              \
    X(GfcLShapeSection, GfcParameterizedSection)               \
    X(GfcTShapeSection, GfcParameterizedSection)               \
    X(GfcPolygon, CEntity)                                     \
    X(GfcSimplePolygon, GfcPolygon)                            \
    X(GfcCommonPolygon, GfcSimplePolygon)                      \
    X(GfcCommonPolygonEx, GfcPolygon)                          \
    X(GfcFace, GfcCommonPolygonEx)                             \
    X(GfcSimpleLoop, CEntity)                                  \
    X(GfcSimpleVertex, CEntity)                                \
    X(GfcCurve2d, CEntity)                                     \
    X(GfcLine2d, GfcCurve2d)                                   \
    X(GfcArc2d, GfcCurve2d)                                    \
    X(GfcCurve3d, CEntity)                                     \
    X(GfcLine3d, GfcCurve3d)                                   \
    X(GfcBrepBody, CEntity)                                    \
    X(GfcSurface, CEntity)                                     \
    X(GfcPlane, GfcSurface)                                    \
    X(GfcCoedgeListEx, CEntity)                                \
    X(GfcCoedge, CEntity)                                      \
    X(GfcEdge, CEntity)

// Each entry of GFC_CLASS_LIST becomes one enumerator, so a class's id is its place in the list:
// GfcObject is 0, GfcProject is 1, GfcShape is 26 and GfcEdge is 60, which leaves Count at 61. The
// ids serve as bit numbers in the ancestor masks that isKindOf tests, so an entry inserted in the
// middle renumbers each class after it. Code must not store the numbers outside the program.
enum class ClassId : std::uint16_t {
// Only the class name is used here; the Parent argument is dropped, because the enumeration needs
// the order and not the tree.
#define GFC_ENUM_ENTRY(Cls, Parent) Cls,
    GFC_CLASS_LIST(GFC_ENUM_ENTRY)
#undef GFC_ENUM_ENTRY
        Count
};
// An id is used as a shift count in isKindOf, so the highest usable id is 63. With 61 classes
// listed, three more fit before this stops the build; beyond that the masks need a wider type and
// the limit of 64 in isKindOf has to change with them.
static_assert(static_cast<int>(ClassId::Count) <= 64, "ancestor masks hold 64 classes");

using engine::CEntity;

// The entity as class T when it is of T or a subtype; null otherwise.
template <class T>
std::shared_ptr<T> entity_cast(const std::shared_ptr<CEntity>& entity)
{
    // The type test must come first, since static_pointer_cast checks nothing itself. It goes by
    // the entity's class id and needs no dynamic_cast. The result shares ownership with the
    // argument, so it keeps the entity alive on its own. T must have a kClassId, which CEntity
    // lacks, so entity_cast<CEntity> does not compile.
    if (entity && entity->isKindOf(static_cast<std::uint16_t>(T::kClassId)))
        return std::static_pointer_cast<T>(entity);
    // A null argument and an entity of another class end alike here, so a caller that has to tell
    // them apart must test the argument itself.
    return nullptr;
}
// The overload for callers that hold a plain pointer. It takes no ownership: the result is the
// same object seen as T and is valid only while something else keeps the entity alive.
template <class T>
const T* entity_cast(const CEntity* entity)
{
    // The downcast can be static because the entity classes derive from CEntity by single,
    // non-virtual inheritance; the id test before it decides whether T fits.
    if (entity && entity->isKindOf(static_cast<std::uint16_t>(T::kClassId)))
        return static_cast<const T*>(entity);
    return nullptr;
}

// Opens a class whose kClassId hides the one inherited from Parent. Without that line a subtype
// would carry its parent's id, and a cast to GfcExtrudedAreaSolidShape (29) would accept whatever
// matches GfcSweptAreaSolidShape (28). The inherited constructors give each class the five
// arguments of CEntity. The classes add no data members; their getters read the store by attribute
// position. Parent has to be the same as in GFC_CLASS_LIST, since entity_cast relies on both trees
// agreeing.
#define GFC_BEGIN(Cls, Parent)                               \
    class Cls : public Parent {                              \
    public:                                                  \
        static constexpr ClassId kClassId = ClassId::Cls;    \
        using Parent::Parent;
// Carries the semicolon that ends the class, so the lines that use it need none.
#define GFC_END };
// The position i counts from 0 over the whole layout, inherited attributes first. The getter
// returns an entity number and not an entity; the caller looks it up, and it may name an entity
// that the file does not contain.
#define GFC_REF(Name, i) \
    bool has##Name() const { return hasRef(i); } \
    int get##Name() const { return refAt(i); }
// There is no has-test: an absent attribute, a value that is no list and an empty list all give a
// count of 0. Items keep their places, so a list of a reference to 5, an unset item and a
// reference to 7 has count 3 and gives 5, 0 and 7. Loops over the items must therefore expect a 0
// in the middle.
#define GFC_REFS(Name, i) \
    int get##Name##Count() const { return listCount(i); } \
    int get##Name(int item) const { return listRef(i, item); }
// A stored 0 and an absent attribute both make the getter return 0; only the has-test tells them
// apart.
#define GFC_INT(Name, i) \
    bool has##Name() const { return hasInt(i); } \
    int get##Name() const { return intAt(i); }
// The test is on the stored kind and nothing is converted: a value held as Integer gives has-false
// and 0.0 here, just as one held as Double does for GFC_INT.
#define GFC_REAL(Name, i) \
    bool has##Name() const { return hasReal(i); } \
    double get##Name() const { return realAt(i); }
// The getter gives false for a stored false as well as for an absent value, so code with a default
// of true has to ask the has-test first.
#define GFC_BOOL(Name, i) \
    bool has##Name() const { return hasBool(i); } \
    bool get##Name() const { return boolAt(i); }
// Each call of the getter decodes the text again and returns a new string, so a loop should keep
// the result in a local. The has-test is true for a text of length 0.
#define GFC_STRING(Name, i) \
    bool has##Name() const { return hasString(i); } \
    std::u16string get##Name() const { return stringAt(i); }

// GFC_STRING(ID, 0) expands to hasID and getID on attribute 0. These two positions are part of
// each subtype's layout, which is why GfcFloor and GfcElement start at 2. An attribute added to a
// base class would shift the positions in all its subtypes. A longer chain is
// GfcExtrudedAreaSolidTaperedShape: 0 and 1 from GfcShape, 2 from the swept area, 3 and 4 from the
// extrusion, and its own EndSweptArea at 5.
GFC_BEGIN(GfcObject, CEntity) GFC_STRING(ID, 0) GFC_STRING(Name, 1) GFC_END
GFC_BEGIN(GfcProject, GfcObject) GFC_END
GFC_BEGIN(GfcSite, GfcObject) GFC_END
GFC_BEGIN(GfcBuilding, GfcObject) GFC_END
GFC_BEGIN(GfcFloor, GfcObject)
    GFC_REAL(Height, 2) GFC_INT(StdFloorCount, 3) GFC_REAL(StructuralElevation, 4) GFC_INT(StartFloorNo, 5)
    GFC_STRING(Remark, 6)
GFC_END
GFC_BEGIN(GfcElement, GfcObject) GFC_STRING(EType, 2) GFC_REFS(Representations, 3) GFC_REFS(Shapes, 4) GFC_END
GFC_BEGIN(GfcElementType, GfcObject) GFC_STRING(EType, 2) GFC_END

GFC_BEGIN(GfcRelationShip, CEntity) GFC_STRING(Name, 0) GFC_END
GFC_BEGIN(GfcRelAggregates, GfcRelationShip) GFC_REF(RelatingObject, 1) GFC_REFS(RelatedObjects, 2) GFC_END
GFC_BEGIN(GfcRelVoidsElement, GfcRelationShip)
    GFC_REF(RelatedOpeningElement, 1) GFC_REFS(RelatingBuildingElement, 2)
GFC_END
GFC_BEGIN(GfcRelDefinesByProperties, GfcRelationShip)
    GFC_REF(RelatingPropertySet, 1) GFC_REFS(RelatedObjects, 2)
GFC_END
GFC_BEGIN(GfcRelDefinesByType, GfcRelationShip) GFC_REF(RelatingType, 1) GFC_REFS(RelatingElement, 2) GFC_END
GFC_BEGIN(GfcRelCoversBldgElements, GfcRelationShip)
    GFC_REF(RelatingBuildingElement, 1) GFC_REFS(RelatedCoverings, 2)
GFC_END
GFC_BEGIN(GfcRelConnectsElements, GfcRelationShip)
    GFC_REF(RelatingElement, 1) GFC_REF(RelatedElement, 2) GFC_REF(ConnectionGeometry, 3)
GFC_END

GFC_BEGIN(GfcPropertySet, CEntity) GFC_STRING(Name, 0) GFC_REFS(HasProperties, 1) GFC_END
GFC_BEGIN(GfcProperty, CEntity) GFC_STRING(Name, 0) GFC_STRING(Code, 1) GFC_STRING(Extension, 2) GFC_END
GFC_BEGIN(GfcIntegerProperty, GfcProperty) GFC_INT(Val, 3) GFC_END
GFC_BEGIN(GfcDoubleProperty, GfcProperty) GFC_REAL(Val, 3) GFC_END
GFC_BEGIN(GfcBooleanProperty, GfcProperty) GFC_BOOL(Val, 3) GFC_END
GFC_BEGIN(GfcStringProperty, GfcProperty) GFC_STRING(Val, 3) GFC_END
GFC_BEGIN(GfcEntityProperty, GfcProperty) GFC_REF(Val, 3) GFC_END
GFC_BEGIN(GfcGeoProperty, GfcProperty) GFC_REF(Geo, 3) GFC_END

GFC_BEGIN(GfcVector2d, CEntity) GFC_REAL(X, 0) GFC_REAL(Y, 1) GFC_END
GFC_BEGIN(GfcVector3d, CEntity) GFC_REAL(X, 0) GFC_REAL(Y, 1) GFC_REAL(Z, 2) GFC_END
GFC_BEGIN(GfcCoordinates2d, CEntity) GFC_REF(Origin, 0) GFC_REF(X, 1) GFC_REF(Y, 2) GFC_END
GFC_BEGIN(GfcCoordinates3d, CEntity) GFC_REF(Origin, 0) GFC_REF(X, 1) GFC_REF(Y, 2) GFC_REF(Z, 3) GFC_END

GFC_BEGIN(GfcShape, CEntity) GFC_REF(LocalCoordinate, 0) GFC_REF(BoundingBox, 1) GFC_END
GFC_BEGIN(GfcGeometryShape, GfcShape) GFC_REFS(Geos, 2) GFC_END
GFC_BEGIN(GfcSweptAreaSolidShape, GfcShape) GFC_REF(SweptArea, 2) GFC_END
GFC_BEGIN(GfcExtrudedAreaSolidShape, GfcSweptAreaSolidShape) GFC_REF(ExtrudedDirection, 3) GFC_REAL(Len, 4) GFC_END
GFC_BEGIN(GfcExtrudedAreaSolidTaperedShape, GfcExtrudedAreaSolidShape) GFC_REF(EndSweptArea, 5) GFC_END
GFC_BEGIN(GfcRevolvedAreaSolidShape, GfcSweptAreaSolidShape) GFC_REF(Axis, 3) GFC_REAL(Angle, 4) GFC_END
GFC_BEGIN(GfcCompositeCurve2dSweptSolidShape, GfcSweptAreaSolidShape) GFC_REFS(Segments, 3) GFC_END

GFC_BEGIN(GfcSection, CEntity) GFC_END
GFC_BEGIN(GfcArbitrarySection, GfcSection) GFC_REF(Poly, 0) GFC_END
GFC_BEGIN(GfcParameterizedSection, GfcSection) GFC_REF(Position, 0) GFC_END
GFC_BEGIN(GfcRectangleSection, GfcParameterizedSection) GFC_REAL(XLength, 1) GFC_REAL(YLength, 2) GFC_END
GFC_BEGIN(GfcRectangleHollowSection, GfcRectangleSection) GFC_REAL(Thickness, 3) GFC_END
GFC_BEGIN(GfcCircleSection, GfcParameterizedSection) GFC_REAL(Radius, 1) GFC_END
GFC_BEGIN(GfcCircleHollowSection, GfcCircleSection) GFC_REAL(Thickness, 2) GFC_END
GFC_BEGIN(GfcEllipseSection, GfcParameterizedSection) GFC_REAL(SemiAxis1, 1) GFC_REAL(SemiAxis2, 2) GFC_END
GFC_BEGIN(GfcLShapeSection, GfcParameterizedSection)
    GFC_REAL(Depth, 1) GFC_REAL(Width, 2) GFC_REAL(Thickness, 3)
GFC_END
GFC_BEGIN(GfcTShapeSection, GfcParameterizedSection)
    GFC_REAL(Depth, 1) GFC_REAL(Width, 2) GFC_REAL(WebThickness, 3) GFC_REAL(FlangeThickness, 4)
GFC_END

GFC_BEGIN(GfcPolygon, CEntity) GFC_END
GFC_BEGIN(GfcSimplePolygon, GfcPolygon) GFC_REFS(Loops, 0) GFC_END
GFC_BEGIN(GfcCommonPolygon, GfcSimplePolygon) GFC_END
GFC_BEGIN(GfcCommonPolygonEx, GfcPolygon) GFC_REFS(LoopExs, 0) GFC_END
GFC_BEGIN(GfcFace, GfcCommonPolygonEx)
    GFC_REF(Surface, 1) GFC_REF(Box, 2) GFC_BOOL(SameDir, 3) GFC_INT(Index, 4)
GFC_END
GFC_BEGIN(GfcSimpleLoop, CEntity) GFC_REFS(Vertexes, 0) GFC_END

// Arc types of a vertex, in the order of the schema's enumeration.
enum class GfcArcType { AT_LINE, AT_ACS, AT_CS, AT_ACL, AT_CL };

// The third attribute is an enumeration, which none of the macros reads, so its two methods are
// written by hand. They have to be members, because enumAt is protected in CEntity.
GFC_BEGIN(GfcSimpleVertex, CEntity)
    GFC_REF(Point, 0) GFC_REAL(Radius, 1)
    // ArcType: .AT_LINE. to .AT_CL. as 0 to 4; has-false for any other value.
    bool hasArcType() const;
    // Unlike the other getters this one returns -1 for an absent or unknown value, because 0
    // already means AT_LINE. Ask hasArcType before casting the result to GfcArcType.
    int getArcType() const;
GFC_END

GFC_BEGIN(GfcCurve2d, CEntity) GFC_END
GFC_BEGIN(GfcLine2d, GfcCurve2d) GFC_REF(StartPt, 0) GFC_REF(EndPt, 1) GFC_END
GFC_BEGIN(GfcArc2d, GfcCurve2d)
    GFC_REF(CenterPt, 0) GFC_REAL(Radius, 1) GFC_REAL(StartAngle, 2) GFC_REAL(EndAngle, 3) GFC_BOOL(IsClockwise, 4)
GFC_END
GFC_BEGIN(GfcCurve3d, CEntity) GFC_END
GFC_BEGIN(GfcLine3d, GfcCurve3d) GFC_REF(StartPt, 0) GFC_REF(EndPt, 1) GFC_END

// Written with three attributes (CustomPropSet, Faces, Edges) or, in older writers, two.
GFC_BEGIN(GfcBrepBody, CEntity)
    bool hasCustomPropSet() const { return getPropCount() == 3 && hasRef(0); }
    // In the form with two attributes position 0 holds Faces, so the count has to be checked
    // before position 0 is taken for the property set.
    int getCustomPropSet() const { return getPropCount() == 3 ? refAt(0) : 0; }
    // Both lists are found from the end, which serves both forms: with three attributes Faces is
    // at 1 and Edges at 2, with two they are at 0 and 1. Were the count ever below two, the index
    // would turn negative, attribute() would return null and the list would read as empty.
    GFC_REFS(Faces, getPropCount() - 2)
    GFC_REFS(Edges, getPropCount() - 1)
GFC_END

GFC_BEGIN(GfcSurface, CEntity) GFC_END
GFC_BEGIN(GfcPlane, GfcSurface) GFC_REF(Pos, 0) GFC_REF(DirU, 1) GFC_REF(DirV, 2) GFC_END
GFC_BEGIN(GfcCoedgeListEx, CEntity) GFC_REFS(CoedgeExs, 0) GFC_END
GFC_BEGIN(GfcCoedge, CEntity) GFC_REF(Curve, 0) GFC_INT(EdgeIndex, 1) GFC_BOOL(EdgeSameDir, 2) GFC_END
GFC_BEGIN(GfcEdge, CEntity)
    GFC_REF(Curve, 0) GFC_INT(FaceIndex1, 1) GFC_INT(FaceIndex2, 2) GFC_INT(LoopIndex1, 3) GFC_INT(LoopIndex2, 4)
    GFC_INT(CoedgeIndex1, 5) GFC_INT(CoedgeIndex2, 6)
GFC_END

#undef GFC_BEGIN
#undef GFC_END
#undef GFC_REF
#undef GFC_REFS
#undef GFC_INT
#undef GFC_REAL
#undef GFC_BOOL
#undef GFC_STRING

// The reader of the schema; the same as the engine's, under the schema's name.
class CReader : public engine::CReader {
public:
    using engine::CReader::CReader;
};

}  // namespace gfc::classes::x3
