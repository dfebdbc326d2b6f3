/*
 * Builds the solids, wires and lines of the items set into a wall, beam or column, in the owner's
 * axes. collectBuild picks a collector by the owner's type, and the collectors merely describe
 * shapes as sweep specs, wires and lines in a Build. updateRenderData turns each spec into a solid
 * through sweepSpecMesh, joins the solids in one mesh and refills the wire and line children.
 * Dirty flags steer the order: the collision updates call updateRenderData first, since they read
 * the mesh it leaves, and clearItems raises the flags again.
 */
#include "wall/WallBuildIn_Mesh.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "beam/Beam2.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WallBuildInProperty.h"
#include "column/Column2.h"
#include "foundation/LogBase.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweepFrames.h"
#include "geometry/SweptMesh.h"
#include "model/ObjectFactories.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"

namespace zel {

using VORN::Matrix3;
using VORN::Vector2;
using VORN::Vector3;

// Points every 15 degrees, counter-clockwise from (1, 0): index 6 is the top of the circle and
// index 12 is (-1, 0), so the first 13 points make the upper half that catalogueItem takes for its
// half-round outline.
const std::array<Vector2, 24>& unitCircleTable()
{
    // A function-local static: filled once, and every caller sees it complete.
    static const std::array<Vector2, 24> table = [] {
        std::array<Vector2, 24> t{};
        for (size_t k = 0; k < t.size(); ++k) {
            const double angle = double(k) * 2.0 * M_PI / 24.0;
            t[k] = Vector2(float(std::cos(angle)), float(std::sin(angle)));
        }
        return t;
    }();
    return table;
}

namespace {

using Profile = SweepSpec::Profile;

// The owner axes the two profile coordinates run along for a path in direction `along`.
void profileAxes(const Vector3& along, Vector3& u, Vector3& v)
{
    // The largest component decides and its sign is ignored, so a path and its reverse share axes.
    // A path along z gets (x, y), along x (z, y), along y (x, z); on a tie z goes first, then x.
    // The collectors have to state their profiles in this order.
    const float ax = std::fabs(along.x), ay = std::fabs(along.y), az = std::fabs(along.z);
    if (az >= ax && az >= ay) {
        u = Vector3::UNIT_X;
        v = Vector3::UNIT_Y;
    } else if (ax >= ay) {
        u = Vector3::UNIT_Z;
        v = Vector3::UNIT_Y;
    } else {
        u = Vector3::UNIT_X;
        v = Vector3::UNIT_Z;
    }
}

// Shoelace sum, positive for a counter-clockwise loop: the square (0, 0), (1, 0), (1, 1), (0, 1)
// gives 1. The modulo closes the loop, and an empty loop gives 0 without reaching it.
double signedArea(const std::vector<Vector2>& loop)
{
    double a = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const Vector2& p = loop[i];
        const Vector2& q = loop[(i + 1) % loop.size()];
        a += double(p.x) * double(q.y) - double(q.x) * double(p.y);
    }
    return a / 2;
}

// The profile in the sweep's own section plane: each point placed so that the builder's frame
// carries it onto the stated owner axes; the outer loop counter-clockwise, holes clockwise.
std::shared_ptr<MultiLine> sectionOf(const Profile& profile, const Matrix3& frame, const Vector3& u, const Vector3& v)
{
    // The frame is a rotation, so its transpose undoes it; applying the frame later brings each
    // point back onto u and v.
    const Matrix3 back = frame.Transpose();
    auto section = std::make_shared<MultiLine>();
    for (size_t l = 0; l < profile.size(); ++l) {
        std::vector<Vector2> loop;
        loop.reserve(profile[l].size());
        for (const Vector2& s : profile[l]) {
            const Vector3 local = back * (u * s.x + v * s.y);
            loop.emplace_back(local.x, local.y);
        }
        // The change of axes can mirror a loop, depending on the path's direction, so the winding
        // is measured after it and not assumed from the profile. Loop 0 is the outer one.
        const bool ccw = signedArea(loop) > 0;
        if (ccw != (l == 0))
            std::reverse(loop.begin(), loop.end());
        for (const Vector2& p : loop)
            section->addPoint(Vector3(p.x, p.y, 0));
        section->closeCurrentLine(true);
    }
    return section;
}

// Adds up the signed volumes of the tetrahedra between the origin and each triangle. For a closed
// mesh the parts outside it cancel, so the result is positive when the triangles face outwards,
// wherever the origin lies.
double meshSignedVolume(const MoveableMesh& mesh)
{
    const auto& p = *mesh.positions;
    const auto& t = *mesh.triangles;
    double v = 0;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        const Vector3& a = p[size_t(t[k])];
        const Vector3& b = p[size_t(t[k + 1])];
        const Vector3& c = p[size_t(t[k + 2])];
        v += double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
             double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
             double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
    }
    return v / 6;
}

