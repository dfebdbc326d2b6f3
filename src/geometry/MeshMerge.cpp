// Coplanar polygon merges of MoveableMesh (union through a polygon set, and edge cancellation)
// and the split of one polygon by its holes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

#include "geometry/MoveableMesh.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "geometry/cgal/PolygonSetSequence.h"

namespace zel {

using VORN::FastArray;
using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

namespace {

using PlaneRecord = PolygonPlane;

// Numbers the 1e-3 wide cell of |d| and picks the adjacent cell on the nearer side: 0.0123 scales
// to 12.3, so cell 12 and neighbour 11, while 0.0127 gives 12 and 13. The sign is dropped because
// the same plane seen from its other side has d negated. The clamp at 4e18 keeps the conversion to
// int64_t in range for huge distances.
void cellOf(float d, int64_t& cell, int64_t& neighbour)
{
    const double scaled = double(std::fabs(d)) / 1e-3;
    const double whole = std::floor(scaled);
    cell = int64_t(std::min(whole, 4e18));
    neighbour = cell + (scaled - whole < 0.5 ? -1 : 1);
}

using Group = CoplanarGroup;

// Tells whether two planes coincide, facing the same or opposite ways; c is the cosine the normals
// must exceed. For opposite normals the distances must cancel: (0,1,0) with d = -2 matches
// (0,-1,0) with d = 2, since the dot product is -1 and the sum 0. The first line rejects most
// distances without a dot product and holds for both cases.
bool coplanar(const Vector3& np, float dp, const Vector3& nq, float dq, float c)
{
    if (std::fabs(std::fabs(dp) - std::fabs(dq)) > 1e-4f) return false;
    const float dot = np.dotProduct(nq);
    if (dot > c) return std::fabs(dp - dq) <= 1e-4f;
    if (dot < -c) return std::fabs(dp + dq) <= 1e-4f;
    return false;
}

}  // namespace

// Fills the plane as normal · p + d = 0 through the first corner of the outer loop. An empty
// triangle list is taken as the sign that the normal is missing too, so the polygon itself may be
// changed here. Returns false, leaving plane as it was, when there is no outer corner.
bool planeOfPolygon(PolygonData& poly, const FastArray<Vector3>& positions, int k, PolygonPlane& plane)
{
    if (poly.loops.empty() || poly.loops[0].empty()) return false;
    if (poly.triangles.empty()) {
        poly.updateCentroidAndNormal(positions);
        poly.triangulate(positions);
    }
    const Vector3& p0 = positions[size_t(poly.loops[0][0])];
    plane = {k, poly.normal, -poly.normal.dotProduct(p0)};
    // A non-finite d has no cell, so cell and neighbour are not computed from it; users of the
    // record must test d before reading them.
    if (std::isfinite(plane.d)) cellOf(plane.d, plane.cell, plane.neighbour);
    return true;
}

namespace {

// The planes of the polygons from `first` on (normals and triangles made first where missing).
std::vector<PlaneRecord> planeRecords(FastArray<PolygonData>& polys, const FastArray<Vector3>& positions, size_t first)
{
    // Polygons without an outer corner get no record, so a record's position in this list can
    // differ from its polygon's index; the record carries the index itself.
    std::vector<PlaneRecord> records;
    records.reserve(polys.size() > first ? polys.size() - first : 0);
    PlaneRecord record;
    for (size_t k = first; k < polys.size(); ++k)
        if (planeOfPolygon(polys[k], positions, int(k), record)) records.push_back(record);
    return records;
}

// The group of every record (groupCoplanar's rule) and each group's first record, whose plane
// is the group's.
void groupRecords(const std::vector<PlaneRecord>& records, float c, std::vector<uint32_t>& groups,
                  std::vector<uint32_t>& groupOf)
{
    // A record joins the earliest group whose first member's plane it shares, else starts a
    // group: the same groups, members and order as letting each group in turn take every later
    // record it matches. Groups are found through a hash of |d| in cells of 1e-3, ten times the
    // distance tolerance, so a match lies in the record's cell or the nearer neighbour; a cell
    // lists its groups in order, so its first match is its earliest.
    groups.clear();
    groups.reserve(records.size());
    groupOf.resize(records.size());
    // Cells are kept by the low 32 bits of their number, their tag: a slot holds a tag and the
    // first group of the cells with that tag, the later ones linked through nextInCell and the
    // last kept in lastInChain of the first. Cells of one tag lie over 4000 km of |d| apart,
    // so a group of another cell in the list never matches, and the earliest match of the list
    // is the earliest of the record's cell. Open addressing over a power-of-two table at least
    // twice the records, so a look-up is mostly one probe; 8-byte slots keep the table small.
    size_t tableSize = 16;
    while (tableSize < 2 * records.size()) tableSize *= 2;
    struct Cell {
        uint32_t tag = 0;
        int first = -1;  // -1: an empty slot
    };
    std::vector<Cell> cells(tableSize);
    const auto tagOf = [](int64_t key) { return uint32_t(uint64_t(key)); };
    const auto homeSlot = [&](int64_t key) {
        // The mask below keeps only low bits, so the shift folds the high bits of the product into
        // them; otherwise they would have no say in the slot.
        const uint64_t h = uint64_t(tagOf(key)) * 0x9E3779B97F4A7C15ull;
        return size_t(h ^ (h >> 29)) & (tableSize - 1);
    };
    // Returns the slot holding the key's tag, or the empty slot where that tag would go. Nothing
    // is ever removed from the table, so an empty slot proves the tag absent.
    const auto slotOf = [&](int64_t key) {
        const uint32_t tag = tagOf(key);
        size_t slot = homeSlot(key);
        while (cells[slot].first >= 0 && cells[slot].tag != tag) slot = (slot + 1) & (tableSize - 1);
        return slot;
    };
    // Both lists are indexed by group, not by record, and must gain exactly one entry with each
    // entry of groups. That is why the non-finite branch pushes to them as well.
    std::vector<int> lastInChain;
    lastInChain.reserve(records.size());
    std::vector<int> nextInCell;
    nextInCell.reserve(records.size());
    // A large table lies past the core's own cache and each record's probes land anywhere in
    // it: the home slots of a record some places ahead are fetched while this one is matched.
    // (Only a hint: the probes themselves are unchanged.)
    constexpr size_t lookAhead = 12;
    // At 8 bytes a slot, 64 KiB is 8192 slots, so fetching ahead starts with more than 4096
    // records, when the table grows to 16384 slots.
    const bool fetchAhead = tableSize * sizeof(Cell) > (size_t(64) << 10);
    for (size_t at = 0; at < records.size(); ++at) {
        const PlaneRecord& r = records[at];
        if (fetchAhead && at + lookAhead < records.size()) {
            const PlaneRecord& ahead = records[at + lookAhead];
            __builtin_prefetch(&cells[homeSlot(ahead.cell)]);
            __builtin_prefetch(&cells[homeSlot(ahead.neighbour)]);
        }
        // A plane at a non-finite distance matches none.
        if (!std::isfinite(r.d)) {
            nextInCell.push_back(-1);
            lastInChain.push_back(-1);
            groupOf[at] = uint32_t(groups.size());
            groups.push_back(uint32_t(at));
            continue;
        }
        const int64_t cell = r.cell, neighbour = r.neighbour;
        int found = -1;
        // The cell's slot (its tag's or the empty one it would take), for a new group.
        size_t cellSlot = 0;
        for (int64_t key : {cell, neighbour}) {
            const size_t slot = slotOf(key);
            // The slot stays valid until the new group is stored, as the table is not written
            // between this look-up and the insertion.
            if (key == cell) cellSlot = slot;
            if (cells[slot].first < 0) continue;
            // Groups in a chain are in rising order, so the walk can stop as soon as g reaches a
            // match already found in the other cell; nothing further on could be earlier.
            for (int g = cells[slot].first; g >= 0 && (found < 0 || g < found); g = nextInCell[size_t(g)]) {
                const PlaneRecord& head = records[groups[size_t(g)]];
                if (coplanar(head.n, head.d, r.n, r.d, c)) {
                    found = g;
                    break;
                }
            }
        }
        if (found >= 0) {
            groupOf[at] = uint32_t(found);
        } else {
            const int g = int(groups.size());
            const size_t slot = cellSlot;
            if (cells[slot].first < 0) {
                cells[slot] = {tagOf(cell), g};
                lastInChain.push_back(g);
            } else {
                // The slot's first group stays the head of the chain and its lastInChain entry
                // moves on to the new tail. The new group is not a head, so its own entry is -1.
                int& last = lastInChain[size_t(cells[slot].first)];
                nextInCell[size_t(last)] = g;
                last = g;
                lastInChain.push_back(-1);
            }
            groupOf[at] = uint32_t(g);
            groups.push_back(uint32_t(at));
            nextInCell.push_back(-1);
        }
    }
}

}  // namespace


// Each group's plane stays that of its first member and is not averaged as others join. Members
// are polygon indices in rising order, because the records are walked in polygon order.
std::vector<Group> groupCoplanar(FastArray<PolygonData>& polys, const FastArray<Vector3>& positions, size_t first,
                                 float c)
{
    const std::vector<PlaneRecord> records = planeRecords(polys, positions, first);
    std::vector<uint32_t> heads;
    std::vector<uint32_t> groupOf;
    groupRecords(records, c, heads, groupOf);
    std::vector<Group> groups;
    groups.reserve(heads.size());
    for (uint32_t h : heads) groups.push_back({records[h].n, records[h].d, {}});
    for (size_t at = 0; at < records.size(); ++at) groups[groupOf[at]].members.push_back(records[at].polygon);
    return groups;
}

namespace {

// The groups of groupRecords as runs of one member array.
void flattenGroups(const std::vector<PlaneRecord>& records, const std::vector<uint32_t>& heads,
                   const std::vector<uint32_t>& groupOf, CoplanarGroups& out)
{
    out.groups.resize(heads.size());
    for (size_t g = 0; g < heads.size(); ++g) out.groups[g] = {records[heads[g]].n, records[heads[g]].d, 0, 0};
    for (uint32_t g : groupOf) ++out.groups[g].count;
    uint32_t at = 0;
    for (CoplanarGroups::Group& g : out.groups) {
        g.begin = at;
        at += g.count;
        // count is reset to serve as the write cursor of the fill below, which brings it back to
        // the group's size.
        g.count = 0;
    }
    out.members.resize(records.size());
    for (size_t k = 0; k < records.size(); ++k) {
        CoplanarGroups::Group& g = out.groups[groupOf[k]];
        out.members[g.begin + g.count++] = records[k].polygon;
    }
}

}  // namespace

void groupCoplanarFlat(FastArray<PolygonData>& polys, const FastArray<Vector3>& positions, size_t first, float c,
                       CoplanarGroups& out)
{
    const std::vector<PlaneRecord> records = planeRecords(polys, positions, first);
    std::vector<uint32_t> heads;
    std::vector<uint32_t> groupOf;
    groupRecords(records, c, heads, groupOf);
    flattenGroups(records, heads, groupOf, out);
}

namespace {

// Exact rounded millimetre coordinates: no range limit on the plane frame.
struct MillimetreKey {
    long long y, x;
    bool operator==(const MillimetreKey&) const = default;
};
struct MillimetreKeyHash {
    size_t operator()(const MillimetreKey& k) const
    {
        return std::hash<long long>()(k.y * 0x9E3779B97F4A7C15ll ^ k.x);
    }
};

// Rounds a plane point to a grid of 1/scale so that a corner coming back from the polygon set can
// be matched to its position index in spite of small numeric differences. For x = 1.2344 a scale
// of 1000 gives 1234 and 5000 gives 6172.
MillimetreKey keyOf(double x, double y, double scale)
{
    return {std::llround(scale * y), std::llround(scale * x)};
}

// Compares position indices only, over all loops, holes included. It needs no geometry, so the
// merge tries it before polygonsTouch. The two shared corners need not be neighbours on either
// polygon.
bool sharesTwoIndices(const PolygonData& x, const PolygonData& z)
{
    int count = 0;
    for (const FastArray<int>& lx : x.loops)
        for (int i : lx)
            for (const FastArray<int>& lz : z.loops)
                if (std::find(lz.begin(), lz.end(), i) != lz.end()) {
                    if (++count >= 2) return true;
                    // One hit is enough for this index; going on through the other loops of z
                    // could count it again.
                    break;
                }
    return false;
}

}  // namespace

// Tests the outer loop only, each edge running from corner c back to the one before it, r. The
// loop is closed by pairing the first corner with the last.
bool pointOnOutline(const MoveableMesh& mesh, const PolygonData& polygon, const Vector3& point)
{
    if (polygon.loops.empty()) return false;
    const FastArray<int>& loop = polygon.loops[0];
    const FastArray<Vector3>& p = *mesh.positions;
    for (size_t i = 0; i < loop.size(); ++i) {
        const Vector3& c = p[size_t(loop[i])];
        const Vector3& r = p[size_t(loop[i == 0 ? loop.size() - 1 : i - 1])];
        const float dc = (point - c).length();
        if (dc < 1e-4f) return true;
        // Within an edge the point must be nearer to c than r is, by at least 1e-4, and lie in r's
        // direction with a cosine of 0.999 or more. That is an angle of about 2.6 degrees, so the
        // sideways distance allowed grows along the edge, to about 0.045 at a distance of 1 from
        // c. The far end is covered when r takes its turn as c.
        if (dc + 1e-4f <= (r - c).length() &&
            (point - c).normalisedCopy().dotProduct((r - c).normalisedCopy()) >= 0.999f)
            return true;
    }
    return false;
}

// True when at least two distinct points, each a corner of one outline, lie on the other outline.
// Polygons that meet in a single corner therefore do not touch.
bool polygonsTouch(const MoveableMesh& mesh, const PolygonData& a, const PolygonData& b)
{
    if (a.loops.empty() || b.loops.empty() || a.loops[0].empty() || b.loops[0].empty()) return false;
    const FastArray<Vector3>& p = *mesh.positions;
    // Boxes are widened by 0.01 on every side, so flat or just-meeting polygons still overlap; the
    // test only spares distant pairs the corner search.
    const auto box = [&](const PolygonData& poly, Vector3& lo, Vector3& hi) {
        lo = hi = p[size_t(poly.loops[0][0])];
        for (int i : poly.loops[0]) {
            lo.makeFloor(p[size_t(i)]);
            hi.makeCeil(p[size_t(i)]);
        }
        lo -= Vector3(0.01f, 0.01f, 0.01f);
        hi += Vector3(0.01f, 0.01f, 0.01f);
    };
    Vector3 alo, ahi, blo, bhi;
    box(a, alo, ahi);
    box(b, blo, bhi);
    if (alo.x > bhi.x || blo.x > ahi.x || alo.y > bhi.y || blo.y > ahi.y || alo.z > bhi.z || blo.z > ahi.z)
        return false;
    int count = 0;
    Vector3 firstCounted;
    const auto countOn = [&](const PolygonData& from, const PolygonData& onto) {
        for (int i : from.loops[0]) {
            if (count >= 2) return;
            const Vector3& q = p[size_t(i)];
            if (!pointOnOutline(mesh, onto, q)) continue;
            if (count == 0) {
                firstCounted = q;
                // The second point must differ from the first by more than 1e-4 on some axis, or
                // one meeting point stored under two indices would count as two.
                count = 1;
            } else if (std::fabs(q.x - firstCounted.x) > 1e-4f || std::fabs(q.y - firstCounted.y) > 1e-4f ||
                       std::fabs(q.z - firstCounted.z) > 1e-4f) {
                count = 2;
            }
        }
    };
    // Both directions are needed: a small polygon against the middle of a long edge has its
    // corners on that edge, but the long edge's ends are not on the small one. The count carries
    // over, so one point from each side is enough.
    countOn(a, b);
    if (count < 2) countOn(b, a);
    return count >= 2;
}

void MoveableMesh::mergeCoplanarPolygons(uint32_t first, uint32_t /*count*/, bool memberLists, bool throughResult)
{
    mergeCoplanarWith(first, nullptr, memberLists, throughResult);
}

// The planes must describe the polygons from first on, with indices into the full list, since the
// range is rebuilt from their members alone. A polygon of the range with no record is dropped when
// the merge rebuilds the list.
void MoveableMesh::mergeCoplanarPolygons(uint32_t first, const std::vector<PolygonPlane>& planes)
{
    mergeCoplanarWith(first, &planes, false, false);
}

// Replaces the polygons from first on by a list built group by group: lone members and those that
// touch no other member are moved over, the rest are united in the group's plane. Order can
// change, as a group's untouched members come before its united regions. The normals of a group
// may differ from its first by up to about 8 degrees, the angle whose cosine is 0.99.
void MoveableMesh::mergeCoplanarWith(uint32_t first, const std::vector<PolygonPlane>* planes, bool memberLists,
                                     bool throughResult)
{
    FastArray<PolygonData>& polys = *polygons;
    if (first >= polys.size()) return;
    // Each group as its plane and the run of its members.
    struct GroupRun {
        Vector3 n;
        float d;
        const int* members;
        size_t size;
    };
    // lists and flat own the member arrays that the runs in groups point into, so they must
    // outlive groups and must not be resized once the runs are made.
    std::vector<Group> lists;
    CoplanarGroups flat;
    std::vector<GroupRun> groups;
    if (memberLists) {
        lists = groupCoplanar(polys, *positions, first, 0.99f);
        groups.reserve(lists.size());
        for (const Group& g : lists) groups.push_back({g.n, g.d, g.members.data(), g.members.size()});
    } else {
        const std::vector<PlaneRecord> own = planes ? std::vector<PlaneRecord>() : planeRecords(polys, *positions, first);
        const std::vector<PlaneRecord>& records = planes ? *planes : own;
        std::vector<uint32_t> heads;
        std::vector<uint32_t> groupOf;
        groupRecords(records, 0.99f, heads, groupOf);
        // Every polygon of the range its own group (each group has a member, so as many groups
        // as records): the list stays as it is, without laying the groups out first.
        if (!throughResult && heads.size() == records.size() && records.size() == polys.size() - first) return;
        flattenGroups(records, heads, groupOf, flat);
        groups.reserve(flat.groups.size());
        for (const CoplanarGroups::Group& g : flat.groups)
            groups.push_back({g.n, g.d, flat.members.data() + g.begin, g.count});
    }
    // One group per polygon of the range (none without loops): the groups are the polygons in
    // their order, so the result would be the same list moved over whole.
    if (!throughResult && groups.size() == polys.size() - first &&
        std::all_of(groups.begin(), groups.end(), [](const GroupRun& g) { return g.size == 1; }))
        return;
    // Polygons taken over unchanged are moved, once their group no longer reads them.
    FastArray<PolygonData> result;
    result.reserve(polys.size() - first);
    std::vector<int> apart;
    for (const GroupRun& g : groups) {
        const int* const membersEnd = g.members + g.size;
        if (g.size == 1) {
            result.push_back(std::move(polys[size_t(g.members[0])]));
            continue;
        }
        std::vector<int> connected;
        apart.clear();
        // Each member is tested against the others until one touches it, so a group of separate
        // polygons costs a test for every ordered pair. The connected ones need not form one
        // cluster: two separate pairs go through the same union.
        for (const int* xp = g.members; xp != membersEnd; ++xp) {
            const int x = *xp;
            bool isConnected = false;
            for (const int* zp = g.members; zp != membersEnd; ++zp) {
                const int z = *zp;
                if (z == x) continue;
                if (sharesTwoIndices(polys[size_t(x)], polys[size_t(z)]) ||
                    polygonsTouch(*this, polys[size_t(x)], polys[size_t(z)])) {
                    isConnected = true;
                    break;
                }
            }
            if (isConnected)
                connected.push_back(x);
            else
                apart.push_back(x);
        }
        for (int x : apart) result.push_back(std::move(polys[size_t(x)]));
        if (connected.empty()) continue;
        if (connected.size() == 1) {
            result.push_back(std::move(polys[size_t(connected[0])]));
            continue;
        }
        // Turns the group's normal onto Y, so the plane is worked in x and z and y is the height
        // above the origin. The inverse brings new points back.
        const Quaternion q = g.n.getRotationTo(Vector3::UNIT_Y, Vector3::ZERO);
        const Quaternion qi = q.Inverse();
        std::unordered_map<MillimetreKey, int, MillimetreKeyHash> indexOf;
        std::vector<cgal::SetStep> steps;
        float h = 0;
        for (int m : connected) {
            const PolygonData& poly = polys[size_t(m)];
            for (size_t l = 0; l < poly.loops.size(); ++l) {
                cgal::SetStep step;
                // The first loop of a polygon is added and its others are subtracted as holes, so
                // each outer ring must come before its own holes in steps.
                step.subtract = l > 0;
                for (int i : poly.loops[l]) {
                    const Vector3 r = q * (*positions)[size_t(i)];
                    step.ring.push_back({double(r.x), double(r.z)});
                    // Corners that round to the same millimetre share one entry and the last one
                    // seen wins, which joins coincident corners stored under different indices.
                    indexOf[keyOf(r.x, r.z, 1000)] = i;
                    // h ends up as the height of the last corner visited and is used for every new
                    // point, the plane being level in this frame.
                    h = r.y;
                }
                steps.push_back(std::move(step));
            }
        }
        std::vector<cgal::PolygonWithHolesD> regions;
        cgal::runPolygonSet(steps, regions);
        const auto convert = [&](const cgal::RingD& ring) {
            std::vector<Vector2> pts;
            pts.reserve(ring.size());
            for (const cgal::PointD& pt : ring) pts.push_back(Vector2(float(pt.x), float(pt.y)));
            std::vector<uint64_t> keep(pts.size());
            // keep starts as the index of every point, and the loop is built from what the
            // collinear clean-up leaves in it.
            for (size_t i = 0; i < keep.size(); ++i) keep[i] = i;
            removeCollinearLoopPoints(pts, keep);
            FastArray<int> loop;
            loop.reserve(keep.size());
            for (uint64_t k : keep) {
                const Vector2& pt = pts[size_t(k)];
                const auto found = indexOf.find(keyOf(pt.x, pt.y, 1000));
                if (found != indexOf.end()) {
                    loop.push_back(found->second);
                } else {
                    // A corner where two input edges cross has no entry in indexOf, so it becomes
                    // a new position. Its index is the array's size before the push, so the two
                    // lines must stay in this order.
                    loop.push_back(int(positions->size()));
                    positions->push_back(qi * Vector3(pt.x, h, pt.y));
                }
            }
            return loop;
        };
        for (const cgal::PolygonWithHolesD& region : regions) {
            // A united region carries only the group's normal and its loops, outer first; nothing
            // else is copied from the polygons it replaces.
            PolygonData poly;
            poly.normal = g.n;
            poly.loops.push_back(convert(region.outer));
            for (const cgal::RingD& hole : region.holes) poly.loops.push_back(convert(hole));
            result.push_back(std::move(poly));
        }
    }
    if (first == 0) {
        // One pass less over a large mesh: the result is the whole list.
        polys.swap(result);
        return;
    }
    // The old range now holds moved-from polygons or ones already united, so it is cut off before
    // the result is appended; polygons before first are untouched.
    polys.resize(first);
    polys.reserve(first + result.size());
    for (PolygonData& poly : result) polys.push_back(std::move(poly));
}

void MoveableMesh::mergeCoplanarByEdges() { mergeByEdges(false); }
void MoveableMesh::mergeCoplanarByEdgesSplitOverlaps() { mergeByEdges(true); }

namespace {

// An edge as read back from the merge's edge list: loop edges are stored reversed.
struct Edge {
    // The direction is kept for walking loops, while undirected() orders the ends so that the same
    // edge met from two polygons compares equal.
    int a, b;
    std::pair<int, int> undirected() const { return {std::min(a, b), std::max(a, b)}; }
};

// Segments with equal dir and offset lie on one line, so their overlap reduces to comparing the
// intervals start to start + length.
struct Segment2D {
    Vector2 dir;     // unit direction with a canonical sign
    float start = 0; // along the line
    float length = 0;
    float offset = 0; // across the line
    bool valid = false;
};

// For p = (3,1) and q = (1,1) the direction (-1,0) is turned to (1,0), giving start 1, length 2
// and offset 1, the same as for q to p. Segments shorter than 1e-9 have no usable direction and
// stay invalid.
Segment2D segmentOf(const Vector2& p, const Vector2& q)
{
    Segment2D s;
    Vector2 d = q - p;
    const float len = d.length();
    if (len < 1e-9f) return s;
    d = d / len;
    // One direction per line, whichever way the edge runs.
    if (d.x < -1e-7f || (std::fabs(d.x) <= 1e-7f && d.y < 0)) d = -d;
    s.dir = d;
    const float a0 = p.x * d.x + p.y * d.y, a1 = q.x * d.x + q.y * d.y;
    s.start = std::min(a0, a1);
    s.length = std::fabs(a1 - a0);
    s.offset = p.y * d.x - p.x * d.y;
    s.valid = true;
    return s;
}

}  // namespace

// Unites coplanar polygons through their edges alone: edges are cut until shared stretches have
// the same end indices, edges met more than once are removed, and the rest are chained into loops.
// No position is ever added, as cuts are made only at existing corners. The whole polygon list is
// replaced.
void MoveableMesh::mergeByEdges(bool splitOverlaps)
{
    FastArray<PolygonData>& polys = *polygons;
    const bool anyLoop = std::any_of(polys.begin(), polys.end(), [](const PolygonData& p) {
        return !p.loops.empty() && !p.loops[0].empty();
    });
    if (!anyLoop) return;
    const FastArray<Vector3>& P = *positions;
    // The cosine limit allows normals about 7.6 degrees from the group's first member. Grouping
    // and collecting the edges must both finish before polys.clear(), since the edges are read
    // from the loops.
    std::vector<Group> groups = groupCoplanar(polys, P, 0, 0.9912735f);
    std::vector<std::vector<Edge>> groupEdges(groups.size());
    for (size_t g = 0; g < groups.size(); ++g)
        for (int m : groups[g].members)
            for (const FastArray<int>& loop : polys[size_t(m)].loops) {
                if (loop.empty()) continue;
                int prev = loop.back();
                for (int cur : loop) {
                    groupEdges[g].push_back({cur, prev});
                    prev = cur;
                }
            }
    polys.clear();

    for (size_t g = 0; g < groups.size(); ++g) {
        std::vector<Edge>& edgeList = groupEdges[g];
        const Quaternion qz = groups[g].n.getRotationTo(Vector3::UNIT_Z, Vector3::ZERO);
        const auto flat = [&](int i) {
            const Vector3 r = qz * P[size_t(i)];
            return Vector2(r.x, r.y);
        };
        // segs runs parallel to edgeList when overlaps are split and is empty otherwise; each cut
        // has to update both at the same indices.
        std::vector<Segment2D> segs;
        if (splitOverlaps)
            for (const Edge& e : edgeList) segs.push_back(segmentOf(flat(e.a), flat(e.b)));

        // Splitting at T-junctions (and, optionally, of partly overlapping collinear edges).
        for (size_t hIdx = 0; hIdx < edgeList.size(); ++hIdx) {
            bool again = true;
            int guard = 0;
            while (again && guard++ < 10000) {
                again = false;
                for (size_t oIdx = 0; oIdx < edgeList.size() && !again; ++oIdx) {
                    // Copies, not references: the pushes below can move the array.
                    const Edge H = edgeList[hIdx];
                    const Edge O = edgeList[oIdx];
                    // Also skips H against itself. Equal edges need no cut and cancel later.
                    if (H.undirected() == O.undirected()) continue;
                    // s is the shared end, h and o the far ends of H and O.
                    int s = -1, h = -1, o = -1;
                    if (H.a == O.a) s = H.a, h = H.b, o = O.b;
                    else if (H.a == O.b) s = H.a, h = H.b, o = O.a;
                    else if (H.b == O.a) s = H.b, h = H.a, o = O.b;
                    else if (H.b == O.b) s = H.b, h = H.a, o = O.a;
                    if (s >= 0) {
                        const Vector3 sh = P[size_t(h)] - P[size_t(s)], so = P[size_t(o)] - P[size_t(s)];
                        const float lh = sh.length(), lo = so.length();
                        if (lh < 1e-9f || lo < 1e-9f || std::fabs(lh - lo) < 1e-6f) continue;
                        // Both edges must leave s in the same direction; then the shorter lies
                        // along the longer. If H runs 5 units from s and O runs 3, H becomes a
                        // piece of 3, equal to O, and one of 2.
                        if ((sh / lh).dotProduct(so / lo) < 0.9999999f) continue;
                        const size_t longer = lh > lo ? hIdx : oIdx;
                        const int cut = lh > lo ? o : h;
                        const Edge L = edgeList[longer];
                        // Both pieces keep the direction of the edge they come from, whichever of
                        // its ends is s.
                        edgeList[longer] = {L.a, cut};
                        edgeList.push_back({cut, L.b});
                        if (splitOverlaps) {
                            segs[longer] = segmentOf(flat(L.a), flat(cut));
                            segs.push_back(segmentOf(flat(cut), flat(L.b)));
                        }
                        again = true;
                        continue;
                    }
                    if (!splitOverlaps) continue;
                    // These refer into segs, so they must not be read after the first push_back
                    // further down.
                    const Segment2D& sh = segs[hIdx];
                    const Segment2D& so = segs[oIdx];
                    if (!sh.valid || !so.valid) continue;
                    if (std::fabs(sh.dir.crossProduct(so.dir)) > 1e-6f || sh.dir.dotProduct(so.dir) < 0) continue;
                    if (std::fabs(sh.offset - so.offset) >= 1e-6f) continue;
                    const float lo0 = std::max(sh.start, so.start);
                    const float hi0 = std::min(sh.start + sh.length, so.start + so.length);
                    if (lo0 > hi0) continue;
                    // Segments with the same extent have no end strictly inside each other, so
                    // there is nothing to cut.
                    if (std::fabs(sh.start - so.start) < 1e-6f &&
                        std::fabs(sh.start + sh.length - so.start - so.length) < 1e-6f)
                        continue;
                    // Cut H only where O's ends fall inside it; O's own turn cuts O at H's ends
                    // through the shared-position rule, and the common piece then cancels.
                    // (Taking the whole span of both edges into H would cancel O's outer part.)
                    const Vector2 ha = flat(H.a), hb = flat(H.b);
                    const float lenH = (hb - ha).length();
                    const Vector2 dirH = (hb - ha) / lenH;
                    std::vector<std::pair<float, int>> cuts;
                    for (int end : {O.a, O.b}) {
                        // t is the distance of O's end along H from H.a; ends within 1e-6 of H's
                        // own are left out, as they would cut off an empty piece.
                        const float t = (flat(end) - ha).dotProduct(dirH);
                        if (t > 1e-6f && t < lenH - 1e-6f) cuts.push_back({t, end});
                    }
                    if (cuts.empty()) continue;
                    // Sorted by distance, the cuts can be joined up from H.a to H.b. With H 10
                    // long and O's ends at 3 and 7, the pieces are 0-3, 3-7 and 7-10, and the
                    // middle one equals O.
                    std::sort(cuts.begin(), cuts.end());
                    int from = H.a;
                    bool firstPiece = true;
                    for (const auto& cut : cuts) {
                        if (firstPiece) {
                            // The first piece takes H's place so that hIdx still names a valid
                            // edge; the others go to the end.
                            edgeList[hIdx] = {from, cut.second};
                            segs[hIdx] = segmentOf(flat(from), flat(cut.second));
                            firstPiece = false;
                        } else {
                            edgeList.push_back({from, cut.second});
                            segs.push_back(segmentOf(flat(from), flat(cut.second)));
                        }
                        from = cut.second;
                    }
                    edgeList.push_back({from, H.b});
                    segs.push_back(segmentOf(flat(from), flat(H.b)));
                    again = true;
                }
            }
        }

        // Cancelling: edges used twice or more vanish.
        std::stable_sort(edgeList.begin(), edgeList.end(),
                         [](const Edge& x, const Edge& y) { return x.undirected() < y.undirected(); });
        std::vector<Edge> remaining;
        const size_t n = edgeList.size();
        for (size_t i = 0; i < n; ++i) {
            const auto u = edgeList[i].undirected();
            const bool samePrev = n > 1 && edgeList[(i + n - 1) % n].undirected() == u;
            const bool sameNext = n > 1 && edgeList[(i + 1) % n].undirected() == u;
            if (!samePrev && !sameNext) remaining.push_back(edgeList[i]);
        }

        // Chaining.
        std::vector<FastArray<int>> loops;
        // Each chain starts from the first edge left and takes the first one that meets its last
        // corner, whichever way that edge runs. It does not stop on reaching its start, only when
        // no edge fits, so loops that meet in a corner can come out as one chain.
        while (!remaining.empty()) {
            FastArray<int> loop{remaining[0].a, remaining[0].b};
            remaining.erase(remaining.begin());
            for (bool found = true; found;) {
                found = false;
                for (size_t i = 0; i < remaining.size(); ++i) {
                    const Edge e = remaining[i];
                    if (e.a != loop.back() && e.b != loop.back()) continue;
                    loop.push_back(e.a == loop.back() ? e.b : e.a);
                    remaining.erase(remaining.begin() + std::ptrdiff_t(i));
                    found = true;
                    break;
                }
            }
            // A closed chain ends with its first corner again; loops are stored without that
            // repeat.
            if (loop.size() > 1 && loop.front() == loop.back()) loop.pop_back();
            if (loop.size() >= 3) loops.push_back(std::move(loop));
        }

        // A group whose edges all cancel, or leave only chains of fewer than three corners, yields
        // no polygon.
        if (loops.empty()) continue;
        if (loops.size() == 1) {
            PolygonData poly;
            poly.loops.push_back(std::move(loops[0]));
            polys.push_back(std::move(poly));
            continue;
        }
        const Quaternion qy = groups[g].n.getRotationTo(Vector3::UNIT_Y, Vector3::ZERO);
        // The two modes flatten in different frames, so this and anyInside must choose the same
        // one, or points and rings would not be comparable.
        const auto ring2D = [&](const FastArray<int>& loop) {
            FastArray<Vector2> ring;
            for (int i : loop) {
                const Vector3 r = (splitOverlaps ? qz : qy) * P[size_t(i)];
                ring.push_back(splitOverlaps ? Vector2(r.x, r.y) : Vector2(r.x, r.z));
            }
            return ring;
        };
        const float tol = 1e-7f;
        // One corner strictly classified as 1 is enough to treat the whole loop as inside; the
        // edges are not tested against each other.
        const auto anyInside = [&](const FastArray<int>& pts, const FastArray<Vector2>& ring) {
            for (int i : pts) {
                const Vector3 r = (splitOverlaps ? qz : qy) * P[size_t(i)];
                const Vector2 p2 = splitOverlaps ? Vector2(r.x, r.y) : Vector2(r.x, r.z);
                if (classifyPointToPolygon2D(p2, ring, &tol) == 1) return true;
            }
            return false;
        };
        // Sorts loops into polygons by nesting. A loop is cleared once it has been taken into a
        // polygon, and cleared loops are skipped as outer or hole.
        for (size_t li = 0; li < loops.size(); ++li) {
            if (loops[li].empty()) continue;
            PolygonData poly;
            poly.loops.push_back(loops[li]);
            const FastArray<int> lPoints = loops[li];
            const FastArray<Vector2> lRing = ring2D(lPoints);
            for (size_t mi = 0; mi < loops.size(); ++mi) {
                if (mi == li || loops[mi].empty()) continue;
                if (anyInside(loops[mi], lRing)) {
                    poly.loops.push_back(loops[mi]);
                    loops[mi].clear();
                } else if (anyInside(lPoints, ring2D(loops[mi]))) {
                    poly.loops.push_back(loops[mi]);
                    // The enclosing loop must stand first, as loop 0 is the outer one; the loop
                    // that stood there becomes a hole at the end.
                    std::swap(poly.loops.back(), poly.loops.front());
                    loops[mi].clear();
                    // The unsigned value wraps to 0 at ++mi. Every restart has cleared one loop,
                    // so the scan ends.
                    mi = size_t(-1);  // scan again from the first loop
                }
            }
            loops[li].clear();
            polys.push_back(std::move(poly));
        }
    }
}

// Cuts the holes out of the outer loop. The first resulting region replaces this polygon's loops
// and the others are returned as new polygons. With fewer than two loops, or when no region is
// left, the loops stay as they are and the result is empty.
VORN::FastArray<PolygonData> PolygonData::subtractHoles(Positions& positions)
{
    FastArray<PolygonData> result;
    if (loops.size() < 2) return result;
    if (normal == Vector3::ZERO) updateCentroidAndNormal(positions);
    // Working relative to the first corner puts the plane at z = 0, so new points need no height,
    // and keeps the rounded coordinates small for polygons far from the origin.
    const Vector3 origin = positions[size_t(loops[0][0])];
    const Quaternion q = normal.getRotationTo(Vector3::UNIT_Z, Vector3::ZERO);
    const Quaternion qi = q.Inverse();
    std::unordered_map<MillimetreKey, int, MillimetreKeyHash> indexOf;
    std::vector<cgal::SetStep> steps;
    for (size_t l = 0; l < loops.size(); ++l) {
        cgal::SetStep step;
        step.subtract = l > 0;
        for (int i : loops[l]) {
            const Vector3 r = q * (positions[size_t(i)] - origin);
            step.ring.push_back({double(r.x), double(r.y)});
            indexOf[keyOf(r.x, r.y, 5000)] = i;
        }
        steps.push_back(std::move(step));
    }
    std::vector<cgal::PolygonWithHolesD> regions;
    cgal::runPolygonSet(steps, regions);
    std::vector<Vector3> created;
    // New points are collected in created and numbered from here: with 100 positions and two
    // points already created, the next gets 102. Nothing else may append to positions before they
    // are added at the end.
    const int base = int(positions.size());
    const auto convert = [&](const cgal::RingD& ring) {
        FastArray<Vector2> pts;
        for (const cgal::PointD& pt : ring) pts.push_back(Vector2(float(pt.x), float(pt.y)));
        removeCollinearPoints2D(pts, 4e-5f);
        FastArray<int> loop;
        for (const Vector2& pt : pts) {
            const auto found = indexOf.find(keyOf(pt.x, pt.y, 5000));
            if (found != indexOf.end()) {
                loop.push_back(found->second);
            } else {
                loop.push_back(base + int(created.size()));
                created.push_back(qi * Vector3(pt.x, pt.y, 0) + origin);
            }
        }
        return loop;
    };
    for (size_t r = 0; r < regions.size(); ++r) {
        std::vector<FastArray<int>> regionLoops;
        regionLoops.push_back(convert(regions[r].outer));
        for (const cgal::RingD& hole : regions[r].holes) regionLoops.push_back(convert(hole));
        if (r == 0) {
            loops = std::move(regionLoops);
        } else {
            PolygonData extra;
            extra.loops = std::move(regionLoops);
            result.push_back(std::move(extra));
        }
    }
    // Appending in the order of creation makes the indices already written into the loops come
    // true.
    for (const Vector3& v : created) positions.push_back(v);
    return result;
}

}  // namespace zel
