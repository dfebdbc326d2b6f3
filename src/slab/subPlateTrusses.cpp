// Truss bars of a slab panel: margins that give whole-module truss lengths, truss paths from the
// crossings of a truss line with the outline, the truss line searches, the builders the truss
// placement calls, and the truss layouts of the slab types.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/IntervalLists.h"
#include "geometry/PlaneClassification.h"
#include "rebar/RebarData.h"
#include "rebar/RebarBatch.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "slab/subPlateBarSteps.h"
#include "slab/subPlateTrussLayout.h"

namespace zel {

using VORN::Vector3;

namespace {

// Whole units, halves away from zero.
long rnd(double x) { return std::lround(x); }

// Integer division rounding towards negative infinity of a real quotient by a step, with a guard
// against representation error just below a whole step.
long stepCount(double value, double step) { return long(std::floor(value / step + 1e-6)); }

// Sideways offsets at which a line is tested instead of on the line itself, so an edge or corner
// lying exactly on the axis does not decide the result. Each use shifts across the line: in X for
// a truss along Z, in Z for one along X.
constexpr std::array<float, 4> kProbes{-0.06f, -0.03f, 0.03f, 0.06f};

// Where the segment p-q (plan) meets the segment a-b, ends included within the tolerance t.
bool segmentHit(const Vector3& p, const Vector3& q, const Vector3& a, const Vector3& b, float t, Vector3& hit)
{
    // Solves p + u * (q - p) = a + s * (b - a) in the XZ plane with cross products; u runs along
    // p-q and s along a-b, both from 0 to 1 between the end points.
    const float dx = q.x - p.x, dz = q.z - p.z, ex = b.x - a.x, ez = b.z - a.z;
    const float den = dx * ez - dz * ex;
    // Parallel segments and segments of zero length give no hit, even where they overlap, because
    // the division below would have no usable divisor.
    if (std::fabs(den) < 1e-12f)
        return false;
    const float wx = a.x - p.x, wz = a.z - p.z;
    const float u = (wx * ez - wz * ex) / den;
    const float s = (wx * dz - wz * dx) / den;
    const float lp = std::sqrt(dx * dx + dz * dz), le = std::sqrt(ex * ex + ez * ez);
    // The tolerance is a distance, so it is turned into a fraction of each segment: 0.001 on a
    // segment 2 long allows u from -0.0005 to 1.0005.
    const float sp = lp > 0 ? t / lp : 0, se = le > 0 ? t / le : 0;
    if (u < -sp || u > 1 + sp || s < -se || s > 1 + se)
        return false;
    // The height is interpolated along p-q alone; the heights of a and b play no part.
    hit = Vector3(p.x + u * dx, p.y + u * (q.y - p.y), p.z + u * dz);
    return true;
}

// Bounds of a line set: (minX, maxX, minZ, maxZ); zeros without vertices.
std::array<float, 4> boundsOf(const MultiLine& outline)
{
    if (outline.lines.empty())
        return {0, 0, 0, 0};
    // getBounds takes the maximum corner first, whereas the result lists the minimum before the
    // maximum of each axis. Callers index it as b[0]..b[1] for X and b[2]..b[3] for Z.
    Vector3 mx, mn;
    outline.getBounds(mx, mn);
    return {mn.x, mx.x, mn.z, mx.z};
}

// Crossings of the line a-b with every loop of the outline (pass-through shifts applied).
std::vector<Vector3> crossingsWithLoops(const MultiLine& outline, const Vector3& a, const Vector3& b)
{
    // Hits are gathered loop by loop, so with several loops they are not in order along the line;
    // findTrussLine sorts them before pairing neighbours.
    std::vector<Vector3> hits;
    for (const SingleLine& loop : outline.lines)
        clipLineToOutline(a, b, loop, hits);
    return hits;
}

// Path layout pairs neighbouring points as the ends of a gap, so the crossings must be ordered
// along the truss first.
void sortAlong(std::vector<Vector3>& points, bool alongZ)
{
    std::stable_sort(points.begin(), points.end(),
                     [&](const Vector3& l, const Vector3& r) { return alongZ ? l.z < r.z : l.x < r.x; });
}

}  // namespace

// ---- shared arithmetic --------------------------------------------------------------------------

std::pair<float, float> splitSpanIntoSpacings(float span, int32_t n, int32_t* remainder)
{
    if (n <= 0)
        return {0, 0};
    // The work is done in whole millimetres so that the parts add up without float drift. L is the
    // span, r its last digit and e its whole centimetres.
    long L = rnd(double(span) * 1000.0);
    long r = L % 10;
    // An odd last digit is handed to the caller when it asks for it: 1.003 gives a remainder of 3
    // and splits 1.000. For an even digit nothing is written, so the caller has to initialise the
    // variable.
    if (remainder && r % 2 != 0) {
        *remainder = int32_t(r);
        L -= r;
        r = 0;
    }
    const long e = L / 10;
    double g = 0, h = 0;
    const auto mm = [](double v) { return rnd(v * 1000.0); };
    switch (n) {
    case 1:
        g = h = L / 1000.0;
        break;
    case 2:
        // Two parts: a span of 1.005 gives 0.5 and 0.505, the second taking the odd millimetres;
        // without a last digit, as in 1.010, both are 0.505.
        if (r != 0) {
            g = ((L - r) / 2) / 1000.0;
            h = (L - mm(g)) / 1000.0;
        } else {
            g = h = (L / 2) / 1000.0;
        }
        break;
    case 3:
        // Three parts count g twice and h once. A span of 1.0 gives g = 0.33 and h = 0.34; where
        // the centimetres do not divide by three, h is capped at 0.6.
        g = (L / 30) * 0.01;
        if (e != 3 * (L / 30))
            h = std::min<double>(L - 2 * mm(g), 600) / 1000.0;
        else
            h = g + (r != 0 ? r / 1000.0 : 0.0);
        break;
    case 4:
        // Four parts count g and h twice each. A span of 1.5 gives g = 0.37, and h takes half of
        // the remaining 0.76, which is 0.38.
        h = (L / 40) * 0.01;
        if (e % 4 != 0) {
            g = h;
            h = (L - 2 * mm(g)) / 2.0 / 1000.0;
        } else {
            g = h + (r != 0 ? (r / 2) / 1000.0 : 0.0);
        }
        break;
    default:
        // Beyond four parts, g is the whole-centimetre share and h absorbs the rest, once for odd
        // n and twice for even n. A span of 1.87 in five gives four of 0.37 and one of 0.39; 2.0
        // in six gives four of 0.33 and two of 0.34.
        if (e % n != 0) {
            g = (e / n) * 0.01;
            h = n % 2 == 1 ? (L - (n - 1) * mm(g)) / 1000.0 : (L - (n - 2) * mm(g)) / 2.0 / 1000.0;
        } else {
            h = (e / n) * 0.01;
            g = h + (r != 0 ? r / 1000.0 : 0.0);
        }
        break;
    }
    return {float(g), float(h)};
}

// Tests the line against each edge, the closing edge from the last vertex to the first included,
// and appends the hits to out without clearing it. The result counts edges hit, not distinct
// points: a corner on the line belongs to two edges and is added for both.
bool segmentCrossings(const SingleLine& loop, const Vector3& a, const Vector3& b, std::vector<Vector3>& out)
{
    const auto& v = loop.vertices;
    const size_t n = v.size();
    size_t found = 0;
    for (size_t i = 0; i < n && n > 1; ++i) {
        const auto& p = v[(i + n - 1) % n];
        const auto& q = v[i];
        Vector3 hit;
        if (segmentHit(a, b, p.position(), q.position(), 0.001f, hit)) {
            out.push_back(hit);
            ++found;
        }
    }
    return found >= 2;
}

// Walks the same edges as segmentCrossings but relies on the exact pair classification, counting
// only pairs classed as 1, and yields no points. The truss searches use it as a cheap test of
// whether a line meets a loop at all.
int32_t countSegmentCrossings(const SingleLine& loop, const Vector3& a, const Vector3& b)
{
    const auto& v = loop.vertices;
    const size_t n = v.size();
    int32_t count = 0;
    for (size_t i = 0; i < n && n > 1; ++i) {
        const auto& p = v[(i + n - 1) % n];
        const auto& q = v[i];
        if (classifySegmentPair2D(planXZ(a), planXZ(b), {p.x, p.z}, {q.x, q.z}) == 1)
            ++count;
    }
    return count;
}

// ---- margins ----------------------------------------------------------------------------------

std::pair<float, float> subPlate::autoTrussMargins(float& length, float startMargin, float endMargin) const
{
    // The defaults come from the setting, and a margin of zero or more passed in replaces its
    // default; a negative argument therefore means "use the setting". Type 2 has no default end
    // margin.
    const auto s = effectivePlateSetting();
    double b = s->slabType == 2 ? s->tcTrussLeftSpan : s->trussMarginNeg;
    double c = s->slabType == 2 ? 0.0 : s->trussMarginPos;
    if (startMargin >= 0)
        b = startMargin;
    if (endMargin >= 0)
        c = endMargin;
    // e is the run left between the margins and f the sum of the margins, both in millimetres.
    // Whatever must come off e to make it a whole module is added to f, giving l, the new sum of
    // both margins.
    const long e = rnd((double(length) - b - c) * 1000.0);
    const long f = rnd((b + c) * 1000.0);
    // The caller's length is changed here: it comes back rounded to whole millimetres, so callers
    // that need the original pass a copy.
    length = float(rnd(double(length) * 1000.0) / 1000.0);
    long l = (e % 100) + f;
    // Type 1 cuts the run to whole waves of the pipe truss instead of steps of 100; with no wave
    // length set, nothing is taken off.
    if (s->slabType == 1) {
        const long wave = rnd(1000.0 * s->pipeTrussWaveLength);
        // With the 200 module, a further 100 goes to the margins when the run would end on an odd
        // hundred. Length 3.27 with margins of 0.05 gives e = 3170 and l = 170, then 270, leaving
        // a run of 3.0 rather than 3.1.
        l = (wave > 0 ? e % wave : 0) + f;
    } else if (s->slabType == 0 && s->autoLengthMultiple == 1 && e % 200 > 99 && e > 200) {
        l += 100;
    }
    // If the new sum is in whole centimetres and no smaller than the larger margin, it is halved
    // evenly: a sum of 170 gives 0.085 at each end, whatever the two margins were before.
    if (l % 10 == 0 && double(l) >= 1000.0 * std::max(b, c) - 1e-6) {
        const float half = float((l / 2) / 1000.0);
        return {half, half};
    }
    // Otherwise the surplus k is shared out in steps of 5 mm, m going to the start and k - m to
    // the end. The end thus takes the odd millimetres, and the sum of the margins stays exact.
    const long k = l - f;
    long m;
    // The smaller start margin first catches up with the end, then both share what is left.
    // Margins 0.02 and 0.05 with k = 73: v = 6, o = 8, m = 50, giving 0.07 and 0.073.
    if (b < c - 0.005) {
        const long v = stepCount(c - b, 0.005);
        const long o = k / 5 - v;
        m = (v + o / 2) * 5;
    } else if (b > c + 0.005) {
        // Mirror case: the steps by which the start is larger are left to the end before sharing.
        // Margins 0.05 and 0.02 with k = 73 give o = 8 and m = 20, so 0.07 and 0.073.
        const long o = k / 5 - stepCount(b - c, 0.005);
        m = (o / 2) * 5;
    } else {
        m = (k / 10) * 5;
    }
    return {float(b + m / 1000.0), float(c + (k - m) / 1000.0)};
}

// Keeps the start margin as it is and puts the whole surplus at the end. Length 3.27 with a start
// of 0.085 and a default end of 0.05 leaves 3135, so the end becomes 0.085 and the run 3.1. The
// length is rounded in place, as in autoTrussMargins.
std::pair<float, float> subPlate::roundTrussEndMargin(float& length, float startMargin) const
{
    const auto s = effectivePlateSetting();
    const double a = s->slabType == 2 ? 0.0 : s->trussMarginPos;
    const long c = rnd((double(length) - startMargin - a) * 1000.0);
    const long d = rnd((a + startMargin) * 1000.0);
    length = float(rnd(double(length) * 1000.0) / 1000.0);
    long f = (c % 100) + d;
    // The 200 module moves another 100 to the end margin when the run would stop on an odd
    // hundred; runs of 200 or less are left alone so that they do not vanish.
    if (s->autoLengthMultiple == 1 && c % 200 >= 100 && c > 200)
        f += 100;
    return {startMargin, float(a + (f - d) / 1000.0)};
}

float subPlate::endTrussAllowance() const
{
    const auto s = effectivePlateSetting();
    const auto b = boundsOf(baseOutline);
    // Distance from the panel's X edge to the inner side of an end truss: trussEndPair puts the
    // axis half a truss width from the border distance, and this adds the other half. It is zero
    // unless the panel reaches the sub-panel length, within 1 mm.
    if (s->twoWayTruss && b[1] - b[0] >= s->subPanelLength - 0.001f)
        return s->extraTrussBorderDistance + lookupWalkingWidth(s->trussTypeIndex, specNameOf(*s), false);
    return 0;
}

std::pair<float, float> subPlate::edgeMargins(float size, float startMargin, float endMargin) const
{
    // autoTrussMargins rounds the length it is given, so it works on a local copy here.
    float length = size;
    return autoTrussMargins(length, startMargin, endMargin);
}

// ---- truss paths ------------------------------------------------------------------------------

namespace {

// Margins of kept piece i of n with length lp (the two rounding routines when asked).
std::pair<float, float> pieceMargins(const subPlate& panel, const plateSetting& s, size_t i, size_t n, float lp)
{
    // The panel's own margins apply only at the outer ends of the first and last piece; an end
    // facing a gap between pieces gets 0.05. A single piece therefore keeps both panel margins.
    float v = s.slabType == 2 ? s.tcTrussLeftSpan : s.trussMarginNeg;
    float u = s.slabType == 2 ? 0.0f : s.trussMarginPos;
    if (i > 0)
        v = 0.05f;
    if (i + 1 < n)
        u = 0.05f;
    // The first call settles the start margin, and the second recomputes the end from that start,
    // replacing the end margin of the first. Length is reset in between because both routines
    // change it.
    if (s.trussAutoLength) {
        float length = lp;
        std::tie(v, u) = panel.autoTrussMargins(length, v, u);
        length = lp;
        std::tie(v, u) = panel.roundTrussEndMargin(length, v);
    }
    return {v, u};
}

}  // namespace

// Lays the truss over the gaps between neighbouring crossings that lie in the slab and clear of
// obstacles. With fewer than two crossings, or on a panel that is not full width, the truss is
// left untouched; buildTruss relies on this and lays a plain run itself.
void subPlate::layoutTrussPathAlongZ(walkingReinforcement& truss, const Vector3& P,
                                     std::vector<Vector3> crossings) const
{
    if (crossings.size() < 2 || !isFullWidth(-1))
        return;
    sortAlong(crossings, true);
    const auto s = effectivePlateSetting();
    const MultiLine& outline = activeOutline();
    if (outline.lines.empty())
        return;
    const SingleLine& outer = outline.lines.front();
    // Half the truss width is applied as an offset to the avoid lines, so testing the axis alone
    // also accounts for the sides of the truss.
    const float d = lookupWalkingWidth(s->trussTypeIndex, nullptr, false) / 2;
    std::vector<std::pair<float, float>> pieces;
    // Each gap is judged by its midpoint, which is enough because the loops that produced the
    // crossings are not crossed again in between. One probe inside the outer loop suffices here,
    // whereas the X layout requires all four.
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        const Vector3 M = (crossings[i] + crossings[i + 1]) * 0.5f;
        bool inside = false;
        for (float o : kProbes)
            inside = inside || pointInSingleLine2D(M + Vector3(o, 0, 0), outer) == 1;
        if (!inside)
            continue;
        bool blocked = false;
        if (s->trussAvoidsHoles)
            for (const SingleLine& avoid : avoidLines) {
                SingleLine grown = avoid;
                grown.offsetOutline(-d);
                blocked = blocked || pointInSingleLine2D(M, grown) == 1;
            }
        // Holes block a gap whether or not trussAvoidsHoles is set; the switch governs only the
        // avoid lines.
        for (const SingleLine& hole : holes)
            blocked = blocked || pointInSingleLine2D(M, hole) == 1;
        if (!blocked)
            pieces.emplace_back(crossings[i].z, crossings[i + 1].z);
    }
    // Margins depend on a piece's place among the kept pieces, so records are built in a second
    // pass. Pieces 0 to 2.0 and 2.6 to 5.0 with margins 0.03 and 0.04, without automatic length,
    // give a run of 1.92 from 0.03 and one of 2.31 from 2.65.
    TrussPath records;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const float lp = pieces[i].second - pieces[i].first;
        const auto [v, u] = pieceMargins(*this, *s, i, pieces.size(), lp);
        records.emplace_back(Vector3(P.x, P.y, pieces[i].first + v), lp - v - u);
    }
    truss.setPathPointsAlongZ(records);
}

