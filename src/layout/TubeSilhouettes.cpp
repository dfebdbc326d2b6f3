/*
 * Turns chains of tube rings into drawn outlines: lines along the straight tubes, and arcs,
 * circles, ellipses or lines for rings and bends. buildSilhouettesAndSections runs the steps: it
 * lays a flat quad per straight tube into the occluder list, tests rings against those quads,
 * notes the visible halves in the rings' flags, and then makes section geometry and outlines. The
 * rings carry the state from step to step, so the order matters. The view is along z, a larger z
 * being nearer the viewer.
 */
#include "layout/TubeSilhouettes.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "geometry/PlaneClassification.h"
#include "geometry/TriangleCuts.h"
#include "layout/HiddenLineMesh.h"
#include "vorn/core/Math.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

float tubeCross2(const Vector3& a, const Vector3& b) { return a.x * b.y - a.y * b.x; }

// Moves p to where the ray from `origin` (p less the unit `direction`) along `direction` meets the
// plane (normal n through q). A plane nearly along the ray meets it far away: a meeting point more
// than `reach` from p along the ray counts as missed, and p stays.
void moveOntoPlane(Vector3& p, const Vector3& origin, const Vector3& direction, const Vector3& n, const Vector3& q,
                   float reach)
{
    const float denominator = n.dotProduct(direction);
    if (std::abs(denominator) <= 1e-9f)
        return;
    // With a unit direction, t = 1 is p itself and t - 1 the signed distance it moves: t = 3
    // shifts it two units onward. As t may not be negative, a move backwards ends at one unit.
    const float t = n.dotProduct(q - origin) / denominator;
    if (t < 0 || std::abs(t - 1) > reach)
        return;
    p = origin + direction * t;
}

}  // namespace

// Adds the quad that spans the tube between rings A and B and keeps its corners in the rings. A
// ring inside a chain holds two pairs: slots 0 and 1 from the segment that ends at it, 2 and 3
// from the one that starts there. A tube that is too short or points at the viewer adds nothing,
// so the buffer stays in whole groups of four.
void addTubeOccluder(ProjectionData_Arc& A, ProjectionData_Arc& B, std::vector<Vector3>& buffer)
{
    Vector3 D = B.position - A.position;
    const float length = D.length();
    if (length <= 0.0001f)
        return;
    D.normalise();
    // S is level and square to the tube, to its left on the sheet: D = (1, 0, 0) gives (0, 1, 0).
    // It shrinks to nothing as D nears the z axis.
    Vector3 S = Vector3::UNIT_Z.crossProduct(D);
    if (S.squaredLength() <= 0.00000001f)
        return;
    S.normalise();
    Vector3 aPlus = A.position + S * A.radius, aMinus = A.position - S * A.radius;
    Vector3 bPlus = B.position + S * B.radius, bMinus = B.position - S * B.radius;
    // A side point moves along the segment, never past its other end.
    for (Vector3* p : {&bPlus, &bMinus})
        moveOntoPlane(*p, *p - D, D, B.normal, B.position, length);
    for (Vector3* p : {&aPlus, &aMinus})
        moveOntoPlane(*p, *p + D, -D, A.normal, A.position, length);
    A.silhouettePoints[2] = aPlus;
    A.silhouettePoints[3] = aMinus;
    B.silhouettePoints[0] = bPlus;
    B.silhouettePoints[1] = bMinus;
    buffer.push_back(aPlus);
    buffer.push_back(bPlus);
    buffer.push_back(bMinus);
    buffer.push_back(aMinus);
}

// Sends both isPointHiddenByTubes overloads on this thread to the form that runs the polygon test
// before the plane test.
thread_local bool tubeQuadTestFirstOnThisThread = false;

bool isPointHiddenByTubesQuadTestFirst(const Vector3& p, float minDepth, const std::vector<Vector3>& buffer)
{
    const float tolerance = 0.000001f;
    VORN::FastArray<Vector2> quad;
    for (size_t k = 0; k + 3 < buffer.size(); k += 4) {
        quad.clear();
        for (size_t j = 0; j < 4; ++j)
            quad.push_back(buffer[k + j].xy());
        if (classifyPointToPolygon2D(p.xy(), quad, &tolerance) < 0)
            continue;
        const Vector3 n = (buffer[k + 1] - buffer[k]).crossProduct(buffer[k + 2] - buffer[k]);
        // A quad seen from its edge covers no area, and its n.z would be a zero divisor below.
        if (std::abs(n.z) <= 1e-12f)
            continue;
        // t is how far the plane stands above p along z; the length of n cancels out. A level quad
        // at z = 5 over a point at z = 2 gives t = 3, which hides the point for a minDepth of 1
        // but not of 4.
        const float t = n.dotProduct(buffer[k] - p) / n.z;
        if (minDepth + 0.000001f <= t)
            return true;
    }
    return false;
}

