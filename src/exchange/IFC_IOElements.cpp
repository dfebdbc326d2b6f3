/*
 * Turns building members into IFC elements: each export function creates the entity, relates it to
 * its parent, gives it a placement and a name, and then hangs on a body and, for some kinds, bars
 * as the option bits allow. Built members take placement and mesh from the model; recognised ones
 * stand at a height worked out from storey and member sizes, with their outline extruded upward.
 * Both kinds of body end in makeMeshShape, which writes a closed shell from a corrected copy of
 * the mesh. Entities go through addEntity into the calling task's list, so creation order is file
 * order. An element's placement must exist before its bars or parts, which are placed relative to
 * it.
 */
#include "exchange/IFC_IO.h"

#include <algorithm>
#include <cmath>
#include <ifcpp/IFC4/include/IfcBeam.h>
#include <ifcpp/IFC4/include/IfcBeamTypeEnum.h>
#include <ifcpp/IFC4/include/IfcBuildingElementPart.h>
#include <ifcpp/IFC4/include/IfcBuildingElementPartTypeEnum.h>
#include <ifcpp/IFC4/include/IfcBuildingStorey.h>
#include <ifcpp/IFC4/include/IfcCartesianPoint.h>
#include <ifcpp/IFC4/include/IfcClosedShell.h>
#include <ifcpp/IFC4/include/IfcColumn.h>
#include <ifcpp/IFC4/include/IfcColumnTypeEnum.h>
#include <ifcpp/IFC4/include/IfcFace.h>
#include <ifcpp/IFC4/include/IfcFacetedBrep.h>
#include <ifcpp/IFC4/include/IfcLabel.h>
#include <ifcpp/IFC4/include/IfcLocalPlacement.h>
#include <ifcpp/IFC4/include/IfcProductDefinitionShape.h>
#include <ifcpp/IFC4/include/IfcShapeRepresentation.h>
#include <ifcpp/IFC4/include/IfcSlab.h>
#include <ifcpp/IFC4/include/IfcSlabTypeEnum.h>
#include <ifcpp/IFC4/include/IfcStair.h>
#include <ifcpp/IFC4/include/IfcStairFlight.h>
#include <ifcpp/IFC4/include/IfcStairFlightTypeEnum.h>
#include <ifcpp/IFC4/include/IfcStairTypeEnum.h>
#include <ifcpp/IFC4/include/IfcWall.h>
#include <ifcpp/IFC4/include/IfcWallTypeEnum.h>

#include "beam/Beam2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "column/Column2.h"
#include "exchange/IfcEntitySink.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/Utf8Text.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "model/Wall.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {

namespace {

// A nonzero layerColours is the one mark of a precast member here; passesPrecastFilter gets this
// answer for members and slab panels alike.
bool isPrecastMember(const BaseObject& member) { return member.layerColours != 0; }

// The storey's own elements are contained in it (one relation per storey at the finish); parts
// of an element are aggregated under it.
void relateElement(IFC_IO& io, const std::shared_ptr<IfcObjectDefinition>& parent,
                   const std::shared_ptr<IfcProduct>& element)
{
    // The sink belongs to the calling task, so elements collected here need no lock against other
    // members' tasks.
    IfcEntitySink* sink = IfcEntitySink::current();
    // Both conditions count: without a sink even a storey's element is aggregated at once, and
    // with a sink a slab panel still is, because its parent is a slab and not a storey.
    if (sink && std::dynamic_pointer_cast<IfcBuildingStorey>(parent))
        sink->contained.push_back(element);
    else
        io.createAggregation(parent, element);
}

// Entity, relation, placement from the member's local transform.
template <class Entity>
std::shared_ptr<Entity> beginElement(IFC_IO& io, const BaseObject& member,
                                     const std::shared_ptr<IfcObjectDefinition>& parent,
                                     const std::shared_ptr<IfcLocalPlacement>& parentPlacement)
{
    // Template argument decides the IFC class; the caller adds type, name and representation to
    // the returned entity afterwards.
    auto element = std::make_shared<Entity>();
    // Ids are given in list order, so the element comes before the entities added for it later,
    // such as its body and bars.
    io.addEntity(element);
    relateElement(io, parent, element);
    // The rotated unit X and Z axes describe the whole orientation, as IFC derives Y from them. No
    // rotation gives (1,0,0) and (0,0,1); a quarter turn about Y gives (0,0,-1) and (1,0,0).
    const VORN::Quaternion q = member.getOrientation();
    element->m_ObjectPlacement = io.createLocalPlacement(member.getPosition(), q * VORN::Vector3(1, 0, 0),
                                                         q * VORN::Vector3(0, 0, 1), parentPlacement);
    return element;
}

// The storey comes first in the text although it is second in the pair: prefix "梁-" with number
// {3, 12} gives "梁-12F-3", the third beam of storey 12.
std::string memberNumbering(const char* prefix, IfcNumbering number)
{
    return std::string(prefix) + std::to_string(number.second) + "F-" + std::to_string(number.first);
}

}  // namespace

