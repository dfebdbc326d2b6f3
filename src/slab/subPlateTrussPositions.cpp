// Where the trusses of a slab panel sit across it: the width-based positions with their moves out
// of blocked zones, the positions on the X bottom bars, and the position rules of the rule-based
// layout.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>

#include "geometry/IntervalLists.h"
#include "geometry/PlaneClassification.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "slab/subPlateTrussLayout.h"

namespace zel {

using VORN::Vector3;

namespace {

// Step of the searches for a free position, in metres.
constexpr float kStep = 0.01f;

// Lower multiple of 5 mm (with a small guard).
float snap(float v) { return std::floor((v + 1e-5f) / 0.005f) * 0.005f; }

// The middle of two positions on the 10 mm grid (the span in whole millimetres halved).
float gridMiddle(float first, float last)
{
    // Rounding to whole millimetres first keeps float noise out of the halving. A span of 1.234
    // gives D = 1234, is cut to 1230 and puts the middle 0.615 after the first position.
    const long D = std::lround(double(last - first) * 1000.0);
    const long half = D % 10 != 0 ? (D / 10 * 10) / 2 : D / 2;
    return first + float(half) * 0.001f;
}

}  // namespace

// ---- blocked zones --------------------------------------------------------------------------------

void BlockedZones::normalise()
{
    // With the zones in order of their lower end, each one needs comparing with the last merged
    // zone only. Zones that merely touch are joined as well.
    std::sort(zones.begin(), zones.end());
    std::vector<std::pair<float, float>> merged;
    for (const auto& z : zones) {
        if (!merged.empty() && z.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, z.second);
        else
            merged.push_back(z);
    }
    zones = std::move(merged);
}

bool BlockedZones::isBlocked(float y) const
{
    // Relies on normalise having run: in sorted, disjoint zones the first one that ends above y
    // decides. The upper end is free, so with [1.0, 1.2) the position 1.0 is blocked and 1.2 is
    // not.
    for (const auto& z : zones)
        if (z.second > y)
            return z.first <= y;
    return false;
}

std::pair<float, bool> BlockedZones::nearestFreeShift(const TrussPosition& x, float up, float down) const
{
    const auto search = [&](float sign, float limit, float& found) {
        // Starts at one step, so a shift of zero is not offered and callers test for a blocked
        // position first. Freedom is tested before the limit, so the first step past the limit can
        // still be returned: a limit of 0.055 can give 0.06.
        for (int k = 1; k < 10000; ++k) {
            const float s = sign * kStep * float(k);
            if (!isBlocked(x.position + s)) {
                found = s;
                return true;
            }
            if (std::fabs(s) > limit)
                return false;
        }
        return false;
    };
    float u = 0, d = 0;
    const bool hasUp = search(1, up, u), hasDown = search(-1, down, d);
    if (hasUp && hasDown)
        return {std::fabs(d) < std::fabs(u) ? d : u, true};
    if (hasUp)
        return {u, true};
    if (hasDown)
        return {d, true};
    return {0, false};
}

namespace {

// Moves the two end trusses out of blocked zones.
struct TrussEndMover {
    // The positions are references into the caller's list and are written in place. Callers must
    // finish with the mover before they insert into that list, as an insertion can invalidate
    // them.
    const BlockedZones& zones;
    TrussPosition& first;
    TrussPosition& last;
    // With +1 the two ends move towards each other, with -1 away from each other.
    float sign;
    int count;