// Entry q belongs to the four corners from buffer[4 * q] on, so the list must be made again after
// the buffer changes.
std::vector<TubeQuadFacts> tubeQuadFacts(const std::vector<Vector3>& buffer)
{
    std::vector<TubeQuadFacts> facts;
    facts.reserve(buffer.size() / 4);
    for (size_t k = 0; k + 3 < buffer.size(); k += 4) {
        TubeQuadFacts f;
        f.normal = (buffer[k + 1] - buffer[k]).crossProduct(buffer[k + 2] - buffer[k]);
        // The box in the point-in-quad test's own order.
        f.minX = f.maxX = buffer[k].x;
        f.minY = f.maxY = buffer[k].y;
        for (size_t j = 1; j < 4; ++j) {
            const Vector3& v = buffer[k + j];
            f.minX = std::min(f.minX, v.x);
            f.maxX = std::max(f.maxX, v.x);
            f.minY = std::min(f.minY, v.y);
            f.maxY = std::max(f.maxY, v.y);
        }
        facts.push_back(f);
    }
    return facts;
}

bool isPointHiddenByTubes(const Vector3& p, float minDepth, const std::vector<Vector3>& buffer,
                          const std::vector<TubeQuadFacts>& facts)
{
    if (tubeQuadTestFirstOnThisThread)
        return isPointHiddenByTubesQuadTestFirst(p, minDepth, buffer);
    // A quad hides the point when the point lies in it and its plane stands in front of the point
    // by minDepth; neither test has side effects, so the plane's few products go first and the
    // point-in-quad walk (edge tests with square roots) runs only for a quad in front and within
    // the box that walk would first test. Most quads of a tube lie level with the points tested
    // on it.
    const float tolerance = 0.000001f;
    VORN::FastArray<Vector2> quad;
    for (size_t q = 0, k = 0; q < facts.size() && k + 3 < buffer.size(); ++q, k += 4) {
        const TubeQuadFacts& f = facts[q];
        const Vector3& n = f.normal;
        if (std::abs(n.z) <= 1e-12f)
            continue;
        const float t = n.dotProduct(buffer[k] - p) / n.z;
        if (!(minDepth + 0.000001f <= t))
            continue;
        // The box is widened by the tolerance the polygon test gets, so a point just on the rim
        // still reaches that test.
        if (p.x < f.minX - tolerance || p.x > f.maxX + tolerance || p.y < f.minY - tolerance ||
            p.y > f.maxY + tolerance)
            continue;
        quad.clear();
        for (size_t j = 0; j < 4; ++j)
            quad.push_back(buffer[k + j].xy());
        if (classifyPointToPolygon2D(p.xy(), quad, &tolerance) >= 0)
            return true;
    }
    return false;
}

bool isPointHiddenByTubes(const Vector3& p, float minDepth, const std::vector<Vector3>& buffer)
{
    if (tubeQuadTestFirstOnThisThread)
        return isPointHiddenByTubesQuadTestFirst(p, minDepth, buffer);
    return isPointHiddenByTubes(p, minDepth, buffer, tubeQuadFacts(buffer));
}

// The result runs from -pi to pi: (0, -1) gives -pi/2 and (-1, 0) gives pi. A zero vector gives 0.
float angleOfVector2(const Vector2& v)
{
    const float length = v.length();
    if (!(length > 0))
        return 0;
    // Rounding can push the quotient just past 1, where acos has no value.
    const float a = std::acos(std::clamp(v.x / length, -1.0f, 1.0f));
    return v.y < 0 ? -a : a;
}

