// The tube view stage of the hidden-line mesh: tube sets moved into the view and cut at the mesh.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <unordered_set>

#include "geometry/TriangleCuts.h"
#include "layout/HiddenLineMesh.h"
#include "layout/ProjectionSet.h"

namespace zel {

using VORN::Vector3;

namespace {

// Every bend and every ring of the set (chains and bend ring lists), each once, in a fixed order:
// the former form, through a hash set of the records seen.
std::vector<ProjectionData_Arc*> everyRecordHashed(const ProjectionSet& set)
{
    std::vector<ProjectionData_Arc*> out;
    std::unordered_set<const ProjectionData_Arc*> seen;
    const auto add = [&](const ProjectionArcPtr& record) {
        // The insertion reports whether the record is new, so testing and remembering are one step
        // and the output keeps the order of first occurrence.
        if (record && seen.insert(record.get()).second)
            out.push_back(record.get());
    };
    for (const ProjectionArcPtr& bend : set.bends) {
        add(bend);
        for (const ProjectionArcPtr& ring : bend->rings)
            add(ring);
    }
    for (const RingChain& chain : set.chains)
        for (const ProjectionArcPtr& ring : chain)
            add(ring);
    return out;
}

// The same records in the same order: every occurrence listed, then each record kept at its first
// occurrence, found by sorting the occurrences by record and place (a ring shared by a bend and
// its chain, or by two bends, occurs more than once).
std::vector<ProjectionData_Arc*> everyRecordSorted(const ProjectionSet& set)
{
    std::vector<ProjectionData_Arc*> all;
    // The total counts repeats as well, so it is an upper bound and the list never has to grow
    // while it is filled.
    size_t total = set.bends.size();
    for (const ProjectionArcPtr& bend : set.bends)
        total += bend ? bend->rings.size() : 0;
    for (const RingChain& chain : set.chains)
        total += chain.size();
    all.reserve(total);
    const auto add = [&](const ProjectionArcPtr& record) {
        if (record)
            all.push_back(record.get());
    };
    for (const ProjectionArcPtr& bend : set.bends) {
        add(bend);
        if (bend)
            for (const ProjectionArcPtr& ring : bend->rings)
                add(ring);
    }
    for (const RingChain& chain : set.chains)
        for (const ProjectionArcPtr& ring : chain)
            add(ring);
    std::vector<std::pair<const ProjectionData_Arc*, uint32_t>> sorted(all.size());
    for (size_t i = 0; i < all.size(); ++i)
        sorted[i] = {all[i], uint32_t(i)};
    // Pairs are ordered by record and then by place, so the earliest occurrence leads each group
    // of equals. For occurrences A B A C B, places 2 and 4 are marked as repeated and A B C
    // remains.
    std::sort(sorted.begin(), sorted.end());
    std::vector<uint8_t> repeated(all.size(), 0);
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i].first == sorted[i - 1].first)
            repeated[sorted[i].second] = 1;
    // The survivors are moved forward in place; the write position never passes the read position,
    // so nothing unread is overwritten and the order holds.
    size_t kept = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (!repeated[i])
            all[kept++] = all[i];
    all.resize(kept);
    return all;
}

// Walk numbers are taken from one counter for every thread: a record marked by a walk on one
// thread is never mistaken for one taken by a walk on another.
std::atomic<uint64_t> lastWalk{0};