void reverseLoops(PolygonData& polygon)
{
    for (auto& loop : polygon.loops)
        std::reverse(loop.begin(), loop.end());
}

// Turns every triangle to the side its polygon's normal faces (the triangulation of larger loops
// keeps an orientation of its own), in the polygons and in the mesh's triangle list.
void alignTrianglesWithNormals(MoveableMesh& mesh)
{
    const auto& p = *mesh.positions;
    const auto facesAway = [&](int a, int b, int c, const Vector3& n) {
        const Vector3 cross = (p[size_t(b)] - p[size_t(a)]).crossProduct(p[size_t(c)] - p[size_t(a)]);
        return cross.dotProduct(n) < 0;
    };
    for (PolygonData& polygon : *mesh.polygons)
        for (size_t t = 0; t + 2 < polygon.triangles.size(); t += 3)
            if (facesAway(polygon.triangles[t], polygon.triangles[t + 1], polygon.triangles[t + 2], polygon.normal))
                std::swap(polygon.triangles[t + 1], polygon.triangles[t + 2]);
    // The mesh keeps a triangle list of its own beside those of the polygons, so both need the
    // same turn; here the normal is found through the index of the owning polygon.
    auto& triangles = *mesh.triangles;
    const auto& owners = *mesh.trianglePolygons;
    const auto& normals = *mesh.polygonNormals;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const size_t owner = size_t(owners[t]);
        if (owner < normals.size() && facesAway(triangles[t], triangles[t + 1], triangles[t + 2], normals[owner]))
            std::swap(triangles[t + 1], triangles[t + 2]);
    }
}

// Normals, triangles and edges anew, every triangle facing its polygon's way.
void refreshDerived(MoveableMesh& mesh)
{
    mesh.updatePolygonNormals();
    alignTrianglesWithNormals(mesh);
}

// The sweep builder closes both ends with the section's own loop order, so one cap faces the
// wrong way. Every polygon is turned to agree with its neighbours across shared edges (each edge
// run once each way), then the whole solid is turned outwards when its volume comes out negative.
void orientOutward(MoveableMesh& mesh)
{
    auto& polygons = *mesh.polygons;
    const size_t n = polygons.size();
    // Undirected edge -> (polygon, runs from the smaller index to the larger).
    std::map<std::pair<int, int>, std::vector<std::pair<size_t, bool>>> edges;
    for (size_t k = 0; k < n; ++k)
        for (const auto& loop : polygons[k].loops)
            for (size_t i = 0; i < loop.size(); ++i) {
                const int a = loop[i], b = loop[(i + 1) % loop.size()];
                if (a != b)
                    edges[{std::min(a, b), std::max(a, b)}].emplace_back(k, a < b);
            }
    // -1 is not reached yet, 0 keeps its loops, 1 is to be reversed. A polygon not reached from an
    // earlier seed starts a new connected group and serves as its reference.
    std::vector<int8_t> flip(n, -1);
    for (size_t seed = 0; seed < n; ++seed) {
        if (flip[seed] >= 0)
            continue;
        flip[seed] = 0;
        std::vector<size_t> stack{seed};
        while (!stack.empty()) {
            const size_t k = stack.back();
            stack.pop_back();
            for (const auto& loop : polygons[k].loops)
                for (size_t i = 0; i < loop.size(); ++i) {
                    const int a = loop[i], b = loop[(i + 1) % loop.size()];
                    if (a == b)
                        continue;
                    // The direction the edge has once polygon k's own flip is applied, as the
                    // loops themselves are not turned until the walk is over. If k is kept and
                    // runs from 2 to 5, a neighbour also running from 2 to 5 gets flip 1; if k is
                    // flipped, that neighbour gets 0.
                    const bool runs = (a < b) != (flip[k] == 1);
                    for (const auto& [other, forward] : edges[{std::min(a, b), std::max(a, b)}]) {
                        if (other == k || flip[other] >= 0)
                            continue;
                        // The neighbour must run the shared edge the other way.
                        flip[other] = forward == runs ? 1 : 0;
                        stack.push_back(other);
                    }
                }
        }
    }
    for (size_t k = 0; k < n; ++k)
        if (flip[k] == 1)
            reverseLoops(polygons[k]);
    refreshDerived(mesh);
    // Neighbours can agree and still all face inwards, which the sign of the volume tells. It is
    // one test for the whole mesh, so sweepSpecMesh has to orient each solid before it is appended
    // to others.
    if (meshSignedVolume(mesh) < 0) {
        for (PolygonData& polygon : polygons)
            reverseLoops(polygon);
        refreshDerived(mesh);
    }
}

