/*
 * Turns the centre lines of bars and anchor plates into chains of rings that describe a tube. For
 * a bar, vertices are first thinned, then arc edges become bends, and the rings are set at the
 * vertices and along the bends; a plate gets rings of varying radius and no bends. The rings of a
 * bend's ends are shared objects, held by the chain and by the bend alike. Both project functions
 * build the set in source coordinates and hand it to placeTubeInView as the last step, so nothing
 * may be added to it afterwards without being placed too.
 */
#include "layout/BarTubeModel.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/HiddenLineMesh.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarData.h"

namespace zel {

using VORN::Vector3;

namespace {

struct TubeVertex {
    Vector3 position;
    // For a bar this is the signed radius of the arc edge that arrives at this vertex, 0 for a
    // straight edge; for an anchor plate it is the ring's own radius.
    float arcValue = 0;
};

// Backward and forward directions at vertex t of a straight run (ends mirrored).
void straightDirections(const std::vector<TubeVertex>& v, size_t t, Vector3& backward, Vector3& forward)
{
    // Needs two or more vertices, which both callers ensure: the first vertex has no predecessor
    // and takes its backward from forward, the last one the other way round, so one of the two
    // must have been computed.
    const size_t n = v.size();
    if (t > 0)
        backward = (v[t - 1].position - v[t].position).normalisedCopy();
    if (t + 1 < n)
        forward = (v[t + 1].position - v[t].position).normalisedCopy();
    if (t == 0)
        backward = -forward;
    if (t + 1 == n)
        forward = -backward;
}

// The frames of fresh rings, by the exact bits of what they are made from: the bars of one group
// repeat their corners and runs, and a frame costs a rotation and a matrix inverse. One table a
// thread, each slot the last frame made of inputs that fall in it.
static_assert(sizeof(Vector3) == 3 * sizeof(float));

// The key is compared bit by bit, so 0.0 and -0.0 count as different inputs; that costs a second
// computation but cannot hand out a frame made from other values.
class RingFrameTable {
public:
    // Gives the ring (fresh: no frame set yet) the frame setFrame(depth, backward, forward, false)
    // makes, from the table when the same inputs made one before.
    void apply(ProjectionData_Arc& ring, const Vector3& depth, const Vector3& backward, const Vector3& forward)
    {
        Key key;
        std::memcpy(key.v, &depth, sizeof(Vector3));
        std::memcpy(key.v + 3, &backward, sizeof(Vector3));
        std::memcpy(key.v + 6, &forward, sizeof(Vector3));
        uint64_t h = 1469598103934665603ull;
        for (uint32_t word : key.v)
            h = (h ^ word) * 1099511628211ull;
        // The top ten bits of the hash give 0 to 1023, which matches kSlots; a larger table would
        // need more bits here, or its upper slots would stay empty.
        Slot& slot = slots[size_t(h >> 54) % kSlots];
        if (!slot.used || std::memcmp(slot.key.v, key.v, sizeof key.v) != 0) {
            // The frame is computed on a new object, so no state of the passed ring gets into the
            // slot.
            ProjectionData_Arc fresh;
            fresh.setFrame(depth, backward, forward, false);
            slot.used = true;
            slot.key = key;
            slot.normal = fresh.normal;
            slot.firstAxis = fresh.firstAxis;
            slot.secondAxis = fresh.secondAxis;
            slot.faceOnMark = fresh.faceOnMark;
            slot.mitre = fresh.mitreMatrix ? std::optional<VORN::Matrix3>(*fresh.mitreMatrix) : std::nullopt;
        }
        ring.normal = slot.normal;
        ring.firstAxis = slot.firstAxis;
        ring.secondAxis = slot.secondAxis;
        ring.faceOnMark = slot.faceOnMark;
        // The ring gets its own copy of the matrix, so changing it on one ring leaves the slot and
        // the other rings alone. Without a mitre the ring's pointer is not touched, which is why
        // the ring has to be fresh.
        if (slot.mitre)
            ring.mitreMatrix = std::make_shared<VORN::Matrix3>(*slot.mitre);
    }

private:
    static constexpr size_t kSlots = 1024;
    struct Key {
        uint32_t v[9];
    };
    struct Slot {
        bool used = false;
        Key key{};
        Vector3 normal, firstAxis, secondAxis;
        uint8_t faceOnMark = 0;
        std::optional<VORN::Matrix3> mitre;
    };
    std::vector<Slot> slots = std::vector<Slot>(kSlots);
};

void setRingFrame(ProjectionData_Arc& ring, const Vector3& depthAxis, const Vector3& backward, const Vector3& forward)
{
    // With this thread flag set the frame is computed directly for every ring and the table stays
    // out of use.
    if (HiddenLineMesh::formerTubeStageOnThisThread) {
        ring.setFrame(depthAxis, backward, forward, false);
        return;
    }
    // Being thread_local, the table needs no lock.
    static thread_local RingFrameTable table;
    table.apply(ring, depthAxis, backward, forward);
}

ProjectionArcPtr makeRing(const Vector3& depthAxis, const Vector3& backward, const Vector3& forward,
                          const Vector3& position, float radius)
{
    auto ring = std::make_shared<ProjectionData_Arc>();
    setRingFrame(*ring, depthAxis, backward, forward);
    ring->position = position;
    ring->radius = radius;
    ring->updateExtremePoints();
    return ring;
}

void addPolylineTube(ProjectionSet& set, const std::vector<TubeVertex>& v, float e, const Vector3& depthAxis)
{
    const size_t n = v.size();
    // Must come before bendAt is sized, since n - 1 would wrap round for an empty list.
    if (n < 2)
        return;
    // Bends, one per arc edge whose value reaches half the chord.
    std::vector<ProjectionArcPtr> bendAt(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        // Edge i runs from vertex i to i + 1 and takes its radius from the vertex it ends at;
        // bendAt[i] stays null for an edge drawn straight.
        const float r = v[i + 1].arcValue;
        if (r == 0)
            continue;
        const Vector3 chord = v[i + 1].position - v[i].position;
        const float chordLength = chord.length();
        // Written as a negation so that a NaN length is skipped as well as a zero one.
        if (!(chordLength > 0))
            continue;
        const Vector3 h = chord / chordLength;
        Vector3 normal = Vector3::ZERO;
        // The chord alone does not fix the plane of the arc. It is taken from the nearest later
        // vertex off the chord's line, then from the nearest earlier one. Both loops measure from
        // v[i + 1], so vertices on the same side of the chord give the same sign of normal. The
        // limit 1e-6 on the squared sine treats directions within about 0.06 degrees as collinear.
        for (size_t j = i + 2; j < n && normal.isZeroLength(); ++j) {
            const Vector3 c = h.crossProduct((v[j].position - v[i + 1].position).normalisedCopy());
            if (c.squaredLength() > 1e-6f)
                normal = c.normalisedCopy();
        }
        for (size_t j = i; j-- > 0 && normal.isZeroLength();) {
            const Vector3 c = h.crossProduct((v[j].position - v[i + 1].position).normalisedCopy());
            if (c.squaredLength() > 1e-6f)
                normal = c.normalisedCopy();
        }
        // Every vertex lies on the chord's line, so some perpendicular has to do: the rotation
        // that takes X to h takes Z to a direction square to h.
        if (normal.isZeroLength())
            normal = (Vector3::UNIT_X.getRotationTo(h) * Vector3::UNIT_Z).normalisedCopy();
        // Half the chord, the radius and the centre's distance from the chord form a right
        // triangle: chord 10 and radius 13 give c = 5 and a distance of 12. A radius short of c by
        // rounding passes the test, and the max below then puts the centre on the chord's
        // midpoint. A negative radius moves the centre to the other side.
        const float c = chordLength / 2;
        if (r * r - c * c < -1e-5f)
            continue;  // too small a radius for the chord: drawn straight
        const Vector3 m = (v[i].position + v[i + 1].position) * 0.5f;
        const Vector3 C = m + h.crossProduct(normal).normalisedCopy() * (std::sqrt(std::max(r * r - c * c, 0.0f)) *
                                                                        (r < 0 ? -1.0f : 1.0f));
        auto bend = std::make_shared<ProjectionData_Arc>();
        bend->position = C;
        bend->setFrame(depthAxis, normal, normal, false);
        bend->radius = r;
        bend->tubeRadius = e;
        bend->startDirection = (v[i].position - C).normalisedCopy();
        bend->endDirection = (v[i + 1].position - C).normalisedCopy();
        bend->flags |= ProjectionData_Arc::kBend;
        bendAt[i] = bend;
        set.bends.push_back(bend);
    }
    RingChain chain;
    for (size_t t = 0; t < n; ++t) {
        const ProjectionArcPtr incoming = t > 0 ? bendAt[t - 1] : nullptr;
        const ProjectionArcPtr outgoing = t + 1 < n ? bendAt[t] : nullptr;
        Vector3 backward, forward;
        // At the end of a bend the ring follows the arc's tangent, the normal crossed with the
        // direction from the centre, and not the direction to the next vertex. Where two bends
        // meet, the incoming one decides.
        if (incoming) {
            backward = incoming->normal.crossProduct(incoming->endDirection);
            forward = -backward;
        } else if (outgoing) {
            backward = outgoing->normal.crossProduct(outgoing->startDirection);
            forward = -backward;
        } else {
            straightDirections(v, t, backward, forward);
        }
        ProjectionArcPtr ring = makeRing(depthAxis, backward, forward, v[t].position, e);
        // A join is a ring where a bend meets another edge; at the outer ends of the polyline
        // there is no other edge, and the ring becomes an end cap instead.
        if ((incoming && t + 1 != n) || (outgoing && t != 0))
            ring->flags |= ProjectionData_Arc::kJoin;
        if (t == 0 || t + 1 == n)
            ring->flags |= ProjectionData_Arc::kEndCap;
        chain.push_back(ring);
        // This closes the incoming bend: its start ring and interior rings were added in the
        // previous turn of the loop, so bend.rings runs in order from start to end.
        if (incoming)
            incoming->rings.push_back(ring);
        if (outgoing) {
            ProjectionData_Arc& bend = *outgoing;
            bend.rings.push_back(ring);
            // bend.radius keeps the sign of the arc value, so the distance from the centre needs
            // the absolute value.
            const float R = std::abs(bend.radius);
            const Vector3 S = bend.position + bend.startDirection * R;
            const Vector3 E = bend.position + bend.endDirection * R;
            const Vector3 chord = E - S;
            std::vector<Vector3> interior;
            tessellateArcByRadius(S, chord.normalisedCopy(), bend.normal, chord.length(), bend.radius, 32, interior);
            for (size_t k = 0; k < interior.size(); ++k) {
                const Vector3& p = interior[k];
                // The first and last interior points take the arc's ends S and E as neighbours, so
                // the ring directions stay continuous with the end rings.
                const Vector3& a = k == 0 ? S : interior[k - 1];
                const Vector3& b = k + 1 == interior.size() ? E : interior[k + 1];
                ProjectionArcPtr inner =
                    makeRing(depthAxis, (a - p).normalisedCopy(), (b - p).normalisedCopy(), p, bend.tubeRadius);
                inner->flags |= ProjectionData_Arc::kJoin;
                // Interior rings belong to the bend alone, not to the chain, and lose the kDrawn
                // flag that the rings at the vertices keep.
                inner->flags &= uint8_t(~ProjectionData_Arc::kDrawn);
                bend.rings.push_back(inner);
            }
        }
    }
    set.chains.push_back(std::move(chain));
}

}  // namespace

ProjectionSet buildBarTubeSet(const MultiLine& shape, const Vector3& offset, float barRadius, const Vector3& depthAxis,
                              const std::optional<Vector3>& localBoxMin, const std::optional<Vector3>& localBoxMax)
{
    ProjectionSet set;
    for (const SingleLine& line : shape.lines) {
        // The box applies when both corners are given, and it is in the shape's own coordinates,
        // before offset is added.
        if (localBoxMin && localBoxMax) {
            SingleLineList touched;
            line.collectIfInBox(touched, *localBoxMin, *localBoxMax);
            if (touched.empty())
                continue;
        }
        std::vector<TubeVertex> v;
        for (const SingleLine::Vertex& vertex : line.vertices) {
            const Vector3 p = vertex.position();
            // A vertex within about 0.0003 of the last kept one is dropped, because an edge of no
            // length has no direction. The offset is taken off again so that both points are
            // compared in shape coordinates.
            if (!v.empty() && (p - (v.back().position - offset)).squaredLength() <= 1e-7f)
                continue;
            v.push_back({p + offset, vertex.arcValue});
        }
        // Interior vertices where the line runs on nearly straight (turn under about 8 degrees).
        if (v.size() >= 3) {
            size_t i = 1;
            Vector3 backward = (v[0].position - v[1].position).normalisedCopy();
            while (i + 1 < v.size()) {
                const Vector3 forward = (v[i + 1].position - v[i].position).normalisedCopy();
                // After an erase neither i nor backward moves on, so small turns add up: of two
                // successive turns of 5 degrees the first vertex goes, and the second, now 10
                // degrees off the kept direction, stays.
                if (backward.dotProduct(forward) < -0.99f) {
                    v.erase(v.begin() + std::ptrdiff_t(i));
                    continue;
                }
                backward = -forward;
                ++i;
            }
        }
        // A radius on the line itself takes precedence over the bar's.
        const float e = line.sweepRadius != 0 ? line.sweepRadius : barRadius;
        addPolylineTube(set, v, e, depthAxis);
    }
    return set;
}

ProjectionSet projectBarTube(const HiddenLineMesh& hiddenLineMesh, RebarData& bar, const TubeViewInput& input)
{
    const MultiLine& shape = bar.shape;
    if (shape.lines.empty())
        return {};
    std::optional<Vector3> lo, hi;
    if (input.boxMin && input.boxMax) {
        // The box comes in world coordinates. Taken back through the object matrix its corners may
        // have swapped order on an axis, so they are sorted again by component; bar.offset then
        // comes off because the box test sees vertices without it.
        const VORN::Matrix4 inverse = input.objectMatrix.inverse();
        Vector3 a = inverse * *input.boxMin, b = inverse * *input.boxMax;
        lo = a;
        lo->makeFloor(b);
        hi = a;
        hi->makeCeil(b);
        *lo -= bar.offset;
        *hi -= bar.offset;
    }
    ProjectionSet set = buildBarTubeSet(shape, bar.offset, bar.radius, input.depthAxis, lo, hi);
    // The set is changed in place, so the return below hands out the placed rings.
    hiddenLineMesh.placeTubeInView(set, input.viewMatrix, input.viewOrientation, input.objectMatrix,
                                   input.objectOrientation, input.depthAxis, input.clipAtViewPlane, input.keepFront);
    return set;
}

ProjectionSet projectAnchorPlateTube(const HiddenLineMesh& hiddenLineMesh, AnchorPlate& plate,
                                     const TubeViewInput& input)
{
    ProjectionSet set;
    const MultiLine* profile = plate.getShapeRecord();
    if (!profile || profile->lines.empty())
        return set;
    // The plate is kept when the first vertex of its profile, the last one or the midpoint between
    // them lies strictly inside the box; a point on the box's face does not count.
    if (input.boxMin && input.boxMax) {
        const VORN::Matrix4 inverse = input.objectMatrix.inverse();
        Vector3 lo = inverse * *input.boxMin, hi = lo;
        const Vector3 b = inverse * *input.boxMax;
        lo.makeFloor(b);
        hi.makeCeil(b);
        const auto& firstLine = profile->lines.front().vertices;
        const auto& lastLine = profile->lines.back().vertices;
        if (firstLine.empty() || lastLine.empty())
            return set;
        const Vector3 first = plate.orientation * firstLine.front().position() + plate.position;
        const Vector3 last = plate.orientation * lastLine.back().position() + plate.position;
        const auto inside = [&](const Vector3& p) {
            return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y && p.z > lo.z && p.z < hi.z;
        };
        if (!inside((first + last) * 0.5f) && !inside(first) && !inside(last))
            return set;
    }
    const float plateRadius = plate.getOuterRadius();
    for (const SingleLine& line : profile->lines) {
        std::vector<TubeVertex> v;
        for (const SingleLine::Vertex& vertex : line.vertices)
            v.push_back({plate.orientation * vertex.position() + plate.position, vertex.arcValue});
        if (v.size() < 2)
            continue;
        RingChain chain;
        for (size_t j = 0; j < v.size(); ++j) {
            Vector3 backward, forward;
            straightDirections(v, j, backward, forward);
            // The vertex's arc value serves as the ring's radius here, so two vertices with values
            // 8 and 20 make a cone between them. plateRadius is the same for all rings.
            ProjectionArcPtr ring = makeRing(input.depthAxis, backward, forward, v[j].position, v[j].arcValue);
            ring->plateRadius = plateRadius;
            if (j == 0 || j + 1 == v.size())
                ring->flags |= ProjectionData_Arc::kEndCap;
            chain.push_back(ring);
        }
        set.chains.push_back(std::move(chain));
    }
    hiddenLineMesh.placeTubeInView(set, input.viewMatrix, input.viewOrientation, input.objectMatrix,
                                   input.objectOrientation, input.depthAxis, input.clipAtViewPlane, input.keepFront);
    return set;
}

}  // namespace zel