void subPlate::layoutTrussPathAlongX(walkingReinforcement& truss, const Vector3& P,
                                     std::vector<Vector3> crossings) const
{
    if (crossings.size() < 2)
        return;
    sortAlong(crossings, false);
    const auto s = effectivePlateSetting();
    const MultiLine& outline = activeOutline();
    if (outline.lines.empty())
        return;
    // Half the overall width, chord included. The probes at the axis sides make sure that the full
    // width of the truss fits, not only its axis.
    const float w = (lookupWalkingWidth(s->trussTypeIndex, nullptr, false) +
                     lookupWalkingChordDiameterB(s->trussTypeIndex, specNameOf(*s), false)) /
                    2;
    const std::array<float, 4> probes{-w, -w / 2, w / 2, w};
    std::vector<std::pair<float, float>> pieces;
    // Without hole avoidance, one piece runs from the first to the last crossing, straight over
    // every gap between them.
    if (!s->trussAvoidsHoles) {
        pieces.emplace_back(crossings.front().x, crossings.back().x);
    } else {
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            // With four or more crossings, gaps of up to 0.2 are too short for a piece of their
            // own and are skipped; the extra 0.00004 absorbs float error. With two or three
            // crossings a short gap is still considered.
            if (crossings.size() >= 4 && crossings[i + 1].x - crossings[i].x <= 0.20004f)
                continue;
            const Vector3 M = (crossings[i] + crossings[i + 1]) * 0.5f;
            bool keep = true;
            for (float o : probes) {
                const Vector3 q = M + Vector3(0, 0, o);
                if (pointInSingleLine2D(q, outline.lines.front()) != 1)
                    keep = false;
                // Only loops of kind 1 and 2 interrupt the truss; crossings from other kinds still
                // split it into pieces, but do not remove any.
                for (size_t k = 1; k < outline.lines.size(); ++k) {
                    const SingleLine& loop = outline.lines[k];
                    if ((loop.kind == 1 || loop.kind == 2) && pointInSingleLine2D(q, loop) == 1)
                        keep = false;
                }
            }
            if (keep)
                pieces.emplace_back(crossings[i].x, crossings[i + 1].x);
        }
    }
    TrussPath records;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const float lp = pieces[i].second - pieces[i].first;
        // Type 2 has a margin at the start only, and the length is cut down to whole tenths: a
        // piece of 3.27 with a left span of 0.05 gives 3.2, and the end keeps the spare 0.02. The
        // 1e-4 stops an exact multiple from dropping a step through float error.
        if (s->slabType == 2) {
            const float b = s->tcTrussLeftSpan;
            records.emplace_back(Vector3(pieces[i].first + b, P.y, P.z), std::floor((lp - b) / 0.1f + 1e-4f) * 0.1f);
            continue;
        }
        const auto [v, u] = pieceMargins(*this, *s, i, pieces.size(), lp);
        records.emplace_back(Vector3(pieces[i].first + v, P.y, P.z), lp - v - u);
    }
    truss.setPathPoints(records);
}