// ---- Wall items ----------------------------------------------------------------------------------

Profile rectangle(float lo1, float hi1, float lo2, float hi2)
{
    return {{{lo1, lo2}, {hi1, lo2}, {hi1, hi2}, {lo1, hi2}}};
}

// The wall's measures in its own axes, with z = 0 in the middle of the thickness T and T/2 as the
// front face. Measures whose part or setting is absent stay 0, apart from outerFace.
struct WallFrame {
    float T = 0;
    float outerFace = 0;  // outer face of the outer leaf, else -T/2
    bool hasOuterLeaf = false;
    float cover = 0;
    float y0 = 0, y1 = 0;  // the merged part's bottom and top
    float heightDifference = 0;
};

WallFrame wallFrame(const Wall_prefab3D& wall)
{
    WallFrame f;
    f.T = wall.size.z;
    f.outerFace = -f.T / 2;
    if (wall.outerLeafPart) {
        f.hasOuterLeaf = true;
        // The leaf's position is the middle of its thickness: at z -0.18 and 0.06 thick, its outer
        // face lies at -0.21. The merged part's position.y below, in contrast, is taken as its
        // bottom.
        f.outerFace = wall.outerLeafPart->getPosition().z - wall.outerLeafPart->size.z / 2;
    }
    if (wall.mainSetting) {
        f.cover = wall.mainSetting->protection_Layer_Thickness;
        f.heightDifference = wall.mainSetting->outSidePanelHeightDifference;
    }
    if (wall.mergedPart) {
        f.y0 = wall.mergedPart->getPosition().y;
        f.y1 = f.y0 + wall.mergedPart->size.y;
    }
    return f;
}

// Read only (a worker may build): a cable-box type the library lacks stands in with the sizes of
// a new record.
CableBoxProperty2 cableBoxSizes(const std::string& name)
{
    const auto found = getCableBoxProperty(name);
    return found ? *found : CableBoxProperty2(name);
}

// Describes a pocket with an opening and a floor of its own size. size.x is the depth for
// orientations 0 and 1, size.y for the others; the remaining two sizes span the opening in the
// axis order of profileAxes. On false, spec is left as it was. The size tests are negated
// comparisons, so that values that are no number fail them too.
bool keyHoleSpec(const WallBuildIn_KeyHole& hole, SweepSpec& spec)
{
    const Vector3 s = hole.size;
    const int o = hole.orientation;
    const bool alongX = o == 0 || o == 1;
    const float d = alongX ? s.x : s.y;
    const float first = alongX ? s.z : s.x, second = alongX ? s.y : s.z;
    // Each side moves in by depth x tan(angle), the angle in radians: an opening of 0.2 at a depth
    // of 0.05 with 45 degrees on both sides runs from -0.1 to 0.1, and its floor from -0.05 to
    // 0.05.
    const float lo1 = -first / 2 + d * std::tan(hole.angles[0]), hi1 = first / 2 - d * std::tan(hole.angles[1]);
    const float lo2 = -second / 2 + d * std::tan(hole.angles[2]), hi2 = second / 2 - d * std::tan(hole.angles[3]);
    // A pocket without depth or extent, or whose floor closes up, would be a broken solid.
    if (!(d > 0) || !(first > 0) || !(second > 0) || !(hi1 - lo1 >= 0.001f) || !(hi2 - lo2 >= 0.001f))
        return false;
    const Vector3 start(hole.position.x, hole.position.y, hole.depthPosition);
    const Vector3 towards = o == 0   ? Vector3::UNIT_X
                            : o == 1 ? -Vector3::UNIT_X
                            : o == 2 ? Vector3::UNIT_Y
                                     : -Vector3::UNIT_Y;
    spec.path = {start, start + towards * d};
    spec.first = rectangle(-first / 2, first / 2, -second / 2, second / 2);
    spec.second = rectangle(lo1, hi1, lo2, hi2);
    return true;
}

// Sinks a trapezoid from one face towards the middle: with T = 0.2 and a depth of 0.08 a front
// hole runs from z 0.1 to 0.02, a back one from -0.1 to -0.02. Both z values are handed back
// because updateRenderData looks for polygons on these planes.
void handHoleSpec(const WallBuildIn_HandHole& hole, float T, SweepSpec& spec, float& zFace, float& zInner)
{
    const float w = hole.size.x, h = hole.size.y, d = hole.size.z, wt = hole.topWidth;
    const float s = hole.onFrontFace ? 1.0f : -1.0f;
    zFace = s * T / 2;
    zInner = s * (T / 2 - d);
    spec.path = {Vector3(hole.position.x, hole.position.y, zFace), Vector3(hole.position.x, hole.position.y, zInner)};
    // The top width as stored: a top width of 0 gives a triangle.
    spec.first = {{{-w / 2, -h / 2}, {w / 2, -h / 2}, {wt / 2, h / 2}, {-wt / 2, h / 2}}};
}

