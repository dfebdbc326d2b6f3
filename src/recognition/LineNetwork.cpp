/*
 * Connects loose axis lines with widths into a network by editing the caller's Line objects in
 * place. setLines comes first; then line ends are attached to outlines, and only after that are
 * collinear pieces merged, split at crossings and their ends grown or trimmed to meet what they
 * touch. The merge reads the outline attachments, so attachEndsToOutlines has to cover its ranges
 * before connectAttachedEnds runs. A line that was merged away points to its successor through
 * mergedInto, and extra pieces made by splitting belong to the network until releaseOwnedLines
 * hands them over.
 */
#include "recognition/LineNetwork.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "geometry/PlaneClassification.h"
#include "recognition/SearchResult.h"
#include "vorn/core/Vector2.h"

namespace zel {

using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;
using Line = LineNetwork::Line;

namespace {

// Geometry is kept in double here, but the shared intersection and classification routines take
// float points, so coordinates are narrowed just for those calls and the results widened again.
Vector2 toFloat(const Point2d& p) { return {float(p.x), float(p.y)}; }
Point2d toDouble(const Vector2& p) { return {double(p.x), double(p.y)}; }
Point2d planPoint(const Vector3& v) { return {double(v.x), double(v.z)}; }

bool isActive(const Line* l) { return l->mergedInto == nullptr && l->removed == 0; }

Line* chainEnd(Line* l)
{
    // Bounded walk: a merge chain never loops, but a damaged caller's line must not hang us.
    for (int guard = 0; l && l->mergedInto && guard < 1 << 20; ++guard) l = l->mergedInto;
    return l;
}

// Moves an end outwards along the line by `amount` (negative trims).
void growEnd(Line& line, bool atStart, double amount)
{
    // Moving the start back and adding the same amount to the length leaves the far end where it
    // was; for the other end the length alone changes.
    if (atStart) line.start = line.start - line.dir * amount;
    line.length += amount;
}

double pointSegmentDistance(const Point2d& p, const Point2d& a, const Point2d& b)
{
    const Point2d ab = b - a;
    const double len = ab.length();
    // A segment shorter than this has no usable direction, so it counts as the point `a`, which
    // also avoids dividing by a length near zero.
    if (len < 4e-5) return p.distance(a);
    const Point2d u = ab * (1 / len);
    const double t = (p - a).dot(u);
    if (t <= 0) return p.distance(a);
    if (t >= len) return p.distance(b);
    return std::fabs((p - a).cross(u));
}

// Insertion sort: the comparators below use tolerances and are not strict weak orders, which
// std::sort must not be given.
template <typename T, typename Less>
void stableInsertionSort(std::vector<T>& v, Less less)
{
    for (size_t i = 1; i < v.size(); ++i) {
        T item = std::move(v[i]);
        size_t j = i;
        // An item moves only past those it is strictly less than, so items that compare equal keep
        // their order.
        while (j > 0 && less(item, v[j - 1])) {
            v[j] = std::move(v[j - 1]);
            --j;
        }
        v[j] = std::move(item);
    }
}

}  // namespace

// Clears the pointers from input lines to pieces that die with the network, so the caller's lines
// do not keep dangling joins. The input lines must therefore outlive a network that still owns
// pieces. After releaseOwnedLines the list is empty, nothing is cleared, and the joins stay valid
// for as long as the receiver keeps the pieces.
LineNetwork::~LineNetwork()
{
    if (ownedLines.empty()) return;
    std::unordered_set<const Line*> owned;
    for (const auto& l : ownedLines) owned.insert(l.get());
    for (Line* l : inputLines_) {
        if (owned.count(l->mergedInto)) l->mergedInto = nullptr;
        if (owned.count(l->startJoin)) l->startJoin = nullptr;
        if (owned.count(l->endJoin)) l->endJoin = nullptr;
    }
}

std::vector<std::unique_ptr<Line>> LineNetwork::releaseOwnedLines()
{
    std::vector<std::unique_ptr<Line>> out;
    out.swap(ownedLines);
    return out;
}

void LineNetwork::setLines(const std::vector<Line*>& input, std::vector<std::shared_ptr<SearchResult>> a,
                           std::vector<std::shared_ptr<SearchResult>> b)
{
    lines.clear();
    outlinesA = std::move(a);
    outlinesB = std::move(b);
    for (Line* l : input) {
        // Drops null entries and lines too short for their width: at width 0.4 anything under 0.1
        // goes, while at width 0.1 the fixed limit of 0.05 decides.
        if (!l || l->length < l->width / 4 || l->length < 0.05) continue;
        lines.push_back(l);
        inputLines_.push_back(l);
    }
}

// ---- outlines ----------------------------------------------------------------------------------

bool LineNetwork::outlineHit(const SearchResult& outline, const Point2d& q, const Point2d& d, double r)
{
    const FastArray<Vector3>& pts = outline.outline();
    const float tol = 0.001f;
    const Vector2 qf = toFloat(q);
    // An end already within the outline (or within the tolerance of it) counts without looking at
    // the edges; the edge loop then finds outlines that are merely close along `d`. Point 0 is
    // paired with the last point, which closes the loop.
    if (pointInPolygon2D(qf, pts, 1, &tol) != -1) return true;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const RayHit2D h = rayHitSegment2D(qf, toFloat(d), planXZ(pts[i]), planXZ(pts[i == 0 ? n - 1 : i - 1]), kRayTolerance);
        if ((h.kind == 0 || h.kind == 1) && std::fabs(double(h.t)) <= r) return true;
    }
    return false;
}

