// convertToModelSpace of the element classes: millimetres with Z up to metres with Y up.
#include "gfc/Element.h"
#include "gfc/ElementKinds.h"

namespace zel::GFCIO {

namespace {

// File point to model point.
Vec3 toModelPoint(const Vec3& p) { return {0.001 * p[0], 0.001 * p[2], -0.001 * p[1]}; }
// File direction to model direction.
Vec3 toModelDirection(const Vec3& d) { return {d[0], d[2], -d[1]}; }

}  // namespace

// Converts placement, shape and openings in place. Nothing here records that it has run, so a
// second call on the same element would scale it again. The point (1000, 2000, 3000) becomes (1,
// 3, -2).
void Element::convertToModelSpace()
{
    if (!convertible)
        return;
    origin = toModelPoint(origin);
    // The up axis moves from Z to Y, so the old zAxis becomes yAxis and the old yAxis, negated,
    // becomes zAxis. All three are computed before any is assigned, since yAxis is both read and
    // overwritten. The unit axes map to the unit axes again.
    const Vec3 x = toModelDirection(xAxis);
    const Vec3 y = toModelDirection(zAxis);
    const Vec3 d = toModelDirection(yAxis);
    xAxis = x;
    yAxis = y;
    zAxis = {-d[0], -d[1], -d[2]};
    if (auto* extrusion = dynamic_cast<shapmesh_extrud*>(shape.get())) {
        // Profile coordinates lie in the section plane, so they are scaled without swapping axes;
        // path points are full 3D points and get both.
        for (auto& loop : extrusion->profile)
            for (ProfileVertex& v : loop) {
                v.x *= 0.001;
                v.y *= 0.001;
                v.radius *= 0.001;
            }
        for (auto& curve : extrusion->path)
            for (Vec3& p : curve)
                p = toModelPoint(p);
    } else if (auto* brep = dynamic_cast<shapmesh_BrepBody*>(shape.get())) {
        for (auto& face : brep->faces)
            for (Vec3& p : face)
                p = toModelPoint(p);
        for (Vec3& p : brep->edges)
            p = toModelPoint(p);
    }
    forEachOpeningElement([](Element& opening) { opening.convertToModelSpace(); });
}

void CableBox::convertToModelSpace()
{
    if (!convertible)
        return;
    // The base class knows nothing of this length, so it is scaled here, behind the same
    // convertible test.
    devElev *= 0.001;
    Element::convertToModelSpace();
}

void WaterStop::convertToModelSpace()
{
    if (!convertible)
        return;
    devElev *= 0.001;
    nominalDiameter *= 0.001;
    casingOuterDiameter *= 0.001;
    Element::convertToModelSpace();
}

void GridDot::convertToModelSpace()
{
    if (!convertible)
        return;
    Element::convertToModelSpace();
    for (Vec3& p : points)
        p = toModelPoint(p);
    // File Y runs along model Z, so a line marked 1 is now marked 2; X-running lines keep 0.
    if (orientation == 1)
        orientation = 2;
}

void Plate::convertToModelSpace()
{
    if (!convertible)
        return;
    Element::convertToModelSpace();
    // attachJointsAndHoles took these out of the floor's lists, so they are converted through
    // their plate.
    for (SlabJoint* joint : joints)
        joint->convertToModelSpace();
    for (SlabHole* hole : holes)
        hole->convertToModelSpace();
}

void Plate::dump(std::u16string& out, int indent, int flags, GfcVisited* visited)
{
    GfcVisited own;
    GfcVisited& v = visited ? *visited : own;
    dumpHead(out, indent, flags);
    if (const GfcVisited::Entry entry{v, *this}) {
        dumpOwnLists(out, indent, v);
        dumpTyped(out, rebarSettings, indent, v);
        dumpTyped(out, joints, indent, v);
        dumpTyped(out, holes, indent, v);
    }
    dumpClose(out, flags);
}

// The typed lists get the same level as ordinary children. An object already entered in this walk
// keeps the level it got first.
void Plate::setLevel(int newLevel, GfcVisited* visited)
{
    GfcVisited own;
    GfcVisited& v = visited ? *visited : own;
    if (const GfcVisited::Entry entry{v, *this}) {
        setLevelOwn(newLevel, v);
        setLevelTyped(rebarSettings, newLevel + 1, v);
        setLevelTyped(joints, newLevel + 1, v);
        setLevelTyped(holes, newLevel + 1, v);
    }
}

void Wall::convertToModelSpace()
{
    if (!convertible)
        return;
    Element::convertToModelSpace();
    // Plain elements alone are converted here; children of other kinds are passed over. The mark
    // keeps a child shared by two walls from being scaled twice.
    for (BaseObject* child : children)
        if (auto* e = dynamic_cast<Element*>(child); e && e->kind == kElement && !e->convertedAsChild) {
            e->convertedAsChild = true;
            e->convertToModelSpace();
        }
}

}  // namespace zel::GFCIO