// Adds the arc between two directions so that its counter-clockwise sweep covers the wanted side.
// The end angle may be below the start here; SectionData::finalise puts them in order.
void addSectionArc(SectionData& section, const ProjectionData_Arc& centre, float radius, const Vector3& dirA,
                   const Vector3& dirB, const Vector3& w)
{
    SectionData::Arc arc;
    arc.centre = centre.position;
    arc.normal = Vector3::UNIT_Z;
    arc.radius = radius;
    arc.startAngle = angleOfVector2(dirA.xy());
    arc.endAngle = angleOfVector2(dirB.xy());
    // A positive cross product puts dirB counter-clockwise of dirA. Opposite directions give about
    // 0, and then w, pointing to the arc's middle, decides: from (1, 0) to (-1, 0), w = (0, 1)
    // keeps 0 to pi, the upper half, while w = (0, -1) swaps to pi to 0, the lower.
    float e = tubeCross2(dirA, dirB);
    if (std::abs(e) <= 0.0001f)
        e = tubeCross2(dirA, w);
    if (e < 0)
        std::swap(arc.startAngle, arc.endAngle);
    arc.tag = centre.tag;
    section.arcs.push_back(arc);
}

// Adds the projection of the circular arc that runs from a to b by way of c. The circle's centre
// is where the perpendicular bisectors of the chords a-c and c-b meet, so points on one line fail.
// On false nothing has been added.
bool addSectionEllipseArcThroughPoints(SectionData& section, uint64_t tag, const Vector3& a, const Vector3& b,
                                       const Vector3& c)
{
    const Vector3 ua = (a - c).normalisedCopy(), ub = (b - c).normalisedCopy();
    const Vector3 n = ua.crossProduct(ub).normalisedCopy();
    if (n.isZeroLength())
        return false;
    const Vector3 lineDirection = n.crossProduct(ua).normalisedCopy();
    const Vector3 segmentDirection = ub.crossProduct(n).normalisedCopy();
    const Vector3 mid = (c + b) * 0.5f;
    Vector3 centre;
    if (!intersectLineWithFrame3D((a + c) * 0.5f, lineDirection, 0.001f, mid - segmentDirection * 10.0f,
                                  mid + segmentDirection * 10.0f, centre))
        return false;
    const float R = (a - centre).length();
    ProjectionData_Arc frame;
    frame.setFrame(Vector3::UNIT_Z, n, n, false);
    if (frame.faceOnMark)
        return false;
    const Vector3 u = frame.firstAxis, v = frame.secondAxis;
    const float uLength = u.xy().length();
    if (R < 0.0001f || !(uLength > 0))
        return false;
    // k is how flat the circle looks: with u level and the circle's plane tilted 60 degrees from
    // the sheet, v projects to half its length and k is 0.5.
    const float k = v.xy().length() / uLength;
    if (k < 0.001f || (u * R).squaredLength() < 0.00001f)
        return false;
    // The angle is taken in the circle's own plane, which makes it the ellipse parameter and not
    // the angle seen on the sheet; the sign comes from the projected side of u.
    const auto angleFromU = [&](const Vector3& p) {
        const Vector3 d = (p - centre).normalisedCopy();
        const float angle = std::acos(std::clamp(u.dotProduct(d), -1.0f, 1.0f));
        return tubeCross2(u, p - centre) < 0 ? -angle : angle;
    };
    SectionData::Ellipse ellipse;
    ellipse.centre = centre;
    ellipse.majorAxis = u * R;
    ellipse.ratio = std::min(k, 1.0f);
    ellipse.startParam = angleFromU(a);
    ellipse.endParam = angleFromU(b);
    // c lies on the arc between a and b, so if it is clockwise from a, the ends are exchanged to
    // make the sweep pass through c.
    if (tubeCross2((a - centre).normalisedCopy(), (c - centre).normalisedCopy()) < 0)
        std::swap(ellipse.startParam, ellipse.endParam);
    ellipse.tag = tag;
    section.ellipses.push_back(ellipse);
    return true;
}