std::vector<std::pair<RebarBatch*, std::u16string>> slabPanelBarGroups(subPlate& panel, bool counted)
{
    // The X texts name the groups that run along the world X direction.
    const VORN::Vector3 d = panel.getWorldXAxis();
    // The panel's own X axis counts as running along world Z once its Z share is the larger one:
    // (0.2, 0, 0.98) swaps the texts, so rxBars is written as "Y底筋". At exactly 45 degrees the
    // comparison fails and the names stay unswapped.
    const bool swapped = std::fabs(d.z) > std::fabs(d.x);
    // Pointers go in as they are, null included, so whoever walks the list must cope with a
    // missing group. The order must stay the same as in slabPanelCountedGroups.
    std::vector<std::pair<RebarBatch*, std::u16string>> groups = {
        {panel.rxBars, swapped ? u"Y底筋" : u"X底筋"},      {panel.rzBars, swapped ? u"X底筋" : u"Y底筋"},
        {panel.cxBars, swapped ? u"Y加强筋" : u"X加强筋"}, {panel.czBars, swapped ? u"X加强筋" : u"Y加强筋"},
        {panel.ccBars, u"柱切角加强筋"},                    {panel.regionBars, u"墙下补强筋"},
        {panel.trusses, u"桁架筋"},                        {panel.edgeStiffenerBars, u"自由钢筋"}};
    // The size estimate leaves the additional lifting rings out.
    if (!counted)
        groups.emplace_back(panel.liftPointBars, u"附加吊环");
    // Without an effective setting the lifting rings are left out, just as when createHandRings is
    // off, even if the panel holds such a group.
    const auto setting = panel.effectivePlateSetting();
    if (setting && setting->createHandRings)
        groups.emplace_back(panel.liftingBars, u"吊环");
    return groups;
}

// Returns a fixed array and builds no texts, which spares the estimate the string work of
// slabPanelBarGroups for each panel. A group added to one of the two functions belongs in the
// other as well, or estimate and file drift apart.
std::array<RebarBatch*, 9> slabPanelCountedGroups(const subPlate& panel)
{
    // The X and Y texts only swap names, never groups, so the world axis is not needed here.
    std::array<RebarBatch*, 9> groups = {panel.rxBars,   panel.rzBars,     panel.cxBars,
                                         panel.czBars,   panel.ccBars,     panel.regionBars,
                                         panel.trusses,  panel.edgeStiffenerBars, nullptr};
    if (panel.liftingBars) {
        const auto setting = panel.effectivePlateSetting();
        // Index 8 is the last place, after the eight fixed groups, which is where
        // slabPanelBarGroups puts the rings when counted is true.
        if (setting && setting->createHandRings)
            groups[8] = panel.liftingBars;
    }
    return groups;
}

bool IFC_IO::passesPrecastFilter(bool precast) const
{
    // Without either bit the whole model is exported (the members built from its outlines).
    if (!(options & (kPrecast | kCastInPlace)))
        return true;
    // Each half lets a member through if its bit is set or the member is of the other sort. With
    // kPrecast alone a precast member passes both halves, while a cast one fails the second; with
    // both bits set everything passes.
    return ((options & kPrecast) || !precast) && ((options & kCastInPlace) || precast);
}