namespace {

// The truss line search of both directions: the four probe lines are tried on the first loop;
// among the shifted lines that meet the outline, the one with the least length inside the base
// outline's outer loop wins.
bool findTrussLine(const subPlate& panel, const Vector3& a, const Vector3& b, const std::array<Vector3, 4>& firstProbes,
                   const std::array<Vector3, 4>& candidates, bool alongZ, float across, std::vector<Vector3>& out)
{
    const MultiLine& outline = panel.activeOutline();
    if (outline.lines.empty())
        return false;
    // The first probes decide only whether the line meets the outer loop at all; they are separate
    // from the candidates because the X search shifts those by the truss width instead.
    bool any = false;
    for (const Vector3& o : firstProbes)
        any = any || countSegmentCrossings(outline.lines.front(), a + o, b + o) != 0;
    if (!any)
        return false;
    struct Candidate {
        std::vector<Vector3> crossings;
        float sum = 0;
    };
    std::vector<Candidate> found;
    const SingleLine* base = panel.baseOutline.lines.empty() ? nullptr : &panel.baseOutline.lines.front();
    for (const Vector3& o : candidates) {
        std::vector<Vector3> hits = crossingsWithLoops(outline, a + o, b + o);
        if (hits.empty())
            continue;
        // The projection on the line's direction orders the hits from a to b, whichever way the
        // line runs.
        const Vector3 d = b - a;
        std::stable_sort(hits.begin(), hits.end(), [&](const Vector3& l, const Vector3& r) {
            return (l - a).dotProduct(d) < (r - a).dotProduct(d);
        });
        // Only the outer loop of the base outline is tested, so holes do not shorten the sum;
        // recesses in the outer edge do. Without a base outline all sums are zero and the first
        // candidate that meets the outline wins.
        float sum = 0;
        for (size_t i = 0; i + 1 < hits.size(); ++i)
            if (base && pointInSingleLine2D((hits[i] + hits[i + 1]) * 0.5f, *base) == 1)
                sum += hits[i].distance(hits[i + 1]);
        found.push_back({std::move(hits), sum});
    }
    if (found.empty())
        return false;
    // The sort is stable, so on equal sums the earlier shift wins and the order of the candidates
    // matters. Sums of 3.0, 3.0, 2.4 and 2.4 select the third.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& l, const Candidate& r) { return l.sum < r.sum; });
    out = found.front().crossings;
    // The hits lie on a shifted line, so their cross coordinate is set back to the truss axis;
    // only the positions along the truss are kept.
    for (Vector3& p : out)
        (alongZ ? p.x : p.z) = across;
    return true;
}

}  // namespace