// The same records in the same order, each kept at its first occurrence: a record already marked
// with this walk's number has been taken.
std::vector<ProjectionData_Arc*> everyRecord(const ProjectionSet& set)
{
    if (HiddenLineMesh::formerTubeStageOnThisThread)
        return everyRecordHashed(set);
    if (HiddenLineMesh::sortedRecordWalkOnThisThread)
        return everyRecordSorted(set);
    // The counter returns its former value, so the first walk is number 1. Relaxed ordering is
    // enough because only the uniqueness of the number matters; no other data is published through
    // it.
    const uint64_t walk = lastWalk.fetch_add(1, std::memory_order_relaxed) + 1;
    std::vector<ProjectionData_Arc*> out;
    size_t total = set.bends.size();
    for (const ProjectionArcPtr& bend : set.bends)
        total += bend ? bend->rings.size() : 0;
    for (const RingChain& chain : set.chains)
        total += chain.size();
    out.reserve(total);
    const auto add = [&](const ProjectionArcPtr& record) {
        if (record && record->walkMark != walk) {
            // The mark is written into the record itself, although the set is passed as const. It
            // needs no clearing afterwards, since the next walk has another number.
            record->walkMark = walk;
            out.push_back(record.get());
        }
    };
    for (const ProjectionArcPtr& bend : set.bends) {
        add(bend);
        if (bend)
            for (const ProjectionArcPtr& ring : bend->rings)
                add(ring);
    }
    for (const RingChain& chain : set.chains)
        for (const ProjectionArcPtr& ring : chain)
            add(ring);
    return out;
}

}  // namespace