std::shared_ptr<IfcProductDefinitionShape> IFC_IO::makeMeshShape(const MoveableMesh* mesh)
{
    // Checked before the first addEntity, so a member without geometry leaves no empty shape or
    // shell behind in the file; the caller's element then simply has no representation.
    if (!mesh || !mesh->positions || mesh->positions->empty())
        return nullptr;
    // The chain runs from product shape to representation to brep to shell, and the faces are hung
    // on the shell below. Each link is both referenced by its owner and passed to addEntity:
    // without the second step the file would refer to an entity it does not list.
    auto shape = std::make_shared<IfcProductDefinitionShape>();
    addEntity(shape);
    auto body = std::make_shared<IfcShapeRepresentation>();
    // Labels are IFC types and not entities: they are written inside the line of their owner and
    // so are not passed to addEntity.
    body->m_RepresentationIdentifier = std::make_shared<IfcLabel>(L"Body");
    body->m_RepresentationType = std::make_shared<IfcLabel>(L"BRep");
    addEntity(body);
    shape->m_Representations.push_back(body);
    auto brep = std::make_shared<IfcFacetedBrep>();
    addEntity(brep);
    body->m_Items.push_back(brep);
    auto shell = std::make_shared<IfcClosedShell>();
    addEntity(shell);
    brep->m_Outer = shell;
    // A closed shell must be one: each position one point, every face turned outward and each
    // hole running against its face. The member's mesh is not changed.
    MoveableMesh solid;
    // The correction moves, splits and turns polygons, so it works on a copy; the model's mesh is
    // const here and may be used for further storey copies.
    solid.assign(*mesh);
    // The return value is a number of pieces, but the body is counted once however many it has.
    // Member tasks may get here at the same time, hence the atomic; relaxed order is enough for a
    // plain tally.
    if (orientShellForExport(solid) > 0)
        undecidedBodies.fetch_add(1, std::memory_order_relaxed);
    // Must be read after orientShellForExport: welding can change the positions, and the polygons
    // of solid index the corrected list, not the one of the original mesh.
    const std::vector<VORN::Vector3> positions(solid.positions->begin(), solid.positions->end());
    // One point entity per position, shared by all faces that use it, so neighbouring faces meet
    // in the same points as a closed shell demands.
    const IfcPointList points = createCartesianPoints(positions);
    // A polygon for which no face comes back is left out, so the shell holds no null entry.
    for (const PolygonData& polygon : *solid.polygons)
        if (auto face = createPolygonFace(points, polygon))
            shell->m_CfsFaces.push_back(face);
    // A box of no extent in one direction is not a box: left out (a flat mesh).
    VORN::Aabb box;
    // Starting from the first position and not from zero keeps the origin out of the box: corners
    // with x from 5 to 7 give 5 to 7, not 0 to 7.
    VORN::Vector3 lo = positions.front(), hi = positions.front();
    for (const VORN::Vector3& p : positions) {
        lo.makeFloor(p);
        hi.makeCeil(p);
    }
    box.setExtents(lo, hi);
    const VORN::Vector3 half = box.getHalfSize();
    // All three half sizes must be positive: a 4 by 3 mesh of no height has half.y = 0 and keeps
    // just its "Body" representation.
    if (half.x > 0 && half.y > 0 && half.z > 0)
        shape->m_Representations.push_back(createBoundingBoxRepresentation(box));
    return shape;
}

void IFC_IO::exportBeam(Beam2* beam, IfcNumbering number, const std::shared_ptr<IfcObjectDefinition>& parent,
                        const std::shared_ptr<IfcLocalPlacement>& placement, bool firstCopy)
{
    // The filter comes before beginElement, so a rejected beam leaves neither an entity nor a
    // relation nor a place in the storey's containment.
    if (!beam || !passesPrecastFilter(isPrecastMember(*beam)))
        return;
    auto element = beginElement<IfcBeam>(*this, *beam, parent, placement);
    element->m_PredefinedType = std::make_shared<IfcBeamTypeEnum>(IfcBeamTypeEnum::ENUM_BEAM);
    // A beam with a qualified name "KL1" becomes "梁-KL1"; without one the number serves, so {3,
    // 12} gives "梁-12F-3".
    const std::string qualified = makeQualifiedName(*beam, false);
    element->m_Name = std::make_shared<IfcLabel>(
        toIfcText(qualified.empty() ? memberNumbering("梁-", number) : "梁-" + qualified));
    // On later storey copies the element, its name and its placement are still written; just the
    // body depends on kBodiesOnCopies.
    if ((options & kBeamBodies) && (firstCopy || (options & kBodiesOnCopies)))
        element->m_Representation = makeMeshShape(beam->mesh ? beam->mesh.get() : beam->bodyMesh.get());
    // Tested apart from the body, so bars can be written without concrete. The default options
    // hold kBodiesOnCopies but not kBarsOnCopies: later copies then show bodies without bars.
    if ((options & kBeamBars) && (firstCopy || (options & kBarsOnCopies))) {
        // The static cast holds because beginElement fills m_ObjectPlacement from
        // createLocalPlacement, which returns an IfcLocalPlacement. Bars are placed under it, so
        // their coordinates stay those of the beam.
        auto placementOf = std::static_pointer_cast<IfcLocalPlacement>(element->m_ObjectPlacement);
        // The array order is the order in which the groups are written; the texts name the groups
        // in the file.
        const std::pair<BeamBarSlot, const char16_t*> groups[] = {
            {BeamBarSlot::BottomBars, u"纵筋"},  {BeamBarSlot::SideBars, u"扭筋/构造筋"}, {BeamBarSlot::ShroudWires, u"拉筋"},
            {BeamBarSlot::Hoops, u"箍筋"},       {BeamBarSlot::ErectionBars, u"架立筋"}, {BeamBarSlot::LiftingRings, u"吊环"}};
        for (const auto& [slot, text] : groups)
            exportRebarBatch(beam->barSlot(slot), text, element, placementOf);
    }
}