// Chooses the shape by how the plane faces the viewer: within about 8 degrees of face-on arcs or
// circles, within about 5 degrees of edge-on lines, and between them ellipses. Rings other than
// bends are drawn from their flags, so the hiding tests must have run first.
void addRingSectionGeometry(SectionData& section, ProjectionData_Arc& r)
{
    if (r.isPlainJoin())
        return;
    const float n = std::abs(r.normal.dotProduct(Vector3::UNIT_Z));
    const bool faceOn = n > 0.99f, edgeOn = n < 0.08f;
    const float absRadius = std::abs(r.radius);
    if (r.isBend()) {
        const size_t count = r.rings.size();
        const size_t middle = count / 2 + 1;
        if (!faceOn && !edgeOn && count >= 3) {
            ProjectionData_Arc& h = *r.rings.front();
            ProjectionData_Arc& m = *r.rings.back();
            ProjectionData_Arc& t = *r.rings[std::min(middle, count - 1)];
            // An extreme point at the origin is read as not worked out yet, so these rings get
            // theirs filled in before use.
            for (ProjectionData_Arc* ring : {&h, &m, &t})
                if (ring->extremePoints[0].squaredLength() <= 0.000001f)
                    ring->updateExtremePoints();
            const size_t before = section.ellipses.size();
            const bool first = addSectionEllipseArcThroughPoints(section, r.tag, m.extremePoints[0], h.extremePoints[0],
                                                                 t.extremePoints[0]);
            const bool second = addSectionEllipseArcThroughPoints(section, r.tag, m.extremePoints[2],
                                                                  h.extremePoints[2], t.extremePoints[2]);
            // The two outlines stand or fall together: resize drops a lone ellipse, because the
            // lines replace both sides and would draw that one twice.
            if (!first || !second) {
                section.ellipses.resize(before);
                for (size_t i = 1; i < count; ++i) {
                    const ProjectionData_Arc& p = *r.rings[i];
                    const ProjectionData_Arc& q = *r.rings[i - 1];
                    section.lines.push_back({p.extremePoints[0], q.extremePoints[0], r.tag});
                    section.lines.push_back({p.extremePoints[2], q.extremePoints[2], r.tag});
                }
            }
        } else if (edgeOn) {
            // Seen from its edge the bend is a band, so its centre path is shifted by the tube
            // radius both ways along the normal. Five rings make a path of seven points and so 12
            // lines.
            const Vector3 O = r.normal * r.tubeRadius;
            std::vector<Vector3> path;
            path.push_back(r.position + r.startDirection * absRadius);
            for (const ProjectionArcPtr& ring : r.rings)
                path.push_back(ring->position);
            path.push_back(r.position + r.endDirection * absRadius);
            for (const Vector3& shift : {O, -O})
                for (size_t i = 0; i + 1 < path.size(); ++i)
                    section.lines.push_back({path[i] + shift, path[i + 1] + shift, r.tag});
        } else if (faceOn && middle < count) {
            // The direction to a middle ring settles the side when the bend turns by 180 degrees.
            // Radius 40 with tube radius 8 gives arcs at 32 and 48.
            const Vector3 w = (r.rings[middle]->position - r.position).normalisedCopy();
            addSectionArc(section, r, absRadius - r.tubeRadius, r.endDirection, r.startDirection, w);
            addSectionArc(section, r, absRadius + r.tubeRadius, r.endDirection, r.startDirection, w);
        }
        return;
    }
    const bool plus = (r.flags & ProjectionData_Arc::kPlusHalf) != 0;
    const bool minus = (r.flags & ProjectionData_Arc::kMinusHalf) != 0;
    // w points to the visible half; it has no effect when both halves show, as the ring is then
    // drawn whole.
    const Vector3 w = plus ? r.secondAxis : -r.secondAxis;
    if (!faceOn && !edgeOn) {
        if (!plus && !minus)
            return;
        const float f = r.firstAxis.xy().length(), g = r.secondAxis.xy().length();
        const float larger = std::max(f, g);
        if (!(larger > 0))
            return;
        const float k = std::min(f, g) / larger;
        if (k <= 0.005f)
            return;
        SectionData::Ellipse ellipse;
        ellipse.centre = r.position;
        ellipse.ratio = std::min(k, 1.0f);
        ellipse.tag = r.tag;
        if (plus && minus) {
            ellipse.majorAxis = (f >= g ? r.firstAxis : r.secondAxis) * absRadius;
            ellipse.startParam = 0;
            ellipse.endParam = 2 * VORN::Math::PI;
        } else if (f < g) {
            // For half an ellipse, where the second axis looks longer, w is the major axis and the
            // half spans -90 to 90 degrees around it. Otherwise the first axis is taken, turned so
            // that w lies counter-clockwise of it, and the half is 0 to 180.
            ellipse.majorAxis = w * r.radius;
            ellipse.startParam = -VORN::Math::PI / 2;
            ellipse.endParam = VORN::Math::PI / 2;
        } else {
            ellipse.majorAxis = r.firstAxis * r.radius;
            if (tubeCross2(r.firstAxis, w) < 0)
                ellipse.majorAxis = -ellipse.majorAxis;
            ellipse.startParam = 0;
            ellipse.endParam = VORN::Math::PI;
        }
        section.ellipses.push_back(ellipse);
        if (r.plateRadius != 0 && r.radius != 0) {
            SectionData::Ellipse plate = ellipse;
            // Ratio and range carry over, so scaling the axis is enough: radius 8 and plate radius
            // 20 scale it by 2.5.
            plate.majorAxis = ellipse.majorAxis * (r.plateRadius / r.radius);
            section.ellipses.push_back(plate);
        }
    } else if (faceOn) {
        if (plus && minus) {
            for (float radius : {absRadius, std::abs(r.plateRadius)}) {
                if (radius == 0)
                    continue;
                SectionData::Circle circle;
                circle.centre = r.position;
                circle.radius = radius;
                circle.tag = r.tag;
                section.circles.push_back(circle);
            }
        } else if (plus || minus) {
            // The two ends are opposite, so addSectionArc falls back on w to pick the visible
            // half.
            addSectionArc(section, r, absRadius, r.firstAxis, -r.firstAxis, w);
            if (r.plateRadius != 0)
                addSectionArc(section, r, std::abs(r.plateRadius), r.firstAxis, -r.firstAxis, w);
        }
    } else if ((r.flags & ProjectionData_Arc::kEdgeOnVisible) && !(r.flags & ProjectionData_Arc::kEdgeOnCut)) {
        section.lines.push_back({r.extremePoints[0], r.extremePoints[2], r.tag});
    }
}