// Two wires stand on either side of the item's position along the 45 degree diagonal. Over the
// first 0.0375 of depth each swings between 0.0075 and 0.01125 from that position, then runs
// straight to v, 0.0075 short of the front face.
void positionLimiter(const WallBuildIn_base& item, const WallFrame& f, WallBuildIn_Mesh::Build& out)
{
    const float u = f.hasOuterLeaf ? f.outerFace : -f.T / 2, v = f.T / 2 - 0.0075f;
    const float c45 = float(std::cos(M_PI / 4)), s45 = float(std::sin(M_PI / 4));
    const Vector2 e(c45, s45), p = item.position;
    const Vector2 A1 = p + e * 0.0075f, A2 = p + e * 0.01125f, B1 = p - e * 0.0075f, B2 = p - e * 0.01125f;
    const auto wire = [&](const Vector2& one, const Vector2& two) {
        WallBuildIn_Mesh::Wire w;
        w.radius = 0.0015f;
        const auto at = [](const Vector2& q, float z) { return Vector3(q.x, q.y, z); };
        w.points = {at(one, u),           at(one, u + 0.0075f), at(two, u + 0.015f), at(one, u + 0.0225f),
                    at(two, u + 0.03f),   at(one, u + 0.0375f), at(one, v)};
        out.wires.push_back(std::move(w));
    };
    wire(A1, A2);
    wire(B1, B2);
    WallBuildIn_Mesh::Line line;
    line.points = {{Vector3(A1.x, A1.y, v - 0.0015f), 0.0f},
                   {Vector3(A1.x, A1.y, v), 0.0f},
                   {Vector3(B1.x, B1.y, v - 0.0015f), 0.0075f},
                   {Vector3(B1.x, B1.y, v), 0.0f}};
    out.lines.push_back(std::move(line));
}