    // Returns -2 when neither end is blocked, -1 when there is no room or no free spot for either,
    // 0 when the ends were handled and the present count still spans them, and 1 when the span now
    // exceeds 0.6 per gap and the caller has to add a truss.
    int moveEndsInward(float limit)
    {
        if (!first.blocked && !last.blocked)
            return -2;
        if (limit <= 0)
            return -1;
        // f and g are the smallest free shifts of the first and last truss on their own, with -1
        // for none found. e is the smallest shift that frees both at once, or 0 if the limit is
        // passed first. The search begins at zero, so an end that is already free gets a shift of
        // 0.
        float f = -1, g = -1, e = 0;
        for (int k = 0;; ++k) {
            e = kStep * float(k);
            if (e > limit + 1e-6f) {
                e = 0;
                break;
            }
            const bool freeF = !zones.isBlocked(first.position + sign * e);
            const bool freeG = !zones.isBlocked(last.position - sign * e);
            if (freeF && f < 0)
                f = e;
            if (freeG && g < 0)
                g = e;
            if (freeF && freeG)
                break;
        }
        if (f < 0 && g < 0)
            return -1;
        // The largest span that count trusses can cover with gaps of 0.6: three trusses reach 1.2.
        const float reach = float(count - 1) * 0.6f;
        const float span = last.position - first.position;
        const int m = e > 0 && 2 * e + span > reach + 1e-5f ? count + 1 : count;
        const int h = span + f + g > reach + 1e-5f ? count + 1 : count;
        // The common shift keeps the row symmetric, so it is preferred as long as it calls for the
        // same number of trusses as the separate shifts. Otherwise each end takes its own smallest
        // shift.
        if (m == h && e > 0) {
            first = {first.position + sign * e, false};
            last = {last.position - sign * e, false};
        } else {
            if (f >= 0)
                first = {first.position + sign * f, false};
            if (g >= 0)
                last = {last.position - sign * g, false};
        }
        return last.position - first.position > reach + 1e-5f ? 1 : 0;
    }
};

// Moves two trusses apart or together out of blocked zones.
void separatePair(const BlockedZones& zones, TrussPosition& A, TrussPosition& B, float limit, float gap, bool mode)
{
    if (!A.blocked && !B.blocked)
        return;
    // First choice is to move both towards each other by the same step, which keeps the pair
    // symmetric. A negative limit skips this and goes straight to the single moves.
    for (int k = 1; kStep * float(k) <= limit + 1e-6f; ++k) {
        const float b = kStep * float(k);
        if (!zones.isBlocked(A.position + b) && !zones.isBlocked(B.position - b)) {
            A = {A.position + b, false};
            B = {B.position - b, false};
            return;
        }
    }
    // A pair more than 0.8 apart is taken to have another truss between them, so half the distance
    // is the gap: 1.1 apart counts as 0.55.
    float d = B.position - A.position;
    if (d > 0.8f)
        d /= 2;
    // gap is the distance from each truss to its outer neighbour. With mode set the limits keep
    // neighbouring gaps from shrinking below 0.3, otherwise they keep them from growing beyond
    // 0.6. For d = 0.5 and gap = 0.4 that allows A 0.2 up and 0.1 down with mode, or 0.2 up and
    // 0.1 down without it.
    if (A.blocked) {
        const auto [shift, found] =
            mode ? zones.nearestFreeShift(A, d - 0.3f, gap - 0.3f) : zones.nearestFreeShift(A, 0.6f - gap, 0.6f - d);
        if (found)
            A = {A.position + shift, false};
    }
    // Measured again because A may just have moved. The limits for B mirror those for A, as its
    // outer neighbour lies above it.
    float l = B.position - A.position;
    if (l > 0.8f)
        l /= 2;
    if (B.blocked) {
        const auto [shift, found] =
            mode ? zones.nearestFreeShift(B, gap - 0.3f, l - 0.3f) : zones.nearestFreeShift(B, 0.6f - l, 0.6f - gap);
        if (found)
            B = {B.position + shift, false};
    }
}

TrussPosition at(const BlockedZones& zones, float y) { return {y, zones.isBlocked(y)}; }

// A blocked middle truss moved within the limits that keep its gaps between 0.3 and 0.6.
void freeMiddle(const BlockedZones& zones, TrussPosition& middle, float below)
{
    if (!middle.blocked)
        return;
    // Takes the gap above to be equal to the one below, so one limit serves both directions. A gap
    // of 0.5 leaves 0.1 up to 0.6, and a gap of 0.4 leaves 0.1 down to 0.3.
    const float gap = middle.position - below;
    const float q = gap >= 0.45f ? 0.6f - gap : gap - 0.3f;
    const auto [shift, found] = zones.nearestFreeShift(middle, q, q);
    if (found)
        middle = {middle.position + shift, false};
}

}  // namespace

// b is the width to cover, measured in z from start.z. The hole zones are appended to the caller's
// list, while out is replaced as a whole. Trusses that could not be freed stay in the result with
// their blocked flag set.
void subPlate::layoutTrussPositions(float b, const Vector3& start, std::vector<std::pair<float, float>>& holeZones,
                                    std::vector<TrussPosition>& out) const
{
    const auto s = effectivePlateSetting();
    const float a = s->trussMarginMax, r = s->trussMarginMin, c = std::min(a, 0.3f);
    const float E = b > 0.9f ? c : 0.2f;
    // Counts the 0.6 gaps needed between the largest margins, rounded up with half a millimetre of
    // grace, plus one truss. With b = 2.4 and a = 0.3 the sum is 2.3995 / 0.6 + 1 = 4.999, so n =
    // 4 and the three gaps are 0.6 each.
    const int n = std::max(1, int((b + 0.5995f - 2 * a) / 0.6f + 1));
    int32_t delta = 0;
    auto [G, H] = splitSpanIntoSpacings(b - 2 * E, n - 1, &delta);
    std::vector<TrussPosition> p;
    // A single truss sits in the middle of the width, otherwise the first one takes the edge
    // margin.
    p.push_back({start.z + (n == 1 ? b / 2 : E), false});
    const int k = n / 2;
    for (int i = 0; i + 1 < n; ++i) {
        if (n > 4 && H > 0.6f) {
            H -= 0.01f;
            G += 0.01f;
        }
        float gap = G;
        // The special spacing H goes to the middle of the row: for n = 6 to the third of five
        // gaps, for n = 5 to the two gaps beside the middle truss.
        if (n > 4) {
            if (i == k - 1 || (n % 2 == 1 && i == k))
                gap = H;
        } else if ((n == 3 || n == 4) && i == 1) {
            gap = H;
        }
        p.push_back({p.back().position + gap, false});
    }
    // The odd millimetres left out of the spacings are put back by moving the upper half of the
    // row, so a single gap in the middle takes them up.
    if (delta != 0)
        for (size_t i = p.size() / 2; i < p.size(); ++i)
            p[i].position += float(delta) * 0.001f;

    BlockedZones zones;
    const MultiLine& outline = activeOutline();
    if (trussesAvoidOpenings()) {
        const auto d = xBarDiameters();
        const float t = std::max(d[0], d[1]) / 2 + s->coverThickness;
        for (size_t i = 1; i < outline.lines.size(); ++i) {
            const SingleLine& loop = outline.lines[i];
            if ((loop.kind == 3 && s->cableBoxMoveTrussType != 1) ||
                ((loop.kind == 1 || loop.kind == 2) && !s->trussAvoidsHoles) ||
                (loop.kind == 4 && !s->trussAvoidsWaterStops) || loop.vertices.empty())
                continue;
            // These trusses run along X, so only the z range of an opening matters. An opening
            // blocks its strip over the whole length of the panel.
            float lo = FLT_MAX, hi = -FLT_MAX;
            for (const auto& v : loop.vertices)
                lo = std::min(lo, v.z), hi = std::max(hi, v.z);
            // The loop grown by the bar clearance t, then by the 40 mm truss margin.
            zones.add(lo - t - 0.04f, hi + t + 0.04f);
            holeZones.emplace_back(lo - t - 0.04f, hi + t + 0.04f);
        }
        std::sort(holeZones.begin(), holeZones.end());
    }
    if (rxBars && bottomLayerMode() == 0) {
        const float dist = s->trussBottomBarRemoveDistance;
        // Each bottom bar blocks two strips, mirrored about its axis at the distance dist. With u
        // = 0.004 and dist = 0.04, w is 0.018 and the strips run from z - 0.044 to z - 0.022 and
        // from z + 0.022 to z + 0.044. These are kept out of holeZones.
        for (const auto& bar : rxBars->copyRebarList(true)) {
            const float z = bar->offset.z, u = bar->radius, w = u + 0.006f + 0.008f;
            zones.add(z - u - dist, z + w - dist);
            zones.add(z - w + dist, z + u + dist);
        }
    }
    if (!zones.zones.empty()) {
        zones.normalise();
        for (TrussPosition& q : p)
            q.blocked = zones.isBlocked(q.position);
        // Measured from the panel's own edge, so that the choice does not depend on where the
        // panel lies in its frame.
        const float sign = std::fabs((p.front().position - start.z) - c) <= 0.001f ? -1.0f : 1.0f;
        // The count is fixed before the branches, which may insert trusses. Rows of more than five
        // only get their blocked flags.
        const size_t N = p.size();
        if (N == 1) {
            if (p[0].blocked) {
                // The truss is at mid-width, so this limit, 50 mm short of the near edge, fits
                // both directions.
                const float limit = (p[0].position - start.z) - 0.05f;
                const auto [shift, found] = zones.nearestFreeShift(p[0], limit, limit);
                if (found)
                    p[0] = {p[0].position + shift, false};
            }
        } else if (N == 2) {
            TrussEndMover mover{zones, p[0], p[1], sign, 2};
            // A result of 1 means that the two ends now lie more than 0.6 apart, so a third truss
            // goes between them.
            if (mover.moveEndsInward(a - r) == 1) {
                const auto [g2, h2] = splitSpanIntoSpacings(p[1].position - p[0].position, 2);
                (void)h2;
                TrussPosition m = at(zones, p[0].position + g2);
                if (m.blocked) {
                    const auto [shift, found] = zones.nearestFreeShift(m, g2 - c, g2 - c);
                    if (found)
                        m = {m.position + shift, false};
                }
                p.insert(p.begin() + 1, m);
            }
        } else if (N == 3) {
            // c equals a unless a exceeds 0.3, so with a margin of up to 0.3 the limit is zero and
            // blocked ends stay where they are.
            TrussEndMover mover{zones, p[0], p[2], sign, 3};
            const int result = mover.moveEndsInward(a - c);
            if (result == 0) {
                // The ends may have moved by different amounts, so the middle is found anew.
                p[1] = at(zones, gridMiddle(p[0].position, p[2].position));
            } else if (result == 1) {
                // Three gaps need two inner trusses. The first replaces the old middle one and the
                // second is inserted before the last.
                const auto [G3, H3] = splitSpanIntoSpacings(p[2].position - p[0].position, 3);
                TrussPosition x = at(zones, p[0].position + G3), y = at(zones, p[0].position + G3 + H3);
                separatePair(zones, x, y, (H3 - 0.3f) / 2, G3, true);
                p[1] = x;
                p.insert(p.begin() + 2, y);
            }
            freeMiddle(zones, p[1], p[0].position);
        } else if (N == 4) {
            TrussEndMover mover{zones, p[0], p[3], sign, 4};
            const int result = mover.moveEndsInward(a - r);
            // Read after the ends have moved, since all inner positions below are derived from the
            // new span.
            const float first = p[0].position, L = p[3].position - p[0].position;
            if (result < 1) {
                const auto [G3, H3] = splitSpanIntoSpacings(L, 3);
                TrussPosition x = at(zones, first + G3), y = at(zones, first + G3 + H3);
                // From a span of 1.5 the inner pair is first freed while watching the 0.6 limit.
                // If one of them is still blocked, the row is rebuilt with five trusses.
                if (L - 1.2f >= 0.3f) {
                    separatePair(zones, x, y, 0.6f - G3, G3, false);
                    if (x.blocked || y.blocked) {
                        const auto [G4, H4] = splitSpanIntoSpacings(L, 4);
                        TrussPosition t1 = at(zones, first + G4), t3 = at(zones, first + G4 + 2 * H4);
                        separatePair(zones, t1, t3, 0.6f - G3, G3, true);
                        TrussPosition t2 = at(zones, gridMiddle(t1.position, t3.position));
                        freeMiddle(zones, t2, t1.position);
                        p = {p[0], t1, t2, t3, p[3]};
                    } else {
                        p[1] = x, p[2] = y;
                    }
                } else if (L - 0.3f >= 0.6000000238418579f) {
                    separatePair(zones, x, y, (H3 - 0.3f) / 2, G3, H3 < 0.45f);
                    p[1] = x, p[2] = y;
                }
            } else {
                // The ends are now more than 1.8 apart, which three gaps of 0.6 cannot cover, so
                // the row gets four gaps.
                const auto [G4, H4] = splitSpanIntoSpacings(L, 4);
                TrussPosition t1 = at(zones, first + G4), t2 = at(zones, first + G4 + H4),
                              t3 = at(zones, first + G4 + 2 * H4);
                if (t1.blocked || t3.blocked) {
                    separatePair(zones, t1, t3, 0.6f - G4, G4, true);
                    // The middle truss follows the pair, as its old place may no longer be
                    // central. It is freed last because its limit depends on the gap to t1.
                    t2 = at(zones, gridMiddle(t1.position, t3.position));
                }
                freeMiddle(zones, t2, t1.position);
                p = {p[0], t1, t2, t3, p[3]};
            }
        } else if (N == 5) {
            TrussEndMover mover{zones, p[0], p[4], sign, 5};
            // With five trusses only the ends are moved, and the result is not used to add
            // another.
            mover.moveEndsInward(a - r);
        }
    }
    out = std::move(p);
}

// ---- trusses on the bottom bars -------------------------------------------------------------------

namespace {

struct BarTrussPicker {
    // Must be in ascending order: the picker looks at the next bar to decide whether the current
    // one is the farthest in reach.
    std::vector<float> bars;
    // o is the largest gap between chosen bars, and s and e are the edges of the panel in z.
    float o = 0.6f, marginMax = 0.3f, marginMin = 0.15f, s = 0, e = 0;

