/*
 * Numbers the precast beams of a floor for installation, so that where beams meet, the one with
 * the lower bars gets the lower number. Each beam is first measured into a node with its plan
 * line, its bar tips and its lowest bar heights. The ordering then links meeting beam ends into
 * chains, sorts these by height, raises numbers along them, marks beams whose order contradicts
 * itself and writes the result back to the beams. Chains, occurrences and visit lists hold indices
 * into the node list, so that list must keep its order and size from the candidate search to the
 * end.
 */
#include "beam/BeamInstallOrder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "beam/Beam2.h"
#include "foundation/LogBase.h"
#include "geometry/PlaneClassification.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

// Starting value for minimum searches, and at the same time the mark for "no bar found here",
// which the label heights test for at the end.
constexpr float kLargest = std::numeric_limits<float>::max();

// Drops the height: from here on the y of a Vector2 is the world z.
Vector2 plan(const Vector3& p) { return Vector2(p.x, p.z); }

// Height of a group's placement: its scene node, else its stored transform, else 0.
float groupHeight(const RebarBatch& group)
{
    Vector3 position, scale;
    VORN::Quaternion orientation;
    group.worldTransform(position, orientation, scale);
    return position.y;
}

}  // namespace

BeamInstallOrder::BarExtents::BarExtents() : startLow(kLargest), endLow(kLargest), bodyLow(kLargest) {}

// Works along the beam's own axis, where the body reaches from -e to e, and adds to what earlier
// groups left in x. With e = 3, a vertex at x = -3.25 gives a start extension of 0.25 and its
// height counts for startLow. Heights are still relative to the beam; build adds the beam's own
// height.
void BeamInstallOrder::measureBarExtents(const RebarBatch& group, float e, BarExtents& x)
{
    const float p = groupHeight(group);
    for (const auto& bar : group.copyRebarList(true)) {
        if (!bar)
            continue;
        const float o = bar->offset.y;
        for (const SingleLine& line : bar->shape.lines) {
            bool touchesBody = false;
            for (const auto& v : line.vertices) {
                const float h = o + v.y + p;
                if (v.x < -e) {
                    x.startExtension = std::max(x.startExtension, -e - v.x);
                    x.startLow = std::min(x.startLow, h);
                } else if (v.x > e) {
                    x.endExtension = std::max(x.endExtension, v.x - e);
                    x.endLow = std::min(x.endLow, h);
                } else {
                    x.bodyLow = std::min(x.bodyLow, h);
                    touchesBody = true;
                }
            }
            // A straight bar from -3.2 to 3.2 has no vertex within a body of half length 3,
            // although it runs through it. Without this step such bars would leave no trace in
            // bodyLow.
            if (!touchesBody)
                for (const auto& v : line.vertices)
                    x.bodyLow = std::min(x.bodyLow, o + v.y + p);
        }
    }
}

// Tells which part of a beam a point on its line belongs to: 0 the body, 1 the start side, 2 the
// end side. The comparison uses one coordinate, the one in which the beam runs further. With a
// body from x = -3 to 3, a point at x = 3.1 gives 2, and one exactly at -3 gives 1.
int32_t BeamInstallOrder::beamPartAtPoint(const Vector2& q, const Node& node)
{
    Vector2 d = q - node.startTip;
    // Close to the start tip the difference is too short to give a reliable direction, so it is
    // taken from the far tip instead.
    if (d.length() <= 0.3f)
        d = q - node.endTip;
    d.normalise();
    const bool alongX = std::fabs(d.x) > std::fabs(d.y);
    const float g = alongX ? node.bodyStart.x : node.bodyStart.y;
    const float h = alongX ? node.bodyEnd.x : node.bodyEnd.y;
    const float v = alongX ? q.x : q.y;
    if ((v > g && v < h) || (v < g && v > h))
        return 0;
    if ((g <= h && v <= g) || (g > h && v >= g))
        return 1;
    return 2;
}