SearchResult* LineNetwork::findOutlineAt(const Point2d& p, const Point2d& d, double h, const SearchResult* excluded) const
{
    // The probe starts `h` behind the end and reaches 2 * h, so it covers `h` on either side of
    // the end. With a line of width 0.2 the caller passes 0.1, and an outline up to 0.1 beyond the
    // end is still found. The first match in list order wins, not the nearest, and outlinesA goes
    // before outlinesB.
    const Point2d q = p - d * h;
    for (const auto& o : outlinesA) {
        if (o && o.get() != excluded && outlineHit(*o, q, d, 2 * h)) return o.get();
    }
    for (const auto& o : outlinesB) {
        if (o && outlineHit(*o, q, d, 2 * h)) return o.get();
    }
    return nullptr;
}

void LineNetwork::extendToOutline(Line& line, const SearchResult& outline, bool atStart)
{
    const FastArray<Vector3>& pts = outline.outline();
    // The ray starts at the middle of the line, not at its end, so an edge the line has already
    // overshot is still found and gives a negative amount, which trims the end.
    const Point2d mid = line.start + line.dir * (line.length / 2);
    const Point2d ray = atStart ? -line.dir : line.dir;
    const size_t n = pts.size();
    bool found = false;
    double best = 0, bestT = 0;
    Point2d bestE;
    for (size_t i = 0; i < n; ++i) {
        const Point2d p = planPoint(pts[i]);
        const Point2d prev = planPoint(pts[i == 0 ? n - 1 : i - 1]);
        const Point2d e = (prev - p).unit();
        // The dot product with the normal is the sine of the angle between line and edge, so edges
        // within 30 degrees of the line's own direction are not taken as something it can end on.
        if (std::fabs(line.normal.dot(e)) < 0.5) continue;
        const RayHit2D h = rayHitSegment2D(toFloat(mid), toFloat(ray), toFloat(p), toFloat(prev), kRayTolerance);
        if (h.kind != 1 || double(h.t) < 0.01) continue;
        if (!found || double(h.t) < best) {
            found = true;
            best = h.t;
            bestE = e;
            bestT = line.normal.dot(e);
        }
    }
    double o = 0, slope = 0;
    if (found) {
        // The distance from the middle less half the length is the gap at the end. For length 4
        // and width 0.2, an edge at 2.15 gives 0.15 and the end moves there; an edge at 2.5 gives
        // 0.5, more than the width, so the end stays. The slope is the tangent of the angle
        // between the edge and the line's normal, 0 for a square end; reversing the edge does not
        // change it.
        o = best - line.length / 2;
        if (line.width > o) slope = (line.normal.x * bestE.y - line.normal.y * bestE.x) / bestT;
        else o = 0;
    }
    // The extra 0.01 is added in every case, even when no edge was found, so the end overlaps
    // slightly instead of just touching.
    growEnd(line, atStart, o + 0.01);
    (atStart ? line.startSlope : line.endSlope) = slope;
}