    // Walks from bar k towards one edge and picks the farthest bar within o of the last pick. With
    // bars 0.25 apart, o = 0.6 and a pick at 2.0, the bar at 1.5 is next because 1.25 is 0.75
    // away. The outermost bars serve for looking ahead and are not picked by the walk.
    void pickFrom(int k, std::vector<float>& out, bool up, bool withStart) const
    {
        const int N = int(bars.size());
        int c = k;
        if (!up) {
            for (int n = k - 1; n >= 1; --n) {
                // This bar is too close to the edge. If the last pick is still marginMax or more
                // away from that edge, a truss is set at the least margin, off the bars, to close
                // the row.
                if (marginMin > bars[n] - s) {
                    if (bars[c] - s >= marginMax - 1e-4f)
                        out.push_back(s + marginMin);
                    break;
                }
                // A bar within marginMax of the edge is taken even if the next one would be in
                // reach, since it can already serve as the end truss.
                if (bars[c] - bars[n] <= o && (bars[c] - bars[n - 1] > o - 1e-4f || bars[n] - s <= marginMax + 1e-4f)) {
                    out.push_back(bars[n]);
                    c = n;
                }
            }
        } else {
            for (int i = k + 1; i < N - 1; ++i) {
                if (marginMin + 1e-4f >= e - bars[i]) {
                    if (e - bars[c] >= marginMax - 1e-4f)
                        out.push_back(e - marginMin);
                    break;
                }
                if (bars[i] - bars[c] <= o && (bars[i + 1] - bars[c] > o - 1e-4f || e - bars[i] <= marginMax + 1e-4f)) {
                    out.push_back(bars[i]);
                    c = i;
                }
            }
        }
        // The starting bar is added on request only, so two walks from the same bar do not add it
        // twice. It is clamped to the least margin at both edges.
        if (withStart && k >= 0 && k < N)
            out.push_back(std::min(e - marginMin, std::max(bars[k], s + marginMin)));
    }
};

}  // namespace

// True means that a position conflicts with the outline or a hole zone. False can also mean that
// there were too few bars, in which case out is untouched. Without rxBars the positions already in
// out are only checked.
bool subPlate::layoutTrussesOnBars(float length, const Vector3& start, const Vector3& end,
                                   const std::vector<std::pair<float, float>>& holeZones,
                                   std::vector<TrussPosition>& out) const
{
    const auto s = effectivePlateSetting();
    if (rxBars) {
        BarTrussPicker picker;
        for (const auto& bar : rxBars->copyRebarList(false))
            picker.bars.push_back(bar->offset.z);
        if (picker.bars.empty())
            return false;
        picker.o = s->auxLengthA;
        picker.marginMax = s->trussMarginMax;
        picker.marginMin = s->trussMarginMin;
        picker.s = start.z;
        picker.e = end.z;
        auto& bars = picker.bars;
        if (bars.front() < start.z || bars.back() > end.z)
            bars.erase(std::remove_if(bars.begin(), bars.end(), [&](float z) { return z < start.z || z > end.z; }),
                       bars.end());
        // The walks leave out the two outermost bars, so at least one more is needed.
        if (bars.size() < 3)
            return false;
        std::vector<float> result;
        const float o = picker.o;
        // Up to a width of 0.6 one truss in the middle is enough, whether or not a bar lies there.
        if (end.z - start.z <= 0.6000999999974738f) {
            result = {(start.z + end.z) / 2};
        } else {
            const int N = int(bars.size()), m = N / 2;
            // An odd number of bars allows two layouts: C starts on the middle bar, B on a pair
            // around it. The one with fewer trusses is used, and B on a tie.
            if (N % 2 == 1) {
                std::vector<float> C, B;
                picker.pickFrom(m, C, false, true);
                picker.pickFrom(m, C, true, false);
                int i = m - 1, j = m + 1;
                if (m >= 2)
                    while (true) {
                        // Widens the pair by one bar on each side until it is about o apart, the
                        // next pair would be too wide, or the bars run out. The index tests come
                        // first because bars[i - 1] and bars[j + 1] are read next.
                        if (j >= N - 1 || bars[j] - bars[i] >= o - 1e-4f)
                            break;
                        if (bars[j + 1] - bars[i - 1] > o + 1e-4f)
                            break;
                        --i, ++j;
                        if (i < 1)
                            break;
                    }
                picker.pickFrom(i, B, false, true);
                picker.pickFrom(j, B, true, true);
                if (C.empty() || B.empty())
                    return false;
                result = C.size() < B.size() ? C : B;
            } else {
                // With an even number the two middle bars are the natural centre, so there is just
                // this one layout. The pair widens as above.
                int i = m - 1, j = m;
                while (i > 0 && j < N - 1) {
                    if (bars[j] - bars[i] >= o - 1e-4f)
                        break;
                    if (bars[j + 1] - bars[i - 1] > o + 1e-4f)
                        break;
                    --i, ++j;
                }
                picker.pickFrom(i, result, false, true);
                picker.pickFrom(j, result, true, true);
            }
            // The walks collect positions outwards from the centre and add the starting bar last,
            // so the list is out of order until here.
            std::sort(result.begin(), result.end());
        }
        out.clear();
        for (float z : result)
            out.push_back({z, false});
    }
    const MultiLine& outline = activeOutline();
    // Tests four lines, 30 and 60 mm to either side of each truss, against the outer outline. They
    // stop 10 mm short at both ends so that the edges the truss ends at do not count as crossings.
    if (!outline.lines.empty())
        for (const TrussPosition& p : out)
            for (float d : {-0.06f, -0.03f, 0.03f, 0.06f})
                if (countSegmentCrossings(outline.lines.front(), Vector3(start.x + 0.01f, 0, p.position + d),
                                          Vector3(start.x + length - 0.01f, 0, p.position + d)) != 0)
                    return true;
    BlockedZones zones;
    // isBlocked needs merged zones, and the list passed in may overlap, so a copy is normalised.
    zones.zones = holeZones;
    zones.normalise();
    for (const TrussPosition& p : out)
        if (zones.isBlocked(p.position))
            return true;
    return false;
}

// ---- position rules of the rule-based layout --------------------------------------------------------

std::vector<float> trussRuleEvenSpacing(float w, float m)
{
    std::vector<float> p{m, w - m};
    // f is the width between the two end trusses, and 2 * m is the largest spacing allowed. If f
    // fits in one spacing, the ends suffice.
    const float f = w - 2 * m;
    if (2 * m >= f)
        return p;
    if (f <= 1.2f) {
        const float g = f, h = g / 2;
        // One middle truss, placed so that the second gap is a multiple of 5 mm: w = 1.613 and m =
        // 0.3 give f = 1.013, gaps of 0.508 and 0.505. If the first gap would exceed 2 * m, the
        // exact middle is used.
        p.insert(p.begin() + 1, g - snap(h) > 2 * m ? m + h : m + g - snap(h));
        return p;
    }
    const int n = int(std::ceil(f / (2 * m) - 1e-6f));
    const float s = snap(f / float(n));
    // What rounding down to 5 mm leaves over. For w = 2.613 and m = 0.3, f is 2.013, n is 4, s is
    // 0.5 and r is 0.013.
    const float r = f - float(n) * s;
    std::vector<float> spacings(size_t(n), s);
    // A rest below 5 mm goes into one middle spacing, provided that this stays within 2 * m.
    if (r < 0.005f && s <= 2 * m - 0.005f) {
        spacings[size_t(std::max(0, n / 2 - 1))] += r;
    } else {
        // Spacings from the middle outwards, 2, 1, 3, 0, 4 for n = 5, so that the enlarged ones
        // gather in the centre.
        std::vector<int> order;
        if (n % 2 == 1) {
            order.push_back(n / 2);
            for (int k = 1; n / 2 - k >= 0; ++k) {
                order.push_back(n / 2 - k);
                order.push_back(n / 2 + k);
            }
        } else {
            for (int k = 0; n / 2 - 1 - k >= 0; ++k) {
                order.push_back(n / 2 - 1 - k);
                order.push_back(n / 2 + k);
            }
        }
        float rest = r;
        // Hands out 5 mm at a time in that order, with the last piece smaller. The rest of 0.013
        // over four spacings gives 0.503, 0.505, 0.505 and 0.5.
        for (size_t i = 0; rest > 1e-7f && i < 100000; ++i) {
            const float step = rest < 0.005f + 1e-6f ? rest : 0.005f;
            spacings[size_t(order[i % order.size()])] += step;
            rest -= step;
        }
    }
    float at = m;
    // The last spacing is not added up, because the end truss is already in the list at w - m.
    for (int i = 0; i + 1 < n; ++i) {
        at += spacings[size_t(i)];
        p.insert(p.end() - 1, at);
    }
    return p;
}

namespace {

using Ranges = std::vector<std::pair<float, float>>;

IntervalList toList(const Ranges& r)
{
    IntervalList l;
    for (const auto& x : r)
        l.push_back({x.first, x.second});
    return l;
}

Ranges fromList(const IntervalList& l)
{
    Ranges r;
    for (const auto& x : l)
        r.emplace_back(x.min, x.max);
    return r;
}

Ranges intersectWithin(const Ranges& a, const Ranges& b)
{
    return fromList(intersectIntervalListsWithin(toList(a), toList(b), 1e-4f));
}

Ranges mirrored(const Ranges& r, float w)
{
    // Reading backwards and swapping the ends keeps the list ascending. For w = 2 the range 1.7 to
    // 1.85 becomes 0.15 to 0.3, so ranges at the far end can be compared with those at the near
    // end.
    Ranges m;
    for (auto it = r.rbegin(); it != r.rend(); ++it)
        m.emplace_back(w - it->second, w - it->first);
    return m;
}

bool inRanges(const Ranges& r, float x, float widen)
{
    for (const auto& q : r)
        if (x >= q.first - widen && x <= q.second + widen)
            return true;
    return false;
}

// The end pair of a range list: the highest 5 mm point inside it.
std::pair<float, float> pairRule(const Ranges& r, float w)
{
    // The list must not be empty. For one range from 0.15 to 0.283 the result is 0.28 and its
    // mirror image w - 0.28. If no 5 mm point fits, the upper end itself is used.
    const float upper = r.back().second;
    float x = upper;
    for (float e = snap(upper); e >= r.front().first; e -= 0.005f)
        if (inRanges(r, e - 1e-5f, 1e-4f)) {
            x = e;
            break;
        }
    return {x, w - x};
}

// Returns the summed deviation of the spacings from their mean, where lower is better. factor
// drops by 0.05 for each mirrored pair that agrees within 5 mm: 0.5, 0.4, 0.5 give a deviation of
// 0.133 and a factor of 0.95.
float spreadScore(const std::vector<float>& p, float& factor)
{
    std::vector<float> sp;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        sp.push_back(p[i + 1] - p[i]);
    float mean = 0;
    for (float v : sp)
        mean += v;
    mean /= float(std::max<size_t>(1, sp.size()));
    float dev = 0;
    for (float v : sp)
        dev += std::fabs(v - mean);
    factor = 1;
    for (size_t i = 0; i < sp.size() / 2; ++i)
        if (std::fabs(sp[i] - sp[sp.size() - 1 - i]) <= 0.005f)
            factor -= 0.05f;
    return dev;
}

}  // namespace

std::vector<float> trussRuleWithRanges(float w, const Ranges& R, float u, float t, bool fixedEnd)
{
    // A width of up to two largest margins takes one truss in the middle, without a look at the
    // ranges.
    if (w <= 2 * t)
        return {w / 2};
    const Ranges F = intersectWithin({{u, t}}, R);
    const Ranges L = intersectWithin({{w - t, w - u}}, R);
    std::pair<float, float> ends;
    if (!F.empty() && !L.empty()) {
        // Mirrors the far range onto the near end. An overlap of the two gives a pair with equal
        // margins that is allowed at both ends.
        const Ranges Lm = mirrored(L, w);
        const Ranges I = intersectWithin(F, Lm);
        if (!I.empty())
            ends = pairRule(I, w);
        else if (!fixedEnd)
            ends = {snap(F.front().second), w - snap(Lm.front().second)};
        else
            ends = pairRule(F, w);
    } else if (!F.empty()) {
        // Just one end has an allowed range, so the other takes the mirrored position without
        // being checked against R.
        ends = pairRule(F, w);
    } else if (!L.empty()) {
        ends = pairRule(mirrored(L, w), w);
    } else {
        ends = pairRule({{u, t}}, w);
    }
    const float first = ends.first, last = ends.second;
    // The small deduction keeps a span that is an exact multiple from gaining a truss. Ends at 0.3
    // and 2.1 with t = 0.3 give k = 3 and inner trusses near 0.9 and 1.5.
    const float I = last - first - 1e-5f;
    const int k = std::max(1, int(std::ceil(I / (2 * t))));
    std::vector<float> p{first};
    for (int i = 1; i < k; ++i)
        p.push_back(first + I * float(i) / float(k));
    p.push_back(last);

    // Inner trusses that have been moved at least once. The two ends stay fixed from here on.
    std::set<int> moved;
    for (int pass = 0; pass < 20; ++pass) {
        bool any = false;
        std::vector<int> order;
        // Works from both ends towards the middle: 1, 4, 2, 3 for k = 5.
        for (int a = 1, b = k - 1; a <= b; ++a, --b) {
            order.push_back(a);
            if (b != a)
                order.push_back(b);
        }
        for (int idx : order) {
            const float prev = p[size_t(idx - 1)], next = p[size_t(idx + 1)], here = p[size_t(idx)];
            std::vector<float> candidates;
            // The window keeps the gaps to both neighbours between 0.3 and 0.6. The extra half
            // millimetre makes up for float error in the repeated addition of 0.005.
            const float hi = std::min(next - 0.3f, prev + 0.6f) + 0.0005f;
            for (float g = std::max(next - 0.6f, prev + 0.3f); g <= hi; g += 0.005f)
                candidates.push_back(snap(g));
            // Nearest first, and the lower one on a tie. The first move below depends on this
            // order.
            std::stable_sort(candidates.begin(), candidates.end(), [&](float l, float r) {
                const float dl = std::fabs(l - here), dr = std::fabs(r - here);
                return dl < dr || (dl == dr && l < r);
            });
            // A move has to improve the score by more than this, which stops trusses from swapping
            // between places of equal value.
            float best = -1e-4f;
            bool taken = false;
            float target = here;
            float fa = 1;
            const float da = spreadScore(p, fa);
            for (float cand : candidates) {
                // A truss with no candidate inside R stays where it is, so the result can hold
                // positions outside the ranges.
                if (!inRanges(R, cand, 1e-4f))
                    continue;
                std::vector<float> q = p;
                q[size_t(idx)] = cand;
                float score;
                bool wide = false;
                for (size_t i = 0; i + 1 < q.size(); ++i)
                    wide = wide || q[i + 1] - q[i] > 0.600499f;
                // The score ranks a layout with a gap over 0.6 behind all others, and fresh
                // refuses it too.
                if (wide) {
                    score = 100000;
                } else {
                    float fb = 1;
                    const float db = spreadScore(q, fb);
                    score = db * fb - da * fa;
                }
                // In the first three passes a truss that has not moved yet takes its nearest
                // allowed candidate even if the score gets worse, which brings it into the ranges.
                // Entering it in moved ends this at once, so later candidates must beat that
                // score.
                const bool fresh = pass <= 2 && !moved.count(idx) && score < 10000;
                if (score < best || fresh) {
                    best = score;
                    moved.insert(idx);
                    target = cand;
                    taken = true;
                }
            }
            if (taken) {
                p[size_t(idx)] = target;
                any = true;
            }
        }
        // A pass without a move would repeat itself, so the search ends there, or after 20 passes.
        if (!any)
            break;
    }
    return p;
}

}  // namespace zel
