/*
 * Turns a wall's recognised outline, openings and storey height into the outlines from which
 * SimpleMesh builds the solid. A four-cornered wall with openings becomes an elevation with holes,
 * swept across the wall's width; other walls become a plan outline extruded by their height. Both
 * ways place the object and end in SimpleMesh::updateRenderData, while missing input or a height
 * not above zero leaves the existing mesh alone.
 */
#include "model/Wall.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/cgal/WallOpenings.h"
#include "model/BaseObjectServices.h"

namespace zel {

std::function<float(const SearchResult&)> Wall::linkedBeamDepth;

const uint32_t& Wall::getTypeFlag() const
{
    // The function returns a reference, so the value needs storage that outlives the call.
    static const uint32_t flag = kTypeFlag;
    return flag;
}

// Measures the points along and across the longest edge in XZ. A rectangle from (0, 0) to (5,
// 0.2), its first edge along x, gives width 0.2 and the centre line ends (5, 0.1) and (0, 0.1),
// the far end first.
WallBox wallBoundingBox(const VORN::FastArray<VORN::Vector3>& pts)
{
    WallBox box;
    const size_t n = pts.size();
    if (n == 0)
        return box;
    // The dominant direction is that of the longest edge.
    VORN::Vector3 d(1, 0, 0);
    float longest = -1;
    for (size_t i = 0; i < n; ++i) {
        const VORN::Vector3 e = pts[(i + 1) % n] - pts[i];
        const float len = std::sqrt(e.x * e.x + e.z * e.z);
        if (len > longest) {
            longest = len;
            d = len > 0 ? VORN::Vector3(e.x / len, 0, e.z / len) : VORN::Vector3(1, 0, 0);
        }
    }
    const VORN::Vector3 nrm(-d.z, 0, d.x);
    float minA = FLT_MAX, maxA = -FLT_MAX, minN = FLT_MAX, maxN = -FLT_MAX;
    for (size_t i = 0; i < n; ++i) {
        const float a = pts[i].x * d.x + pts[i].z * d.z, c = pts[i].x * nrm.x + pts[i].z * nrm.z;
        minA = std::min(minA, a);
        maxA = std::max(maxA, a);
        minN = std::min(minN, c);
        maxN = std::max(maxN, c);
    }
    box.width = maxN - minN;
    const float mid = (minN + maxN) / 2;
    const float y = pts[0].y;
    box.first = VORN::Vector3(d.x * maxA + nrm.x * mid, y, d.z * maxA + nrm.z * mid);
    box.second = VORN::Vector3(d.x * minA + nrm.x * mid, y, d.z * minA + nrm.z * mid);
    return box;
}

void Wall::updateRenderData()
{
    if (!dirtyFlags[2])
        return;
    BaseObjectServices& services = baseObjectServices();
    SearchResult* r = getSearchResult();
    BaseObject* f = findFloorLayer();
    const WallSource source = r ? services.wallSource(*r) : WallSource{};
    float storeyHeight = 0;
    // The order matters: the tests for r and f come before the call that dereferences f.
    if (!r || !f || !services.storeyHeight(*f, storeyHeight) || source.hidden || !source.outline ||
        source.outline->size() < 4) {
        dirtyFlags[2] = 0;
        return;
    }
    VORN::FastArray<VORN::Vector3>& recognised = *source.recognisedOutline;
    // The default is a lower bound; the optional callback can only deepen it. A storey of 3 with a
    // depth of 0.5 leaves a wall height of 2.5.
    float depth = kDefaultBeamDepth;
    if (linkedBeamDepth)
        depth = std::max(depth, linkedBeamDepth(*r));
    const float h = storeyHeight - depth;
    // Negated so that a NaN height is turned away as well.
    if (!(h > 0)) {
        // A storey no higher than its deepest beam: the wall keeps the solid it had.
        dirtyFlags[2] = 0;
        consolePrint("墙高度不大于0，墙体模型未更新", kConsoleNotice);
        return;
    }
    // Works in place on the source's own list, and must precede the corner count: a rectangle with
    // a spare point on one side would otherwise count five.
    removeCollinearPointsXZ(recognised);

    if (recognised.size() == 4 && !source.openings->empty()) {
        const WallBox box = wallBoundingBox(recognised);
        const VORN::Vector3 a = box.first, b = box.second;
        VORN::Vector3 d(b.x - a.x, 0, b.z - a.z);
        const float len = d.length();
        if (len > 0)
            d = d / len;
        const VORN::Vector3 up(0, 1, 0);
        VORN::Quaternion q;
        // Local x runs along the wall, y up and z across it; the inverse brings openings into that
        // frame.
        q.FromAxes(d, up, d.crossProduct(up));
        const VORN::Quaternion qi = q.Inverse();
        std::vector<std::array<double, 4>> openings;
        for (const auto& [p1, p2] : *source.openings) {
            VORN::Vector3 u = qi * (p1 - a), v = qi * (p2 - a);
            // Whole points are swapped, so each height stays with its distance along the wall.
            if (u.x > v.x)
                std::swap(u, v);
            openings.push_back({u.x, u.y, v.x, v.y});
        }
        const auto polygons = cgal::cutWallOpenings(len, h, openings);
        outline->clear();
        auto addRing = [&](const cgal::RingD& ring) {
            for (const auto& p : ring)
                outline->addPoint(VORN::Vector3(float(p.x), float(p.y), 0), 0);
            outline->closeCurrentLine(true);
        };
        for (const auto& p : polygons) {
            addRing(p.outer);
            for (const auto& hole : p.holes)
                addRing(hole);
        }
        profiles.clear();
        profiles[0] = outline;
        sweepPath = std::make_shared<MultiLine>();
        // The path is centred on the wall's centre line: width 0.2 runs from -0.1 to 0.1.
        sweepPath->addPoint(VORN::Vector3(0, 0, -box.width / 2));
        sweepPath->addPoint(VORN::Vector3(0, 0, box.width / 2));
        sweepPath->closeCurrentLine(false);
        setPosition(VORN::Vector3(a.x, -storeyHeight, a.z), false, false);
        setOrientationAndNotify(q);
    } else {
        const auto& points = *source.outline;
        VORN::Vector3 m = recognised.empty() ? points[0] : recognised[0];
        for (const auto& p : points)
            m.makeFloor(p);
        // Drops the profile and path of an earlier build with openings, so the base class extrudes
        // by thickness instead.
        profiles.clear();
        sweepPath.reset();
        outline->clear();
        // Points become relative to the minimum m, which setPosition adds back in x and z.
        for (const auto& p : points)
            outline->addPoint(p - m, 0);
        outline->closeCurrentLine(true);
        thickness = h;
        setPosition(VORN::Vector3(m.x, -storeyHeight, m.z), false, false);
    }
    // This path does not clear dirtyFlags[2] itself, because the base rebuilds the mesh only while
    // the render data are dirty.
    SimpleMesh::updateRenderData();
}

}  // namespace zel