// A name without a catalogue record adds nothing, and neither does a type other than 0 and 3 to 7.
// Each handled type fills one spec, and type 7 adds wires. The 0.0004 used below keeps a solid's
// end from coinciding with the wall's surface.
void catalogueItem(const WallBuildIn_base& item, const WallFrame& f, WallBuildIn_Mesh::Build& out)
{
    const auto type = getWallBuildInProperty(item.name);
    if (!type)
        return;
    const float a = type->halfSize_x, b = type->halfSize_y;
    const float c = type->size_Edge_x, d = type->size_z;
    const float T = f.T, s = item.onFrontFace ? 1.0f : -1.0f;
    const Vector2 p = item.position;
    SweepSpec spec;
    switch (type->type) {
    case 0: {
        const CableBoxProperty2 box = cableBoxSizes(item.name);
        // Cable box sizes are in millimetres: a width of 86 gives a half width of 0.043. The box
        // starts at the face the item is on and runs inwards by its height.
        const float W = float(box.width), Hb = float(box.length), D = float(box.height);
        spec.first = rectangle(-W * 0.0005f, W * 0.0005f, -Hb * 0.0005f, Hb * 0.0005f);
        spec.path = {Vector3(p.x, p.y, s * (T / 2 + 0.0004f)), Vector3(p.x, p.y, s * (T / 2 + 0.0004f - D * 0.001f))};
        break;
    }
    case 3:
        spec.first = rectangle(-a, a, -b, b);
        spec.path = {Vector3(p.x, p.y, T / 2 + 0.0004f), Vector3(p.x, p.y, -(T / 2 + 0.0004f))};
        break;
    case 4:
    case 5:
    case 6: {
        // The outline is either a half circle of radius a, closed by its straight side, or four
        // corners: 2a wide at the face and 2(a - c) wide at distance d. With a = 0.05 and c = 0.01
        // these are 0.1 and 0.08.
        std::vector<Vector2> outline;
        if (type->isSecondDepthZero()) {
            const auto& circle = unitCircleTable();
            for (size_t k = 0; k < 13; ++k)
                outline.push_back(circle[k] * a);
        } else {
            outline = {{c - a, d}, {a - c, d}, {a, 0}, {-a, 0}};
        }
        // With a merged part from 0 to 2.8 and b = 0.15, type 5 takes 0 to 0.3 from the bottom,
        // type 4 takes 2.5 to 2.8 from the top, and type 6 the whole height. On the back face the
        // top is moved by heightDifference first, so type 4 shifts with it.
        float y0 = f.y0, y1 = f.y1;
        if (!item.onFrontFace)
            y1 += f.heightDifference;
        if (type->type == 5)
            y1 = y0 + 2 * b;
        else if (type->type == 4)
            y0 = y1 - 2 * b;
        const float z = s * (T / 2 + 0.0004f);
        // Mirrors the outline in z, so that an item on the back lies to its face as one on the
        // front does. This also reverses the loop's winding, which sectionOf sets right.
        if (!item.onFrontFace)
            for (Vector2& q : outline)
                q.y = -q.y;
        spec.first = {outline};
        spec.path = {Vector3(p.x, y0, z), Vector3(p.x, y1, z)};
        break;
    }
    case 7: {
        // k is the direction the plate extends and its wires are spaced in; j is the one it is
        // swept along, over just 0.005. Bit 2 or 8 of lineFlags makes k vertical.
        const bool kIsY = (type->lineFlags & (2 | 8)) != 0;
        const Vector3 k = kIsY ? Vector3::UNIT_Y : Vector3::UNIT_X;
        const Vector3 j = kIsY ? Vector3::UNIT_X : Vector3::UNIT_Y;
        const Vector3 centre(p.x, p.y, 0);
        spec.path = {centre + j * 0.0025f, centre - j * 0.0025f};
        // Profile coordinates across a path along x are (z, y), along y (x, z).
        const float zb = f.hasOuterLeaf ? f.outerFace : -T / 2, zt = T / 2, zm = (zb + zt) / 2;
        const auto pt = [&](float alongK, float z) { return kIsY ? Vector2(z, alongK) : Vector2(alongK, z); };
        std::vector<Vector2> outer = {pt(-b, zb), pt(b, zb), pt(b, zt), pt(-b, zt)};
        std::vector<Vector2> hole;
        for (const Vector2& q : unitCircleTable())
            hole.push_back(pt(q.x * a / 4, zm + q.y * a / 4));
        spec.first = {outer, hole};
        // A wire layer lies the cover plus the wire radius of 0.002 below each face, so that the
        // wire's surface and not its middle keeps the cover: T = 0.2 with a cover of 0.02 gives z
        // 0.078 and -0.078. An outer leaf adds a third layer.
        std::vector<float> depths = {T / 2 - (f.cover + 0.002f), -(T / 2 - (f.cover + 0.002f))};
        if (f.hasOuterLeaf)
            depths.push_back(f.outerFace + f.cover + 0.002f);
        // For b = 0.2 the wires lie at -0.248, -0.148, -0.05, 0.05, 0.148 and 0.248 along k. The
        // outer two bend in to N = -0.152 and M = 0.152, two radii from the straight wires at e[1]
        // and e[4], so they touch those without running into them.
        const float e[6] = {-1.25f * b + 0.002f, -0.75f * b + 0.002f, -0.25f * b,
                            0.25f * b,           0.75f * b - 0.002f,  1.25f * b - 0.002f};
        const float N = e[1] - 0.004f, M = e[4] + 0.004f;
        for (float z : depths) {
            const auto at = [&](float alongK, float alongJ) {
                return Vector3(p.x, p.y, z) + k * alongK + j * alongJ;
            };
            const auto add = [&](std::vector<Vector3> points) {
                WallBuildIn_Mesh::Wire w;
                w.radius = 0.002f;
                w.points = std::move(points);
                out.wires.push_back(std::move(w));
            };
            add({at(e[0], -a), at(N, 0), at(e[0], a)});
            for (int i = 1; i <= 4; ++i)
                add({at(e[i], -a), at(e[i], a)});
            add({at(e[5], -a), at(M, 0), at(e[5], a)});
        }
        break;
    }
    default:
        return;
    }
    out.specs.push_back(std::move(spec));
}

void wallItems(const Wall_prefab3D& wall, const std::vector<std::shared_ptr<WallBuildIn_base>>& items,
               WallBuildIn_Mesh::Build& out)
{
    const WallFrame f = wallFrame(wall);
    bool warned = false;
    for (const auto& item : items) {
        if (!item)
            continue;
        switch (item->typeCode) {
        case WallBuildIn_KeyHole::kTypeCode: {
            // Tells updateRenderData to sort the polygons on the wall's faces into lists of their
            // own, apart from the rest of the solids.
            out.splitFaces = true;
            const auto* hole = dynamic_cast<const WallBuildIn_KeyHole*>(item.get());
            SweepSpec spec;
            if (hole && keyHoleSpec(*hole, spec)) {
                out.specs.push_back(std::move(spec));
            } else if (!warned) {
                warned = true;
                consolePrint("键槽长度过小，已跳过", kConsoleHint);
            }
            break;
        }
        case WallBuildIn_HandHole::kTypeCode: {
            out.splitFaces = true;
            const auto* hole = dynamic_cast<const WallBuildIn_HandHole*>(item.get());
            if (!hole)
                break;
            SweepSpec spec;
            handHoleSpec(*hole, f.T, spec, out.handHoleFace, out.handHoleInner);
            out.specs.push_back(std::move(spec));
            break;
        }
        case WallBuildIn_PositionLimter::kTypeCode:
            positionLimiter(*item, f, out);
            break;
        default:
            catalogueItem(*item, f, out);
            break;
        }
    }
}