// ---- joining lines -----------------------------------------------------------------------------

void LineNetwork::extendToLine(Line& input, const Line& target, bool atStart)
{
    Line& line = *chainEnd(&input);
    const Point2d far = atStart ? line.end() : line.start;
    const Point2d nearEnd = atStart ? line.start : line.end();
    // The line is tested at twice its length, mirrored about its near end, and the target is
    // lengthened by its own width at both ends, so that lines which stop short of each other at a
    // corner still intersect.
    const Point2d probeEnd = nearEnd * 2 - far;
    const Point2d t0 = target.start - target.dir * target.width;
    const Point2d t1 = target.start + target.dir * (target.width + target.length);
    const Point2d dt = (t1 - t0).unit();
    const double a = line.normal.dot(dt);
    double d = 0, slope = 0;
    if (std::fabs(a) >= 0.5) {
        const SegmentIntersection2D x = segmentIntersection2D(toFloat(far), toFloat(probeEnd), toFloat(t0), toFloat(t1));
        if (x.kind == 1) {
            // Measures up to the near face of the target, not its axis: half the target's width,
            // divided by the sine of the crossing angle, is taken off. A line of length 3 meeting
            // at right angles a target of width 0.2 whose axis is 3.15 from the far end gets 3.15
            // - 3 - 0.1 = 0.05. As with outlines, the value may be negative, and a gap of the
            // line's width or more is left open.
            d = toDouble(x.point).distance(far) - line.length - target.width * 0.5 / std::fabs(a);
            if (line.width > d) slope = (line.normal.x * dt.y - line.normal.y * dt.x) / a;
            else d = 0;
        }
    }
    growEnd(line, atStart, d + 0.01);
    (atStart ? line.startSlope : line.endSlope) = slope;
}

Line* LineNetwork::findNearestLine(const Line& line, bool atStart, double reach) const
{
    const Point2d p = atStart ? line.start : line.end();
    const Point2d q = atStart ? line.end() : line.start;
    Line* best = nullptr;
    double bestD = 0;
    for (Line* u : lines) {
        // Lines of the same direction group are passed over, since an end can only butt against a
        // line that runs another way.
        if (u == &line || !isActive(u) || u->dirGroup == line.dirGroup) continue;
        const double dp = pointSegmentDistance(p, u->start, u->end());
        const double dq = pointSegmentDistance(q, u->start, u->end());
        // The reach counts from the candidate's axis plus its width: with a reach of 0.4 and a
        // candidate of width 0.3, distances below 0.7 qualify. The near end must also be closer
        // than the far one, otherwise the candidate belongs to the other end. On equal distances
        // the earlier line stays.
        if (reach > dp - u->width && dp < dq && (!best || dp < bestD)) {
            best = u;
            bestD = dp;
        }
    }
    return best;
}

// ---- merging and splitting ---------------------------------------------------------------------