// Returns the part of s that r's start meets, then the part of s that r's end meets, with -1 for
// no meeting. At most one of the two is set per call. The answer is from r's side: a meeting at
// r's body gives -1 twice and shows up only when the roles are swapped.
std::pair<int32_t, int32_t> BeamInstallOrder::relateBeamEnds(const Node& r, const Node& s)
{
    const Vector2 A = r.startTip, D = r.endTip, C = s.startTip, B = s.endTip;
    Vector2 u = D - A, w = B - C;
    const float sLength = w.length();
    u.normalise();
    if (sLength > 0)
        w = w / sLength;
    int32_t meetEnd = -1, m = -1;
    // Both directions have unit length, so the cross product is the sine of the angle between
    // them. Nearly parallel lines have no usable crossing point and are compared by distance
    // instead. An s of zero length also lands here and then relates to nothing, because place
    // demands a minimum length.
    if (std::fabs(w.y * u.x - w.x * u.y) < 0.001f) {
        auto place = [&](const Vector2& P, float& distance) {
            const float a = (P - C).dotProduct(w), b = (B - P).dotProduct(w);
            if (sLength > 0.00004f && a >= 0 && b >= 0) {
                const Vector2 foot = C + w * a;
                distance = (P - foot).length();
                return true;
            }
            distance = a < 0 ? (P - C).length() : (P - B).length();
            return false;
        };
        // Half the sum of the widths is the distance at which the sides of two parallel beams
        // touch: widths 0.3 and 0.2 give 0.25. A tip of r counts only if it lies alongside s and
        // closer than this.
        const float t = (r.width + s.width) / 2;
        float dA = 0, dD = 0;
        const bool alongA = place(A, dA), alongD = place(D, dD);
        if (alongA && dA < t) {
            // In the parallel case the part of s is its nearer tip, never its body.
            m = (A - C).squaredLength() < (A - B).squaredLength() ? 1 : 2;
            meetEnd = 1;
        }
        if (alongD && dD < t) {
            m = (D - C).squaredLength() < (D - B).squaredLength() ? 1 : 2;
            meetEnd = 2;
        }
    } else {
        // Each line is lengthened by half the other's width less 0.02, since a beam normally stops
        // short of the other's axis. With s.width 0.4 the reach is 0.18: at a right angle, a tip
        // 0.15 from the axis of s still crosses it, while one that just touches the face at 0.2
        // does not.
        const float er = s.width / 2 - 0.02f, es = r.width / 2 - 0.02f;
        const SegmentIntersection2D x = segmentIntersection2D(A - u * er, D + u * er, C - w * es, B + w * es);
        if (x.kind != 1)
            return {-1, -1};
        meetEnd = beamPartAtPoint(x.point, r);
        m = beamPartAtPoint(x.point, s);
    }
    std::pair<int32_t, int32_t> out{-1, -1};
    // Only an end with protruding bars starts a relation. The part stored may be 0, the body of s,
    // which is a valid answer distinct from -1.
    if (meetEnd == 1 && r.startBars)
        out.first = m;
    if (meetEnd == 2 && r.endBars)
        out.second = m;
    return out;
}

// The height by which chains are sorted. A part without bars still carries the kLargest mark and
// therefore sorts last.
float BeamInstallOrder::keyHeight(const Item& item) const
{
    const Node& n = nodes_[size_t(item.node)];
    return item.part == 0 ? n.bodyLow : item.part == 1 ? n.startLow : n.endLow;
}

// Lifts node n to at least v and passes the rise on to the items after it in each chain that holds
// it. k is the part through which n was reached, and an end without bars stops the rise. f is the
// node the rise came from: a node accepts each source once per raise, which ends the recursion
// even when chains form a cycle.
void BeamInstallOrder::raise(int32_t n, int32_t k, int32_t f, int32_t v)
{
    Node& node = nodes_[size_t(n)];
    if ((k == 1 && !node.startBars) || (k == 2 && !node.endBars))
        return;
    // Both forms follow the same rules and visit chains in the same order; they differ in how they
    // find visited sources and the chains of a node. The plain one searches everything, the other
    // uses the prepared lists.
    if (plainForm) {
        for (const auto& [source, count] : node.visits)
            if (source == f && count >= 1)
                return;
        node.visits.push_back({f, 1});
    } else {
        // The sources this node was reached from in the running raise, as a list through the log.
        if (visitHead_.size() != nodes_.size())
            visitHead_.assign(nodes_.size(), -1);
        int32_t& head = visitHead_[size_t(n)];
        // A node reached for the first time is noted, so that the caller can reset just these
        // heads before the next raise.
        if (head < 0)
            visited_.push_back(n);
        for (int32_t e = head; e >= 0; e = visitLog_[size_t(e)].second)
            if (visitLog_[size_t(e)].first == f)
                return;
        // Links are indices, because the log may move in memory as it grows. Sources 4 and then 7
        // give the entries {4, -1} and {7, 0} with head 1.
        visitLog_.push_back({f, head});
        head = int32_t(visitLog_.size()) - 1;
    }
    // Stands after the visit is logged, so a source counts as used even when it brought no rise.
    if (node.number >= v)
        return;
    node.number = v;
    if (plainForm) {
        for (const auto& chain : chains_) {
            int32_t i = -1;
            for (int32_t at = 0; at < int32_t(chain.size()) && i < 0; ++at)
                if (chain[size_t(at)].node == n)
                    i = at;
            if (i < 0)
                continue;
            for (int32_t j = int32_t(chain.size()) - 1; j > i; --j)
                raise(chain[size_t(j)].node, chain[size_t(j)].part, n, v + (j - i));
        }
        return;
    }
    for (int32_t o = occurrenceStart_[size_t(n)]; o < occurrenceStart_[size_t(n) + 1]; ++o) {
        const auto [c, i] = occurrences_[size_t(o)];
        const auto& chain = chains_[size_t(c)];
        // The farthest item goes first, so the nearer ones then find those behind them already
        // high enough and stop early. With v = 2 at index 1 of a chain of four, index 3 is raised
        // to 4 and then index 2 to 3.
        for (int32_t j = int32_t(chain.size()) - 1; j > i; --j)
            raise(chain[size_t(j)].node, chain[size_t(j)].part, n, v + (j - i));
    }
}

