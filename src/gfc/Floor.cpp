// Floor organisation, box, conversion and plan offset.
#include "gfc/Floor.h"

#include "gfc/GfcGeometryReaders.h"
#include "gfc/GfcLookup.h"

#include <algorithm>
#include <map>

namespace zel::GFCIO {

using namespace gfc::classes::x3;

namespace {

// Values come before shapes for each object. Both calls are virtual, so a class without an
// override uses the one of Element.
template <class T>
void readAll(const std::vector<T*>& list)
{
    for (T* object : list) {
        object->readProperties();
        object->readGeometry();
    }
}

// The coordinate that tells parallel grid lines apart: a line along X through (0, 6000) has key
// 6000, one along Y through (4000, 0) has key 4000. A line without points gets 0.
double gridKey(const GridDot* dot)
{
    if (dot->points.empty())
        return 0;
    const Vec3& p = dot->points[0];
    return dot->orientation == 0 ? p[1] : dot->orientation == 1 ? p[0] : p[2];
}

// Adds to the plan origin only; height, axes and shape stay.
template <class T>
void shiftAll(const std::vector<T*>& list, double a, double b)
{
    for (T* e : list) {
        e->origin[0] += a;
        e->origin[1] += b;
    }
}

template <class T>
void convertAll(const std::vector<T*>& list)
{
    for (T* e : list)
        e->convertToModelSpace();
}

}  // namespace

// Meant to run once per floor: it empties the typed members out of children and makes beam
// elevations relative, which a second pass would do again. The order matters, since sorting, slab
// matching and the beam step use values read just before them.
void Floor::organise(bool levelsSet)
{
    if (!levelsSet)
        setLevel(level);
    if (const auto* floor = entity_cast<GfcFloor>(entity.get())) {
        if (floor->hasStartFloorNo())
            startFloorNo = floor->getStartFloorNo();
        if (floor->hasHeight())
            height = floor->getHeight();
    }
    std::vector<BaseObject*> rest;
    // The casts are unchecked and rely on kind: each class in ElementKinds.h passes its own
    // constant to Element, so a new class needs its own constant and a case here.
    for (BaseObject* child : children) {
        switch (child->kind) {
        case kGridDot: gridDots.push_back(static_cast<GridDot*>(child)); break;
        case kPlate: plates.push_back(static_cast<Plate*>(child)); break;
        case kSlabJoint: slabJoints.push_back(static_cast<SlabJoint*>(child)); break;
        case kSlabHole: slabHoles.push_back(static_cast<SlabHole*>(child)); break;
        case kCableBox: cableBoxes.push_back(static_cast<CableBox*>(child)); break;
        case kWaterStop: waterStops.push_back(static_cast<WaterStop*>(child)); break;
        case kBeam: beams.push_back(static_cast<Beam*>(child)); break;
        case kColumn: columns.push_back(static_cast<Column*>(child)); break;
        case kWall: walls.push_back(static_cast<Wall*>(child)); break;
        case kStair: stairs.push_back(static_cast<Stair*>(child)); break;
        case kPlateRbSetting: rebarSettings.push_back(static_cast<PlateRbSetting*>(child)); break;
        // A floor keeps one elevation; of several, the last child stays.
        case kElevation: elevation = static_cast<Elevation*>(child); break;
        default: rest.push_back(child);
        }
    }
    // Typed members are no longer reachable through children. Hence dump, setLevel,
    // convertToModelSpace and shiftOriginIntoMembers name the typed lists themselves, and a new
    // list has to be added there too.
    children = std::move(rest);

    if (elevation) {
        elevation->readProperties();
        // The floor takes its placement from the coordinates found below the elevation. Origin and
        // axes are replaced independently, each only when it can be read; otherwise the earlier
        // value stays.
        if (const auto found = findDescendant<GfcCoordinates3d>(elevation, {{0, 1}, {1, 2}, {2, 3}})) {
            if (found.entity->hasOrigin())
                if (const GfcVectorRead o = readVector3d(found.entity->getOrigin()); o.valid)
                    origin = {o.x, o.y, o.z};
            if (const auto frame = readAxes(*found.entity)) {
                xAxis = (*frame)[0];
                yAxis = (*frame)[1];
                zAxis = (*frame)[2];
            }
        }
    }
    readAll(rebarSettings);
    readAll(slabJoints);
    readAll(slabHoles);
    readAll(gridDots);
    // Needs the orientation and points that readGeometry has just set. Lines are grouped by
    // direction, then ordered across it; equal keys keep their file order.
    std::stable_sort(gridDots.begin(), gridDots.end(), [](const GridDot* a, const GridDot* b) {
        if (a->orientation != b->orientation)
            return a->orientation < b->orientation;
        return gridKey(a) < gridKey(b);
    });
    std::map<std::u16string, Plate*> plateById;
    for (Plate* plate : plates) {
        plate->readProperties();
        plate->readGeometry();
        // Has to follow readProperties, which sets the id. With duplicate ids the later plate
        // takes the key and receives the settings.
        plateById[plate->id] = plate;
    }
    readAll(cableBoxes);
    readAll(waterStops);
    readAll(columns);
    readAll(beams);
    readAll(walls);
    readAll(stairs);

    std::vector<PlateRbSetting*> unmatched;
    // A setting goes to every slab it names and leaves the floor's list once one is found. With
    // slabs A and B present, a setting for A, B and X ends up under A and B only; one for X alone
    // stays with the floor.
    for (PlateRbSetting* setting : rebarSettings) {
        bool matched = false;
        for (const std::u16string& slabId : setting->relatedSlabIds)
            if (const auto it = plateById.find(slabId); it != plateById.end()) {
                it->second->rebarSettings.push_back(setting);
                matched = true;
            }
        if (!matched)
            unmatched.push_back(setting);
    }
    rebarSettings = std::move(unmatched);

    // Turns beam tops from absolute to floor-relative: 6.5 on a floor at 3 becomes 3.5. The bound
    // -900 separates real levels, basements included, from the default -1000. A beam value of 0
    // counts as not given and is left alone.
    if (elevation && elevation->absoluteLevel > -900)
        for (Beam* beam : beams)
            if (beam->startPtTopElev != 0)
                beam->startPtTopElev -= elevation->absoluteLevel;
}

// Grid lines, joints, holes and rebar settings do not count. When no member box counts, the
// default box is returned.
GfcBox Floor::getBoundingBox() const
{
    GfcBox box;
    bool any = false;
    const auto add = [&](const auto& list) {
        for (const Element* e : list) {
            const GfcBox b = e->getBoundingBox();
            // Written as a negation so that a box with NaN in x is skipped as well.
            if (!(b.min[0] < b.max[0]))
                continue;
            // The first box is copied whole; merging it with the default box would draw that box's
            // corners into the union.
            if (!any) {
                box = b;
                any = true;
                continue;
            }
            for (std::size_t i = 0; i < 3; ++i) {
                box.min[i] = std::min(box.min[i], b.min[i]);
                box.max[i] = std::max(box.max[i], b.max[i]);
            }
        }
    };
    add(plates);
    add(columns);
    add(beams);
    add(walls);
    add(stairs);
    add(cableBoxes);
    add(waterStops);
    return box;
}

void Floor::convertToModelSpace()
{
    // Returns before the members too, so a floor that is not convertible leaves them all in file
    // coordinates.
    if (!convertible)
        return;
    Element::convertToModelSpace();
    convertAll(gridDots);
    convertAll(plates);
    convertAll(columns);
    convertAll(beams);
    convertAll(walls);
    convertAll(stairs);
    convertAll(slabJoints);
    convertAll(slabHoles);
    convertAll(cableBoxes);
    convertAll(waterStops);
}

void Floor::dump(std::u16string& out, int indent, int flags, GfcVisited* visited)
{
    // The outermost call brings its own visited set and nested calls share it. When the entry is
    // refused, only head and close are written, which stops endless recursion and keeps the output
    // balanced.
    GfcVisited own;
    GfcVisited& v = visited ? *visited : own;
    dumpHead(out, indent, flags);
    if (const GfcVisited::Entry entry{v, *this}) {
        dumpOwnLists(out, indent, v);
        dumpTyped(out, rebarSettings, indent, v);
        if (elevation)
            elevation->dump(out, indent + 1, 3, &v);
        dumpTyped(out, plates, indent, v);
        dumpTyped(out, columns, indent, v);
        dumpTyped(out, beams, indent, v);
        dumpTyped(out, walls, indent, v);
        dumpTyped(out, stairs, indent, v);
        dumpTyped(out, gridDots, indent, v);
        dumpTyped(out, slabJoints, indent, v);
        dumpTyped(out, slabHoles, indent, v);
        dumpTyped(out, cableBoxes, indent, v);
        dumpTyped(out, waterStops, indent, v);
    }
    dumpClose(out, flags);
}

// Members lie one level below the floor: level 2 gives them 3. The visited set works as in dump,
// but a refused entry returns at once.
void Floor::setLevel(int newLevel, GfcVisited* visited)
{
    GfcVisited own;
    GfcVisited& v = visited ? *visited : own;
    const GfcVisited::Entry entry{v, *this};
    if (!entry)
        return;
    setLevelOwn(newLevel, v);
    setLevelTyped(rebarSettings, newLevel + 1, v);
    if (elevation)
        elevation->setLevel(newLevel + 1, &v);
    setLevelTyped(plates, newLevel + 1, v);
    setLevelTyped(columns, newLevel + 1, v);
    setLevelTyped(beams, newLevel + 1, v);
    setLevelTyped(walls, newLevel + 1, v);
    setLevelTyped(stairs, newLevel + 1, v);
    setLevelTyped(gridDots, newLevel + 1, v);
    setLevelTyped(slabJoints, newLevel + 1, v);
    setLevelTyped(slabHoles, newLevel + 1, v);
    setLevelTyped(cableBoxes, newLevel + 1, v);
    setLevelTyped(waterStops, newLevel + 1, v);
}

// Meaningful only after organise, because before it the members are still in children and each
// floor would look empty. Grid lines, joints, holes and rebar settings alone do not make a floor
// count as filled.
bool isEmptyFloor(const Floor& f)
{
    return f.plates.empty() && f.columns.empty() && f.beams.empty() && f.walls.empty() && f.stairs.empty() &&
           f.cableBoxes.empty() && f.waterStops.empty();
}

// Works in file coordinates, where the plan is x and y, so it belongs before convertToModelSpace.
// With floor origin (100, 50, 3) a column at (10, 20, 0) moves to (110, 70, 0) and the floor keeps
// (0, 0, 3). A second call adds 0.
void shiftOriginIntoMembers(Floor& floor)
{
    const double a = floor.origin[0];
    const double b = floor.origin[1];
    floor.origin[0] = 0;
    floor.origin[1] = 0;
    shiftAll(floor.gridDots, a, b);
    shiftAll(floor.plates, a, b);
    // Joints and holes held by a plate are moved here, those of the floor's own lists below. An
    // object in both would be moved twice, so the lists must not overlap.
    for (Plate* plate : floor.plates) {
        shiftAll(plate->joints, a, b);
        shiftAll(plate->holes, a, b);
    }
    shiftAll(floor.columns, a, b);
    shiftAll(floor.beams, a, b);
    shiftAll(floor.walls, a, b);
    shiftAll(floor.stairs, a, b);
    shiftAll(floor.slabJoints, a, b);
    shiftAll(floor.slabHoles, a, b);
    shiftAll(floor.cableBoxes, a, b);
    shiftAll(floor.waterStops, a, b);
}

}  // namespace zel::GFCIO