void LineNetwork::propagateChainCodes(std::vector<Chain>& chains, int shift)
{
    // The low 16 bits of a code rate the chain's start and the high 16 its end; 0 means not yet
    // rated. An unrated end takes the sum of both halves of the chain it is attached to, shifted
    // down, but only once that chain is rated at both ends. With two outline ends and shift 2 this
    // gives (0xFFFF + 0xFFFF) >> 2 = 0x7FFF. Codes change in place, so a later chain may use a
    // rating made in the same pass.
    for (Chain& c : chains) {
        uint32_t lo = c.code & 0xFFFF;
        uint32_t hi = c.code >> 16;
        if (lo != 0 && hi != 0) continue;
        auto passed = [&](int att) -> uint32_t {
            if (att < 0) return 0;
            const uint32_t code = chains[size_t(att)].code;
            const uint32_t alo = code & 0xFFFF, ahi = code >> 16;
            if (alo == 0 || ahi == 0) return 0;
            return ((ahi + alo) >> shift) & 0xFFFF;
        };
        if (lo == 0) lo = passed(c.startAttachment);
        if (hi == 0) hi = passed(c.endAttachment);
        c.code = (hi << 16) | lo;
    }
}

bool LineNetwork::chainBefore(const Chain& a, const Chain& b)
{
    const uint32_t alo = a.code & 0xFFFF, ahi = a.code >> 16;
    const uint32_t blo = b.code & 0xFFFF, bhi = b.code >> 16;
    // The weaker end decides first, so a chain held at both ends goes before one held at a single
    // end. Ties fall to the stronger end, then the wider chain, the shorter span and finally the
    // larger number of pieces. The width tolerance makes this order intransitive: 0.200 ties with
    // 0.209 and 0.209 with 0.218, yet 0.218 goes before 0.200.
    if (std::min(alo, ahi) != std::min(blo, bhi)) return std::min(alo, ahi) > std::min(blo, bhi);
    if (std::max(alo, ahi) != std::max(blo, bhi)) return std::max(alo, ahi) > std::max(blo, bhi);
    const double wa = a.lines.front()->width, wb = b.lines.front()->width;
    if (std::fabs(wa - wb) > 0.011) return wa > wb;
    auto span = [](const Chain& c) { return c.lines.back()->axisPos + c.lines.back()->length - c.lines.front()->axisPos; };
    const double sa = span(a), sb = span(b);
    if (std::fabs(sa - sb) >= 0.01) return sa < sb;
    return a.lines.size() > b.lines.size();
}