BeamInstallOrder::Result BeamInstallOrder::build(const std::vector<Beam2*>& beams)
{
    std::vector<Node> nodes;
    for (Beam2* beam : beams) {
        if (!beam || !beam->isPrecast())
            continue;
        const float e = beam->length / 2;
        BarExtents x;
        const RebarBatch* groups[] = {beam->barSlot(BeamBarSlot::BottomBars), beam->barSlot(BeamBarSlot::EndHoops),
                                      beam->barSlot(BeamBarSlot::EndBottomHoops),
                                      beam->barSlot(BeamBarSlot::EndUHangers),
                                      beam->barSlot(BeamBarSlot::EndBottomMesh)};
        for (const RebarBatch* group : groups)
            if (group)
                measureBarExtents(*group, e, x);
        Vector3 position, scale;
        VORN::Quaternion q;
        beam->worldTransform(position, q, scale);
        Node n;
        n.beam = beam;
        n.width = beam->width;
        n.startBars = x.startExtension != 0;
        n.endBars = x.endExtension != 0;
        // Adding an ordinary height to kLargest rounds back to kLargest, so the mark for a part
        // without bars survives the shift to world height.
        n.startLow = x.startLow + position.y;
        n.endLow = x.endLow + position.y;
        n.bodyLow = x.bodyLow + position.y;
        // The tips include the longest protruding bar on each side, while bodyStart and bodyEnd
        // below stop at the concrete.
        n.startTip = plan(position + q * Vector3(-e - x.startExtension, 0, 0));
        n.endTip = plan(position + q * Vector3(e + x.endExtension, 0, 0));
        n.bodyStart = plan(position + q * Vector3(-e, 0, 0));
        n.bodyEnd = plan(position + q * Vector3(e, 0, 0));
        nodes.push_back(std::move(n));
    }
    return buildFromNodes(std::move(nodes));
}

// Entry for nodes made without beams as well. The working fields are reset here and the chains
// emptied, because order only appends to them.
BeamInstallOrder::Result BeamInstallOrder::buildFromNodes(std::vector<Node> nodes)
{
    nodes_ = std::move(nodes);
    chains_.clear();
    for (Node& n : nodes_) {
        n.number = 0;
        n.conflict = false;
        n.endMarks = 0;
        n.visits.clear();
    }
    return order();
}