void beamItems(const Beam2& beam, const std::vector<std::shared_ptr<WallBuildIn_base>>& items,
               WallBuildIn_Mesh::Build& out)
{
    // Half the width plus a small overlap: a beam 0.3 wide gives 0.1504, and each box goes right
    // through from S to -S. Catalogue types other than 1 are passed over.
    const float S = beam.width / 2 + 0.0004f;
    for (const auto& item : items) {
        if (!item)
            continue;
        const auto type = getBeamBuildInProperty(item->name);
        if (!type || type->type != 1)
            continue;
        const float a = type->halfSize_x, b = type->halfSize_y;
        const Vector2 p = item->position;
        SweepSpec spec;
        spec.first = rectangle(-a, a, -b, b);
        spec.path = {Vector3(p.x, p.y, S), Vector3(p.x, p.y, -S)};
        out.specs.push_back(std::move(spec));
    }
}

void columnItems(const Column2& column, const std::vector<std::shared_ptr<WallBuildIn_base>>& items,
                 WallBuildIn_Mesh::Build& out)
{
    const auto detail = column.findDrawingSetting();
    if (!detail)
        return;
    const float X = detail->size_x, Z = detail->isCycle ? detail->size_x : detail->size_y;
    for (const auto& item : items) {
        auto* box = dynamic_cast<WallBuildIn_CableBox*>(item.get());
        if (!box || box->typeCode != WallBuildIn_CableBox::kTypeCode)
            continue;
        const CableBoxProperty2 type = cableBoxSizes(box->name);
        const float W = float(type.width) * 0.0005f, Hb = float(type.length) * 0.0005f;
        const float D = float(type.height) * 0.001f;
        const Vector2 p = box->position;
        SweepSpec spec;
        // Faces 2 and 8 are the +z and -z sides, 4 and 1 the +x and -x sides. A box starts 0.0004
        // outside its face and runs D inwards. On the x sides the stored position.x is the place
        // along z.
        switch (box->columnFace) {
        case 2:
            spec.first = rectangle(-W, W, -Hb, Hb);
            spec.path = {Vector3(p.x, p.y, Z / 2 + 0.0004f), Vector3(p.x, p.y, Z / 2 + 0.0004f - D)};
            break;
        case 8:
            spec.first = rectangle(-W, W, -Hb, Hb);
            spec.path = {Vector3(p.x, p.y, -(Z / 2 + 0.0004f)), Vector3(p.x, p.y, D - (Z / 2 + 0.0004f))};
            break;
        case 4:
            spec.first = rectangle(-D / 2, D / 2, -W, W);
            spec.path = {Vector3(X / 2 + 0.0004f, p.y, p.x), Vector3(X / 2 + 0.0004f - D, p.y, p.x)};
            break;
        case 1:
            spec.first = rectangle(-D / 2, D / 2, -W, W);
            spec.path = {Vector3(-(X / 2 + 0.0004f), p.y, p.x), Vector3(D - (X / 2 + 0.0004f), p.y, p.x)};
            break;
        default:
            continue;
        }
        out.specs.push_back(std::move(spec));
    }
}

}  // namespace

// Returns null when a spec gives no solid: too few points, path ends that coincide, or a sweep
// that fails; callers have to skip it. A type 6 item on the front of a wall without a merged part
// ends here, as its path runs from 0 to 0.
std::unique_ptr<MoveableMesh> sweepSpecMesh(const SweepSpec& spec)
{
    if (spec.path.size() < 2 || spec.first.empty() || spec.first.front().size() < 3)
        return nullptr;
    const Vector3 along = spec.path.back() - spec.path.front();
    if (along.squaredLength() < 1e-12f)
        return nullptr;
    std::vector<Matrix3> frames;
    if (!computeSweepFrames(spec.path, false, frames).first)
        return nullptr;
    Vector3 u, v;
    profileAxes(along, u, v);
    MultiLine path;
    for (const Vector3& point : spec.path)
        path.addPoint(point);
    const auto first = sectionOf(spec.first, frames.front(), u, v);
    // The section map holds plain pointers, so both sections have to outlive the sweep call;
    // second is therefore declared outside the branch that fills it.
    std::shared_ptr<MultiLine> second;
    SectionMap sections{{0, first.get()}};
    if (!spec.second.empty()) {
        second = sectionOf(spec.second, frames.back(), u, v);
        sections[int(spec.path.size()) - 1] = second.get();
    }
    std::unique_ptr<MoveableMesh> made = buildSweptMesh(sections, path, 3, false, 24);
    if (!made || made->polygons->empty())
        return nullptr;
    orientOutward(*made);
    return made;
}