bool subPlate::findTrussLineAlongZ(std::vector<Vector3>& path)
{
    // The line is drawn out by 0.02 at both ends so that it passes through edges lying at the
    // segment's ends. This takes trussSegment[0] to be the end with the smaller z, as
    // layoutEndTrusses sets it.
    const Vector3 a = trussSegment[0] - Vector3(0, 0, 0.02f), b = trussSegment[1] + Vector3(0, 0, 0.02f);
    std::array<Vector3, 4> probes;
    for (size_t i = 0; i < 4; ++i)
        probes[i] = Vector3(kProbes[i], 0, 0);
    return findTrussLine(*this, a, b, probes, probes, true, trussSegment[0].x, path);
}

bool subPlate::findTrussLineAlongX(std::vector<Vector3>& path)
{
    const auto s = effectivePlateSetting();
    const Vector3 a = barSegment[1] - Vector3(0.01f, 0, 0), b = barSegment[0] + Vector3(0.01f, 0, 0);
    std::array<Vector3, 4> probes, candidates;
    const float c = (lookupWalkingWidth(s->trussTypeIndex, specNameOf(*s), false) +
                     lookupWalkingChordDiameterB(s->trussTypeIndex, specNameOf(*s), false)) /
                    2;
    // The candidates are tried at the sides of the truss and halfway to them, so a recess that
    // touches only one side still shortens the path.
    const std::array<float, 4> shifts{-c, -c / 2, c / 2, c};
    for (size_t i = 0; i < 4; ++i) {
        probes[i] = Vector3(0, 0, kProbes[i]);
        candidates[i] = Vector3(0, 0, shifts[i]);
    }
    return findTrussLine(*this, a, b, probes, candidates, false, barSegment[0].z, path);
}

