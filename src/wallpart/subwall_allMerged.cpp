/*
 * Builds the body of a merged wall part as a solid mesh and cuts the pockets of the wall's
 * built-in objects into it. When the render flag is dirty, buildMergedBody extrudes the wall's
 * face through the thickness layers, welds the prisms, adds the window plates and then calls
 * cutBuiltInOutlines. These stages edit polygon loops and positions; finishSolidMesh derives
 * normals, triangles and edges from them, so it must run after the loops change. Openings, plates
 * and built-in objects are shifted by the part's position into its own frame, where z runs from
 * -size.z/2 to size.z/2.
 */
#include "wallpart/subwall_allMerged.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/cgal/ConstrainedTriangulation.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBodyMesh.h"
#include "wallpart/subwall_mainSetting.h"

using VORN::Vector3;

namespace zel {

namespace {

// Sums over all edges of the loop, so concave corners cancel out correctly. The result is not
// normalised: its length is twice the area and its direction follows the winding. A
// counter-clockwise unit square at z = 0 gives (0, 0, 2).
Vector3 newellNormal(const VORN::FastArray<int>& loop, const MoveableMesh::Positions& p)
{
    Vector3 n = Vector3::ZERO;
    for (size_t i = 0; i < loop.size(); ++i) {
        const Vector3& a = p[size_t(loop[i])];
        const Vector3& b = p[size_t(loop[(i + 1) % loop.size()])];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Twice the signed area of a loop in the x-y plane (positive counter-clockwise).
double signedArea(const std::vector<VORN::Vector2>& loop)
{
    // Summed in double, because the products of large coordinates nearly cancel for small loops
    // and the callers depend on the sign.
    double a = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const VORN::Vector2& p = loop[i];
        const VORN::Vector2& q = loop[(i + 1) % loop.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a;
}

// Whether p lies inside the segment a-b (not at its ends).
bool insideSegment3(const Vector3& p, const Vector3& a, const Vector3& b)
{
    const Vector3 d = b - a;
    const float len2 = d.squaredLength();
    if (len2 < 1e-12f)
        return false;
    // t is the position along the segment, 0 at a and 1 at b. Cutting off both ends keeps a point
    // that coincides with a corner from splitting off a triangle without area.
    const float t = (p - a).dotProduct(d) / len2;
    if (t <= 1e-6f || t >= 1 - 1e-6f)
        return false;
    // The squared limit 1e-10 means the point may lie at most 0.00001 from the line.
    return (a + d * t - p).squaredLength() < 1e-10f;
}

// The triangulation leaves out loop points that make no turn; a face meeting such a point from
// the other side would then end in the middle of a triangle edge. Splits the triangle whose edge
// holds a left-out point at that point.
void restoreLeftOutPoints(PolygonData& polygon, const MoveableMesh::Positions& p)
{
    // A sorted copy for the binary search. It is taken before any split and tells which loop
    // points the triangulation used.
    std::vector<int> used(polygon.triangles.begin(), polygon.triangles.end());
    std::sort(used.begin(), used.end());
    for (const auto& loop : polygon.loops)
        for (int v : loop) {
            if (std::binary_search(used.begin(), used.end(), v))
                continue;
            auto& t = polygon.triangles;
            for (size_t k = 0; k + 2 < t.size(); k += 3) {
                bool split = false;
                for (size_t j = 0; j < 3 && !split; ++j) {
                    const int a = t[k + j], b = t[k + (j + 1) % 3], c = t[k + (j + 2) % 3];
                    if (!insideSegment3(p[size_t(v)], p[size_t(a)], p[size_t(b)]))
                        continue;
                    // With v on edge a-b, triangle (a, b, c) becomes (a, v, c) and (v, b, c), both
                    // with the old winding. The second half joins the same list, so a further
                    // left-out point on the same edge finds the shorter piece that holds it.
                    t[k] = a;
                    t[k + 1] = v;
                    t[k + 2] = c;
                    t.push_back(v);
                    t.push_back(b);
                    t.push_back(c);
                    split = true;
                }
                // A boundary edge belongs to a single triangle of the face, so the search for this
                // point ends with the first split.
                if (split)
                    break;
            }
        }
}

// Faces with holes are triangulated on their constraints: ear clipping can bridge a hole along
// an edge that continues another hole's edge (key holes in a row), leaving overlapping triangles.
bool triangulateWithHoles(PolygonData& polygon, const MoveableMesh::Positions& p)
{
    // A face with one loop is declined here and the caller falls back on the polygon's own
    // triangulation, as it does when the constrained one fails.
    if (polygon.loops.size() < 2)
        return false;
    const Vector3 n = polygon.normal;
    // Drops the axis along which the normal is largest, so the projected face keeps as much area
    // as possible and cannot collapse to a line. A face with normal (0, 0, 1) drops z and is
    // triangulated in x and y.
    const int drop = std::fabs(n.x) >= std::fabs(n.y) && std::fabs(n.x) >= std::fabs(n.z) ? 0
                     : std::fabs(n.y) >= std::fabs(n.z)                                 ? 1
                                                                                        : 2;
    std::vector<std::vector<std::array<double, 2>>> rings;
    std::vector<int> flat;
    for (const auto& loop : polygon.loops) {
        std::vector<std::array<double, 2>> ring;
        for (int i : loop) {
            const Vector3& v = p[size_t(i)];
            ring.push_back(drop == 0 ? std::array<double, 2>{v.y, v.z}
                           : drop == 1 ? std::array<double, 2>{v.x, v.z}
                                       : std::array<double, 2>{v.x, v.y});
            // The triangulation numbers the points of all rings in one running count; flat turns
            // such a number back into a position index. It must grow in step with the rings.
            flat.push_back(i);
        }
        rings.push_back(std::move(ring));
    }
    std::vector<uint32_t> triangles;
    if (!cgal::constrainedTriangulation(rings, triangles) || triangles.empty())
        return false;
    polygon.triangles.clear();
    for (uint32_t k : triangles)
        polygon.triangles.push_back(flat[k]);
    return true;
}

}  // namespace

// A corner normal can point the wrong way at a concave corner; the area normal cannot.
void finishSolidMesh(MoveableMesh& mesh)
{
    // The derived lists are emptied and refilled as a whole, so the function can run again on the
    // same mesh after its loops have changed.
    mesh.computeBounds();
    auto& polygons = *mesh.polygons;
    const auto& p = *mesh.positions;
    mesh.polygonNormals->clear();
    mesh.triangles->clear();
    mesh.trianglePolygons->clear();
    for (size_t k = 0; k < polygons.size(); ++k) {
        PolygonData& polygon = polygons[k];
        polygon.triangles.clear();
        if (!polygon.loops.empty() && polygon.loops[0].size() >= 3) {
            Vector3 centre = Vector3::ZERO;
            for (int i : polygon.loops[0])
                centre += p[size_t(i)];
            polygon.centroid = centre / float(polygon.loops[0].size());
            // The normal must be settled before the triangles: triangulateWithHoles chooses its
            // projection by it and the winding test below compares against it. A loop with
            // practically no area keeps the normal it had.
            Vector3 n = newellNormal(polygon.loops[0], p);
            if (n.normalise() > 1e-12f)
                polygon.normal = n;
            if (!triangulateWithHoles(polygon, p))
                polygon.triangulate(p);
            restoreLeftOutPoints(polygon, p);
            for (size_t t = 0; t + 2 < polygon.triangles.size(); t += 3) {
                const Vector3& a = p[size_t(polygon.triangles[t])];
                const Vector3& b = p[size_t(polygon.triangles[t + 1])];
                const Vector3& c = p[size_t(polygon.triangles[t + 2])];
                // Dropping the y axis mirrors the face and the triangulation's own winding need
                // not match, so a triangle facing against the normal has two corners swapped.
                if ((b - a).crossProduct(c - a).dotProduct(polygon.normal) < 0)
                    std::swap(polygon.triangles[t + 1], polygon.triangles[t + 2]);
            }
        }
        // Pushed even for a polygon without a usable loop, so that entry k of the normals still
        // belongs to polygon k.
        mesh.polygonNormals->push_back(polygon.normal);
        mesh.triangles->append(polygon.triangles.begin(), polygon.triangles.end());
        // One entry per corner index, not per triangle: a face of two triangles adds the number k
        // six times.
        for (size_t t = 0; t < polygon.triangles.size(); ++t)
            mesh.trianglePolygons->push_back(int(k));
    }
    mesh.buildEdgeList();
}

namespace {

// Runs counter-clockwise when x0 < x1 and y0 < y1, which the callers check or ensure beforehand.
std::shared_ptr<MultiLine> rectangleOutline(float x0, float y0, float x1, float y1)
{
    auto line = std::make_shared<MultiLine>();
    line->addPoint(Vector3(x0, y0, 0));
    line->addPoint(Vector3(x1, y0, 0));
    line->addPoint(Vector3(x1, y1, 0));
    line->addPoint(Vector3(x0, y1, 0));
    line->closeCurrentLine(true);
    return line;
}

// Positions of one plane found by their millimetre keys.
class PlaneVertices {
public:
    // Keeps a reference to the position array, which has to outlive this object. Since lookup can
    // append to that array, references to its elements do not survive a lookup.
    PlaneVertices(MoveableMesh::Positions& positions, float z) : positions_(positions), z_(z) {}

    void add(int index)
    {
        const Vector3& p = positions_[size_t(index)];
        entries_[key(p.x, p.y)].push_back(index);
        all_.push_back(index);
    }
    // The position of the point, added at the plane's depth when missing.
    int lookup(float x, float y)
    {
        // Two points closer than the tolerance can fall into different cells: x = 0.9999 lies in
        // cell 999 and 1.0001 in cell 1000. The neighbouring cells are therefore searched as well,
        // and one step is enough because the tolerance of about 0.0003 is less than a cell.
        const long long kx = cell(x), ky = cell(y);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                auto it = entries_.find(pack(kx + dx, ky + dy));
                if (it == entries_.end())
                    continue;
                for (int i : it->second) {
                    const Vector3& p = positions_[size_t(i)];
                    const float ddx = p.x - x, ddy = p.y - y;
                    if (i != -1 && ddx * ddx + ddy * ddy < 1e-7f)
                        return i;
                }
            }
        const int index = int(positions_.size());
        positions_.push_back(Vector3(x, y, z_));
        // Registered at once, so a second request for the same point returns this index instead of
        // adding a duplicate.
        add(index);
        return index;
    }
    const std::vector<int>& all() const { return all_; }

private:
    static long long cell(float v) { return (long long)(std::trunc(double(v) * 1000.0)); }
    // The mask keeps the sign bits of a negative b out of the upper half, where a is stored.
    static long long pack(long long a, long long b) { return (a << 32) ^ (b & 0xFFFFFFFFll); }
    static long long key(float x, float y) { return pack(cell(x), cell(y)); }

    MoveableMesh::Positions& positions_;
    float z_;
    std::unordered_map<long long, std::vector<int>> entries_;
    std::vector<int> all_;
};

// Whether p lies on the segment a-b (within a small distance).
bool onSegment(const Vector3& p, const Vector3& a, const Vector3& b)
{
    // Works in x and y only and accepts both ends, unlike insideSegment3; callers that want inner
    // points must exclude the ends themselves.
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    if (len2 < 1e-12f)
        return false;
    const float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    if (t < 0 || t > 1)
        return false;
    const float ex = a.x + dx * t - p.x, ey = a.y + dy * t - p.y;
    return ex * ex + ey * ey < 1e-10f;
}

std::vector<VORN::Vector2> ringOf(const SingleLine& line)
{
    std::vector<VORN::Vector2> out;
    for (const auto& v : line.vertices)
        out.emplace_back(v.x, v.y);
    // Loops here close implicitly from the last point to the first, so a repeated closing point
    // would add an edge without length.
    if (out.size() > 1 && out.front() == out.back())
        out.pop_back();
    return out;
}

// The loop without points that make no turn.
std::vector<VORN::Vector2> withoutStraightPoints(const std::vector<VORN::Vector2>& loop)
{
    std::vector<VORN::Vector2> out;
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i) {
        const VORN::Vector2& a = loop[(i + n - 1) % n];
        const VORN::Vector2& b = loop[i];
        const VORN::Vector2& c = loop[(i + 1) % n];
        // The cross product of the incoming and outgoing edge is zero on a straight run: (0.5, 0)
        // between (0, 0) and (1, 0) is dropped. The second condition below drops a point that
        // repeats its predecessor.
        const double cross = double(b.x - a.x) * (c.y - b.y) - double(b.y - a.y) * (c.x - b.x);
        if (std::fabs(cross) > 1e-10 && (b - a).squaredLength() > 1e-12f)
            out.push_back(b);
    }
    return out;
}

// The wall's face over the part when its openings are rectangles apart from each other and well
// inside the part (the usual wall): the rectangle with the openings as holes, without the polygon
// services. False when the polygon services must decide.
bool plainWallFace(const subwall_base& part, const Wall_prefab3D& wall, std::vector<std::shared_ptr<MultiLine>>& out)
{
    // Free-form opening outlines cannot be described by the rectangles used here.
    if (!wall.openingOutlines.empty())
        return false;
    constexpr float margin = 0.002f;
    const Vector3 at = part.getPosition();
    const float x0 = at.x, y0 = at.y, x1 = at.x + part.size.x, y1 = at.y + part.size.y;
    std::vector<std::array<float, 4>> holes;
    for (const auto& segment : wall.segments)
        for (const auto& [key, o] : segment->openings) {
            const std::array<float, 4> h{o.x0, o.bottom, o.x1, o.top};
            if (!(h[0] < h[2]) || !(h[1] < h[3]))
                return false;
            // An opening that touches or crosses the part's border changes the outer boundary
            // instead of making a hole. A door whose bottom equals y0 fails this test and goes to
            // the polygon services.
            if (h[0] <= x0 + margin || h[2] >= x1 - margin || h[1] <= y0 + margin || h[3] >= y1 - margin)
                return false;
            // Both ranges have to overlap, margin included, for two openings to clash. Openings
            // that touch would have to be merged into one hole, which this shortcut does not do.
            for (const auto& g : holes)
                if (h[0] < g[2] + margin && g[0] < h[2] + margin && h[1] < g[3] + margin && g[1] < h[3] + margin)
                    return false;
            holes.push_back(h);
        }
    auto face = rectangleOutline(0, 0, x1 - x0, y1 - y0);
    for (const auto& h : holes) {
        // Openings are stored in the wall's frame: with the part at x = 1.0, an opening starting
        // at 1.5 becomes a hole starting at 0.5.
        SingleLine hole = rectangleOutline(h[0] - x0, h[1] - y0, h[2] - x0, h[3] - y0)->lines[0];
        face->addLine(hole);
    }
    out.push_back(face);
    return true;
}

// Whether the outlines (2D, in the face's plane) can become holes of the face as they are: the
// face's boundary is convex, every outline point lies inside it clear of its edges, and no
// outline comes near another or near one of the face's holes.
bool holesFitAsTheyAre(const std::vector<std::vector<VORN::Vector2>>& boundaryAndHoles,
                       const std::vector<std::vector<VORN::Vector2>>& outlines)
{
    constexpr float margin = 0.0005f;
    const auto& outer = boundaryAndHoles[0];
    const size_t n = outer.size();
    if (n < 3)
        return false;
    double sense = 0;
    for (size_t i = 0; i < n; ++i) {
        const VORN::Vector2 a = outer[i], b = outer[(i + 1) % n], c = outer[(i + 2) % n];
        const double cross = double(b.x - a.x) * (c.y - b.y) - double(b.y - a.y) * (c.x - b.x);
        // All turns must have the same sign, otherwise the boundary is concave and the distance
        // test below would not prove that a point is inside. Points on a straight run give zero
        // and are ignored.
        if (cross * sense < 0)
            return false;
        if (cross != 0)
            sense = cross;
    }
    auto boxOf = [](const std::vector<VORN::Vector2>& loop) {
        std::array<float, 4> b{1e30f, 1e30f, -1e30f, -1e30f};
        for (const auto& p : loop) {
            b[0] = std::min(b[0], p.x);
            b[1] = std::min(b[1], p.y);
            b[2] = std::max(b[2], p.x);
            b[3] = std::max(b[3], p.y);
        }
        return b;
    };
    auto apart = [margin](const std::array<float, 4>& a, const std::array<float, 4>& b) {
        // Compares bounding boxes, which errs on the careful side: two outlines that are apart but
        // have overlapping boxes are reported as not fitting and take the slower split.
        return a[2] + margin < b[0] || b[2] + margin < a[0] || a[3] + margin < b[1] || b[3] + margin < a[1];
    };
    std::vector<std::array<float, 4>> boxes;
    for (size_t h = 1; h < boundaryAndHoles.size(); ++h)
        boxes.push_back(boxOf(boundaryAndHoles[h]));
    for (const auto& outline : outlines) {
        for (const auto& p : outline)
            for (size_t i = 0; i < n; ++i) {
                const VORN::Vector2 a = outer[i], b = outer[(i + 1) % n];
                const VORN::Vector2 d = b - a;
                const float len = d.length();
                if (len < 1e-9f)
                    continue;
                // Signed distance to the edge, positive on the inner side.
                const float dist = float(sense > 0 ? 1 : -1) * (d.x * (p.y - a.y) - d.y * (p.x - a.x)) / len;
                // Testing the points is enough, because inside a convex boundary the straight
                // edges between inner points stay inside too. For a counter-clockwise unit square,
                // the point (0.5, 0.2) has distance 0.2 to the bottom edge.
                if (dist < margin)
                    return false;
            }
        const auto box = boxOf(outline);
        for (const auto& other : boxes)
            if (!apart(box, other))
                return false;
        // Later outlines are compared with this one too, so the accepted outlines are also apart
        // from each other.
        boxes.push_back(box);
    }
    return true;
}

}  // namespace

void joinRectangle(std::vector<std::shared_ptr<MultiLine>>& region, const ElevationRect& r)
{
    // Empty and reversed rectangles are ignored, and so are those with a bound that is not a
    // number, since the comparisons are then false.
    if (!(r.left < r.right) || !(r.bottom < r.top))
        return;
    region.push_back(rectangleOutline(r.left, r.bottom, r.right, r.top));
    // Subtracting an empty list merges the new rectangle with the outlines already there, so
    // touching plates do not leave walls between them.
    if (region.size() > 1)
        region = subtractOutlines(region, {});
}

subwall_allMerged::subwall_allMerged()
{
    kind = kAllMerged;
    setSecondCustomColour({0.14117648f, 0.37254903f, 0.47058824f});
    // The custom colour is the second colour at half strength, channel by channel.
    setCustomColour({0.14117648f / 2, 0.37254903f / 2, 0.47058824f / 2});
    colourFlags |= 0x1;
    updateColours();
}

subwall_allMerged::~subwall_allMerged() = default;

void subwall_allMerged::updateCollisionData()
{
    // The part's own data is updated first and the wall's afterwards; a part without a wall stops
    // after its own.
    subwall_base::updateCollisionData();
    if (std::shared_ptr<Wall_prefab3D> wall = owningWall())
        wall->updateCollisionData();
}

void subwall_allMerged::updateRenderData()
{
    // The build finishes the mesh's normals, triangles and edges itself, before and after the cuts.
    buildMergedBody();
}

// Returns true when the body was rebuilt, even if the result is empty, and false when nothing was
// dirty or there is no size, wall or main setting to build from.
bool subwall_allMerged::buildMergedBody()
{
    if (!dirtyFlags[2])
        return false;
    dirtyFlags[2] = 0;
    MoveableMesh& body = *bodyMesh;
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if ((size.x == 0 && size.y == 0 && size.z == 0) || !wall || !wall->mainSetting) {
        body.clear();
        edgesBeforeCuts.clear();
        trianglesBeforeCuts.clear();
        // The lists kept from before the cuts are emptied together with the body, so they do not
        // describe a mesh that is gone.
        polygonsBeforeCuts.clear();
        return false;
    }
    const subwall_mainSetting& m = *wall->mainSetting;
    const int32_t type = m.wallPrefabType;
    const bool doubleSkin = type == 1 || type == 3;
    std::vector<std::shared_ptr<MultiLine>> r16;
    // The shortcut fills r16 only when it succeeds; otherwise the general region computation
    // supplies the face.
    if (!plainWallFace(*this, *wall, r16))
        r16 = wallPartFaceRegion(*this, 16, false);
    const auto layers = wallThicknessLayers(*this, size.z);
    // Handed to each prism call and still true afterwards if no prism was added, which is how the
    // empty body is recognised below.
    bool first = true;
    // One face serves all layers when the wall has no free-form openings and no height difference
    // of the outer panel, or when there are fewer than two layers. Otherwise the first layer uses
    // a profile of its own.
    if ((wall->openingOutlines.empty() && m.outSidePanelHeightDifference == 0.0f) || layers.size() < 2) {
        for (const auto& profile : r16)
            for (const auto& [z0, z1] : layers)
                addBodyPrism(body, first, profile, Vector3::ZERO, z0, z1, 3);
    } else {
        const auto r32 = wallPartFaceRegion(*this, 32, true);
        for (const auto& profile : r32)
            addBodyPrism(body, first, profile, Vector3::ZERO, layers[0].first, layers[0].second, doubleSkin ? 3 : 1);
        for (const auto& profile : r16)
            addBodyPrism(body, first, profile, Vector3::ZERO, layers[1].first, layers[1].second, doubleSkin ? 3 : 2);
        // Without a double skin the two layers meet at layers[0].second, and the faces where their
        // profiles differ in that plane are added here.
        if (!doubleSkin && !first)
            addLayerStepFaces(body, r32, r16, layers[0].second);
    }
    if (first) {
        body.clear();
        return true;
    }
    // Merges the corners that neighbouring prisms created separately. The later stages match
    // points by index, so they need the welded positions.
    body.weldVertices();
    body.removeUnusedVertices();

    // Window plates stand out of the outer face of shear walls.
    if (type == 0 && r16.size() == 1) {
        // Looks for at least one real plate first, because the bulge takes the back face apart and
        // rebuilds it. Parts of 0.001 height or less do not count.
        bool plates = false;
        for (const auto& segment : wall->segments) {
            for (const auto& [a, b] : segment->sidePlates)
                plates = plates || a || b;
            for (const subwall_base* part : segment->parts)
                plates = plates || (part && (part->kind == kWindowPlateBottom || part->kind == kWindowPlateTop ||
                                             part->kind == kWindowPlateSide) &&
                                    part->size.y > 0.001f);
        }
        if (plates)
            addWindowPlateBulge(*wall);
    }

    finishSolidMesh(body);
    // Copies of the finished body without pockets; they have to be taken before cutBuiltInOutlines
    // alters the polygons.
    edgesBeforeCuts.assign(body.edges->begin(), body.edges->end());
    trianglesBeforeCuts.assign(body.triangles->begin(), body.triangles->end());
    polygonsBeforeCuts.assign(body.polygons->begin(), body.polygons->end());

    // A second finishing pass is needed only when something was cut, since otherwise the lists
    // from the first are still valid.
    if (cutBuiltInOutlines(*wall))
        finishSolidMesh(body);
    return true;
}

// Joins the plates into one region, takes the back face out of the mesh and puts it back without
// that region, then closes the gap with a cap further out and side faces around it. The new
// polygons carry loops only; their normals and triangles come from the finishSolidMesh call that
// follows in buildMergedBody.
void subwall_allMerged::addWindowPlateBulge(const Wall_prefab3D& wall)
{
    const subwall_mainSetting& m = *wall.mainSetting;
    const Vector3 at = getPosition();
    std::vector<std::shared_ptr<MultiLine>> plateRegion;
    for (const auto& segment : wall.segments) {
        if (segment->openings.empty())
            continue;
        for (const subwall_base* part : segment->parts)
            if (part && (part->kind == kWindowPlateBottom || part->kind == kWindowPlateTop) && part->size.y > 0.001f)
                joinRectangle(plateRegion, part->getElevationRect());
        for (const subwall_base* side : {segment->sidePlates[1].first, segment->sidePlates[1].second})
            if (side)
                joinRectangle(plateRegion, side->getElevationRect());
    }
    // Returns before the body is touched, so a wall without usable plates keeps its plain back
    // face.
    if (plateRegion.empty())
        return;
    // Into the part's frame.
    for (auto& outline : plateRegion) {
        // Builds a shifted copy with z = 0, so the plates share the frame and plane of the face
        // they are subtracted from.
        auto moved = std::make_shared<MultiLine>();
        for (const SingleLine& line : outline->lines) {
            SingleLine copy = line;
            for (auto& v : copy.vertices) {
                v.x -= at.x;
                v.y -= at.y;
                v.z = 0;
            }
            moved->addLine(copy);
        }
        outline = moved;
    }

    MoveableMesh& body = *bodyMesh;
    auto& positions = *body.positions;
    auto& polygons = *body.polygons;
    const float zBack = -size.z / 2;
    // The back face: its polygons make the face region and leave the mesh.
    std::vector<std::shared_ptr<MultiLine>> face;
    PlaneVertices back(positions, zBack);
    std::vector<bool> used(positions.size(), false);
    VORN::FastArray<PolygonData> kept;
    for (PolygonData& polygon : polygons) {
        bool onBack = !polygon.loops.empty();
        for (const auto& loop : polygon.loops)
            for (int i : loop)
                onBack = onBack && std::fabs(positions[size_t(i)].z - zBack) < 1e-4f;
        // Lying in the plane is not enough: the face must also look along -z, so a face in the
        // same plane that looks the other way stays in the mesh.
        if (onBack && !polygon.loops.empty() && newellNormal(polygon.loops[0], positions).z < 0) {
            auto outline = std::make_shared<MultiLine>();
            for (const auto& loop : polygon.loops) {
                for (int i : loop)
                    outline->addPoint(Vector3(positions[size_t(i)].x, positions[size_t(i)].y, 0));
                outline->closeCurrentLine(true);
            }
            face.push_back(outline);
            continue;
        }
        kept.push_back(polygon);
    }
    // Up to here only the copy in kept was filled, so returning leaves the body unchanged.
    if (face.empty())
        return;
    *body.polygons = std::move(kept);
    // Registers the points already in the back plane, including corners of adjoining side faces.
    // The new face then reuses their indices and stays joined to its neighbours.
    for (size_t i = 0; i < positions.size(); ++i)
        if (std::fabs(positions[i].z - zBack) < 1e-4f)
            back.add(int(i));

    // The face less the plates, looking along -z.
    for (const auto& region : subtractOutlines(face, plateRegion)) {
        PolygonData polygon;
        for (size_t l = 0; l < region->lines.size(); ++l) {
            std::vector<VORN::Vector2> ring = ringOf(region->lines[l]);
            if (ring.size() < 3)
                continue;
            // Seen from +z: boundary clockwise, holes counter-clockwise.
            if ((signedArea(ring) > 0) == (l == 0))
                std::reverse(ring.begin(), ring.end());
            VORN::FastArray<int> loop;
            for (const auto& p : ring)
                loop.push_back(back.lookup(p.x, p.y));
            polygon.loops.push_back(std::move(loop));
        }
        if (!polygon.loops.empty())
            polygons.push_back(std::move(polygon));
    }

    // The plates: a cap at the bulge depth and a side face along every edge.
    const float b = (m.haveOutsideComponent ? m.outsideComponentWidth : 0.0f) +
                    (m.haveWarmComponent ? m.warmComponentWidth : 0.0f);
    // The plates have to pass the outer layers before they stand out. With an outside layer of
    // 0.06, a warm layer of 0.05 and a bulge of 0.02 the depth is 0.13, and a part 0.2 thick gets
    // its cap at z = -0.23. A layer that is switched off counts as 0.
    const float depth = b + m.windowPlateBulgWidth;
    // Copied after the cut back face has registered its points and before the plates look up
    // theirs, so all plates are compared with the same list.
    const std::vector<int> backPoints = back.all();
    for (const auto& region : plateRegion) {
        PolygonData cap;
        for (size_t l = 0; l < region->lines.size(); ++l) {
            // Straight points are removed so that one side face covers a whole edge; the points
            // the back face has along that edge are put back below.
            std::vector<VORN::Vector2> ring = withoutStraightPoints(ringOf(region->lines[l]));
            if (ring.size() < 3)
                continue;
            // Seen from +z: boundary counter-clockwise, holes clockwise.
            if ((signedArea(ring) > 0) != (l == 0))
                std::reverse(ring.begin(), ring.end());
            VORN::FastArray<int> corners, offsets;
            for (const auto& a : ring) {
                // corners and offsets grow in step with the ring: entry k of each is the same ring
                // point, once in the back plane and once at the cap's depth.
                corners.push_back(back.lookup(a.x, a.y));
                offsets.push_back(int(positions.size()));
                positions.push_back(Vector3(a.x, a.y, zBack - depth));
            }
            for (size_t k = 0; k < ring.size(); ++k) {
                const size_t j = (k + 1) % ring.size();
                const VORN::Vector2 a = ring[k], bb = ring[j];
                const Vector3 pa(a.x, a.y, zBack), pb(bb.x, bb.y, zBack);
                // The side face: the back-face points along the edge, then the cap's edge.
                std::vector<std::pair<float, int>> between;
                for (int i : backPoints) {
                    const Vector3& p = positions[size_t(i)];
                    if (std::fabs(p.x - bb.x) < 1e-4f && std::fabs(p.y - bb.y) < 1e-4f)
                        continue;
                    const float d2 = (p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y);
                    // Points at either end are left out here, as the corners stand for them. A
                    // back-face point in the middle of the edge has to become a corner of the side
                    // face, or the two faces would not share their edges there.
                    if (d2 > 1e-7f && onSegment(p, pa, pb))
                        between.emplace_back(d2, i);
                }
                // Ordered by squared distance from the edge's start, which gives the order along
                // the edge.
                std::sort(between.begin(), between.end());
                VORN::FastArray<int> side{corners[k]};
                for (const auto& [d2, i] : between)
                    if (side.back() != i)
                        side.push_back(i);
                if (side.back() != corners[j])
                    side.push_back(corners[j]);
                // The loop returns along the cap's edge in the opposite direction, from the end of
                // the edge to its start.
                side.push_back(offsets[j]);
                side.push_back(offsets[k]);
                const Vector3 edge = pb - pa;
                // For the bottom edge of a counter-clockwise ring, (1, 0), this gives (0, -1),
                // away from the plate. Hole rings run clockwise, so the same formula points into
                // the hole, again away from the material.
                const Vector3 wanted(edge.y, -edge.x, 0);  // (0, 0, -1) x edge
                if (newellNormal(side, positions).dotProduct(wanted) < 0)
                    std::reverse(side.begin(), side.end());
                PolygonData sideFace;
                sideFace.loops.push_back(std::move(side));
                polygons.push_back(std::move(sideFace));
            }
            // The ring is counter-clockwise seen from +z but the cap looks along -z, so its points
            // are taken in reverse.
            cap.loops.emplace_back(offsets.rbegin(), offsets.rend());
        }
        if (!cap.loops.empty())
            polygons.push_back(std::move(cap));
    }
    body.weldVertices();
    body.removeUnusedVertices();
    // Runs after the weld so that neighbouring faces end up with matching points along the edges
    // in the back plane.
    splitBodyEdgesAtDepth(body, zBack);
    body.computeBounds();
}

// Opens holes in the body's faces where the built-in objects reach them and lines those holes with
// the objects' own surfaces. Returns whether anything was cut, which tells buildMergedBody to
// finish the mesh again.
bool subwall_allMerged::cutBuiltInOutlines(Wall_prefab3D& wall)
{
    WallBuildIn_Mesh* keyHoles = wall.itemMeshD;
    WallBuildIn_Mesh* front = wall.itemMeshB;
    WallBuildIn_Mesh* back = wall.itemMeshC;
    if (!keyHoles && !front && !back)
        return false;
    MoveableMesh& body = *bodyMesh;
    const Vector3 at = getPosition();
    const float L = size.x, H = size.y, T = size.z;
    bool added = false;
    // Axis pair of a plane by its normal axis (0 x, 1 y, 2 z).
    auto uv = [](const Vector3& p, int axis) {
        return axis == 0 ? VORN::Vector2(p.y, p.z) : axis == 1 ? VORN::Vector2(p.x, p.z) : VORN::Vector2(p.x, p.y);
    };
    // Body positions of the object's positions, so that the pocket walls meet their holes.
    std::vector<int> mapped;
    auto bodyIndex = [&](const MoveableMesh::Positions& source, int i) {
        // A source point is copied on first use and its new index remembered, with -1 meaning not
        // copied yet. The hole in the face and the pocket wall behind it thus share the same body
        // position.
        if (mapped[size_t(i)] < 0) {
            mapped[size_t(i)] = int(body.positions->size());
            body.positions->push_back(source[size_t(i)] - at);
        }
        return mapped[size_t(i)];
    };
    bool splitUsed = false;
    auto apply = [&](WallBuildIn_Mesh& object, const std::vector<PolygonData>& outlines, const Vector3& point,
                     int axis) {
        if (outlines.empty() || !object.mesh)
            return false;
        const auto& source = *object.mesh->positions;
        const Vector3 direction = axis == 0 ? Vector3::UNIT_X : axis == 1 ? Vector3::UNIT_Y : Vector3::UNIT_Z;
        bool any = false;
        VORN::FastArray<PolygonData> extra;
        // Pieces from the split wait in extra until the loop ends: appending to the polygon list
        // here could move its storage and leave the reference to the current polygon dangling.
        for (int k : body.findPolygonsOnPlane(point, direction, 0)) {
            PolygonData& polygon = (*body.polygons)[size_t(k)];
            if (polygon.loops.empty())
                continue;
            VORN::Vector2 lo(1e30f, 1e30f), hi(-1e30f, -1e30f);
            for (int i : polygon.loops[0]) {
                const VORN::Vector2 q = uv((*body.positions)[size_t(i)], axis);
                lo.makeFloor(q);
                hi.makeCeil(q);
            }
            lo -= VORN::Vector2(0.0001f, 0.0001f);
            hi += VORN::Vector2(0.0001f, 0.0001f);
            // Holds the loops as they were before the new holes are added, with the boundary
            // first, as holesFitAsTheyAre expects.
            std::vector<std::vector<VORN::Vector2>> boundaryAndHoles, kept;
            for (const auto& loop : polygon.loops) {
                boundaryAndHoles.emplace_back();
                for (int i : loop)
                    boundaryAndHoles.back().push_back(uv((*body.positions)[size_t(i)], axis));
            }
            bool cut = false;
            for (const PolygonData& outline : outlines) {
                if (outline.loops.empty() || outline.loops[0].size() < 3)
                    continue;
                VORN::Vector2 olo(1e30f, 1e30f), ohi(-1e30f, -1e30f);
                for (int i : outline.loops[0]) {
                    const VORN::Vector2 q = uv(source[size_t(i)] - at, axis);
                    olo.makeFloor(q);
                    ohi.makeCeil(q);
                }
                // An outline whose box misses this face belongs to another face in the same plane.
                // The box was widened by 0.0001, so an outline that just touches the border still
                // counts.
                if (olo.x > hi.x || ohi.x < lo.x || olo.y > hi.y || ohi.y < lo.y)
                    continue;
                VORN::FastArray<int> hole;
                kept.emplace_back();
                for (int i : outline.loops[0]) {
                    hole.push_back(bodyIndex(source, i));
                    kept.back().push_back(uv((*body.positions)[size_t(hole.back())], axis));
                }
                polygon.loops.push_back(std::move(hole));
                cut = true;
            }
            if (!cut)
                continue;
            any = true;
            // Holes well inside a convex face stay as they are; others go through the split.
            if (!holesFitAsTheyAre(boundaryAndHoles, kept)) {
                // Remembered for the end of the function, since the split can create points and
                // edges that have to be matched with the neighbouring faces.
                splitUsed = true;
                for (PolygonData& piece : polygon.subtractHoles(*body.positions))
                    extra.push_back(std::move(piece));
            }
        }
        for (PolygonData& piece : extra)
            body.polygons->push_back(std::move(piece));
        return any;
    };
    // The pocket walls of an object whose outlines were cut, turned to face out of the concrete.
    auto appendPockets = [&](WallBuildIn_Mesh& object) {
        const auto& source = *object.mesh->positions;
        for (const PolygonData& polygon : *object.mesh->polygons) {
            PolygonData copy;
            for (const auto& loop : polygon.loops) {
                VORN::FastArray<int> turned;
                // The object's faces look out of the object. Reversed, they look into the pocket,
                // which is the outside of the concrete.
                for (auto it = loop.rbegin(); it != loop.rend(); ++it)
                    turned.push_back(bodyIndex(source, *it));
                copy.loops.push_back(std::move(turned));
            }
            body.polygons->push_back(std::move(copy));
        }
    };
    if (keyHoles) {
        // The object's mesh and outlines are brought up to date before they are read.
        keyHoles->updateRenderData();
        if (keyHoles->mesh && !keyHoles->mesh->polygons->empty()) {
            // The index table belongs to one object's positions and must be reset for the next;
            // old entries would join unrelated points.
            mapped.assign(keyHoles->mesh->positions->size(), -1);
            const auto& f = keyHoles->facePolygons;
            bool used = apply(*keyHoles, f[0], Vector3(0, 0, 0), 0);
            // The call stands before the test of used on purpose: the other way round, a first
            // successful cut would skip the remaining faces.
            used = apply(*keyHoles, f[1], Vector3(L, 0, 0), 0) || used;
            used = apply(*keyHoles, f[3], Vector3(0, H, 0), 1) || used;
            used = apply(*keyHoles, f[2], Vector3(0, 0, 0), 1) || used;
            // Added only after a cut, since pocket walls without an opening would be loose faces
            // within the solid.
            if (used)
                appendPockets(*keyHoles);
            added = added || used;
        }
    }
    const int32_t type = wall.mainSetting ? wall.mainSetting->wallPrefabType : 0;
    const float p = wall.mainSetting ? wall.mainSetting->outsidePanelThickness : 0.0f;
    // The two objects are treated as mirror images about the middle plane: the sign puts the front
    // one's outer face at z = T/2 and the back one's at -T/2.
    for (auto [object, sign] : {std::pair{front, 1.0f}, std::pair{back, -1.0f}}) {
        if (!object)
            continue;
        object->updateRenderData();
        if (!object->mesh)
            continue;
        mapped.assign(object->mesh->positions->size(), -1);
        const auto& f = object->facePolygons;
        bool used = apply(*object, f[2], Vector3(0, 0, 0), 1);
        used = apply(*object, f[4], Vector3(0, 0, sign * T / 2), 2) || used;
        // Wall kinds 1 and 3 also have an inner face on each skin. With T = 0.3 and a panel
        // thickness of 0.05 it lies at z = 0.1 in front and -0.1 at the back.
        if (type == 1 || type == 3)
            used = apply(*object, f[5], Vector3(0, 0, sign * (T / 2 - p)), 2) || used;
        if (used)
            appendPockets(*object);
        added = added || used;
    }
    // Holes added as they are already share their points with the pockets through bodyIndex, so
    // only a split makes this clean-up necessary.
    if (added && splitUsed) {
        body.weldVertices();
        body.removeUnusedVertices();
        // The split drops points that make no turn; the faces along them keep theirs.
        splitBodyEdgesAtDepth(body, -T / 2);
        // Both outer planes are treated, because the front and back objects can cut either side.
        splitBodyEdgesAtDepth(body, T / 2);
    }
    return added;
}

}  // namespace zel