WallBuildIn_Mesh::WallBuildIn_Mesh() = default;
WallBuildIn_Mesh::~WallBuildIn_Mesh() = default;

const uint32_t& WallBuildIn_Mesh::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

// Describes the content without changing this object. The type flag decides which static cast is
// valid, and an owner of another type gives an empty build, which clears whatever was shown
// before.
WallBuildIn_Mesh::Build WallBuildIn_Mesh::collectBuild(const BaseObject& ownerObject) const
{
    Build out;
    const uint32_t type = ownerObject.getTypeFlag();
    if (type == Wall_prefab3D::kTypeFlag)
        wallItems(static_cast<const Wall_prefab3D&>(ownerObject), items, out);
    else if (type == Beam2::kTypeFlag)
        beamItems(static_cast<const Beam2&>(ownerObject), items, out);
    else if (type == Column2::kTypeFlag)
        columnItems(static_cast<const Column2&>(ownerObject), items, out);
    return out;
}

void WallBuildIn_Mesh::updateRenderData()
{
    if (!renderDirty)
        return;
    renderDirty = 0;
    auto ownerObject = getOwner().lock();
    if (!ownerObject) {
        items.clear();
        mesh.reset();
        for (auto& list : facePolygons)
            list.clear();
        if (wireGroup)
            wireGroup->clear();
        if (lineShape && lineShape->outline)
            lineShape->outline->clear();
        return;
    }

    if (!wireGroup || !lineShape) {
        auto group = std::dynamic_pointer_cast<RebarBatch>(makeObjectByType(RebarBatch::kTypeFlag));
        auto shape = makeShape3D();
        const std::shared_ptr<BaseObject> children[2] = {group, shape};
        for (const std::shared_ptr<BaseObject>& child : children) {
            if (!child)
                continue;
            addChild(child);
            child->setLayerIndex(layerIndex);
            child->setCustomColour(customColour);
            child->setSecondCustomColour(secondCustomColour);
            child->addColourFlags(0x1, false);
            child->updateColours();
        }
        // These are plain pointers: the objects live on as children of this one after the local
        // shared pointers are gone.
        wireGroup = group.get();
        lineShape = shape.get();
        if (lineShape && !lineShape->outline) {
            lineShape->outline = std::make_shared<MultiLine>();
            lineShape->outline->addListener(lineShape);
        }
    }

    const Build build = collectBuild(*ownerObject);

    // Solids.
    mesh.reset();
    // Each solid is built and oriented alone, then appended to the first. A spec that gives no
    // solid leaves the others untouched, and if none gives one, mesh stays null.
    for (const SweepSpec& spec : build.specs) {
        std::unique_ptr<MoveableMesh> made = sweepSpecMesh(spec);
        if (!made)
            continue;
        if (!mesh)
            mesh = std::shared_ptr<MoveableMesh>(std::move(made));
        else
            mesh->append(*made);
    }
    for (auto& list : facePolygons)
        list.clear();
    if (mesh) {
        if (build.splitFaces && ownerObject->getTypeFlag() == Wall_prefab3D::kTypeFlag) {
            const auto& wall = static_cast<const Wall_prefab3D&>(*ownerObject);
            const Vector3 P = wall.precastOffset(), Q = P + wall.precastSize();
            // P and Q are opposite corners of the precast box. Lists 0 to 3 take its -x, +x, -y
            // and +y sides, 4 and 5 the opening and floor planes of a hand hole.
            const std::pair<Vector3, Vector3> planes[6] = {
                {P, -Vector3::UNIT_X},
                {Q, Vector3::UNIT_X},
                {P, -Vector3::UNIT_Y},
                {Q, Vector3::UNIT_Y},
                {Vector3(0, 0, build.handHoleFace), Vector3::UNIT_Z},
                {Vector3(0, 0, build.handHoleInner), Vector3::UNIT_Z},
            };
            // Holds the first plane that claims each polygon, so one found on two planes is moved
            // once. Moving waits until the lookups are done, as their indices refer to the full
            // list.
            std::vector<int> target(mesh->polygons->size(), -1);
            for (int k = 0; k < 6; ++k)
                for (int index : mesh->findPolygonsOnPlane(planes[k].first, planes[k].second, 0.0f))
                    if (target[size_t(index)] < 0)
                        target[size_t(index)] = k;
            VORN::FastArray<PolygonData> kept;
            for (size_t i = 0; i < mesh->polygons->size(); ++i) {
                PolygonData& polygon = (*mesh->polygons)[i];
                if (target[i] >= 0)
                    facePolygons[size_t(target[i])].push_back(std::move(polygon));
                else
                    kept.push_back(std::move(polygon));
            }
            *mesh->polygons = std::move(kept);
        }
        // Needed after the split as well: triangle owners refer to the full polygon list, and with
        // polygon 2 of 5 moved out, the old index 3 would name the wrong one.
        refreshDerived(*mesh);
        mesh->computeBounds();
    }

    // Wires: bars reused, surplus ones flagged removed.
    if (wireGroup) {
        if (build.wires.empty()) {
            wireGroup->clear();
        } else {
            // Every bar, removed ones included, in list order.
            const auto allBars = [](const RebarBatch& group) {
                std::lock_guard lock(group.mutex);
                return group.rebars;
            };
            // Bars are matched to wires by position. With 12 bars and 6 wires, all 12 are
            // restored, the first 6 reshaped and the last 6 flagged removed again; with 6 bars and
            // 12 wires, new ones are added and the list is read again to reach them.
            std::vector<std::shared_ptr<RebarData>> bars = allBars(*wireGroup);
            for (const auto& bar : bars)
                if (bar)
                    bar->setRemoved(false, false);
            for (size_t i = bars.size(); i < build.wires.size(); ++i)
                wireGroup->addRebar(1);
            bars = allBars(*wireGroup);
            for (size_t i = 0; i < bars.size(); ++i) {
                if (!bars[i])
                    continue;
                if (i >= build.wires.size()) {
                    bars[i]->setRemoved(true, false);
                    continue;
                }
                MultiLine shape;
                for (const Vector3& point : build.wires[i].points)
                    shape.addPoint(point);
                shape.closeCurrentLine(false);
                bars[i]->setRadius(build.wires[i].radius);
                bars[i]->setShape(shape);
                bars[i]->rebuildPending = true;
            }
        }
        wireGroup->markRenderDataDirty();
        queueObjectRefresh(wireGroup);
    }

    // Lines.
    if (lineShape && lineShape->outline) {
        MultiLine& lines = *lineShape->outline;
        lines.clear();
        for (const Line& line : build.lines) {
            SingleLine single;
            for (const auto& [point, arc] : line.points)
                single.vertices.push_back(SingleLine::Vertex(point, arc));
            if (single.hasArcEdges())
                single.markArcsStale();
            lines.addLine(single);
        }
        lineShape->markRenderDataDirty();
        queueObjectRefresh(lineShape);
    }
}