// All chains lay down their quads before the first hiding test, because a tube of one chain can
// hide a ring of another. The quads remain in set.occluders afterwards.
void buildSilhouettesAndSections(ProjectionSet& set, SegmentsByTag& segmentsByTag, SectionData& section)
{
    // A bend's two end rings stand in one chain next to each other: the tube between them is the
    // bend's, drawn by its section geometry, never as a straight segment across the corner.
    // The chords in a sorted list searched by halving; the former form kept them in a tree set.
    using Chord = std::pair<const ProjectionData_Arc*, const ProjectionData_Arc*>;
    const bool former = HiddenLineMesh::formerTubeStageOnThisThread;
    std::set<Chord> bendChordSet;
    std::vector<Chord> bendChords;
    for (const ProjectionArcPtr& bend : set.bends)
        if (bend->rings.size() >= 2) {
            const Chord chord{bend->rings.front().get(), bend->rings.back().get()};
            if (former)
                bendChordSet.insert(chord);
            else
                bendChords.push_back(chord);
        }
    std::sort(bendChords.begin(), bendChords.end());
    // A chain may run through the bend from either end, so a chord counts in both orders.
    const auto isBendChord = [&](const ProjectionData_Arc& q, const ProjectionData_Arc& p) {
        if (former)
            return bendChordSet.count({&q, &p}) != 0 || bendChordSet.count({&p, &q}) != 0;
        return std::binary_search(bendChords.begin(), bendChords.end(), Chord{&q, &p}) ||
               std::binary_search(bendChords.begin(), bendChords.end(), Chord{&p, &q});
    };

    std::vector<Vector3>& buffer = set.occluders;
    buffer.clear();
    size_t segments = 0;
    // An empty chain must count 0, because size() - 1 would wrap round to a huge number.
    for (const RingChain& chain : set.chains)
        segments += chain.empty() ? 0 : chain.size() - 1;
    buffer.reserve(segments * 4);
    for (const RingChain& chain : set.chains)
        for (size_t i = 1; i < chain.size(); ++i)
            if (!isBendChord(*chain[i - 1], *chain[i]))
                addTubeOccluder(*chain[i - 1], *chain[i], buffer);

    // The quads' normals and boxes made once, at the set's first hiding test.
    std::vector<TubeQuadFacts> facts;
    // The facts stay valid once made because the buffer is not changed after this point.
    bool factsMade = false;
    const auto hidden = [&](const Vector3& p, float minDepth) {
        if (!factsMade) {
            facts = tubeQuadFacts(buffer);
            factsMade = true;
        }
        return isPointHiddenByTubes(p, minDepth, buffer, facts);
    };
    for (const RingChain& chain : set.chains) {
        for (size_t i = 0; i < chain.size(); ++i) {
            ProjectionData_Arc& e = *chain[i];
            if (e.isPlainJoin())
                continue;
            const float n = std::abs(e.normal.dotProduct(Vector3::UNIT_Z));
            // An edge-on ring is judged by its centre alone. If that is hidden the ring goes on to
            // the half tests, but the flags they set do not make addRingSectionGeometry draw its
            // line.
            if (n < 0.08f && !hidden(e.position, 0.0001f)) {
                e.flags |= ProjectionData_Arc::kEdgeOnVisible;
                continue;
            }
            if (e.faceOnMark) {
                // A marked ring borrows its axes from the nearest unmarked ring on either side,
                // the one with the larger z if both exist. With none in the chain it is flagged
                // whole without a hiding test.
                const ProjectionData_Arc* earlier = nullptr;
                const ProjectionData_Arc* later = nullptr;
                for (size_t j = i; j-- > 0;)
                    if (!chain[j]->faceOnMark) {
                        earlier = chain[j].get();
                        break;
                    }
                for (size_t j = i + 1; j < chain.size(); ++j)
                    if (!chain[j]->faceOnMark) {
                        later = chain[j].get();
                        break;
                    }
                if (!earlier && !later) {
                    e.flags |= ProjectionData_Arc::kPlusHalf | ProjectionData_Arc::kMinusHalf;
                    continue;
                }
                const ProjectionData_Arc* source =
                    !earlier ? later : !later ? earlier : (earlier->position.z > later->position.z ? earlier : later);
                e.firstAxis = source->firstAxis;
                e.secondAxis = source->secondAxis;
                // The extreme points follow from the axes and are probed below, so they are
                // refreshed first.
                e.updateExtremePoints();
            }
            // Each half is probed midway between the centre and its extreme point, and a quad must
            // stand half a radius in front to hide it: radius 8 asks for 4.
            const float m = std::abs(e.radius) / 2;
            const bool P2 = hidden((e.position + e.extremePoints[1]) * 0.5f, m);
            bool P4 = hidden((e.position + e.extremePoints[3]) * 0.5f, m);
            bool P2visibleTest = P2;
            if (n > 0.99f) {
                const bool P0 = hidden((e.position + e.extremePoints[0]) * 0.5f, m);
                const bool Pq = hidden((e.position + e.extremePoints[2]) * 0.5f, m);
                // True here withholds the plus half, so a hidden P2 leaves at most the minus half.
                P2visibleTest = true;
                if (!P2) {
                    if (P4 || (!P0 && !Pq)) {
                        e.flags |= ProjectionData_Arc::kPlusHalf;
                        if (!P4)
                            e.flags |= ProjectionData_Arc::kMinusHalf;
                        continue;
                    }
                    // Both probes on this axis are clear but one across it is hidden, so the ring
                    // is split the other way. The swaps turn the old extreme points 0 and 2 into 1
                    // and 3: with P0 hidden and Pq clear, the minus half alone is flagged.
                    std::swap(e.firstAxis, e.secondAxis);
                    std::swap(e.extremePoints[0], e.extremePoints[1]);
                    std::swap(e.extremePoints[2], e.extremePoints[3]);
                    P4 = Pq;
                    P2visibleTest = P0;
                }
            }
            if (!P2visibleTest)
                e.flags |= ProjectionData_Arc::kPlusHalf;
            if (!P4)
                e.flags |= ProjectionData_Arc::kMinusHalf;
        }
    }

    // This must follow the flag loop, since a tilted or face-on ring with neither half flagged
    // draws nothing.
    for (const ProjectionArcPtr& bend : set.bends)
        addRingSectionGeometry(section, *bend);
    for (const RingChain& chain : set.chains)
        for (const ProjectionArcPtr& ring : chain)
            addRingSectionGeometry(section, *ring);

    for (const RingChain& chain : set.chains)
        for (size_t i = 1; i < chain.size(); ++i) {
            const ProjectionData_Arc& q = *chain[i - 1];
            const ProjectionData_Arc& p = *chain[i];
            if (!(q.flags & ProjectionData_Arc::kDrawn) || !(p.flags & ProjectionData_Arc::kDrawn) || isBendChord(q, p))
                continue;
            // Two lines as point pairs, plus side then minus side, under the later ring's tag. The
            // slots match addTubeOccluder, which stored this segment's corners in 2 and 3 of q and
            // 0 and 1 of p.
            std::vector<Vector3>& out = segmentsByTag[p.tag];
            out.push_back(q.silhouettePoints[2]);
            out.push_back(p.silhouettePoints[0]);
            out.push_back(p.silhouettePoints[1]);
            out.push_back(q.silhouettePoints[3]);
        }

    // Section lines join the outlines under their own tags; clearing them afterwards leaves
    // section with curves alone and keeps a second call from sending them twice.
    for (const SectionData::Line& line : section.lines) {
        std::vector<Vector3>& out = segmentsByTag[line.tag];
        out.push_back(line.start);
        out.push_back(line.end);
    }
    section.lines.clear();
}

}  // namespace zel