void IFC_IO::exportWall(Wall* wall, IfcNumbering number, const std::shared_ptr<IfcObjectDefinition>& parent,
                        const std::shared_ptr<IfcLocalPlacement>& placement, bool firstCopy)
{
    if (!wall || !passesPrecastFilter(isPrecastMember(*wall)))
        return;
    auto element = beginElement<IfcWall>(*this, *wall, parent, placement);
    element->m_PredefinedType = std::make_shared<IfcWallTypeEnum>(IfcWallTypeEnum::ENUM_SHEAR);
    element->m_Name = std::make_shared<IfcLabel>(toIfcText(memberNumbering("剪力墙-", number)));
    // A wall of this type gets a body but no bars; kWallBars takes effect in exportPrecastWall
    // and, through anyBarsAsked, for stairs.
    if ((options & kWallBodies) && (firstCopy || (options & kBodiesOnCopies)))
        element->m_Representation = makeMeshShape(wall->mesh.get());
}

void IFC_IO::exportColumn(Column2* column, IfcNumbering number, const std::shared_ptr<IfcObjectDefinition>& parent,
                          const std::shared_ptr<IfcLocalPlacement>& placement, bool firstCopy)
{
    if (!column || !passesPrecastFilter(isPrecastMember(*column)))
        return;
    auto element = beginElement<IfcColumn>(*this, *column, parent, placement);
    element->m_PredefinedType = std::make_shared<IfcColumnTypeEnum>(IfcColumnTypeEnum::ENUM_COLUMN);
    element->m_Name = std::make_shared<IfcLabel>(toIfcText(memberNumbering("柱-", number)));
    if ((options & kColumnBodies) && (firstCopy || (options & kBodiesOnCopies)))
        element->m_Representation = makeMeshShape(column->mesh.get());
    if ((options & kColumnBars) && (firstCopy || (options & kBarsOnCopies))) {
        auto placementOf = std::static_pointer_cast<IfcLocalPlacement>(element->m_ObjectPlacement);
        // Hoops and AddedHoops are separate slots of the column but carry the same text, so the
        // file does not tell them apart by name.
        const std::pair<ColumnBarSlot, const char16_t*> groups[] = {
            {ColumnBarSlot::VerticalCornerBars, u"纵筋"}, {ColumnBarSlot::VerticalBSideBars, u"B面纵筋"},
            {ColumnBarSlot::VerticalHSideBars, u"H面纵筋"}, {ColumnBarSlot::Hoops, u"箍筋"},
            {ColumnBarSlot::AddedHoops, u"箍筋"},         {ColumnBarSlot::LiftingRings, u"吊环"}};
        for (const auto& [slot, text] : groups)
            exportRebarBatch(column->barSlot(slot), text, element, placementOf);
    }
}

void IFC_IO::exportSlab(Plate* slab, IfcNumbering number, const std::shared_ptr<IfcObjectDefinition>& parent,
                        const std::shared_ptr<IfcLocalPlacement>& placement, bool firstCopy)
{
    // A slab rejected here takes its panels with it, because they are reached through exportSlab;
    // a panel of an accepted slab is still tested on its own.
    if (!slab || !passesPrecastFilter(isPrecastMember(*slab)))
        return;
    auto element = beginElement<IfcSlab>(*this, *slab, parent, placement);
    element->m_PredefinedType = std::make_shared<IfcSlabTypeEnum>(IfcSlabTypeEnum::ENUM_FLOOR);
    const std::string name = memberNumbering("板-", number);
    element->m_Name = std::make_shared<IfcLabel>(toIfcText(name));
    const std::vector<subPlate*> panels = slab->childrenListOf<subPlate>();
    // A slab cut into panels gets no body itself: the panels carry the concrete, and a second body
    // would fill the same space twice.
    if (!panels.empty()) {
        // For number {1, 3} the slab is "板-3F-1" and the prefix "切分板-3F-1"; the first panel
        // without a name of its own becomes "切分板-3F-1-0", since panel indices start at 0.
        const std::u16string prefix = fromUtf8("切分" + name);
        auto slabPlacement = std::static_pointer_cast<IfcLocalPlacement>(element->m_ObjectPlacement);
        for (size_t i = 0; i < panels.size(); ++i)
            exportSlabPanel(panels[i], prefix, int32_t(i), element, slabPlacement, firstCopy);
        return;
    }
    if ((options & kSlabBodies) && (firstCopy || (options & kBodiesOnCopies)))
        element->m_Representation = makeMeshShape(slab->mesh.get());
}