void LineNetwork::mergeAndSplit()
{
    // Sorting by direction group and then by key puts lines that may share a run next to each
    // other, which the single pass below relies on.
    stableInsertionSort(lines, [](const Line* a, const Line* b) {
        return a->dirGroup != b->dirGroup ? a->dirGroup < b->dirGroup : a->keyMin < b->keyMin;
    });

    // Runs of lines on one common line, then chains of pieces close enough to be one member.
    std::vector<Chain> chains;
    std::vector<Line*> run;
    uint64_t runMin = 0, runMax = 0;
    auto closeRun = [&]() {
        stableInsertionSort(run, [](const Line* a, const Line* b) { return a->axisPos < b->axisPos; });
        for (size_t i = 0; i < run.size(); ++i) {
            Line* m = run[i];
            bool fresh = i == 0;
            if (!fresh) {
                const Line* o = run[i - 1];
                // A new chain starts at a wide gap, a change of width, or an outline attached
                // between the two pieces. At width 0.2 the gap limit is 0.44: a piece ending at
                // 5.0 is continued by one starting at 5.4 but not by one at 5.5.
                fresh = m->axisPos - (o->axisPos + o->length) > 2.2 * m->width || std::fabs(m->width - o->width) > 0.002 ||
                        m->startOutline != nullptr || o->endOutline != nullptr;
            }
            if (fresh) chains.emplace_back();
            chains.back().lines.push_back(m);
        }
        run.clear();
    };
    for (Line* l : lines) {
        if (!isActive(l)) continue;
        // A run takes lines whose key range overlaps the range gathered so far, which widens with
        // each member. closeRun empties the run, so the line at hand then starts a new one.
        if (!run.empty() && (l->dirGroup != run.back()->dirGroup || l->keyMin > runMax || l->keyMax < runMin)) closeRun();
        if (run.empty()) {
            runMin = l->keyMin;
            runMax = l->keyMax;
        } else {
            runMin = std::min(runMin, l->keyMin);
            runMax = std::max(runMax, l->keyMax);
        }
        run.push_back(l);
    }
    if (!run.empty()) closeRun();

    for (Chain& c : chains) {
        const Line* first = c.lines.front();
        const Line* last = c.lines.back();
        // Ends on an outline get the highest rating and keep their place; free ends are lengthened
        // by the line's width, so that chains stopping just short of each other still count as
        // crossing.
        c.code = (first->startOutline ? 0xFFFFu : 0u) | (last->endOutline ? 0xFFFFu << 16 : 0u);
        c.segStart = first->startOutline ? first->start : first->start - first->dir * first->width;
        c.segEnd = last->endOutline ? last->end() : last->end() + last->dir * last->width;
    }

    // Attachments: the nearest crossing chain at each end whose own end is free.
    for (size_t j = 0; j < chains.size(); ++j) {
        Chain& cj = chains[j];
        double bestStart = 0, bestEnd = 0;
        for (size_t k = 0; k < chains.size(); ++k) {
            if (k == j) continue;
            const Chain& ck = chains[k];
            // Nearly parallel chains, with a sine below 0.1 (about 6 degrees), are no attachment,
            // since their crossing point would be ill defined.
            if (std::fabs(cj.lines.front()->dir.cross(ck.lines.front()->dir)) < 0.1) continue;
            const SegmentIntersection2D x =
                segmentIntersection2D(toFloat(cj.segStart), toFloat(cj.segEnd), toFloat(ck.segStart), toFloat(ck.segEnd));
            if (x.kind != 0 && x.kind != 1) continue;
            const Point2d xp = toDouble(x.point);
            const double ds = xp.distance(cj.segStart), de = xp.distance(cj.segEnd);
            const double g = std::min(ds, de);
            // The crossing has to lie near an end, within both widths together; one further along
            // the chain does not support either end. It is then credited to the closer end.
            if (g > cj.lines.front()->width + ck.lines.front()->width) continue;
            if (ds <= de) {
                if (!cj.lines.front()->startOutline && (cj.startAttachment < 0 || g < bestStart)) {
                    cj.startAttachment = int(k);
                    bestStart = g;
                }
            } else if (!cj.lines.back()->endOutline && (cj.endAttachment < 0 || g < bestEnd)) {
                cj.endAttachment = int(k);
                bestEnd = g;
            }
        }
    }
    // Ratings spread outwards from the outlines, and the growing shift makes those settled in
    // later passes weaker. An end still unrated after the five passes keeps 0 and ranks last on
    // that count.
    for (int shift = 2; shift <= 6; ++shift) propagateChainCodes(chains, shift);

    // Clusters of crossing chains: merged and split in rank order.
    std::vector<bool> visited(chains.size(), false);
    for (size_t first = 0; first < chains.size(); ++first) {
        if (visited[first]) continue;
        visited[first] = true;
        std::vector<size_t> cluster{first};
        // Repeats until a full scan adds nothing, because a chain passed over earlier may cross
        // one that joined the cluster later.
        for (bool grown = true; grown;) {
            grown = false;
            for (size_t k = first + 1; k < chains.size(); ++k) {
                if (visited[k]) continue;
                for (size_t m : cluster) {
                    if (classifySegmentPair2D(toFloat(chains[k].segStart), toFloat(chains[k].segEnd),
                                              toFloat(chains[m].segStart), toFloat(chains[m].segEnd)) == 1) {
                        visited[k] = true;
                        cluster.push_back(k);
                        grown = true;
                        // Leaving the loop right after the push is required: push_back may move
                        // the storage that the loop over `cluster` is walking.
                        break;
                    }
                }
            }
        }
        // A chain that crosses no other is left as it stands: its pieces are not joined and its
        // clusterRank is not set.
        if (cluster.size() == 1) continue;
        stableInsertionSort(cluster, [&](size_t a, size_t b) { return chainBefore(chains[a], chains[b]); });
        std::vector<Recorded> recorded;
        // Rank order matters because mergeChain cuts a chain only at chains recorded before it.
        // The first runs through uncut, and each later one gives way to those ahead of it.
        for (size_t rank = 0; rank < cluster.size(); ++rank) {
            Chain& c = chains[cluster[rank]];
            for (Line* l : c.lines) l->clusterRank = int32_t(rank);
            mergeChain(c, recorded);
        }
    }

    // Joins may still name lines that were merged away meanwhile, so they are moved on to the
    // surviving line; null joins stay null.
    for (Line* l : lines) {
        l->startJoin = chainEnd(l->startJoin);
        l->endJoin = chainEnd(l->endJoin);
    }
}

