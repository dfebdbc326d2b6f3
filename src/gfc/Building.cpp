// Building organisation, floor order, joints and holes, and the move to model space.
#include "gfc/Building.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zel::GFCIO {

// Splits the children by kind, keeping their order in both lists. The static_cast relies on kFloor
// being set on Floor objects alone. Floors leave children here, so dump, setLevel and the
// conversion have to walk the floors list themselves. A second call finds no floors among the
// children and adds none twice.
void Building::organise()
{
    std::vector<BaseObject*> rest;
    for (BaseObject* child : children) {
        if (child->kind == kFloor)
            floors.push_back(static_cast<Floor*>(child));
        else
            rest.push_back(child);
    }
    children = std::move(rest);
}

void sortFloors(Building& building)
{
    std::stable_sort(building.floors.begin(), building.floors.end(),
                     [](const Floor* a, const Floor* b) { return a->startFloorNo < b->startFloorNo; });
}

// Floors must already be sorted, because the positions 0 and 1 decide which plates are pooled.
// Matched joints and holes move from the floor's list to the plate's; those naming no known plate
// stay on the floor.
void attachJointsAndHoles(Building& building)
{
    std::map<std::u16string, Plate*> plates;
    // When two plates have the same id, the one added last takes the entry, so in the shared map
    // floor 1 wins over floor 0.
    const auto fill = [&](const Floor* floor) {
        for (Plate* plate : floor->plates)
            plates[plate->id] = plate;
    };
    // Both floors go in before any joint is looked up, so a joint on floor 0 can find its slab on
    // floor 1.
    for (std::size_t k = 0; k < building.floors.size() && k < 2; ++k)
        fill(building.floors[k]);
    for (std::size_t k = 0; k < building.floors.size(); ++k) {
        Floor* floor = building.floors[k];
        // From the third floor on, each floor sees its own plates alone: a joint on floor 2 naming
        // a plate of floor 1 stays in floor 2's list.
        if (k > 1) {
            plates.clear();
            fill(floor);
        }
        std::vector<SlabJoint*> joints;
        for (SlabJoint* joint : floor->slabJoints) {
            if (const auto it = plates.find(joint->relationSlabId); it != plates.end())
                it->second->joints.push_back(joint);
            else
                joints.push_back(joint);
        }
        floor->slabJoints = std::move(joints);
        std::vector<SlabHole*> holes;
        for (SlabHole* hole : floor->slabHoles) {
            if (const auto it = plates.find(hole->parentObjectId); it != plates.end())
                it->second->holes.push_back(hole);
            else
                holes.push_back(hole);
        }
        floor->slabHoles = std::move(holes);
    }
}

std::vector<Floor*> nonEmptyFloors(const Building& building)
{
    std::vector<Floor*> out;
    for (Floor* floor : building.floors)
        if (!isEmptyFloor(*floor))
            out.push_back(floor);
    return out;
}