void IFC_IO::exportSlabPanel(subPlate* panel, const std::u16string& prefix, int32_t index,
                             const std::shared_ptr<IfcObjectDefinition>& parent,
                             const std::shared_ptr<IfcLocalPlacement>& placement, bool firstCopy)
{
    // Returning here leaves a gap in the numbering: the index is the panel's place in the slab's
    // list, not a count of the panels written.
    if (!panel || !passesPrecastFilter(isPrecastMember(*panel)))
        return;
    auto element = beginElement<IfcSlab>(*this, *panel, parent, placement);
    // A panel is a part of its floor slab, not a foundation slab.
    element->m_PredefinedType = std::make_shared<IfcSlabTypeEnum>(IfcSlabTypeEnum::ENUM_FLOOR);
    const std::string qualified = makeQualifiedName(*panel, false);
    element->m_Name = std::make_shared<IfcLabel>(
        toIfcText(prefix + u"-" + fromUtf8(qualified.empty() ? std::to_string(index) : qualified)));
    if ((options & kSlabBodies) && (firstCopy || (options & kBodiesOnCopies)))
        element->m_Representation = makeMeshShape(panel->mesh.get());
    if ((options & kSlabBars) && (firstCopy || (options & kBarsOnCopies))) {
        auto placementOf = std::static_pointer_cast<IfcLocalPlacement>(element->m_ObjectPlacement);
        // Passing false includes the additional lifting rings, which the size estimate leaves out.
        for (const auto& [group, text] : slabPanelBarGroups(*panel, false))
            exportRebarBatch(group, text, element, placementOf);
    }
}

// ---- recognised members ------------------------------------------------------------------------

namespace {

// Element, relation to the parent, placement at (0, offset, 0) with the parent's axes.
template <class Entity>
std::shared_ptr<Entity> beginRecognisedElement(IFC_IO& io, float offset,
                                               const std::shared_ptr<IfcObjectDefinition>& parent,
                                               const std::shared_ptr<IfcLocalPlacement>& parentPlacement)
{
    auto element = std::make_shared<Entity>();
    io.addEntity(element);
    relateElement(io, parent, element);
    // Y is the vertical axis, so the offset lifts the element's origin above the parent's. The
    // outline keeps its plan coordinates, which is why X and Z stay 0.
    element->m_ObjectPlacement = io.createLocalPlacement(VORN::Vector3(0, offset, 0), VORN::Vector3(1, 0, 0),
                                                         VORN::Vector3(0, 0, 1), parentPlacement);
    return element;
}

// Without a floor layer walls and columns take 0.65, beams and slabs 3.
float recognisedStoreyHeight(const FloorLayer* floor, bool wallOrColumn)
{
    // With a floor its storey height serves all kinds, and wallOrColumn has no effect.
    if (floor)
        return floor->storeyHeight;
    return wallOrColumn ? 0.65f : 3.0f;
}

}  // namespace

IfcRecognisedBeamSize recognisedBeamSize(const SearchResult& result)
{
    if (result.name.empty())
        return {};
    const std::shared_ptr<Beam2D_Data> record = getBeam2DData(result.name);
    // The model beam wins over the type record. The shared pointer declared in the condition keeps
    // the model alive while the raw beam pointer is read; a model that is not a Beam2 falls
    // through to the record.
    if (const std::shared_ptr<BaseObject> model = result.findBeamModel())
        if (auto* beam = dynamic_cast<Beam2*>(model.get()))
            return {beam->resolveAutoDrawingValue(), beam->resolveOffset_y()};
    if (record)
        return {record->height, record->offset_y};
    return {};
}

float recognisedSlabThickness(const FloorLayer* floor)
{
    if (!floor)
        return 0.65f;
    std::shared_ptr<plateSetting> setting = floor->ownSlabSettings;
    // The floor's own settings replace the project default as a whole; the two are not mixed value
    // by value.
    if (!setting)
        setting = projectDefaultPlateSetting();
    // A panel of 0.06 with a topping of 0.07 gives 0.13; if the project has no default either,
    // 0.65 applies.
    return setting ? setting->panelThickness + setting->toppingThickness : 0.65f;
}

std::shared_ptr<IfcProductDefinitionShape> IFC_IO::makeOutlineExtrusionShape(const SearchResult* result, float height)
{
    if (!result)
        return nullptr;
    const VORN::FastArray<VORN::Vector3>& outline = result->outline();
    // Two points enclose no area. The caller has already created its element by then, so the
    // member stays in the file without a body.
    if (outline.size() < 3)
        return nullptr;
    MultiLine profile;
    for (const VORN::Vector3& p : outline)
        profile.addPoint(p);
    // Each outline has to be closed before the points of the next one are added, or the two would
    // run together into a single line.
    profile.closeCurrentLine(true);
    // Linked results but recognised walls of the first kind add their recognised outlines.
    for (const auto& linked : result->linkedResults()) {
        // The null test must come first, as the other two read the linked result.
        if (!linked || linked->kind == 2 || linked->recognisedOutline.size() == 0)
            continue;
        for (const VORN::Vector3& p : linked->recognisedOutline)
            profile.addPoint(p);
        profile.closeCurrentLine(true);
    }
    // The path climbs from 0 to height, so the element's origin is the underside of the body; the
    // callers choose their offsets accordingly.
    MultiLine path;
    path.addPoint(VORN::Vector3(0, 0, 0));
    path.addPoint(VORN::Vector3(0, height, 0));
    // The unique_ptr frees the temporary mesh on return, which is fine because makeMeshShape works
    // on a copy and keeps no pointer to it. A null mesh ends as an empty shape.
    const std::unique_ptr<MoveableMesh> mesh(buildExtrudedMesh(&profile, path, 3, false, 24));
    return makeMeshShape(mesh.get());
}