// Brings the edited outline up to date and tells whether some truss, shifted by one of the probe
// offsets, crosses its first loop. Crossing a hole alone does not count. Without a truss group it
// returns before updating anything.
bool subPlate::refreshEditedOutlineForTrusses()
{
    if (!trusses)
        return false;
    const std::shared_ptr<MultiLine> inForce = computeEditedOutline();
    {
        // Region tasks read the outline in force under the panel's lock.
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        // When the computed outline is the panel's own outline object, the edited copy is emptied
        // instead of being filled with a duplicate.
        if (inForce == outline)
            editedOutline.lines.clear();
        else
            editedOutline = *inForce;
    }
    if (inForce->lines.empty())
        return false;
    const SingleLine& first = inForce->lines.front();
    for (const auto& truss : trusses->copyWalkingList()) {
        const bool alongZ = !truss->pathZ.empty();
        const TrussPath& path = alongZ ? truss->pathZ : truss->pathX;
        // A truss without a path in its direction has no end to probe: it is skipped.
        if (path.empty())
            continue;
        const Vector3 start = path.front().first;
        // The truss is probed as one line from the start of its first record to the end of its
        // last, across the gaps between pieces.
        Vector3 end = path.back().first;
        (alongZ ? end.z : end.x) += path.back().second;
        for (float o : kProbes) {
            const Vector3 shift = alongZ ? Vector3(o, 0, 0) : Vector3(0, 0, o);
            if (countSegmentCrossings(first, start + shift, end + shift) != 0)
                return true;
        }
    }
    return false;
}

// ---- builders the placement calls ---------------------------------------------------------------

namespace {

// Keeps the path records within [low, high] along the axis; records left shorter than a run are
// dropped.
TrussPath clampPath(const TrussPath& path, bool alongZ, float low, float high)
{
    TrussPath out;
    // Records overlapping the range are trimmed to it: a start of 0.05 with length 3.0 and limits
    // 1.0 and 2.5 becomes a start of 1.0 with length 1.5.
    for (const auto& [start, length] : path) {
        const float a = alongZ ? start.z : start.x;
        const float lo = std::max(a, low), hi = std::min(a + length, high);
        if (hi - lo < kMinTrussRunLength)
            continue;
        Vector3 p = start;
        (alongZ ? p.z : p.x) = lo;
        out.emplace_back(p, hi - lo);
    }
    return out;
}

// Lays one truss on the line from trussLineStart to trussLineEnd, which the caller must have set
// on the panel. The positions are offsets from the lower bound of the base outline and must
// ascend, since only the first and last are used.
void buildTruss(subPlate& panel, walkingReinforcement& truss, const std::vector<float>& positions, bool alongZ)
{
    // The boundary and the holes split a truss; cable boxes and water stops do not.
    const MultiLine& outline = panel.activeOutline();
    std::vector<Vector3> hits;
    for (size_t i = 0; i < outline.lines.size(); ++i)
        if (i == 0 || outline.lines[i].kind == 1 || outline.lines[i].kind == 2)
            clipLineToOutline(panel.trussLineStart, panel.trussLineEnd, outline.lines[i], hits);
    // The old path goes first, because an empty path afterwards is the sign that the layout call
    // laid nothing.
    const Vector3 point = (panel.trussLineStart + panel.trussLineEnd) * 0.5f;
    (alongZ ? truss.pathZ : truss.pathX).clear();
    if (alongZ)
        panel.layoutTrussPathAlongZ(truss, point, hits);
    else
        panel.layoutTrussPathAlongX(truss, point, hits);
    const auto b = boundsOf(panel.baseOutline);
    const float origin = alongZ ? b[2] : b[0];
    TrussPath& path = alongZ ? truss.pathZ : truss.pathX;
    if (path.empty() && hits.size() >= 2 && positions.size() >= 2) {
        // Not laid from the crossings (a Z truss over a panel narrower than a sub-panel): one run
        // between the positions, within the outline.
        sortAlong(hits, alongZ);
        // The run is the overlap of the span between the positions and the span between the
        // outermost crossings. Origin 0, positions 0.05 and 5.95 and crossings at 0 and 6 give a
        // run of 5.9.
        const float lo = std::max(origin + positions.front(), alongZ ? hits.front().z : hits.front().x);
        const float hi = std::min(origin + positions.back(), alongZ ? hits.back().z : hits.back().x);
        if (hi - lo >= kMinTrussRunLength) {
            Vector3 p = point;
            (alongZ ? p.z : p.x) = lo;
            const TrussPath one{{p, hi - lo}};
            alongZ ? truss.setPathPointsAlongZ(one) : truss.setPathPoints(one);
        }
        return;
    }
    // The positions shorten the path only at the truss cut limits.
    if (!path.empty() && positions.size() >= 2 && panel.hasTrussCuts()) {
        // The limits are widened by 0.0001 so that a path ending on a position is not altered by
        // float error, and the path is set again only if clamping changed it.
        const TrussPath clamped = clampPath(path, alongZ, origin + positions.front() - 1e-4f,
                                            origin + positions.back() + std::max(0.0f, 1e-4f));
        if (clamped != path) {
            if (clamped.empty())
                path.clear();
            else
                alongZ ? truss.setPathPointsAlongZ(clamped) : truss.setPathPoints(clamped);
        }
    }
}

}  // namespace

void subPlate::buildTrussAlongZ(walkingReinforcement& truss, const std::vector<float>& positions)
{
    buildTruss(*this, truss, positions, true);
}

void subPlate::buildTrussAlongX(walkingReinforcement& truss, const std::vector<float>& positions)
{
    buildTruss(*this, truss, positions, false);
}

// ---- truss layouts ----------------------------------------------------------------------------

namespace {

// The truss joins the group at once, before it has a path, so layouts that may leave it empty call
// dropIfEmpty afterwards.
std::shared_ptr<walkingReinforcement> newTruss(RebarBatch& group, const plateSetting& s)
{
    auto truss = group.addWalkingReinforcement();
    truss->setSpecName(s.trussSpecName);
    truss->setTypeIndex(s.trussTypeIndex);
    return truss;
}

// The alongZ flag decides which path is looked at, so it must be set before this call. The group's
// lock is held only for the removal.
void dropIfEmpty(RebarBatch& group, walkingReinforcement& truss)
{
    if ((truss.alongZ ? truss.pathZ : truss.pathX).empty()) {
        std::lock_guard<VORN::LightweightMutex> guard(group.mutex);
        group.removeWalkingReinforcement(&truss);
    }
}

}  // namespace

bool subPlate::wantsEndTrusses() const
{
    const auto s = effectivePlateSetting();
    return s->twoWayTruss && isFullWidth(-1);
}