// The candidates of node r are items[offsets[r]] up to, not including, items[offsets[r + 1]], in
// ascending order and without r itself.
BeamInstallOrder::Candidates BeamInstallOrder::neighbourCandidates() const
{
    const int32_t count = int32_t(nodes_.size());
    Candidates out;
    out.offsets.reserve(size_t(count) + 1);
    out.offsets.push_back(0);
    // Two beams relate only where one's end lies within the other's box grown by the larger
    // width: a grid of those boxes gives the candidates. A width too large for the grid (a broken
    // record) relates everyone, as the plain form does.
    float margin = 0.0f;
    for (const Node& n : nodes_)
        margin = std::max(margin, n.width);
    margin += 0.01f;
    if (plainForm || !(margin < 1e5f)) {
        out.items.reserve(size_t(count) * size_t(std::max(count - 1, 0)));
        for (int32_t r = 0; r < count; ++r) {
            for (int32_t s = 0; s < count; ++s)
                if (s != r)
                    out.items.push_back(s);
            out.offsets.push_back(int32_t(out.items.size()));
        }
        return out;
    }
    struct Box {
        float x0, z0, x1, z1;
    };
    std::vector<Box> boxes;
    boxes.reserve(size_t(count));
    for (const Node& n : nodes_) {
        Box b{kLargest, kLargest, -kLargest, -kLargest};
        for (const Vector2& p : {n.startTip, n.endTip, n.bodyStart, n.bodyEnd}) {
            b.x0 = std::min(b.x0, p.x);
            b.z0 = std::min(b.z0, p.y);
            b.x1 = std::max(b.x1, p.x);
            b.z1 = std::max(b.z1, p.y);
        }
        boxes.push_back(b);
    }
    // A grid of cells about as large as a beam end: every box is listed in the cells its grown
    // extent touches, and a beam's candidates are those listed in the cells of its two ends.
    // Boxes that are not finite or far too large relate to everyone.
    std::vector<int32_t> spread;
    float cell = std::max(1.5f, 4 * margin);
    float lx = kLargest, lz = kLargest, hx = -kLargest, hz = -kLargest;
    // The size limits keep the cell arithmetic within range. The limit on x0 and z0 also rejects a
    // box whose corners never moved from their starting kLargest.
    auto usable = [](const Box& b) {
        return std::isfinite(b.x0) && std::isfinite(b.x1) && std::isfinite(b.z0) && std::isfinite(b.z1) &&
               b.x1 - b.x0 < 1e5f && b.z1 - b.z0 < 1e5f && std::fabs(b.x0) < 1e7f && std::fabs(b.z0) < 1e7f;
    };
    std::vector<uint8_t> inGrid(size_t(count), 0);
    for (int32_t s = 0; s < count; ++s) {
        const Box& b = boxes[size_t(s)];
        if (!usable(b)) {
            spread.push_back(s);
            continue;
        }
        inGrid[size_t(s)] = 1;
        lx = std::min(lx, b.x0 - margin);
        lz = std::min(lz, b.z0 - margin);
        hx = std::max(hx, b.x1 + margin);
        hz = std::max(hz, b.z1 + margin);
    }
    int64_t nx = 1, nz = 1;
    // False when no box is usable; the grid then stays a single empty cell.
    if (lx <= hx) {
        // Sparse floors get larger cells rather than a grid of mostly empty ones.
        const double cells = std::ceil(double(hx - lx) / cell + 1) * std::ceil(double(hz - lz) / cell + 1);
        const double most = 16.0 * double(count) + 64.0;
        // Keeps the grid in proportion to the number of beams. Ten beams allow 224 cells; at 896
        // the cell edge grows by sqrt(4) * 1.01 = 2.02, which brings the count back to about the
        // limit.
        if (cells > most)
            cell = float(double(cell) * std::sqrt(cells / most) * 1.01);
        nx = int64_t(double(hx - lx) / cell) + 1;
        nz = int64_t(double(hz - lz) / cell) + 1;
    }
    // Clamped because a lookup box can reach past the area the listed boxes span; it then reads
    // the border cell instead of an index outside the list.
    auto cellX = [&](float v) { return std::clamp<int64_t>(int64_t((v - lx) / cell), 0, nx - 1); };
    auto cellZ = [&](float v) { return std::clamp<int64_t>(int64_t((v - lz) / cell), 0, nz - 1); };
    // Cells as ranges of one list (counted, then filled).
    std::vector<int32_t> start(size_t(nx * nz) + 1, 0);
    auto eachGrownCell = [&](const Box& b, auto&& visit) {
        for (int64_t i = cellX(b.x0 - margin); i <= cellX(b.x1 + margin); ++i)
            for (int64_t j = cellZ(b.z0 - margin); j <= cellZ(b.z1 + margin); ++j)
                visit(size_t(i * nz + j));
    };
    for (int32_t s = 0; s < count; ++s)
        if (inGrid[size_t(s)])
            eachGrownCell(boxes[size_t(s)], [&](size_t c) { ++start[c + 1]; });
    // Turns counts into start positions: counts 2, 0, 3 become 0, 2, 2, 5, so the third cell owns
    // entries 2 to 4. Counting into c + 1 above is what leaves the first start at 0.
    for (size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    std::vector<int32_t> listed(size_t(start.back()));
    {
        // A copy serves as the write positions, because start itself is still needed as the cell
        // bounds in the lookup.
        std::vector<int32_t> fill(start.begin(), start.end() - 1);
        for (int32_t s = 0; s < count; ++s)
            if (inGrid[size_t(s)])
                eachGrownCell(boxes[size_t(s)], [&](size_t c) { listed[size_t(fill[c]++)] = s; });
    }
    // Holds the last r for which a beam was taken, so nothing has to be cleared between beams.
    std::vector<int32_t> seen(size_t(count), -1);
    out.items.reserve(size_t(count) * 8);
    for (int32_t r = 0; r < count; ++r) {
        const size_t first = out.items.size();
        if (!inGrid[size_t(r)]) {
            for (int32_t s = 0; s < count; ++s)
                if (s != r)
                    out.items.push_back(s);
            out.offsets.push_back(int32_t(out.items.size()));
            continue;
        }
        // A relation needs a point of r's line beyond one of its body ends (its bar tip, or where
        // the other beam's line crosses, at most the larger width further out) inside the other
        // beam's grown box: the two end pieces of r, grown a little for rounding, are looked up.
        const Node& n = nodes_[size_t(r)];
        Vector2 u = n.endTip - n.startTip;
        u.normalise();
        const float slack = 0.01f;
        // For a beam along x with its body ending at 3, its tip at 3.2 and a margin of 0.31, the
        // end box runs from 2.99 to 3.52 in x.
        const std::array<Box, 2> ends = {
            Box{std::min(n.startTip.x - u.x * margin, n.bodyStart.x) - slack,
                std::min(n.startTip.y - u.y * margin, n.bodyStart.y) - slack,
                std::max(n.startTip.x - u.x * margin, n.bodyStart.x) + slack,
                std::max(n.startTip.y - u.y * margin, n.bodyStart.y) + slack},
            Box{std::min(n.endTip.x + u.x * margin, n.bodyEnd.x) - slack,
                std::min(n.endTip.y + u.y * margin, n.bodyEnd.y) - slack,
                std::max(n.endTip.x + u.x * margin, n.bodyEnd.x) + slack,
                std::max(n.endTip.y + u.y * margin, n.bodyEnd.y) + slack}};
        // Marks r as already taken, which keeps a beam from becoming its own candidate.
        seen[size_t(r)] = r;
        for (const Box& b : ends)
            for (int64_t i = cellX(b.x0); i <= cellX(b.x1); ++i)
                for (int64_t j = cellZ(b.z0); j <= cellZ(b.z1); ++j) {
                    const size_t c = size_t(i * nz + j);
                    for (int32_t k = start[c]; k < start[c + 1]; ++k) {
                        const int32_t s = listed[size_t(k)];
                        if (seen[size_t(s)] == r)
                            continue;
                        const Box& o = boxes[size_t(s)];
                        if (o.x1 + margin >= b.x0 && o.x0 - margin <= b.x1 && o.z0 - margin <= b.z1 &&
                            o.z1 + margin >= b.z0) {
                            // Set only once the boxes overlap, so a beam that fails against the
                            // first end piece is still tested against the second.
                            seen[size_t(s)] = r;
                            out.items.push_back(s);
                        }
                    }
                }
        for (int32_t s : spread)
            out.items.push_back(s);
        // Cells deliver the beams in no useful order. Sorting gives the ascending order of the
        // plain form, and the chain building depends on it, since the first beam to claim an end
        // keeps it.
        std::sort(out.items.begin() + long(first), out.items.end());
        out.offsets.push_back(int32_t(out.items.size()));
    }
    return out;
}

// The steps build on one another: chains need the candidates, the occurrence lists need the chains
// in their final order, numbering needs the occurrence lists, and conflicts and gap closing need
// the finished numbers.
BeamInstallOrder::Result BeamInstallOrder::order()
{
    const int32_t count = int32_t(nodes_.size());
    const Candidates candidates = neighbourCandidates();
    // Chains of the joints, one per beam end that is not in a chain yet.
    chains_.reserve(size_t(count) * 2);
    std::vector<Item> startChain, endChain;
    for (int32_t r = 0; r < count; ++r) {
        Node& nr = nodes_[size_t(r)];
        // Bit 1 says that the start is in a chain, bit 2 that the end is. The bits equal the part
        // numbers, so a part can be used directly as a mask.
        if ((nr.endMarks & 3) == 3)
            continue;
        const bool startOpen = !(nr.endMarks & 1), endOpen = !(nr.endMarks & 2);
        startChain.clear();
        endChain.clear();
        if (startOpen)
            startChain.push_back({r, 1});
        if (endOpen)
            endChain.push_back({r, 2});
        for (int32_t k = candidates.offsets[size_t(r)]; k < candidates.offsets[size_t(r) + 1]; ++k) {
            const int32_t s = candidates.items[size_t(k)];
            Node& ns = nodes_[size_t(s)];
            const auto [a, b] = relateBeamEnds(nr, ns);
            // For part 0 the mask is empty: the test passes and no bit is set, so the body of one
            // beam can join several chains, while each end joins one.
            if (startOpen && a != -1 && !(ns.endMarks & a)) {
                startChain.push_back({s, a});
                ns.endMarks |= uint8_t(a);
            }
            if (endOpen && b != -1 && !(ns.endMarks & b)) {
                endChain.push_back({s, b});
                ns.endMarks |= uint8_t(b);
            }
        }
        nr.endMarks |= 3;
        if (!startChain.empty())
            chains_.emplace_back(startChain.begin(), startChain.end());
        if (!endChain.empty())
            chains_.emplace_back(endChain.begin(), endChain.end());
    }
    // Chains are short: a stable insertion sort, without the buffer a stable sort takes.
    for (auto& chain : chains_)
        for (size_t i = 1; i < chain.size(); ++i) {
            const Item item = chain[i];
            const float h = keyHeight(item);
            size_t j = i;
            // The strict comparison leaves items of equal height in the order in which they were
            // found.
            for (; j > 0 && h < keyHeight(chain[j - 1]); --j)
                chain[j] = chain[j - 1];
            chain[j] = item;
        }
    // After the sort above the front item is the lowest of its chain, so chains are numbered from
    // the lowest joint upwards. Empty chains were not stored, which makes front valid.
    std::stable_sort(chains_.begin(), chains_.end(), [this](const auto& a, const auto& b) {
        return keyHeight(a.front()) < keyHeight(b.front());
    });
    // Per node, the chains holding it with its first index there, in chain order.
    occurrenceStart_.assign(size_t(count) + 1, 0);
    // Reports a node once per chain, with the first index, the same one the plain form's search
    // finds.
    auto eachFirstOccurrence = [this](auto&& visit) {
        for (int32_t c = 0; c < int32_t(chains_.size()); ++c) {
            const auto& chain = chains_[size_t(c)];
            for (int32_t i = 0; i < int32_t(chain.size()); ++i) {
                bool first = true;
                for (int32_t k = 0; k < i && first; ++k)
                    first = chain[size_t(k)].node != chain[size_t(i)].node;
                if (first)
                    visit(chain[size_t(i)].node, c, i);
            }
        }
    };
    eachFirstOccurrence([this](int32_t n, int32_t, int32_t) { ++occurrenceStart_[size_t(n) + 1]; });
    for (size_t k = 1; k < occurrenceStart_.size(); ++k)
        occurrenceStart_[k] += occurrenceStart_[k - 1];
    occurrences_.resize(size_t(occurrenceStart_.back()));
    {
        std::vector<int32_t> fill(occurrenceStart_.begin(), occurrenceStart_.end() - 1);
        eachFirstOccurrence([&](int32_t n, int32_t c, int32_t i) { occurrences_[size_t(fill[size_t(n)]++)] = {c, i}; });
    }
    visitHead_.assign(size_t(count), -1);
    visitLog_.clear();
    for (Node& n : nodes_)
        n.endMarks = 0;

    // Numbering along the chains.
    for (const auto& chain : chains_) {
        // Read once, before the raises below. In a chain of three whose lowest beam has number 2,
        // the last item is asked to reach 4 and the middle one 3. A chain of one item raises
        // nothing.
        const int32_t e0 = nodes_[size_t(chain.front().node)].number;
        for (int32_t j = int32_t(chain.size()) - 1; j >= 1; --j) {
            if (plainForm) {
                for (Node& n : nodes_)
                    n.visits.clear();
            } else {
                // Visits count within a single raise. Left over from an earlier one, they would
                // block rises that are still needed.
                for (int32_t n : visited_)
                    visitHead_[size_t(n)] = -1;
                visitLog_.clear();
            }
            visited_.clear();
            const Item& item = chain[size_t(j)];
            raise(item.node, item.part, item.node, e0 + j);
        }
    }
    // Beams that close a cycle.
    for (const auto& chain : chains_)
        for (size_t i = 0; i < chain.size(); ++i)
            for (size_t j = i + 1; j < chain.size(); ++j)
                if (nodes_[size_t(chain[j].node)].number <= nodes_[size_t(chain[i].node)].number) {
                    nodes_[size_t(chain[i].node)].conflict = true;
                    break;
                }
    // Close the gaps between the numbers.
    std::vector<int32_t> numbers;
    for (const Node& n : nodes_)
        numbers.push_back(n.number);
    closeNumberGaps(numbers);
    for (size_t i = 0; i < nodes_.size(); ++i)
        nodes_[i].number = numbers[i];

    Result result;
    float floorLow = kLargest;
    // The lowest bar point of all nodes is the zero level for the stored heights, so these are
    // differences within the floor and not world heights.
    for (const Node& n : nodes_)
        floorLow = std::min({floorLow, n.bodyLow, n.startLow, n.endLow});
    for (const Node& n : nodes_) {
        // Numbers count from 0 inside this class and from 1 in the result and on the beams.
        result.largestNumber = std::max(result.largestNumber, n.number + 1);
        if (n.conflict)
            ++result.conflicts;
        // A node without a beam still counts in the result but has nowhere to store its number.
        if (!n.beam)
            continue;
        // An end without protruding bars has no low point: it stores 0 and its label shows nothing.
        auto height = [floorLow](bool bars, float low) {
            if (!bars || !std::isfinite(low) || low >= kLargest || floorLow >= kLargest)
                return int32_t(0);
            // With floorLow 2.90 and a low point at 3.05 the stored value is 150.
            return int32_t(std::lround(double(low - floorLow) * 1000.0));
        };
        // The first value packs the number and the conflict mark: number 2 is stored as 12, or as
        // 13 with a conflict. Dividing by 4 gives the number counted from 1, and the lowest bit is
        // the mark.
        n.beam->installOrder = {(n.number + 1) * 4 + (n.conflict ? 1 : 0), height(n.startBars, n.startLow),
                                height(n.endBars, n.endLow)};
        n.beam->labelDirty = 1;
    }
    return result;
}

// Lowers numbers so that no step between neighbouring values exceeds 1, keeping order and ties. 0,
// 1, 4, 4, 7 becomes 0, 1, 2, 2, 3. A smallest value of 1 stays 1, since the comparison starts
// from 0.
void BeamInstallOrder::closeNumberGaps(std::vector<int32_t>& numbers)
{
    std::vector<size_t> byNumber(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i)
        byNumber[i] = i;
    std::stable_sort(byNumber.begin(), byNumber.end(), [&](size_t a, size_t b) { return numbers[a] < numbers[b]; });
    int32_t p = 0;
    for (size_t k = 0; k < byNumber.size(); ++k) {
        const int32_t number = numbers[byNumber[k]];
        if (number - p > 1) {
            const int32_t drop = number - p - 1;
            // The whole rest drops by the same amount, so the sorted index list stays valid while
            // the loop goes on.
            for (size_t l = k; l < byNumber.size(); ++l)
                numbers[byNumber[l]] -= drop;
        }
        p = numbers[byNumber[k]];
    }
}

std::string BeamInstallOrder::reportText(size_t beams, const Result& r)
{
    return "当前层共 " + std::to_string(beams) + " 个梁，最大安装序号 " + std::to_string(r.largestNumber) +
           "，可能有 " + std::to_string(r.conflicts) + " 个循环冲突(紫色文字背景)";
}

// Writes the numbers to the beams whether or not a report is wanted. The reported count is that of
// the nodes, so beams that are not precast are left out of it.
BeamInstallOrder::Result BeamInstallOrder::compute(BaseObject& floor, bool report)
{
    std::vector<Beam2*> beams;
    for (Beam2* beam : floor.childrenOfType<Beam2>())
        if (!beam->isRemoved())
            beams.push_back(beam);
    BeamInstallOrder order;
    const Result result = order.build(beams);
    if (report)
        consolePrint(reportText(order.nodes().size(), result), kConsoleHint, kConsoleBlack);
    return result;
}

}  // namespace zel