void IFC_IO::exportRecognizedBeam(SearchResult* result, IfcNumbering number,
                                  const std::shared_ptr<IfcObjectDefinition>& parent,
                                  const std::shared_ptr<IfcLocalPlacement>& placement, const FloorLayer* floor)
{
    if (!result || result->hidden)
        return;
    const IfcRecognisedBeamSize size = recognisedBeamSize(*result);
    const float storey = recognisedStoreyHeight(floor, false);
    // The underside is what gets placed: storey 3, height 0.65 and offset 0 give 2.35, so the top
    // meets the storey height. An offset of -0.05 moves underside and top down to 2.30 and 2.95.
    auto element = beginRecognisedElement<IfcBeam>(*this, storey - size.height + size.offset, parent, placement);
    element->m_PredefinedType = std::make_shared<IfcBeamTypeEnum>(IfcBeamTypeEnum::ENUM_BEAM);
    element->m_Name = std::make_shared<IfcLabel>(toIfcText(memberNumbering("梁-", number)));
    element->m_Representation = makeOutlineExtrusionShape(result, size.height);
}

void IFC_IO::exportRecognizedWall(SearchResult* result, IfcNumbering number,
                                  const std::shared_ptr<IfcObjectDefinition>& parent,
                                  const std::shared_ptr<IfcLocalPlacement>& placement, const FloorLayer* floor)
{
    if (!result || result->hidden)
        return;
    // Walls start at the foot of the storey and run through its full height: a storey of 2.9 gives
    // a body from 0 to 2.9.
    auto element = beginRecognisedElement<IfcWall>(*this, 0.0f, parent, placement);
    element->m_PredefinedType = std::make_shared<IfcWallTypeEnum>(IfcWallTypeEnum::ENUM_SHEAR);
    element->m_Name = std::make_shared<IfcLabel>(toIfcText(memberNumbering("剪力墙-", number)));
    element->m_Representation = makeOutlineExtrusionShape(result, recognisedStoreyHeight(floor, true));
}

void IFC_IO::exportRecognizedColumn(SearchResult* result, IfcNumbering number,
                                    const std::shared_ptr<IfcObjectDefinition>& parent,
                                    const std::shared_ptr<IfcLocalPlacement>& placement, const FloorLayer* floor)
{
    if (!result || result->hidden)
        return;
    auto element = beginRecognisedElement<IfcColumn>(*this, 0.0f, parent, placement);
    element->m_PredefinedType = std::make_shared<IfcColumnTypeEnum>(IfcColumnTypeEnum::ENUM_COLUMN);
    element->m_Name = std::make_shared<IfcLabel>(toIfcText(memberNumbering("柱-", number)));
    // The height handed over is the storey's, as for walls, so the column ends where the storey
    // does, without a deduction for beams or slabs above.
    element->m_Representation = makeOutlineExtrusionShape(result, recognisedStoreyHeight(floor, true));
}

void IFC_IO::exportRecognizedSlab(SearchResult* result, IfcNumbering number,
                                  const std::shared_ptr<IfcObjectDefinition>& parent,
                                  const std::shared_ptr<IfcLocalPlacement>& placement, const FloorLayer* floor)
{
    if (!result || result->hidden)
        return;
    const float thickness = recognisedSlabThickness(floor);
    const float storey = recognisedStoreyHeight(floor, false);
    // The slab's top is flush with the storey height: storey 3 and thickness 0.13 put the
    // underside at 2.87. Without a floor the fallbacks 3 and 0.65 give 2.35.
    auto element = beginRecognisedElement<IfcSlab>(*this, storey - thickness, parent, placement);
    element->m_PredefinedType = std::make_shared<IfcSlabTypeEnum>(IfcSlabTypeEnum::ENUM_FLOOR);
    element->m_Name = std::make_shared<IfcLabel>(toIfcText(memberNumbering("板-", number)));
    element->m_Representation = makeOutlineExtrusionShape(result, thickness);
}


// ---- precast walls and stairs ------------------------------------------------------------------