// Expects the set to be in the mesh's world space already. Each chain is turned into a list of its
// own rings plus a ring at each hit, sorted along the chain; then the stretches between neighbours
// are classified by their midpoints and the outside ones joined into new chains.
bool HiddenLineMesh::splitTubeAtMesh(ProjectionSet& set, const Vector3& depthAxis) const
{
    if (!points)
        return false;
    const auto& P = *points;
    const auto& I = *indices;
    // Only the centre decides, and a centre on the boundary keeps the bend. Rings that a removed
    // bend shares with a chain live on through the chain's own pointers.
    set.bends.erase(std::remove_if(set.bends.begin(), set.bends.end(),
                                   [&](const ProjectionArcPtr& bend) { return classify(bend->position) == 1; }),
                    set.bends.end());
    struct Entry {
        ProjectionArcPtr ring;
        // Distance from the segment's first ring in length units, not a fraction of the segment.
        float parameter;
    };
    // Triangle boxes: a segment can only meet the triangles whose boxes its own box touches.
    const size_t triangles = I.size() / 3;
    std::vector<std::array<float, 6>> boxes(triangles);
    for (size_t k = 0; k < triangles; ++k) {
        std::array<float, 6>& b = boxes[k];
        b = {INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY};
        for (size_t j = 0; j < 3; ++j) {
            const Vector3& p = P[size_t(I[3 * k + j])];
            for (int c = 0; c < 3; ++c) {
                b[size_t(c)] = std::min(b[size_t(c)], p[size_t(c)]);
                b[size_t(c) + 3] = std::max(b[size_t(c) + 3], p[size_t(c)]);
            }
        }
    }
    std::vector<RingChain> rebuilt;
    for (RingChain& chain : set.chains) {
        // A chain of one ring has no segment to cut, so it is passed on as it is, without an
        // inside test.
        if (chain.size() < 2) {
            rebuilt.push_back(std::move(chain));
            continue;
        }
        std::vector<Entry> entries;
        // Tells that the last segment ended on a triangle and its end ring is already listed. The
        // next segment then must not list it again as its start; it marks that entry as a cap
        // instead.
        bool endedOnTriangle = false;
        for (size_t s = 0; s + 1 < chain.size(); ++s) {
            const ProjectionArcPtr& A = chain[s];
            const ProjectionArcPtr& B = chain[s + 1];
            // Only the entries of this segment are sorted later. Distances start again at 0 on
            // each segment, so sorting the whole list would mix the segments.
            const size_t first = entries.size();
            if (!endedOnTriangle)
                entries.push_back({A, 0.0f});
            else
                entries.back().ring->flags |= ProjectionData_Arc::kEndCap;
            endedOnTriangle = false;
            Vector3 e = B->position - A->position;
            const float f = e.length();
            if (f > 0) {
                e = e / f;
                float lo[3], hi[3];
                for (int c = 0; c < 3; ++c) {
                    const float a = A->position[size_t(c)], b = B->position[size_t(c)];
                    const float pad = 1e-4f + 1e-6f * std::max(std::abs(a), std::abs(b));
                    lo[c] = std::min(a, b) - pad;
                    hi[c] = std::max(a, b) + pad;
                }
                for (size_t k = 0; k + 2 < I.size(); k += 3) {
                    const std::array<float, 6>& box = boxes[k / 3];
                    if (box[0] > hi[0] || box[3] < lo[0] || box[1] > hi[1] || box[4] < lo[1] || box[2] > hi[2] ||
                        box[5] < lo[2])
                        continue;
                    const Vector3& a = P[size_t(I[k])];
                    const Vector3& b = P[size_t(I[k + 1])];
                    const Vector3& c = P[size_t(I[k + 2])];
                    float t = 0;
                    Vector3 hit;
                    if (!intersectSegmentTriangle(A->position, B->position, a, b, c, t, hit))
                        continue;
                    ProjectionArcPtr ring;
                    // A hit within 6e-5 of the end uses the existing ring B rather than a new one
                    // almost on top of it. B gets its new frame in place, so a bend holding the
                    // same ring sees the change.
                    if (std::abs(t - f) < 6e-5f) {
                        ring = B;
                        entries.push_back({B, f});
                        endedOnTriangle = true;
                    } else if (t <= 6e-5f) {
                        // A hit at the very start is no new cut: the start ring is listed already,
                        // and where a segment came before, the hit was dealt with as that
                        // segment's end.
                        continue;
                    } else {
                        ring = std::make_shared<ProjectionData_Arc>();
                        ring->tag = B->tag;
                        entries.push_back({ring, t});
                    }
                    // The triangle's winding may point the normal either way, so it is turned to
                    // run along the segment.
                    Vector3 n = (b - a).normalisedCopy().crossProduct((c - a).normalisedCopy()).normalisedCopy();
                    if (n.dotProduct(e) < 0)
                        n = -n;
                    // J is the segment's direction mirrored in the triangle's plane, so the plane
                    // halfway between e and J is the triangle's own, where the cap is to lie. For
                    // e (1,0,0) and n (0.6,0.8,0), n.e is 0.6 and J is (0.28,-0.96,0).
                    const Vector3 J = (e - n * (2 * n.dotProduct(e))).normalisedCopy();
                    ring->setFrame(depthAxis, e, J, true);
                    ring->position = A->position + e * t;
                    ring->radius = B->radius;
                    ring->flags |= ProjectionData_Arc::kEndCap;
                    // Below 0.08 the normal is within about 4.6 degrees of a right angle to the
                    // depth axis, which means the cut plane is seen nearly edge-on.
                    if (std::abs(n.dotProduct(depthAxis)) < 0.08f)
                        ring->flags |= ProjectionData_Arc::kEdgeOnCut;
                    ring->updateExtremePoints();
                }
            }
            // Triangles are tried in index order, so hits arrive in no order along the segment.
            // The start ring has distance 0 and stays in front, since the new rings lie more than
            // 6e-5 away.
            std::stable_sort(entries.begin() + std::ptrdiff_t(first), entries.end(),
                             [](const Entry& x, const Entry& y) { return x.parameter < y.parameter; });
        }
        // Inside the loop only start rings and hits are listed, so the chain's last ring is added
        // here unless a hit has already brought it in.
        if (!endedOnTriangle)
            entries.push_back({chain.back(), 0.0f});
        // A segment through an edge shared by two triangles is hit twice at one place. The earlier
        // entry stays; the later one would make a stretch without length whose midpoint lies on
        // the surface.
        std::vector<Entry> unique;
        for (Entry& entry : entries) {
            if (!unique.empty()) {
                const Vector3 d = entry.ring->position - unique.back().ring->position;
                if (std::abs(d.x) <= 1e-6f && std::abs(d.y) <= 1e-6f && std::abs(d.z) <= 1e-6f)
                    continue;
            }
            unique.push_back(std::move(entry));
        }
        RingChain piece;
        for (size_t k = 0; k + 1 < unique.size(); ++k) {
            const Vector3 mid = (unique[k].ring->position + unique[k + 1].ring->position) * 0.5f;
            // A stretch inside the mesh ends the running piece. With rings r0 to r3 and only r1 to
            // r2 inside, the result is the chains r0, r1 and r2, r3; a chain that is inside
            // throughout leaves nothing.
            if (classify(mid) == 1) {
                if (!piece.empty())
                    rebuilt.push_back(std::move(piece));
                // After the move the vector's content is unspecified, so it is emptied explicitly
                // before it is used for the next piece.
                piece.clear();
                continue;
            }
            if (piece.empty())
                piece.push_back(unique[k].ring);
            piece.push_back(unique[k + 1].ring);
        }
        if (!piece.empty())
            rebuilt.push_back(std::move(piece));
    }
    set.chains = std::move(rebuilt);
    return true;
}