std::pair<float, float> subPlate::trussEndPair() const
{
    const auto s = effectivePlateSetting();
    // The bounds start inverted, so a minimum still above the maximum means that no vertex was
    // seen, and zeros are returned.
    float minX = FLT_MAX, maxX = -FLT_MAX;
    if (!baseOutline.lines.empty())
        for (const auto& v : baseOutline.lines.front().vertices)
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
    if (minX > maxX)
        return {0, 0};
    // Distance from the edge to the truss axis. With a border distance of 0.1 and a width of 0.08
    // it is 0.14, so a panel from 0 to 2.4 gets axes at 0.14 and 2.26.
    const float g = s->extraTrussBorderDistance + lookupWalkingWidth(s->trussTypeIndex, specNameOf(*s), false) / 2;
    return {minX + g, maxX - g};
}

namespace {

// The two trusses along Z near the X ends of the panel.
void layoutEndTrusses(subPlate& panel, const plateSetting& s)
{
    if (!panel.wantsEndTrusses() || !panel.trusses)
        return;
    const auto b = boundsOf(panel.baseOutline);
    const float extentZ = b[3] - b[2];
    auto [first, second] = panel.trussEndPair();
    float minX = FLT_MAX, maxX = -FLT_MAX;
    for (const auto& v : panel.baseOutline.lines.front().vertices)
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
    // The end nearer X = 0 is laid first: a panel from 1 to 4 starts at its minimum, one from -4
    // to -1 at its maximum. When both are equally far, the maximum end comes first.
    if (!(std::fabs(maxX) > std::fabs(minX)))
        std::swap(first, second);
    // The automatic margins are read from the panel, so beginTrussLayout must have run before
    // this.
    const float start = s.trussAutoLength ? panel.trussStartMargin : s.trussMarginNeg;
    const float length =
        s.trussAutoLength ? extentZ - panel.trussStartMargin - panel.trussEndMargin
                          : extentZ - s.trussMarginNeg - s.trussMarginPos;
    for (float x : {first, second}) {
        auto truss = newTruss(*panel.trusses, s);
        truss->alongZ = true;
        truss->positionZ = Vector3(x, 0, b[2]);
        // The segment is published on the panel before avoidHolesAlongZ is called, for the search
        // along the truss line. If that finds no path, one run over the whole depth is laid
        // instead, provided it is long enough.
        panel.trussSegment[0] = Vector3(x, 0, b[2]);
        panel.trussSegment[1] = Vector3(x, 0, b[2] + extentZ);
        std::vector<Vector3> path;
        if (panel.avoidHolesAlongZ(path))
            panel.layoutTrussPathAlongZ(*truss, Vector3(x, 0, b[2]), path);
        else if (length >= kMinTrussRunLength)
            truss->setPathPointsAlongZ({{Vector3(x, 0, b[2] + start), length}});
        dropIfEmpty(*panel.trusses, *truss);
    }
}

void finishTrussLayout(subPlate& panel)
{
    if (panel.trusses)
        panel.trusses->markRenderDataDirty();
    // Later steps depend on where the trusses lie, so they are marked to run again after every
    // layout that ends here.
    panel.steps.barsUnderTrussDirty = 1;
    panel.steps.barHeightsDirty = 1;
    panel.steps.edgeGeometryDirty = 1;
    panel.needsRefresh = 1;
    panel.steps.liftingBarsDirty = 1;
}

// Trusses along X at the given z, from minX + start over the run length, then placed through the
// start of their bar segment.
void layTrussesAlongX(subPlate& panel, const plateSetting& s, const std::vector<float>& positions, float start,
                      float end)
{
    const auto b = boundsOf(panel.baseOutline);
    const float extentX = b[1] - b[0];
    for (float z : positions) {
        auto truss = newTruss(*panel.trusses, s);
        truss->position = Vector3(b[0], 0, z);
        const float length = extentX - start - end;
        if (length >= kMinTrussRunLength)
            truss->setPathPoints({{Vector3(b[0] + start, 0, z), length}});
        // The bar segment is set for each truss before placeTrussBar, and a truss without a run is
        // not placed but dropped.
        panel.barSegment[0] = Vector3(b[0], 0, z);
        panel.barSegment[1] = Vector3(b[0] + extentX, 0, z);
        if (!truss->pathX.empty())
            panel.placeTrussBar(truss, panel.barSegment[0]);
        dropIfEmpty(*panel.trusses, *truss);
    }
}

// The common start of the truss layouts: clears the truss groups and sets the automatic truss
// margins. Gives the base outline's bounds and the start and end margins in force; false without
// a truss group.
bool beginTrussLayout(subPlate& panel, const plateSetting& s, std::array<float, 4>& b, float& start, float& end)
{
    panel.ensureBarGroup(panel.trusses);
    panel.ensureBarGroup(panel.trussAuxBars);
    if (!panel.trusses)
        return false;
    panel.trusses->clear();
    if (panel.trussAuxBars)
        panel.trussAuxBars->clear();
    b = boundsOf(panel.baseOutline);
    float extentX = b[1] - b[0];
    // Negative margins ask for the defaults. The result is stored on the panel even when automatic
    // length is off, and extentX is only a scratch copy, since the call rounds it.
    std::tie(panel.trussStartMargin, panel.trussEndMargin) = panel.autoTrussMargins(extentX, -1, -1);
    start = s.trussAutoLength ? panel.trussStartMargin : s.trussMarginNeg;
    end = s.trussAutoLength ? panel.trussEndMargin : s.trussMarginPos;
    return true;
}

}  // namespace