namespace {

// The object's transform relative to one of its owners (the chain of local transforms); its
// own local transform when the chain does not reach that owner.
void transformUnder(const BaseObject& object, const BaseObject& ancestor, VORN::Quaternion& q, VORN::Vector3& p)
{
    q = object.getOrientation();
    p = object.getPosition();
    std::shared_ptr<BaseObject> owner = object.getOwner().lock();
    // Stops before the ancestor's own transform is applied, since the placement made from the
    // result is relative to the ancestor and would otherwise contain it twice.
    while (owner && owner.get() != &ancestor) {
        const VORN::Quaternion oq = owner->getOrientation();
        // Rotate by the owner first, then shift: a point (1,0,0) under an owner at (0,0,5) turned
        // a quarter about Y becomes (0,0,-1) and then (0,0,4).
        p = oq * p + owner->getPosition();
        q = oq * q;
        owner = owner->getOwner().lock();
    }
    // A null owner means the chain ended without meeting the ancestor. By then q and p have
    // gathered every transform up to the root, so both are set back.
    if (!owner) {
        q = object.getOrientation();
        p = object.getPosition();
    }
}

// Needed for parts that may hang more than one level below the wall or stair; their local
// transform alone would miss the levels between.
std::shared_ptr<IfcLocalPlacement> placementUnder(IFC_IO& io, const BaseObject& object, const BaseObject& ancestor,
                                                  const std::shared_ptr<IfcLocalPlacement>& ancestorPlacement)
{
    VORN::Quaternion q;
    VORN::Vector3 p;
    transformUnder(object, ancestor, q, p);
    return io.createLocalPlacement(p, q * VORN::Vector3(1, 0, 0), q * VORN::Vector3(0, 0, 1), ancestorPlacement);
}

}  // namespace

// Stands in for a stair-bar bit: one set bar bit of any kind is enough for exportStair to write
// the flights' bars.
bool IFC_IO::anyBarsAsked() const { return options & (kBeamBars | kColumnBars | kSlabBars | kWallBars); }

void IFC_IO::exportPrecastWall(Wall_prefab3D* wall, IfcNumbering number, const std::shared_ptr<IfcObjectDefinition>& parent,
                               const std::shared_ptr<IfcLocalPlacement>& placement, bool firstCopy)
{
    if (!wall || !passesPrecastFilter(isPrecastMember(*wall)))
        return;
    auto element = beginElement<IfcWall>(*this, *wall, parent, placement);
    element->m_PredefinedType = std::make_shared<IfcWallTypeEnum>(IfcWallTypeEnum::ENUM_ELEMENTEDWALL);
    // Numbered like the cast walls: one name per storey and index.
    const std::string name = memberNumbering("预制墙-", number);
    element->m_Name = std::make_shared<IfcLabel>(toIfcText(name));
    auto wallPlacement = std::static_pointer_cast<IfcLocalPlacement>(element->m_ObjectPlacement);
    // Worked out once, as the two passes below are independent: bars are written even when no part
    // bodies are asked for.
    const bool bodies = (options & kWallBodies) && (firstCopy || (options & kBodiesOnCopies));
    const bool bars = (options & kWallBars) && (firstCopy || (options & kBarsOnCopies));
    // The wall's concrete is carried by its parts: the merged wall body, the outer leaf and the
    // insulation between them; the wall itself has no body of its own.
    struct BodyPart {
        subwall_base* part;
        const char* text;
        IfcBuildingElementPartTypeEnum::IfcBuildingElementPartTypeEnumEnum type;
    };
    // The part pointers are borrowed from the wall and may be null, for instance for a wall
    // without an outer leaf, so the loop tests each of them.
    const BodyPart parts[] = {
        {wall->mergedPart, "墙身", IfcBuildingElementPartTypeEnum::ENUM_PRECASTPANEL},
        {wall->outerLeafPart, "外叶板", IfcBuildingElementPartTypeEnum::ENUM_PRECASTPANEL},
        {wall->insulationPart, "保温层", IfcBuildingElementPartTypeEnum::ENUM_INSULATION}};
    if (bodies)
        for (const BodyPart& body : parts) {
            // A removed part can still be pointed to by the wall, so the flag is tested besides
            // the pointer; a part without a mesh gets no empty element.
            if (!body.part || body.part->isRemoved() || !body.part->bodyMesh)
                continue;
            auto piece = std::make_shared<IfcBuildingElementPart>();
            addEntity(piece);
            // Aggregated directly and not through relateElement, because the parent here is the
            // wall and not a storey.
            createAggregation(element, piece);
            piece->m_ObjectPlacement = placementUnder(*this, *body.part, *wall, wallPlacement);
            piece->m_Name = std::make_shared<IfcLabel>(toIfcText(name + "-" + body.text));
            piece->m_PredefinedType = std::make_shared<IfcBuildingElementPartTypeEnum>(body.type);
            piece->m_Representation = makeMeshShape(body.part->bodyMesh.get());
        }
    if (!bars)
        return;
    // The bars of every part, each group placed under the part it belongs to.
    for (subwall_base* part : wall->barCarrierParts()) {
        if (!part || part->isRemoved())
            continue;
        // A fresh list for each part, so that no group of an earlier part is written again under
        // the wrong placement.
        std::vector<RebarBatch*> groups;
        part->collectRebarBatches(groups);
        std::shared_ptr<IfcLocalPlacement> partPlacement;
        for (RebarBatch* group : groups) {
            if (!group)
                continue;
            // Made with the first real group and then shared by the part's other groups, so a part
            // without bars adds no unused placement to the file.
            if (!partPlacement)
                partPlacement = placementUnder(*this, *part, *wall, wallPlacement);
            // The bars belong to the wall element and not to the part elements, which may not
            // exist when bodies are off; just their placement follows the part.
            exportRebarBatch(group, u"墙身钢筋", element, partPlacement);
        }
    }
}

