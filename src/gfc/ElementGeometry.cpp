// readGeometry and getBoundingBox of elements and grid lines.
#include "gfc/Element.h"
#include "gfc/ElementKinds.h"
#include "gfc/GfcGeometryReaders.h"
#include "gfc/GfcLookup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace zel::GFCIO {

using namespace gfc::classes::x3;

namespace {

// Every shape lookup in readGeometry, of elements and of grid lines, searches with these same
// windows.
constexpr std::initializer_list<std::pair<int, int>> kShapeWindows = {{0, 1}, {1, 2}};

// Section and placement of a swept solid, as every extrusion case reads them.
struct SweptRead {
    // Both start false, so a part the solid does not have counts as not read and makes the caller
    // reject the shape.
    bool section = false;
    bool placement = false;
};

// The section goes into the candidate shape, which the caller may still drop, whereas the
// placement is read into the element itself.
SweptRead readSweptParts(const GfcSweptAreaSolidShape& solid, Element::shapmesh_extrud& shape, Element& element)
{
    SweptRead r;
    if (solid.hasSweptArea())
        r.section = readSection(getSection(solid.getSweptArea()), shape.profile);
    if (solid.hasLocalCoordinate())
        r.placement = readPlacement(getCoordinates3d(solid.getLocalCoordinate()), element);
    return r;
}

// The corners start inverted, so the first point sets both. lowest() is needed for max because
// min() of a double is the smallest positive value, which would be wrong for negative coordinates.
struct BoxBuilder {
    Vec3 min{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    Vec3 max{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest(),
             std::numeric_limits<double>::lowest()};
    bool any = false;
    void add(const Vec3& p)
    {
        any = true;
        for (int i = 0; i < 3; ++i) {
            min[static_cast<std::size_t>(i)] = std::min(min[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(i)]);
            max[static_cast<std::size_t>(i)] = std::max(max[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(i)]);
        }
    }
    // Without points the zero box is returned, so the inverted start values never get out.
    GfcBox box() const { return any ? GfcBox{min, max} : GfcBox{}; }
};

}  // namespace

// Tries four kinds of shape in turn. Each case fills a candidate and stores it in shape only when
// all the parts it needs were read, so a failed case leaves shape alone and the next one gets its
// chance. The extruded and curve-swept solids come before the general swept solid, which would
// keep the profile but no path.
bool Element::readGeometry()
{
    bool done = false;
    // 1: an extruded solid: the profile swept along its direction times its length.
    if (const auto found = findDescendant<GfcExtrudedAreaSolidShape>(this, kShapeWindows)) {
        auto shapeRead = std::make_shared<shapmesh_extrud>();
        // The path is one straight segment from the local origin. Its end stays at the origin when
        // the direction is missing or invalid.
        shapeRead->path = {{Vec3{0, 0, 0}, Vec3{0, 0, 0}}};
        Vec3& end = shapeRead->path[0][1];
        if (found.entity->hasExtrudedDirection())
            if (const GfcVectorRead d = readVector3d(found.entity->getExtrudedDirection()); d.valid)
                end = {d.x, d.y, d.z};
        bool lengthRead = false;
        if (found.entity->hasLen()) {
            const double len = found.entity->getLen();
            // Direction (0, 0, 1) with length 3000 gives the end (0, 0, 3000). The direction is
            // not normalised here, so its own length counts too.
            end = {end[0] * len, end[1] * len, end[2] * len};
            lengthRead = true;
        }
        const SweptRead r = readSweptParts(*found.entity, *shapeRead, *this);
        if (r.section && lengthRead && r.placement) {
            shape = shapeRead;
            done = true;
        }
    }
    // 2: a profile swept along a composite curve of 2D segments (only lines are read).
    if (!done)
        if (const auto found = findDescendant<GfcCompositeCurve2dSweptSolidShape>(this, kShapeWindows)) {
            auto shapeRead = std::make_shared<shapmesh_extrud>();
            const int n = found.entity->getSegmentsCount();
            bool pathRead = false;
            if (n > 0) {
                // A segment listed again would only lay the same member over itself once more:
                // each referenced segment is taken once, in the order of its first mention.
                std::vector<int> segments;
                std::unordered_set<int> seen;
                // References 7, 9, 7 give the segments 7, 9.
                for (int i = 0; i < n; ++i)
                    if (const int ref = found.entity->getSegments(i); seen.insert(ref).second)
                        segments.push_back(ref);
                shapeRead->path.resize(segments.size());
                // Each segment has its own curve in the path, left empty when it cannot be read as
                // a line. One line that reads is enough for pathRead; the call stands before the
                // ||, so later segments are still read after a success.
                for (std::size_t i = 0; i < segments.size(); ++i)
                    if (const GfcCurve2d* curve = getCurve2d(segments[i]))
                        pathRead = readLine2d(curve, shapeRead->path[i]) || pathRead;
            } else {
                // Without segments a single point at the origin stands for the path.
                // getBoundingBox needs at least one path point to give a box other than zero.
                shapeRead->path = {{Vec3{0, 0, 0}}};
                pathRead = true;
            }
            const SweptRead r = readSweptParts(*found.entity, *shapeRead, *this);
            if (r.section && pathRead && r.placement) {
                shape = shapeRead;
                done = true;
            }
        }
    // 3: any swept solid: the profile alone.
    if (!done)
        if (const auto found = findDescendant<GfcSweptAreaSolidShape>(this, kShapeWindows)) {
            // The path stays empty here, so getBoundingBox returns the zero box for such an
            // element.
            auto shapeRead = std::make_shared<shapmesh_extrud>();
            const SweptRead r = readSweptParts(*found.entity, *shapeRead, *this);
            if (r.section && r.placement) {
                shape = shapeRead;
                done = true;
            }
        }
    // 4: B-rep bodies of a geometry shape.
    if (!done)
        if (const auto found = findDescendant<GfcGeometryShape>(this, kShapeWindows)) {
            auto shapeRead = std::make_shared<shapmesh_BrepBody>();
            for (int i = 0; i < found.entity->getGeosCount(); ++i) {
                const auto* body = lookupGfcEntity<GfcBrepBody>(found.entity->getGeos(i));
                if (!body)
                    continue;
                // The starts are noted before the body is read, so they point at its first face
                // and edge: bodies with 6 and 4 faces give faceStarts {0, 6}. References that find
                // no body get no entry.
                shapeRead->faceStarts.push_back(static_cast<int>(shapeRead->faces.size()));
                shapeRead->edgeStarts.push_back(static_cast<int>(shapeRead->edges.size()));
                readBrepFaces(*body, shapeRead->faces);
                readBrepEdges(*body, shapeRead->edges);
            }
            bool placement = false;
            if (found.entity->hasLocalCoordinate())
                placement = readPlacement(getCoordinates3d(found.entity->getLocalCoordinate()), *this);
            // Faces or edges alone are enough, but without a placement the bodies are dropped.
            if ((!shapeRead->faces.empty() || !shapeRead->edges.empty()) && placement) {
                shape = shapeRead;
                done = true;
            }
        }
    // Openings are read even when the element itself has no shape, and their results do not change
    // the return value.
    forEachOpeningElement([](Element& opening) { opening.readGeometry(); });
    return done;
}

// Reads the first geometry of the shape as a straight line. A false return leaves points as they
// were, though the placement may already have been read.
bool GridDot::readGeometry()
{
    const auto found = findDescendant<GfcGeometryShape>(this, kShapeWindows);
    if (!found)
        return false;
    if (found.entity->hasLocalCoordinate())
        readPlacement(getCoordinates3d(found.entity->getLocalCoordinate()), *this);
    if (found.entity->getGeosCount() < 1)
        return false;
    const GfcLine3d* line = getLine3d(found.entity->getGeos(0));
    if (!line || !line->hasStartPt() || !line->hasEndPt())
        return false;
    // Set after all the checks, so points then holds exactly two entries, as Building's search for
    // the grid crossing requires. An end whose vector is not found stays at (0, 0, 0).
    points.assign(2, Vec3{0, 0, 0});
    if (const GfcVector3d* start = getVector3d(line->getStartPt()))
        points[0] = {start->getX(), start->getY(), start->getZ()};
    if (const GfcVector3d* end = getVector3d(line->getEndPt()))
        points[1] = {end->getX(), end->getY(), end->getZ()};
    const double dx = points[1][0] - points[0][0];
    const double dy = points[1][1] - points[0][1];
    // The larger of the two extents decides; a line at exactly 45 degrees keeps the orientation it
    // had.
    if (std::abs(dy) > std::abs(dx))
        orientation = 1;
    // Lines are turned to run towards growing Y: (0, 5000) to (0, 0) is stored as (0, 0) to (0,
    // 5000). The orientation is not affected, as it compares absolute values.
    if (dy < 0)
        std::swap(points[0], points[1]);
    return true;
}

// For an extrusion, boxes the path and widens it by half the profile's size on each side; only the
// size of the profile counts, not its offset from the path. A B-rep is boxed from its points.
GfcBox Element::getBoundingBox() const
{
    if (const auto* extrusion = dynamic_cast<const shapmesh_extrud*>(shape.get())) {
        BoxBuilder path;
        for (const auto& curve : extrusion->path)
            for (const Vec3& p : curve)
                path.add(p);
        double minX = std::numeric_limits<double>::max(), maxX = std::numeric_limits<double>::lowest();
        double minY = minX, maxY = maxX;
        bool anyVertex = false;
        for (const auto& loop : extrusion->profile)
            for (const ProfileVertex& v : loop) {
                anyVertex = true;
                minX = std::min(minX, v.x);
                maxX = std::max(maxX, v.x);
                minY = std::min(minY, v.y);
                maxY = std::max(maxY, v.y);
            }
        if (!path.any || !anyVertex)
            return {};
        GfcBox box = path.box();
        // These are box extents, so they are never negative and a path running down counts like
        // one running up. X is not normalised because the test below does not use it.
        Vec3 e{box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]};
        if (const double len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]); len > 0) {
            e[1] /= len;
            e[2] /= len;
        }
        // Before conversion Z is up, afterwards Y, and convertible tells which applies. A steep
        // path gets the profile's Y size along the horizontal axis, a flat one along the up axis.
        // A column with path (0,0,0)-(0,0,3000) and a centred 400 x 500 profile has e[2] = 1, so Y
        // is widened: x -200 to 200, y -250 to 250, z 0 to 3000.
        const bool widenZ = convertible ? e[2] <= 0.5 : e[1] > 0.5;
        const double halfX = (maxX - minX) / 2, halfY = (maxY - minY) / 2;
        box.min[0] -= halfX;
        box.max[0] += halfX;
        const std::size_t k = widenZ ? 2 : 1;
        box.min[k] -= halfY;
        box.max[k] += halfY;
        return box;
    }
    if (const auto* brep = dynamic_cast<const shapmesh_BrepBody*>(shape.get())) {
        BoxBuilder b;
        for (const auto& face : brep->faces)
            for (const Vec3& p : face)
                b.add(p);
        for (const Vec3& p : brep->edges)
            b.add(p);
        return b.box();
    }
    return {};
}

bool Wall::readGeometry()
{
    const bool read = Element::readGeometry();
    // Plain elements among the children are read through their wall. The test for an existing
    // shape keeps a child of two walls from being read again once it has one. The result tells of
    // the wall's own shape alone.
    for (BaseObject* child : children)
        if (auto* e = dynamic_cast<Element*>(child); e && e->kind == kElement && !e->shape)
            e->readGeometry();
    return read;
}

}  // namespace zel::GFCIO