void subPlate::layoutTrusses()
{
    if (recordSteps.load(std::memory_order_relaxed))
        stepLog.emplace_back("layoutTrusses");
    const auto s = effectivePlateSetting();
    // The special layouts are chosen before the dirty flag is looked at, because each of them
    // tests and clears that flag itself; clearing it here first would make them return without
    // work.
    if (s->slabType == 2) {
        layoutTcTrusses();
        return;
    }
    if (s->trussOption == 1) {
        layoutTrussesByRule();
        return;
    }
    if (!steps.trussesDirty)
        return;
    steps.trussesDirty = 0;
    std::array<float, 4> b;
    float start, end;
    if (!beginTrussLayout(*this, *s, b, start, end))
        return;

    std::vector<std::pair<float, float>> holeZones;
    std::vector<TrussPosition> A, B;
    layoutTrussPositions(b[3] - b[2], Vector3(b[0], 0, b[2]), holeZones, A);
    const bool conflict =
        layoutTrussesOnBars(b[1] - b[0], Vector3(b[0], 0, b[2]), Vector3(b[0], 0, b[3]), holeZones, B);
    // The positions aligned with the bars are used only if there was no conflict and they are as
    // many as the plain ones. With four plain positions and three on bars, the plain ones stay.
    const std::vector<TrussPosition>& chosen = !conflict && B.size() == A.size() ? B : A;
    std::vector<float> positions;
    for (const TrussPosition& p : chosen)
        positions.push_back(p.position);
    layTrussesAlongX(*this, *s, positions, start, end);
    layoutEndTrusses(*this, *s);
    finishTrussLayout(*this);
}

void subPlate::layoutTrussesByRule()
{
    if (!steps.trussesDirty)
        return;
    steps.trussesDirty = 0;
    const auto s = effectivePlateSetting();
    std::array<float, 4> b;
    float start, end;
    if (!beginTrussLayout(*this, *s, b, start, end))
        return;
    const float W = b[3] - b[2];
    std::vector<float> positions;
    // A panel no wider than two maximum margins takes one truss in the middle: a maximum of 0.6
    // and a width of 1.1 give 0.55.
    if (W <= 2 * s->trussMarginMax) {
        positions = {W / 2};
    } else {
        // Modes 1 and 3 use the same bar ranges and differ only in the last flag. An unknown mode
        // leaves the positions empty, so no truss along X is laid, while end trusses still can be.
        switch (s->trussPlacementMode) {
        case 0:
            positions = trussRuleEvenSpacing(W, s->trussMarginMax);
            break;
        case 1:
            positions = trussRuleWithRanges(W, trussBarRanges(W), s->trussMarginMin, s->trussMarginMax, false);
            break;
        case 2: {
            // The free strips are the panel width less the loop ranges: a width of 2.4 with a
            // range from 1.0 to 1.4 leaves 0 to 1.0 and 1.4 to 2.4.
            IntervalList whole{{0, W}}, taken;
            for (const auto& r : trussHoleRanges(W))
                taken.push_back({r.first, r.second});
            std::vector<std::pair<float, float>> free;
            for (const Interval& r : subtractIntervals(whole, taken))
                free.emplace_back(r.min, r.max);
            positions = trussRuleWithRanges(W, free, s->trussMarginMin, s->trussMarginMax, false);
            break;
        }
        case 3:
            positions = trussRuleWithRanges(W, trussBarRanges(W), s->trussMarginMin, s->trussMarginMax, true);
            break;
        default:
            break;
        }
    }
    // The rules work from 0 to W; the panel's lower Z bound turns the results into plan
    // coordinates.
    for (float& z : positions)
        z += b[2];
    layTrussesAlongX(*this, *s, positions, start, end);
    layoutEndTrusses(*this, *s);
    if (trussAuxBars)
        trussAuxBars->markRenderDataDirty();
    finishTrussLayout(*this);
}

std::vector<std::pair<float, float>> subPlate::trussBarRanges(float W) const
{
    const auto s = effectivePlateSetting();
    const auto b = boundsOf(baseOutline);
    const float d = s->trussBottomBarRemoveDistance, u = s->trussMarginMin;
    IntervalList ranges;
    if (rxBars)
        for (const auto& bar : rxBars->copyRebarList(false)) {
            // Each bar allows a strip of d to either side, clipped to the minimum margin at both
            // edges. With d = 0.05 and u = 0.2, a bar at 0.22 gives 0.2 to 0.27, while one at 0.1
            // gives nothing. The small negative limit keeps strips that shrink to a point.
            const float z = bar->offset.z - b[2];
            const float lo = std::max(z - d, u), hi = std::min(z + d, W - u);
            if (hi - lo >= -1e-6f)
                ranges.push_back({lo, hi});
        }
    std::sort(ranges.begin(), ranges.end(), [](const Interval& l, const Interval& r) { return l.min < r.min; });
    std::vector<std::pair<float, float>> out;
    for (const Interval& r : mergeIntervals(ranges, 0))
        out.emplace_back(r.min, r.max);
    return out;
}

// Gives the strips of the width taken up by inner loops, sorted and merged. A loop counts only if
// the switch for its kind is on, and loop 0, the outer boundary, is left out.
std::vector<std::pair<float, float>> subPlate::trussHoleRanges(float W) const
{
    const auto s = effectivePlateSetting();
    const auto b = boundsOf(baseOutline);
    const float w = lookupWalkingWidth(s->trussTypeIndex, specNameOf(*s), false);
    IntervalList ranges;
    const MultiLine& outline = activeOutline();
    for (size_t i = 1; i < outline.lines.size(); ++i) {
        const SingleLine& loop = outline.lines[i];
        const bool counted = ((loop.kind == 1 || loop.kind == 2) && s->trussAtHoles) ||
                             (loop.kind == 3 && s->trussAtCableBoxes) || (loop.kind == 4 && s->trussAtWaterStops);
        if (!counted || loop.vertices.empty())
            continue;
        float lo = FLT_MAX, hi = -FLT_MAX;
        for (const auto& v : loop.vertices)
            lo = std::min(lo, v.z - b[2]), hi = std::max(hi, v.z - b[2]);
        // The strip is widened by half the truss width and 1 mm, but held near 0.155 from the
        // edges. With a width of 0.08 and W = 2.4, a loop from 1.0 to 1.4 gives 0.959 to 1.441,
        // and one starting at 0.1 gives a lower end of 0.154.
        ranges.push_back({std::max(lo - w / 2, 0.155f) - 0.001f, std::min(hi + w / 2, W - 0.155f) + 0.001f});
    }
    std::sort(ranges.begin(), ranges.end(), [](const Interval& l, const Interval& r) { return l.min < r.min; });
    std::vector<std::pair<float, float>> out;
    for (const Interval& r : mergeIntervals(ranges, 0))
        out.emplace_back(r.min, r.max);
    return out;
}