void HiddenLineMesh::placeTubeInView(ProjectionSet& set, const VORN::Matrix4& viewMatrix,
                                     const VORN::Quaternion& viewOrientation, const VORN::Matrix4& objectMatrix,
                                     const VORN::Quaternion& objectOrientation, const Vector3&, bool clip,
                                     bool keepFront) const
{
    // The records are borrowed pointers, each listed once. A ring held by both a bend and a chain
    // would otherwise be transformed twice and end up in the wrong place.
    const std::vector<ProjectionData_Arc*> records = everyRecord(set);
    if (points || formerTubeStageOnThisThread) {
        for (ProjectionData_Arc* record : records)
            record->transform(objectMatrix, objectOrientation);
        if (points) {
            // The rings are in world space now, so the cut frames its caps against the view's depth
            // axis there, whatever the source's own turn.
            const Vector3 worldDepth = (viewOrientation.Inverse() * Vector3::UNIT_Z).normalisedCopy();
            splitTubeAtMesh(set, worldDepth);
        }
        // The set is walked afresh because the cut may have removed records and added rings; the
        // earlier list can hold pointers to records that no longer exist and lacks the new ones.
        for (ProjectionData_Arc* record : everyRecord(set))
            record->transform(viewMatrix, viewOrientation);
    } else {
        // Without a mesh the set stays as it is between the two moves: each record is moved into
        // world space and on into the view in one walk.
        for (ProjectionData_Arc* record : records) {
            record->transform(objectMatrix, objectOrientation);
            record->transform(viewMatrix, viewOrientation);
        }
    }
    for (const RingChain& chain : set.chains)
        alignRingOrientations(chain);
    for (const ProjectionArcPtr& bend : set.bends)
        alignRingOrientations(bend->rings);

    const auto endPoints = [](const ProjectionData_Arc& bend) {
        const float r = std::abs(bend.radius);
        // The radius may be negative, and its sign is used further down to choose a side. The end
        // points need its size only.
        return std::pair<Vector3, Vector3>(bend.position + bend.startDirection * r,
                                           bend.position + bend.endDirection * r);
    };
    if (clip) {
        std::vector<ProjectionArcPtr> bends;
        for (const ProjectionArcPtr& bend : set.bends) {
            const auto [S, E] = endPoints(*bend);
            // A bend is behind only if its centre and both ends have negative z, so one that
            // straddles the plane goes with the front. Comparing with keepFront gives each bend to
            // exactly one of the two settings; z = 0 counts as front.
            const bool behind = bend->position.z < 0 && S.z < 0 && E.z < 0;
            if (behind != keepFront)
                bends.push_back(bend);
        }
        set.bends = std::move(bends);
        std::vector<RingChain> chains;
        for (const RingChain& chain : set.chains) {
            // Rings are kept or dropped one at a time, without a new ring at the plane itself. A
            // chain at z -3, -1, 2 keeps its first two rings for the side behind, and a chain left
            // empty disappears.
            RingChain kept;
            for (const ProjectionArcPtr& ring : chain)
                if ((ring->position.z < 0) != keepFront)
                    kept.push_back(ring);
            if (!kept.empty())
                chains.push_back(std::move(kept));
        }
        set.chains = std::move(chains);
    }

    for (const ProjectionArcPtr& bendPtr : set.bends) {
        ProjectionData_Arc& bend = *bendPtr;
        const auto [S, E] = endPoints(bend);
        const Vector3 d = (E - S).normalisedCopy();
        const float m = d.dotProduct(Vector3::NEGATIVE_UNIT_Z);
        // Both conditions must hold: the chord has a part along the depth, and the bend's plane is
        // within about 4.6 degrees of edge-on.
        if (!(std::abs(m) > 1e-6f && std::abs(bend.normal.dotProduct(Vector3::UNIT_Z)) < 0.08f))
            continue;
        // This direction lies in the bend's plane and at right angles to the depth, so it points
        // at one of the two sideways extremes of the full circle. The chord's sense and the radius
        // sign choose between them: normal (0,1,0) gives (-1,0,0), turned to (1,0,0) for m < 0 and
        // a positive radius.
        Vector3 w = bend.normal.crossProduct(Vector3::NEGATIVE_UNIT_Z).normalisedCopy();
        if ((m < 0 && bend.radius > 0) || (m > 0 && bend.radius < 0))
            w = -w;
        const float r = std::abs(bend.radius);
        bool onBend = true;
        // Start and end directions on one line, as in a half turn, don't bound a single sector, so
        // the sector test further down can't decide and a direction towards the middle of the arc
        // is compared instead.
        if (bend.startDirection.crossProduct(bend.endDirection).squaredLength() < 1e-8f) {
            const size_t n = bend.rings.size();
            // With two rings this index is 2, past the end, which sends such a bend to the branch
            // that works from the directions.
            const size_t middle = n / 2 + 1;
            Vector3 towardsMiddle;
            if (middle < n) {
                towardsMiddle = (bend.rings[middle]->position - bend.position).normalisedCopy();
            } else {
                // Only the two end rings: the arc's own middle point decides.
                const Vector3 sum = bend.startDirection + bend.endDirection;
                // Opposite directions cancel to nearly zero and can't be normalised. The side is
                // then taken at right angles to the chord within the bend's plane, with the radius
                // sign choosing which.
                if (sum.squaredLength() > 1e-8f)
                    towardsMiddle = sum.normalisedCopy();
                else
                    towardsMiddle = d.crossProduct(bend.normal).normalisedCopy() * (bend.radius < 0 ? 1.0f : -1.0f);
            }
            onBend = towardsMiddle.dotProduct(w) >= -1e-6f;
        } else if (w.crossProduct(bend.startDirection).squaredLength() >= 1e-8f &&
                   w.crossProduct(bend.endDirection).squaredLength() >= 1e-8f) {
            // Within one plane w lies between the two directions when its cross products with them
            // point opposite ways. For start (1,0), end (0,1) and w (0.7,0.7) they are -0.7 and
            // 0.7, so the product of the unit vectors is -1. The reversed w would pass as well, so
            // its sign has to be settled beforehand.
            onBend = w.crossProduct(bend.startDirection)
                         .normalisedCopy()
                         .dotProduct(w.crossProduct(bend.endDirection).normalisedCopy()) < -0.999f;
        }
        if (!onBend)
            continue;
        auto ring = std::make_shared<ProjectionData_Arc>();
        // The cap sits on the bend's centre line, one bend radius from its centre, and takes the
        // tube's radius as its own.
        ring->position = bend.position + w * r;
        ring->normal = Vector3::UNIT_Z;
        ring->firstAxis = bend.normal;
        ring->secondAxis = w;
        ring->radius = bend.tubeRadius;
        ring->flags |= ProjectionData_Arc::kEndCap;
        ring->tag = bend.tag;
        ring->updateExtremePoints();
        // The cap becomes a chain of one ring. It is added after the clipping, so it isn't tested
        // against the view plane separately.
        set.chains.push_back({ring});
        // The bend gets its own copy of the position, so moving the ring later doesn't move this
        // point.
        bend.edgeOnSilhouettePoint = std::make_shared<Vector3>(ring->position);
    }
}

}  // namespace zel