void LineNetwork::mergeChain(Chain& chain, std::vector<Recorded>& earlier)
{
    const Point2d d0 = chain.lines.front()->dir;
    // The pieces are ordered along the first piece's direction by its larger coordinate, which
    // changes most along the line; the sign of that coordinate tells whether the order runs up or
    // down.
    const bool byX = std::fabs(d0.x) > std::fabs(d0.y);
    const bool ascending = (byX ? d0.x : d0.y) > 0;
    stableInsertionSort(chain.lines, [&](const Line* a, const Line* b) {
        const double ka = byX ? a->start.x : a->start.y;
        const double kb = byX ? b->start.x : b->start.y;
        return ascending ? ka < kb : ka > kb;
    });
    Line* p = chain.lines.front();
    if (chain.lines.size() > 1) {
        Line* last = chain.lines.back();
        const Point2d e = last->end();
        // The first piece becomes the whole chain: it keeps its own start and takes the end, with
        // its outline and join, from the last piece. Its direction is recomputed, as the pieces
        // need not lie exactly on one line.
        p->endOutline = last->endOutline;
        p->endJoin = last->endJoin;
        p->setDirection((e - p->start).unit());
        p->length = e.distance(p->start);
        for (size_t i = 1; i < chain.lines.size(); ++i) chain.lines[i]->mergedInto = p;
    }

    struct Crossing {
        Point2d point;
        Line* line;
        double order;
    };
    std::vector<Crossing> crossings;
    const Point2d s0 = p->start, e0 = p->end();
    for (const Recorded& r : earlier) {
        const SegmentIntersection2D x = segmentIntersection2D(toFloat(s0), toFloat(e0), toFloat(r.a), toFloat(r.b));
        if (x.kind != 0 && x.kind != 1) continue;
        const Point2d xp = toDouble(x.point);
        crossings.push_back({xp, r.line, (xp - s0).dot(xp - s0)});
    }
    // Recorded after the search, so the chain does not cross itself, and before the early return,
    // so that later chains are cut by it even when it has no crossings of its own.
    earlier.push_back({p->startOutline ? p->start : p->start - p->dir * p->width,
                       p->endOutline ? p->end() : p->end() + p->dir * p->width, p});
    if (crossings.empty()) return;
    stableInsertionSort(crossings, [](const Crossing& a, const Crossing& b) { return a.order < b.order; });

    std::vector<Line*> slots = chain.lines;
    // n crossings make up to n + 1 pieces. The chain's own lines are used first and copies fill
    // the rest: two lines with three crossings need two copies. A copy's address stays valid when
    // its owner is moved into ownedLines.
    while (slots.size() < crossings.size() + 1) {
        auto copy = std::make_unique<Line>(*chain.lines.back());
        slots.push_back(copy.get());
        lines.push_back(copy.get());
        ownedLines.push_back(std::move(copy));
    }
    // Saved before the pieces are placed, because the first slot is `p` itself and placing the
    // first piece overwrites its end.
    SearchResult* const endOutline0 = p->endOutline;
    Line* const endJoin0 = p->endJoin;
    size_t used = 0;
    Point2d a = s0;
    auto place = [&](size_t pieceIndex, const Point2d& from, const Point2d& to, Line* startJoin, SearchResult* endOutline,
                     Line* endJoin, double minLength) {
        Line* l = slots[used];
        l->start = from;
        l->setDirection((to - from).unit());
        l->length = to.distance(from);
        l->mergedInto = nullptr;
        l->endOutline = endOutline;
        l->endJoin = endJoin;
        if (pieceIndex > 0) {
            l->startOutline = nullptr;
            l->startJoin = startJoin;
        }
        // A piece no longer than half the crossing line's width plus 0.05 is dropped, and its slot
        // is reused by the next piece. For a chain from 0 to 5 cut at 0.1 and 3 by lines of width
        // 0.2 the limit is 0.15: the piece 0 to 0.1 goes, 0.1 to 3 takes the first slot and 3 to 5
        // the second.
        if (l->length <= minLength) l->length = 0;
        else ++used;
    };
    for (size_t i = 0; i < crossings.size(); ++i) {
        place(i, a, crossings[i].point, i > 0 ? crossings[i - 1].line : nullptr, nullptr, crossings[i].line,
              crossings[i].line->width * 0.5 + 0.05);
        a = crossings[i].point;
    }
    place(crossings.size(), a, e0, crossings.back().line, endOutline0, endJoin0, crossings.back().line->width * 0.5 + 0.05);
    // Unused slots are marked as merged into `p`. Slot 0 is left out even when no piece remained,
    // since it is `p`, and a line merged into itself would make chainEnd run in a circle.
    for (size_t i = std::max<size_t>(used, 1); i < slots.size(); ++i) slots[i]->mergedInto = p;
}