// Unites the floors' boxes. A floor with the zero box fails min < max in X and is left out, so it
// cannot pull the result towards the origin. With no usable floor the zero box is returned.
GfcBox Building::getBoundingBox() const
{
    GfcBox box;
    bool any = false;
    for (const Floor* floor : floors) {
        const GfcBox b = floor->getBoundingBox();
        if (!(b.min[0] < b.max[0]))
            continue;
        // The first usable box is copied, not merged with the zero box: a single floor from x = 5
        // to 9 gives 5 to 9, not 0 to 9.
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
    return box;
}

// The origin shift is done in file units with Z up, so it must come before any conversion to
// metres.
void Building::convertToModelSpace()
{
    if (!convertible)
        return;
    // The crossing of the first X-running and the first Y-running grid line of the first floor
    // that has a proper crossing becomes the origin.
    Vec3 grid{0, 0, 0};
    for (const Floor* floor : floors) {
        if (floor->gridDots.size() < 3)
            continue;
        const GridDot* first = nullptr;
        const GridDot* second = nullptr;
        for (const GridDot* dot : floor->gridDots) {
            // A grid line whose geometry was not read has no points; this keeps points[0] and
            // points[1] valid below.
            if (dot->points.size() != 2)
                continue;
            // The second line is looked for after the first one in list order, so a Y-running line
            // listed ahead of the first X-running one is passed over.
            if (!first && dot->orientation == 0)
                first = dot;
            else if (first && !second && dot->orientation != 0)
                second = dot;
        }
        if (!first || !second)
            continue;
        const auto xy = [](const Vec3& p) { return std::array<double, 2>{p[0], p[1]}; };
        const GfcCrossing r =
            segmentIntersection2d(xy(first->points[0]), xy(first->points[1]), xy(second->points[0]), xy(second->points[1]));
        if (r.status == 1) {
            grid = {r.x, r.y, 0};
            break;
        }
    }
    // With a crossing at (3000, 4000), a floor origin of (3000, 4000, 0) becomes (0, 0, 0).
    // Heights stay, as grid[2] is 0, and without a crossing nothing moves.
    for (Floor* floor : floors) {
        for (std::size_t i = 0; i < 3; ++i)
            floor->origin[i] -= grid[i];
        shiftOriginIntoMembers(*floor);
    }
    Element::convertToModelSpace();
    for (Floor* floor : floors)
        floor->convertToModelSpace();
}

void Building::dump(std::u16string& out, int indent, int flags, GfcVisited* visited)
{
    GfcVisited own;
    GfcVisited& v = visited ? *visited : own;
    dumpHead(out, indent, flags);
    // Head and close stand outside the entry test, so an object met again still gets its line and
    // balanced braces, but no subtree.
    if (const GfcVisited::Entry entry{v, *this}) {
        dumpOwnLists(out, indent, v);
        dumpTyped(out, floors, indent, v);
    }
    dumpClose(out, flags);
}

void Building::setLevel(int newLevel, GfcVisited* visited)
{
    GfcVisited own;
    GfcVisited& v = visited ? *visited : own;
    if (const GfcVisited::Entry entry{v, *this}) {
        setLevelOwn(newLevel, v);
        setLevelTyped(floors, newLevel + 1, v);
    }
}

// One walk covers the building's own lists and then each floor as a part of its own. If floors 0
// and 1 share a plate, the result is {true, false}: the plate was new when floor 0 reached it.
std::vector<bool> Building::setLevelNotingSeparateFloors(int newLevel)
{
    std::vector<bool> separate(floors.size(), false);
    GfcVisited v;
    if (const GfcVisited::Entry entry{v, *this}) {
        setLevelOwn(newLevel, v);
        for (std::size_t i = 0; i < floors.size(); ++i) {
            v.beginPart();
            floors[i]->setLevel(newLevel + 1, &v);
            separate[i] = !v.metEarlierPart();
        }
    }
    // The limit flag belongs to the whole walk and does not tell which floor ran into it, so no
    // floor is reported as separate.
    if (v.reachedDepthLimit())
        separate.assign(floors.size(), false);
    return separate;
}

GfcCrossing segmentIntersection2d(std::array<double, 2> p1, std::array<double, 2> p2, std::array<double, 2> q1,
                                  std::array<double, 2> q2)
{
    using P = std::array<double, 2>;
    GfcCrossing r;
    const auto overlap = [](double a0, double a1, double b0, double b1) {
        return std::max(std::min(a0, a1), std::min(b0, b1)) <= std::min(std::max(a0, a1), std::max(b0, b1));
    };
    // Segments whose bounding boxes are apart cannot meet. Boxes that just touch pass, so shared
    // end points reach the tests below.
    if (!overlap(p1[0], p2[0], q1[0], q2[0]) || !overlap(p1[1], p2[1], q1[1], q2[1]))
        return r;
    const auto sub = [](const P& a, const P& b) { return P{a[0] - b[0], a[1] - b[1]}; };
    const auto crossF = [](const P& a, const P& b) { return static_cast<double>(static_cast<float>(a[0] * b[1] - a[1] * b[0])); };
    // B and C tell on which side of line Q the points P1 and P2 lie, D and E the same for Q1 and
    // Q2 against line P. Near zero means on the line.
    const double B = crossF(sub(p1, q1), sub(q2, q1));
    const double C = crossF(sub(p2, q1), sub(q2, q1));
    const double D = crossF(sub(q1, p1), sub(p2, p1));
    const double E = crossF(sub(q2, p1), sub(p2, p1));
    constexpr double eps = 0.000001;
    const auto inBox = [&](const P& p, const P& a, const P& b) {
        return p[0] >= std::min(a[0], b[0]) - eps && p[0] <= std::max(a[0], b[0]) + eps &&
               p[1] >= std::min(a[1], b[1]) - eps && p[1] <= std::max(a[1], b[1]) + eps;
    };
    const auto touch = [&](double cross, const P& p, const P& a, const P& b) {
        if (std::abs(cross) <= eps && inBox(p, a, b)) {
            r = {0, p[0], p[1]};
            return true;
        }
        return false;
    };
    // The first end point that fits is reported. Overlapping collinear segments also end here,
    // with status 0.
    if (touch(B, p1, q1, q2) || touch(C, p2, q1, q2) || touch(D, q1, p1, p2) || touch(E, q2, p1, p2))
        return r;
    // A proper crossing needs the ends of each segment strictly on opposite sides of the other;
    // otherwise the status stays -1.
    if (!((B > 0 && C < 0) || (B < 0 && C > 0)) || !((D > 0 && E < 0) || (D < 0 && E > 0)))
        return r;
    P u = sub(p2, p1);
    if (const double len = std::hypot(u[0], u[1]); len > 0)
        u = {u[0] / len, u[1] / len};
    const auto dot = [](const P& a, const P& b) { return a[0] * b[0] + a[1] * b[1]; };
    // f1 and f2 are the feet of Q1 and Q2 on line P, d1 and d2 their distances from it. Similar
    // triangles put the crossing between the feet in the ratio d1 : d2. For P (0,0)-(10,0) and Q
    // (2,-1)-(8,2), the feet are at x = 2 and 8, d1 = 1, d2 = 2, so x = 8/3 + 4/3 = 4.
    const double t1 = static_cast<float>(dot(sub(q1, p1), u));
    const double t2 = static_cast<float>(dot(sub(q2, p1), u));
    const P f1{p1[0] + t1 * u[0], p1[1] + t1 * u[1]};
    const P f2{p1[0] + t2 * u[0], p1[1] + t2 * u[1]};
    const double d1 = std::hypot(f1[0] - q1[0], f1[1] - q1[1]);
    const double d2 = std::hypot(f2[0] - q2[0], f2[1] - q2[1]);
    r.status = 1;
    r.x = f2[0] * d1 / (d1 + d2) + f1[0] * d2 / (d1 + d2);
    r.y = f2[1] * d1 / (d1 + d2) + f1[1] * d2 / (d1 + d2);
    return r;
}

}  // namespace zel::GFCIO