void WallBuildIn_Mesh::updateCollisionData()
{
    // A removed object keeps its flag raised, so the collision data can still be renewed once it
    // is back.
    if (isRemoved() || !collisionDirty)
        return;
    collisionDirty = 0;
    dirtyFlags[0] = 0;
    // Brings the mesh up to date, or returns at once when renderDirty is down. It also empties
    // items when the owner is gone, so items may be tested only after it.
    updateRenderData();
    attachToScene();
    if (!items.empty() && mesh)
        setCollisionMesh(mesh->bounds, mesh->positions, mesh->edges, nullptr);
    else
        setCollisionMesh(VORN::Aabb::BOX_NULL, nullptr, nullptr, nullptr);
}

// Takes the same steps as updateCollisionData under flags of its own, but hands over triangles
// with their normals and owners where that one hands over edges.
void WallBuildIn_Mesh::updateCollisionDataEx()
{
    if (isRemoved() || !collisionDirtyEx)
        return;
    collisionDirtyEx = 0;
    dirtyFlags[1] = 0;
    updateRenderData();
    attachToScene();
    if (!items.empty() && mesh)
        setCollisionMeshEx(mesh->bounds, mesh->positions, mesh->polygonNormals, mesh->triangles,
                           mesh->trianglePolygons);
    else
        setCollisionMeshEx(VORN::Aabb::BOX_NULL, nullptr, nullptr, nullptr, nullptr);
}

// Empties the list and raises the flags; the mesh, wires and lines go when updateRenderData next
// runs and finds nothing to build. Without the collision flags the old collision mesh would stay
// in place.
void WallBuildIn_Mesh::clearItems()
{
    items.clear();
    renderDirty = 1;
    collisionDirty = collisionDirtyEx = 1;
    markRenderDataDirty();
    queueObjectRefresh(this);
}

std::shared_ptr<WallBuildIn_Mesh> makeWallBuildInMesh() { return std::make_shared<WallBuildIn_Mesh>(); }

}  // namespace zel