// ---- the whole process -------------------------------------------------------------------------

void LineNetwork::connectEnds()
{
    attachEndsToOutlines(0, lines.size());
    connectAttachedEnds();
}

void LineNetwork::attachEndsToOutlines(size_t begin, size_t end)
{
    // Changes only lines within the given range, which is cut off at the end of the list. An
    // existing attachment is kept when the search finds nothing.
    for (size_t i = begin; i < end && i < lines.size(); ++i) {
        Line* l = lines[i];
        if (!isActive(l)) continue;
        const double h = l->width / 2;
        SearchResult* so = findOutlineAt(l->start, -l->dir, h, nullptr);
        SearchResult* eo = findOutlineAt(l->end(), l->dir, h, nullptr);
        if (so) l->startOutline = so;
        if (eo) l->endOutline = eo;
        // When both ends find the same outline, the end closer to the middle of that outline's
        // bounding box keeps it and the other searches again without it, possibly ending up free.
        // With the middle at 0 and a line from 0.1 to 0.9, the end at 0.9 searches again; on equal
        // distances it is also the end, not the start.
        if (so && so == eo && so->kind != 2) {
            const FastArray<Vector3>& rec = so->recognisedOutline;
            Point2d c;
            if (!rec.empty()) {
                Point2d mn = planPoint(rec[0]), mx = mn;
                for (const Vector3& v : rec) {
                    mn = {std::min(mn.x, double(v.x)), std::min(mn.y, double(v.z))};
                    mx = {std::max(mx.x, double(v.x)), std::max(mx.y, double(v.z))};
                }
                c = (mn + mx) * 0.5;
            }
            if (l->start.distance(c) > l->end().distance(c)) l->startOutline = findOutlineAt(l->start, -l->dir, h, so);
            else l->endOutline = findOutlineAt(l->end(), l->dir, h, so);
        }
    }
}