void IFC_IO::exportStair(Stair* stair, IfcNumbering number, const std::shared_ptr<IfcObjectDefinition>& parent,
                         const std::shared_ptr<IfcLocalPlacement>& placement, bool firstCopy)
{
    if (!stair || !passesPrecastFilter(isPrecastMember(*stair)))
        return;
    // Collected before the element is typed, because the stair type depends on the counts: one
    // flight without landings is a straight run, while two flights, or one flight with a landing,
    // stay undefined.
    const std::vector<subStairStair*> flights = stair->collectFlights(false);
    const std::vector<subStariPlatform*> landings = stair->collectPlatforms(false);
    auto element = beginElement<IfcStair>(*this, *stair, parent, placement);
    element->m_PredefinedType = std::make_shared<IfcStairTypeEnum>(
        flights.size() == 1 && landings.empty() ? IfcStairTypeEnum::ENUM_STRAIGHT_RUN_STAIR
                                                : IfcStairTypeEnum::ENUM_NOTDEFINED);
    const std::string name = memberNumbering("楼梯-", number);
    element->m_Name = std::make_shared<IfcLabel>(toIfcText(name));
    auto stairPlacement = std::static_pointer_cast<IfcLocalPlacement>(element->m_ObjectPlacement);
    // Stairs have no option bits of their own: their bodies go with every export of bodies, their
    // bars with any kind's bars.
    const bool bodies = firstCopy || (options & kBodiesOnCopies);
    const bool bars = anyBarsAsked() && (firstCopy || (options & kBarsOnCopies));
    int32_t k = 0;
    for (subStairStair* flight : flights) {
        // Counted before the skip, so a number is the flight's place in the list: with the second
        // of three removed, the names end in "梯段1" and "梯段3".
        ++k;
        if (!flight || flight->isRemoved())
            continue;
        auto part = std::make_shared<IfcStairFlight>();
        addEntity(part);
        createAggregation(element, part);
        part->m_ObjectPlacement = placementUnder(*this, *flight, *stair, stairPlacement);
        part->m_Name = std::make_shared<IfcLabel>(toIfcText(name + "-梯段" + std::to_string(k)));
        part->m_PredefinedType = std::make_shared<IfcStairFlightTypeEnum>(IfcStairFlightTypeEnum::ENUM_STRAIGHT);
        if (bodies)
            part->m_Representation = makeMeshShape(flight->meshData.get());
        if (bars) {
            auto flightPlacement = std::static_pointer_cast<IfcLocalPlacement>(part->m_ObjectPlacement);
            // The slot number picks both the group and its tag, so kGroupTags needs an entry for
            // each slot below kGroupCount. The bars hang on the flight, not on the stair.
            for (int slot = 0; slot < subStairStair::kGroupCount; ++slot)
                exportRebarBatch(flight->group(slot), u"梯段钢筋" + fromUtf8(std::string(subStairStair::kGroupTags[size_t(slot)])),
                                 part, flightPlacement);
        }
    }
    // Landings are numbered from 1 again; their names differ from the flights' by the word before
    // the number.
    k = 0;
    for (subStariPlatform* landing : landings) {
        ++k;
        if (!landing || landing->isRemoved())
            continue;
        // IFC models a landing as a slab of type LANDING under the stair. It gets a body under the
        // same condition as the flights, but no bars.
        auto part = std::make_shared<IfcSlab>();
        addEntity(part);
        createAggregation(element, part);
        part->m_ObjectPlacement = placementUnder(*this, *landing, *stair, stairPlacement);
        part->m_Name = std::make_shared<IfcLabel>(toIfcText(name + "-平台" + std::to_string(k)));
        part->m_PredefinedType = std::make_shared<IfcSlabTypeEnum>(IfcSlabTypeEnum::ENUM_LANDING);
        if (bodies)
            part->m_Representation = makeMeshShape(landing->meshData.get());
    }
}

}  // namespace zel
