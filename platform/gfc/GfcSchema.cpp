// The class table of the schema: names, supertypes and attribute layouts of the typed classes.
#include "gfc/GfcClasses.h"
#include "gfc/GfcStore.h"

#include <cctype>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <unordered_map>

namespace gfc::detail {

namespace {

using namespace gfc::classes::x3;

// Each class gets its own instance of this function with the one signature of EntityFactory, so
// the parser can build any typed entity through a pointer in the table. The slot comes from
// Store::newSlot and stays the property of the store.
template <class T>
engine::CEntity* makeEntity(void* slot, const Store* store, int number, std::uint16_t type, std::uint16_t count,
                            std::uint32_t first)
{
    // The typed classes add only functions: an entity owns nothing, so its store may release the
    // slots without running destructors.
    static_assert(sizeof(T) == sizeof(engine::CEntity) && sizeof(T) <= Store::kSlotSize &&
                  alignof(T) <= alignof(std::max_align_t));
    // Placement new builds the object in memory the store already owns, so the returned pointer
    // must never be passed to delete.
    return new (slot) T(store, number, type, count, first);
}

struct Own {
    const char16_t* name;
    Decl decl;
};

// Attributes a class adds to its supertype's, in order.
std::vector<Own> ownAttributes(ClassId id)
{
    using D = Decl;
    // The order within each list is the order of the values in the file, since the parser matches
    // them by position. Moving or inserting an entry changes the meaning of every later value and
    // the count the parser compares. With GfcObject as supertype, GfcElement has 2 + 3 = 5
    // attributes, as many as the GFCELEMENT example in GfcParser.h has values.
    switch (id) {
    case ClassId::GfcObject: return {{u"ID", D::String}, {u"Name", D::String}};
    case ClassId::GfcFloor:
        return {{u"Height", D::Real}, {u"StdFloorCount", D::Integer}, {u"StructuralElevation", D::Real},
                {u"StartFloorNo", D::Integer}, {u"Remark", D::String}};
    case ClassId::GfcElement:
        return {{u"EType", D::String}, {u"Representations", D::RefList}, {u"Shapes", D::RefList}};
    case ClassId::GfcElementType: return {{u"EType", D::String}};
    case ClassId::GfcRelationShip: return {{u"Name", D::String}};
    case ClassId::GfcRelAggregates: return {{u"RelatingObject", D::Ref}, {u"RelatedObjects", D::RefList}};
    case ClassId::GfcRelVoidsElement:
        return {{u"RelatedOpeningElement", D::Ref}, {u"RelatingBuildingElement", D::RefList}};
    case ClassId::GfcRelDefinesByProperties:
        return {{u"RelatingPropertySet", D::Ref}, {u"RelatedObjects", D::RefList}};
    case ClassId::GfcRelDefinesByType: return {{u"RelatingType", D::Ref}, {u"RelatingElement", D::RefList}};
    case ClassId::GfcRelCoversBldgElements:
        return {{u"RelatingBuildingElement", D::Ref}, {u"RelatedCoverings", D::RefList}};
    case ClassId::GfcRelConnectsElements:
        return {{u"RelatingElement", D::Ref}, {u"RelatedElement", D::Ref}, {u"ConnectionGeometry", D::Ref}};
    case ClassId::GfcPropertySet: return {{u"Name", D::String}, {u"HasProperties", D::RefList}};
    case ClassId::GfcProperty: return {{u"Name", D::String}, {u"Code", D::String}, {u"Extension", D::String}};
    // The Real and RealList declarations steer the parser: a whole number stays an Integer here,
    // while the same text for the Val of GfcDoubleProperty is turned into a Double.
    case ClassId::GfcIntegerProperty: return {{u"Val", D::Integer}};
    case ClassId::GfcDoubleProperty: return {{u"Val", D::Real}};
    case ClassId::GfcBooleanProperty: return {{u"Val", D::Boolean}};
    case ClassId::GfcStringProperty: return {{u"Val", D::String}};
    case ClassId::GfcEntityProperty: return {{u"Val", D::Ref}};
    case ClassId::GfcGeoProperty: return {{u"Geo", D::Ref}};
    case ClassId::GfcVector2d: return {{u"X", D::Real}, {u"Y", D::Real}};
    case ClassId::GfcVector3d: return {{u"X", D::Real}, {u"Y", D::Real}, {u"Z", D::Real}};
    case ClassId::GfcCoordinates2d: return {{u"Origin", D::Ref}, {u"X", D::Ref}, {u"Y", D::Ref}};
    case ClassId::GfcCoordinates3d: return {{u"Origin", D::Ref}, {u"X", D::Ref}, {u"Y", D::Ref}, {u"Z", D::Ref}};
    case ClassId::GfcShape: return {{u"LocalCoordinate", D::Ref}, {u"BoundingBox", D::Ref}};
    case ClassId::GfcGeometryShape: return {{u"Geos", D::RefList}};
    case ClassId::GfcSweptAreaSolidShape: return {{u"SweptArea", D::Ref}};
    case ClassId::GfcExtrudedAreaSolidShape: return {{u"ExtrudedDirection", D::Ref}, {u"Len", D::Real}};
    case ClassId::GfcExtrudedAreaSolidTaperedShape: return {{u"EndSweptArea", D::Ref}};
    case ClassId::GfcRevolvedAreaSolidShape: return {{u"Axis", D::Ref}, {u"Angle", D::Real}};
    case ClassId::GfcCompositeCurve2dSweptSolidShape: return {{u"Segments", D::RefList}};
    case ClassId::GfcArbitrarySection: return {{u"Poly", D::Ref}};
    case ClassId::GfcParameterizedSection: return {{u"Position", D::Ref}};
    case ClassId::GfcRectangleSection: return {{u"XLength", D::Real}, {u"YLength", D::Real}};
    case ClassId::GfcRectangleHollowSection: return {{u"Thickness", D::Real}};
    case ClassId::GfcCircleSection: return {{u"Radius", D::Real}};
    case ClassId::GfcCircleHollowSection: return {{u"Thickness", D::Real}};
    case ClassId::GfcEllipseSection: return {{u"SemiAxis1", D::Real}, {u"SemiAxis2", D::Real}};
    case ClassId::GfcLShapeSection: return {{u"Depth", D::Real}, {u"Width", D::Real}, {u"Thickness", D::Real}};
    case ClassId::GfcTShapeSection:
        return {{u"Depth", D::Real}, {u"Width", D::Real}, {u"WebThickness", D::Real}, {u"FlangeThickness", D::Real}};
    case ClassId::GfcSimplePolygon: return {{u"Loops", D::RefList}};
    case ClassId::GfcCommonPolygonEx: return {{u"LoopExs", D::RefList}};
    case ClassId::GfcFace:
        return {{u"Surface", D::Ref}, {u"Box", D::Ref}, {u"SameDir", D::Boolean}, {u"Index", D::Integer}};
    case ClassId::GfcSimpleLoop: return {{u"Vertexes", D::RefList}};
    case ClassId::GfcSimpleVertex: return {{u"Point", D::Ref}, {u"Radius", D::Real}, {u"ArcType", D::Enum}};
    case ClassId::GfcLine2d:
    case ClassId::GfcLine3d: return {{u"StartPt", D::Ref}, {u"EndPt", D::Ref}};
    case ClassId::GfcArc2d:
        return {{u"CenterPt", D::Ref}, {u"Radius", D::Real}, {u"StartAngle", D::Real}, {u"EndAngle", D::Real},
                {u"IsClockwise", D::Boolean}};
    case ClassId::GfcBrepBody:
        return {{u"CustomPropSet", D::Ref}, {u"Faces", D::RefList}, {u"Edges", D::RefList}};
    case ClassId::GfcPlane:
        // Any sets no expectation on the value, so the parser stores the two ranges just as they
        // are written.
        return {{u"Pos", D::Ref}, {u"DirU", D::Ref}, {u"DirV", D::Ref}, {u"RangeU", D::Any}, {u"RangeV", D::Any}};
    case ClassId::GfcCoedgeListEx: return {{u"CoedgeExs", D::RefList}};
    case ClassId::GfcCoedge: return {{u"Curve", D::Ref}, {u"EdgeIndex", D::Integer}, {u"EdgeSameDir", D::Boolean}};
    case ClassId::GfcEdge:
        return {{u"Curve", D::Ref},        {u"FaceIndex1", D::Integer},   {u"FaceIndex2", D::Integer},
                {u"LoopIndex1", D::Integer}, {u"LoopIndex2", D::Integer}, {u"CoedgeIndex1", D::Integer},
                {u"CoedgeIndex2", D::Integer}};
    // A class without an entry adds nothing of its own and has exactly the attributes of its
    // supertype.
    default: return {};
    }
}

// Builds the table in one pass over the class list. Each row starts as a copy of its supertype's
// attributes and ancestors and then adds its own, so a supertype must stand before its subclasses.
std::vector<ClassDesc> buildTable()
{
    std::vector<ClassDesc> table;
    // parent is used as an index into the table although it is made from a ClassId. This holds
    // only while the classes are added in the order of their ids, with no gap.
    const auto add = [&](ClassId id, const char* name, int parent, EntityFactory make) {
        ClassDesc d;
        d.className = name;
        // The parser looks names up in upper case, so this spelling has to agree with its own
        // upper function. The cast to unsigned char is needed because toupper is undefined for
        // negative values.
        for (const char* c = name; *c; ++c)
            d.upperName += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        d.parent = parent;
        if (parent >= 0) {
            d.attrs = table[static_cast<std::size_t>(parent)].attrs;
            d.ancestors = table[static_cast<std::size_t>(parent)].ancestors;
        }
        for (const Own& own : ownAttributes(id))
            d.attrs.push_back({own.name, own.decl});
        // One bit for each class, its own included, so a subclass test is a single mask test. A
        // class with id 5 under a root with id 0 has bits 0 and 5 set. The ids must stay below 64,
        // as a wider shift is undefined.
        d.ancestors |= std::uint64_t{1} << static_cast<unsigned>(id);
        d.make = make;
        // Lets the parser accept this class with two values as well as with the full list. The
        // values then belong to the last two attributes, Faces and Edges, and CustomPropSet is
        // left out.
        if (id == ClassId::GfcBrepBody)
            d.altCount = 2;
        table.push_back(std::move(d));
    };
    // The root has no row in the table; -1 makes add skip the inheritance step.
    constexpr int CEntityId = -1;
// For GfcFloor with parent GfcObject this becomes add(ClassId::GfcFloor, "GfcFloor", GfcObjectId,
// &makeEntity<GfcFloor>). The pasted name must exist, so a class that becomes a parent for the
// first time needs a constant below.
#define GFC_TABLE_ENTRY(Cls, Parent) add(ClassId::Cls, #Cls, Parent##Id, &makeEntity<Cls>);
    constexpr int GfcObjectId = static_cast<int>(ClassId::GfcObject);
    constexpr int GfcRelationShipId = static_cast<int>(ClassId::GfcRelationShip);
    constexpr int GfcPropertyId = static_cast<int>(ClassId::GfcProperty);
    constexpr int GfcShapeId = static_cast<int>(ClassId::GfcShape);
    constexpr int GfcSweptAreaSolidShapeId = static_cast<int>(ClassId::GfcSweptAreaSolidShape);
    constexpr int GfcExtrudedAreaSolidShapeId = static_cast<int>(ClassId::GfcExtrudedAreaSolidShape);
    constexpr int GfcSectionId = static_cast<int>(ClassId::GfcSection);
    constexpr int GfcParameterizedSectionId = static_cast<int>(ClassId::GfcParameterizedSection);
    constexpr int GfcRectangleSectionId = static_cast<int>(ClassId::GfcRectangleSection);
    constexpr int GfcCircleSectionId = static_cast<int>(ClassId::GfcCircleSection);
    constexpr int GfcPolygonId = static_cast<int>(ClassId::GfcPolygon);
    constexpr int GfcSimplePolygonId = static_cast<int>(ClassId::GfcSimplePolygon);
    constexpr int GfcCommonPolygonExId = static_cast<int>(ClassId::GfcCommonPolygonEx);
    constexpr int GfcCurve2dId = static_cast<int>(ClassId::GfcCurve2d);
    constexpr int GfcCurve3dId = static_cast<int>(ClassId::GfcCurve3d);
    constexpr int GfcSurfaceId = static_cast<int>(ClassId::GfcSurface);
    GFC_CLASS_LIST(GFC_TABLE_ENTRY)
#undef GFC_TABLE_ENTRY
    return table;
}

}  // namespace

// Entities own nothing (a pointer to this store and numbers): their slots are released with the
// chunks, without a destructor call per entity.
Store::~Store() = default;

void* Store::newSlot()
{
    // True at the start, when both sides are 0, and again each time the last chunk is full.
    // Existing chunks never move when one is added, so pointers to earlier entities stay valid.
    if (entityCount == chunks.size() * kChunkSlots)
        chunks.push_back(std::make_unique<std::byte[]>(kChunkSlots * kSlotSize));
    // With chunks of 4 slots, an entityCount of 5 would give slot 1 of the second chunk. The slot
    // is raw memory, and asking twice without raising entityCount returns the same one.
    return chunks.back().get() + (entityCount % kChunkSlots) * kSlotSize;
}

const std::vector<ClassDesc>& classTable()
{
    // Built on the first call, once even with several threads, and constant from then on.
    // References to its rows and positions in it can therefore be kept.
    static const std::vector<ClassDesc> table = buildTable();
    return table;
}

// Expects the name in upper case, since the comparison is exact: GFCFLOOR is found, GfcFloor is
// not. The result is an index into classTable(), or -1 for an unknown name.
int findClass(std::string_view upperName)
{
    // The keys are views of the upperName strings in the class table. They stay valid because the
    // table never changes, and because it is completed before this index it is also destroyed
    // after it.
    static const std::unordered_map<std::string_view, int> index = [] {
        std::unordered_map<std::string_view, int> m;
        const auto& table = classTable();
        for (std::size_t i = 0; i < table.size(); ++i)
            m.emplace(table[i].upperName, static_cast<int>(i));
        return m;
    }();
    const auto it = index.find(upperName);
    return it == index.end() ? -1 : it->second;
}

// Gives functions that return a name by reference something to refer to when there is none; a
// local string would be gone on return.
const std::u16string& emptyName()
{
    static const std::u16string empty;
    return empty;
}

std::u16string_view declName(Decl decl)
{
    // There is no default case, so a compiler can warn when a new Decl is left out. Any has no
    // name of its own and ends in the empty text below. The views refer to literals and stay valid
    // for the whole run.
    switch (decl) {
    case Decl::Integer: return u"INTEGER";
    case Decl::Real: return u"REAL";
    case Decl::String: return u"STRING";
    case Decl::Boolean: return u"BOOLEAN";
    case Decl::Enum: return u"ENUMERATION";
    case Decl::Ref: return u"ENTITY";
    case Decl::RefList: return u"LIST OF ENTITY";
    case Decl::RealList: return u"LIST OF REAL";
    case Decl::Any: break;
    }
    return u"";
}

}  // namespace gfc::detail