void LineNetwork::connectAttachedEnds()
{
    mergeAndSplit();

    // An outline takes precedence over a neighbouring line, and an end with neither grows by 0.01
    // only. Ends are changed at once, start before end, so later searches measure against lines
    // already adjusted.
    for (size_t i = 0; i < lines.size(); ++i) {
        Line* l = lines[i];
        if (!isActive(l)) continue;
        for (bool atStart : {true, false}) {
            SearchResult* outline = atStart ? l->startOutline : l->endOutline;
            if (outline) {
                extendToOutline(*l, *outline, atStart);
            } else if (Line* t = findNearestLine(*l, atStart, 2 * l->width)) {
                extendToLine(*l, *t, atStart);
                (atStart ? l->startJoin : l->endJoin) = t;
            } else {
                growEnd(*l, atStart, 0.01);
                (atStart ? l->startSlope : l->endSlope) = 0;
            }
        }
    }

    // Lines leave the list here but are not destroyed, so joins that point to them can still be
    // followed in the next step.
    std::erase_if(lines, [](const Line* l) { return !isActive(l) || l->length < 0.1; });
    extendAtMutualJoints();
}

void LineNetwork::extendAtMutualJoints()
{
    struct Entry {
        Line* other;
        bool otherAtStart;
    };
    struct Joint {
        Line* line;
        bool atStart;
        std::vector<Entry> entries;
    };
    std::vector<Joint> joints;
    for (Line* l : lines) {
        for (bool atStart : {true, false}) {
            Line* t = atStart ? l->startJoin : l->endJoin;
            // A joint counts only when it is mutual: the other line must name this one at one of
            // its ends too, as at a corner. A line that merely butts against the middle of another
            // has no such partner and is not extended.
            if (!t) continue;
            Joint j{l, atStart, {}};
            if (t->startJoin == l) j.entries.push_back({t, true});
            if (t->endJoin == l) j.entries.push_back({t, false});
            if (!j.entries.empty()) joints.push_back(std::move(j));
        }
    }
    // Each extension takes effect before the next joint is tested and can change what its
    // partner's ray meets, so this order decides which line of a corner runs through: lower rank,
    // then more mutual ends, then the shorter line.
    stableInsertionSort(joints, [](const Joint& a, const Joint& b) {
        if (a.line->clusterRank != b.line->clusterRank) return a.line->clusterRank < b.line->clusterRank;
        if (a.entries.size() != b.entries.size()) return a.entries.size() > b.entries.size();
        return a.line->length < b.line->length;
    });
    for (const Joint& j : joints) {
        Line& l = *j.line;
        const Point2d from = j.atStart ? l.end() : l.start;
        const Point2d dir = j.atStart ? -l.dir : l.dir;
        bool any = false;
        double grow = 0;
        for (const Entry& e : j.entries) {
            const Line& t = *e.other;
            const RayHit2D h = rayHitSegment2D(toFloat(from), toFloat(dir), toFloat(t.start), toFloat(t.end()), kRayTolerance);
            if (h.kind != -1) continue;
            // The growth is the other line's width measured along this line's slanted end: width
            // 0.2 with slope 0 gives 0.2, with slope 0.75 it gives 0.2 * 1.25 = 0.25. With two
            // entries the larger value is used.
            const double s = l.endJoin == &t ? l.endSlope : (l.startJoin == &t ? l.startSlope : 0);
            grow = std::max(grow, t.width * std::sqrt(s * s + 1));
            any = true;
        }
        // An end held by an outline is not lengthened, even at a mutual joint, because its place
        // was already set against that outline.
        if (!any || (j.atStart ? l.startOutline : l.endOutline)) continue;
        growEnd(l, j.atStart, grow);
        (j.atStart ? l.startExtension : l.endExtension) = grow;
    }
}

}  // namespace zel