void subPlate::layoutTcTrusses()
{
    if (!steps.trussesDirty)
        return;
    steps.trussesDirty = 0;
    const auto s = effectivePlateSetting();
    ensureBarGroup(trusses);
    if (!trusses)
        return;
    trusses->clear();
    const auto b = boundsOf(baseOutline);
    const float W = b[3] - b[2];
    std::vector<float> positions;
    // The widths 0.6, 0.9 and 1.2 have fixed positions, matched within 1 mm; other widths take one
    // truss in the middle, and very narrow panels none, their old trusses being already cleared.
    if (std::fabs(W - 0.6f) <= 0.001f)
        positions = {0.3f};
    else if (std::fabs(W - 0.9f) <= 0.001f)
        positions = {0.3f, 0.6f};
    else if (std::fabs(W - 1.2f) <= 0.001f)
        positions = {0.3f, 0.9f};
    else if (W < 0.08099f)
        return;
    else
        positions = {W / 2};
    const float h = (lookupWalkingWidth(s->trussTypeIndex, specNameOf(*s), false) +
                     lookupWalkingChordDiameterB(s->trussTypeIndex, specNameOf(*s), false)) /
                    2;
    const float span = s->tcTrussLeftSpan;
    const std::shared_ptr<MultiLine> solid = computeEditedOutline();
    for (float p : positions) {
        const float z = b[2] + p;
        auto truss = newTruss(*trusses, *s);
        truss->position = Vector3(b[0], 0, z);
        // The line reaches 10 beyond the panel on both sides, so the outer crossings are found
        // wherever the edited outline ends within that reach.
        barSegment[0] = Vector3(b[0] - 10, 0, z);
        barSegment[1] = Vector3(b[1] + 10, 0, z);
        if (solid->lines.empty())
            continue;
        std::array<std::vector<OutlineCrossing>, 3> lists;
        bool all = true;
        // The axis and both sides of the truss are cut with the outer loop, and each must cross it
        // at least twice; otherwise the truss gets no path.
        const std::array<float, 3> shifts{0.0f, h, -h};
        for (size_t k = 0; k < 3; ++k) {
            const Vector3 shift(0, 0, shifts[k]);
            lists[k] = outlineCrossings(solid->lines.front(), barSegment[0] + shift, barSegment[1] + shift);
            std::stable_sort(lists[k].begin(), lists[k].end(),
                             [](const OutlineCrossing& l, const OutlineCrossing& r) { return l.point.x < r.point.x; });
            all = all && lists[k].size() >= 2;
        }
        if (!all)
            continue;
        // The latest start and the earliest end among the three lines bound the run, so slanted
        // edges shorten it until the full width fits. Starts 0, 0.02, 0 and ends 3.3, 3.3, 3.25
        // give 0.02 to 3.25.
        float start = -FLT_MAX, end = FLT_MAX;
        for (const auto& list : lists) {
            start = std::max(start, list.front().point.x);
            end = std::min(end, list.back().point.x);
        }
        // The left span comes off first, then the rest is cut down to whole tenths: 3.23 less a
        // span of 0.05 gives 3.1. The 0.0006 lets a length just under a step still reach it.
        const float length = std::floor((std::fabs(end - start) - span + 0.0006f) / 0.1f) * 0.1f;
        if (length >= kMinTrussRunLength)
            truss->setPathPoints({{Vector3(start + span, 0, z), length}});
    }
    trusses->markRenderDataDirty();
    steps.barsUnderTrussDirty = 1;
    steps.barHeightsDirty = 1;
    steps.edgeGeometryDirty = 1;
    needsRefresh = 1;
    steps.liftingBarsDirty = 1;
}

void subPlate::layoutPrestressedTrusses()
{
    if (recordSteps.load(std::memory_order_relaxed))
        stepLog.emplace_back("layoutPrestressedTrusses");
    if (!steps.trussesDirty)
        return;
    steps.trussesDirty = 0;
    const auto s = effectivePlateSetting();
    const auto b = boundsOf(baseOutline);
    const float W = b[3] - b[2], a = b[2];
    ensureBarGroup(trusses);
    if (!trusses)
        return;
    trusses->clear();
    float extentX = b[1] - b[0];
    std::tie(trussStartMargin, trussEndMargin) = autoTrussMargins(extentX, -1, -1);
    // With integral length the automatic margins apply, otherwise the pipe truss margins. This
    // start and length serve only the trusses for which the line search below finds nothing.
    const float start = s->integralTrussLength ? trussStartMargin : s->pipeTrussMarginNeg;
    const float length = s->integralTrussLength ? (b[1] - b[0]) - trussStartMargin - trussEndMargin
                                                : (b[1] - b[0]) - s->pipeTrussMarginNeg - s->pipeTrussMarginPos;
    std::vector<float> positions;
    // The rows are centred in the width: 1.2 gives 0.35 and 0.85, 1.8 gives 0.4, 0.9 and 1.4, and
    // 2.4 gives 0.4, 0.9, 1.5 and 2.0, all measured from the lower edge.
    if (W < 1.5f)
        positions = {a + (W - 0.5f) / 2, a + (W - 0.5f) / 2 + 0.5f};
    else if (W < 2.1f) {
        const float p = a + (W - 1.0f) / 2;
        positions = {p, p + 0.5f, p + 1.0f};
    } else {
        const float p = a + (W - 1.6f) / 2;
        positions = {p, p + 0.5f, p + 1.1f, p + 1.6f};
    }
    for (float z : positions) {
        auto truss = newTruss(*trusses, *s);
        truss->steelPipe = true;
        truss->pipePitch = s->pipeTrussWaveLength;
        truss->tubeWallThickness = s->pipeWallThickness;
        truss->markDirty();
        truss->position = Vector3(b[0], 0, z);
        // findTrussLineAlongX reads the bar segment, so it must be set for each row before the
        // search.
        barSegment[0] = Vector3(b[0], 0, z);
        barSegment[1] = Vector3(b[0] + (b[1] - b[0]), 0, z);
        std::vector<Vector3> crossings;
        if (findTrussLineAlongX(crossings))
            layoutTrussPathAlongX(*truss, barSegment[0], crossings);
        else if (length >= kMinTrussRunLength)
            truss->setPathPoints({{Vector3(b[0] + start, 0, z), length}});
        dropIfEmpty(*trusses, *truss);
    }
    trusses->markRenderDataDirty();
    steps.liftingBarsDirty = 1;
    steps.barHeightsDirty = 1;
}

}  // namespace zel
