/*
 * Computes plan positions for column reinforcement and fittings: matched bars of two storeys, hoop
 * levels, hoop groups, lifting rings, face inserts and grout pipe routes. The functions don't call
 * one another for these results and keep no state between calls; each takes its input by value or
 * const reference and returns a fresh result. Plan coordinates are x and z, with y as height,
 * centred on the column axis for the rings, inserts and pipes. Faces are given as bits: 1 is the
 * negative x face, 4 the positive x face, 8 the negative z face and 2 the positive z face. Pipe
 * routing is the longest path: choose faces, send the front row straight out, build exit slots
 * between sleeves, share the slots among the inner sleeves, then turn the choices into points.
 */
#include "column/ColumnBarLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "column/Column2.h"
#include "geometry/IntervalLists.h"

namespace zel {

namespace {

float planDistance(const ColumnBarItem& a, const ColumnBarItem& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

// Layers are matched by index only, so layers beyond the shorter list give no records, and neither
// does an index where one side is empty. Within a layer, the side with fewer bars chooses partners
// from the other side, and bars left over on the larger side are reported with zeros for the
// missing half.
std::vector<BarPairRecord> pairBarLayers(std::vector<ColumnBarLayer> upper, const std::vector<ColumnBarLayer>& lower)
{
    std::vector<BarPairRecord> result;
    bool anyUpper = false;
    for (const auto& layer : upper) anyUpper = anyUpper || !layer.empty();
    if (!anyUpper || lower.empty()) return result;
    const size_t layers = std::min(upper.size(), lower.size());
    // Every bar of both sides gives at most one record.
    size_t records = 0;
    for (size_t i = 0; i < layers; ++i) records += upper[i].size() + lower[i].size();
    result.reserve(records);
    for (size_t i = 0; i < layers; ++i) {
        if (upper[i].empty() || lower[i].empty()) continue;
        // The upper layers are this call's own copy: each is taken once.
        ColumnBarLayer A = std::move(upper[i]);
        // A real copy is needed because the matching below sets radius to 0 on used bars, which
        // must not reach the caller's list.
        ColumnBarLayer B = lower[i];
        // The offsets between the two first bars and between the two last bars show which way the
        // layers are shifted. They only decide ties: flagZ picks z or x as the primary coordinate,
        // and the two Up flags say whether the larger coordinate wins.
        const float h = std::fabs(A.front().x - B.front().x), o = std::fabs(A.front().z - B.front().z);
        const float m = std::fabs(A.back().x - B.back().x), l = std::fabs(A.back().z - B.back().z);
        const bool flagX = h <= m;
        const bool flagZ = std::min(l, o) >= std::min(h, m);
        const bool flagC = l >= o;
        // On equal counts the lower layer becomes S, the side that chooses.
        const bool sIsUpper = A.size() < B.size();
        ColumnBarLayer& S = sIsUpper ? A : B;
        ColumnBarLayer& T = sIsUpper ? B : A;
        const bool primaryUp = flagZ ? !flagC : !flagX;
        const bool secondaryUp = flagZ ? !flagX : !flagC;
        for (ColumnBarItem& item : S) {
            item.candidates.clear();
            item.candidates.reserve(T.size());
            for (size_t j = 0; j < T.size(); ++j)
                item.candidates.emplace_back(static_cast<int32_t>(j), planDistance(item, T[j]));
            // Preferred candidate last: larger distances first; near-equal distances by the
            // primary coordinate of the other bar, then by the secondary one.
            auto before = [&](const std::pair<int32_t, float>& p, const std::pair<int32_t, float>& q) {
                if (std::fabs(p.second - q.second) > 0.01f) return p.second > q.second;
                const ColumnBarItem& tp = T[static_cast<size_t>(p.first)];
                const ColumnBarItem& tq = T[static_cast<size_t>(q.first)];
                const float pp = flagZ ? tp.z : tp.x, pq = flagZ ? tq.z : tq.x;
                // The preferred candidate sits at the back, so ascending order here makes the
                // larger coordinate the preferred one.
                if (std::fabs(pp - pq) > 0.02f) return primaryUp ? pp < pq : pp > pq;
                const float sp = flagZ ? tp.x : tp.z, sq = flagZ ? tq.x : tq.z;
                if (sp == sq) return false;
                return secondaryUp ? sp < sq : sp > sq;
            };
            std::stable_sort(item.candidates.begin(), item.candidates.end(), before);
        }
        // Resolves conflicts where two bars of S prefer the same bar of T. Each round removes one
        // candidate from one bar and starts again, since that bar's best distance has changed and
        // the sort order with it. A list is never cut below one entry, so the rounds must end.
        if (T.size() > 1) {
            for (;;) {
                std::stable_sort(S.begin(), S.end(), [](const ColumnBarItem& p, const ColumnBarItem& q) {
                    const float dp = p.candidates.empty() ? std::numeric_limits<float>::max() : p.candidates.back().second;
                    const float dq = q.candidates.empty() ? std::numeric_limits<float>::max() : q.candidates.back().second;
                    return dp < dq;
                });
                bool changed = false;
                for (size_t s = 0; s < S.size() && !changed; ++s) {
                    if (S[s].candidates.size() < 2) continue;
                    for (size_t t = s + 1; t < S.size(); ++t) {
                        if (S[t].candidates.size() < 2) continue;
                        if (S[t].candidates.back().first != S[s].candidates.back().first) continue;
                        const auto& cs = S[s].candidates;
                        const auto& ct = S[t].candidates;
                        const float sFirst = cs.back().second, sSecond = cs[cs.size() - 2].second;
                        const float tFirst = ct.back().second, tSecond = ct[ct.size() - 2].second;
                        // Compares the total distance if t gives way with the total if s gives
                        // way, and drops the shared partner from the cheaper one to move. With s
                        // at 10 then 14 and t at 12 then 20, t moving costs 20 + 10 = 30 and s
                        // moving costs 14 + 12 = 26, so s moves.
                        if (tSecond + sFirst > sSecond + tFirst)
                            S[s].candidates.pop_back();
                        else
                            S[t].candidates.pop_back();
                        changed = true;
                        break;
                    }
                }
                if (!changed) break;
            }
        }
        for (const ColumnBarItem& item : S) {
            // Walks from the preferred candidate at the back towards the worse ones until a free
            // partner turns up. Radius 0 marks a bar of T as taken, so a bar that arrives with
            // radius 0 is neither matched nor reported as left over.
            for (auto c = item.candidates.rbegin(); c != item.candidates.rend(); ++c) {
                ColumnBarItem& partner = T[static_cast<size_t>(c->first)];
                if (partner.radius == 0) continue;
                // Records hold the lower bar first whichever side did the choosing, so the roles
                // are swapped back here.
                const ColumnBarItem& low = sIsUpper ? partner : item;
                const ColumnBarItem& up = sIsUpper ? item : partner;
                result.push_back({low.radius, low.x, low.z, up.radius, up.x, up.z});
                partner.radius = 0;
                break;
            }
        }
        for (const ColumnBarItem& item : T) {
            if (item.radius == 0) continue;
            if (sIsUpper)
                result.push_back({item.radius, item.x, item.z, 0, 0, 0});
            else
                result.push_back({0, 0, 0, item.radius, item.x, item.z});
        }
    }
    return result;
}

// ---- hoops ---------------------------------------------------------------------------------

std::vector<float> hoopLevels(float a, float b, float s1, float s2, float Db, float Dt)
{
    if (std::fabs(s1 - s2) <= 1.1920929e-7f) return distributeBarPositions(a, b, s2, 0, 0);
    const float l = Db + Dt;
    if (l + 0.0001f >= b - a) return distributeBarPositions(a, b, s1, 0, 0);
    const float c = std::min(b, a + Db);
    std::vector<float> levels = distributeBarPositions(a, c, s1, 0, 0);
    const float d = std::max(a, b - Dt);
    const std::vector<float> top = distributeBarPositions(d, b, s1, 0, 0);
    // The middle run is laid only if the space between the zones is larger than about one s2. For
    // a = 0, b = 3, both zones 0.5 and s2 = 0.2, it covers 0.5 to 2.5; with b = 1.1 the remaining
    // 0.1 is too short and only the zones are filled.
    if ((b - a) + 0.0001f > l + s2) {
        const std::vector<float> middle = distributeBarPositions(c, d, s2, 0, 0);
        // The first and last middle positions are left out because the end zones were distributed
        // up to the same limits c and d. Fewer than three positions leave nothing in between to
        // add.
        if (middle.size() >= 3) levels.insert(levels.end(), middle.begin() + 1, middle.end() - 1);
    }
    levels.insert(levels.end(), top.begin(), top.end());
    return levels;
}

namespace {

bool boxesOverlap(const HoopLoopBox& a, const HoopLoopBox& b)
{
    // The comparisons are strict, so boxes that merely touch count as overlapping.
    return !(a.minX > b.maxX || b.minX > a.maxX || a.minZ > b.maxZ || b.minZ > a.maxZ);
}

}  // namespace

// Orders loops by the x of their box centres. When the centres agree within 0.01 on both axes, the
// box reaching further towards negative x comes first, which for concentric boxes is the wider
// one; near-equal minX falls back to minZ.
bool compareHoopShapes(const HoopLoop& a, const HoopLoop& b)
{
    const HoopLoopBox ba = hoopLoopPlanBox(a), bb = hoopLoopPlanBox(b);
    const float ax = (ba.minX + ba.maxX) / 2, az = (ba.minZ + ba.maxZ) / 2;
    const float bx = (bb.minX + bb.maxX) / 2, bz = (bb.minZ + bb.maxZ) / 2;
    if (std::fabs(ax - bx) >= 0.01f || std::fabs(az - bz) >= 0.01f) return ax < bx;
    if (std::fabs(ba.minX - bb.minX) > 0.01f) return ba.minX < bb.minX;
    return ba.minZ < bb.minZ;
}

// Builds groups greedily: the first remaining loop starts a group, and each later loop joins if
// its box clears the boxes already in it. Clashing loops wait for the next round in their old
// order. Every round removes at least the front loop, so the work ends.
std::vector<std::vector<HoopLoop>> groupNonOverlappingShapes(const std::vector<HoopLoop>& loops)
{
    std::vector<HoopLoop> remaining = loops;
    std::vector<std::vector<HoopLoop>> groups;
    while (!remaining.empty()) {
        std::vector<HoopLoop> group;
        std::vector<HoopLoopBox> boxes;
        HoopLoop first = std::move(remaining.front());
        remaining.erase(remaining.begin());
        if (first.size() >= 2) group.push_back(std::move(first));  // no box: an empty group
        for (const HoopLoop& g : group) boxes.push_back(hoopLoopPlanBox(g));
        std::vector<HoopLoop> later;
        for (HoopLoop& loop : remaining) {
            const HoopLoopBox box = hoopLoopPlanBox(loop);
            if (!box.loop) continue;  // no box: dropped
            const bool clash = std::any_of(boxes.begin(), boxes.end(), [&](const HoopLoopBox& b) { return boxesOverlap(b, box); });
            if (clash) {
                later.push_back(std::move(loop));
            } else {
                group.push_back(std::move(loop));
                boxes.push_back(hoopLoopPlanBox(group.back()));
            }
        }
        remaining = std::move(later);
        groups.push_back(std::move(group));
    }
    if (groups.empty()) return groups;
    // Measures the group's first loop, which is still the first one to have joined, because
    // sorting happens only after the choice below. The -1 ranks an empty group below any real box
    // of equal group size.
    auto diagonal = [](const std::vector<HoopLoop>& g) {
        if (g.empty()) return -1.0f;
        const HoopLoopBox b = hoopLoopPlanBox(g.front());
        return std::hypot(b.maxX - b.minX, b.maxZ - b.minZ);
    };
    size_t best = 0;
    for (size_t i = 1; i < groups.size(); ++i) {
        // The group with the fewest loops goes to the front, ties going to the larger diagonal.
        // With sizes 3, 1, 1 and diagonals 0.5 and 0.8 for the last two, the third group moves to
        // index 0 and the first takes its place at index 2.
        if (groups[i].size() < groups[best].size()
            || (groups[i].size() == groups[best].size() && diagonal(groups[i]) > diagonal(groups[best])))
            best = i;
    }
    std::swap(groups[0], groups[best]);
    // Starts at 1, so the chosen front group keeps its joining order.
    for (size_t i = 1; i < groups.size(); ++i) std::stable_sort(groups[i].begin(), groups[i].end(), compareHoopShapes);
    return groups;
}

// ---- lifting rings and inserts -------------------------------------------------------------

std::pair<std::vector<std::pair<float, float>>, std::vector<std::pair<float, float>>> liftingRingPositions(
    int32_t n, float W, float D, float m)
{
    std::vector<std::pair<float, float>> A, B;
    if (n <= 0) return {A, B};
    if (n == 1) {
        A.emplace_back(0.0f, 0.0f);
        return {A, B};
    }
    const float hx = W / 2, hz = D / 2;
    const bool longX = hx > hz;
    auto onLong = [&](float v) { return longX ? std::make_pair(v, 0.0f) : std::make_pair(0.0f, v); };
    auto onShort = [&](float v) { return longX ? std::make_pair(0.0f, v) : std::make_pair(v, 0.0f); };
    // The ring sits m inside the edge, and q is negative while m is below the half size. With W =
    // 0.6, D = 0.4 and m = 0.1, q is -0.2, giving x = -0.2 and 0.2; for four rings q2 is -0.1,
    // giving z = -0.1 and 0.1.
    const float q = m - (longX ? hx : hz);
    A.push_back(onLong(q));
    if (n == 3) A.emplace_back(0.0f, 0.0f);
    A.push_back(onLong(-q));
    if (n == 4) {
        const float q2 = m - (longX ? hz : hx);
        B.push_back(onShort(q2));
        B.push_back(onShort(-q2));
    }
    return {A, B};
}

// Only the four face bits count, so higher bits are ignored and a mask of -1 gives 4.
int32_t faceBitCount(int32_t mask)
{
    int32_t c = 0;
    for (int32_t bit : {1, 2, 4, 8}) c += (mask & bit) ? 1 : 0;
    return c;
}

// Gives one line per selected face, height and position, in that nesting order. Each line runs
// from just outside the face to depth t inwards.
std::vector<InsertLine> faceInsertLines(int32_t n, int32_t mask, float s, const std::vector<float>& heights, float t,
                                        float W, float D, bool circular)
{
    std::vector<InsertLine> lines;
    if (n <= 0 || faceBitCount(mask) == 0) return lines;
    const float e = W / 2 + 0.0001f, f = D / 2 + 0.0001f;
    for (int32_t face : {1, 2, 4, 8}) {
        if (!(mask & face)) continue;
        const bool xFace = face == 1 || face == 4;
        const bool negative = face == 1 || face == 8;
        const float h = (xFace ? e : f) * (negative ? -1.0f : 1.0f);
        const float l = negative ? -(std::fabs(h) - t) : h - t;
        const float L = xFace ? D : W;
        std::vector<float> positions;
        // A single insert goes to the middle of the face; this case also keeps the step below from
        // dividing by zero.
        if (n == 1) {
            positions.push_back(0);
        } else {
            // Positions run from margin s at one edge to margin s at the other. For L = 0.6, s =
            // 0.1 and n = 3 the step is 0.4 / 2 = 0.2, giving -0.2, 0 and 0.2.
            const float step = (L - 2 * s) / static_cast<float>(n - 1);
            for (int32_t k = 0; k < n; ++k) positions.push_back(s - L / 2 + step * static_cast<float>(k));
        }
        for (float y : heights) {
            for (float p : positions) {
                float u = h, v = l;
                if (circular && std::fabs(p) > 0.001f) {
                    // On a round column the surface falls back from the flat face line as p grows.
                    // With h = 0.5 and p = 0.3 the arc lies at 0.4, so both ends move in by 0.1
                    // and the depth t is kept. The max stops a negative square root when p exceeds
                    // the radius.
                    const float i = std::fabs(h) - std::sqrt(std::max(0.0f, h * h - p * p));
                    if (negative) {
                        u = h + i;
                        v = l + i;
                    } else {
                        u = h - i;
                        v = l - i;
                    }
                }
                auto at = [&](float across) {
                    return xFace ? VORN::Vector3(across, y, p) : VORN::Vector3(p, y, across);
                };
                lines.push_back({at(u), at(v)});
            }
        }
    }
    return lines;
}

// ---- grout pipes ---------------------------------------------------------------------------

namespace {

// One column face in plan: a line on which the coordinate across the face stays at fixed.
struct FaceLine {
    float low = 0, high = 0, fixed = 0;
    int32_t bit = 0;
    bool alongX = false;  // faces 2 and 8 run along x
};

// Working state of one sleeve while it is being routed, kept at the same index as the input sleeve
// and its output route.
struct SleeveWork {
    float x = 0, z = 0;
    // Nearest face bit of all four, with the second nearest added when it is almost as close; it
    // ignores which faces are allowed.
    int32_t nearestMask = 0;
    std::vector<std::pair<int32_t, float>> candidates;  // face bit, distance
    // -1 means not routed, 0 means straight out from the front row, and 1 or more is the order of
    // assignment within one slot pass.
    int32_t state = -1;
    int32_t face = 0;
    float exitX = 0, exitZ = 0;
    int32_t slot = -1;
};

// These helpers let the routing treat all faces alike: along runs parallel to the face, across is
// perpendicular to it, and pointOn turns the two back into x and z.
float alongOf(const FaceLine& f, float x, float z) { return f.alongX ? x : z; }
float acrossOf(const FaceLine& f, float x, float z) { return f.alongX ? z : x; }
std::pair<float, float> pointOn(const FaceLine& f, float along, float across)
{
    return f.alongX ? std::make_pair(along, across) : std::make_pair(across, along);
}

}  // namespace

// Results in routes keep the input order, while groupOrder lists the sleeve indices face by face.
// With no allowed face, the routes stay at their defaults and no slots are made.
GroutRouteResult routeGroutSleeves(const GroutRouteInput& in)
{
    GroutRouteResult out;
    out.routes.resize(in.sleeves.size());
    const float D = in.circular ? in.W : in.D;
    const float e = in.W / 2 + 0.0002f, f = D / 2 + 0.0002f;
    std::array<FaceLine, 9> faces{};
    faces[8] = {-e, e, -f, 8, true};
    faces[4] = {-f, f, e, 4, false};
    faces[2] = {-e, e, f, 2, true};
    faces[1] = {-f, f, -e, 1, false};
    // The order sets which faces survive maxSideCount and begins with a face on the longer side.
    // With e >= f, mask 15 and a limit of 2, the kept faces are 8 and 4.
    const std::array<int32_t, 4> order = e >= f ? std::array<int32_t, 4>{8, 4, 2, 1} : std::array<int32_t, 4>{1, 8, 4, 2};
    std::vector<int32_t> kept;
    for (int32_t bit : order)
        if (in.faceMask != -1 && (in.faceMask & bit)) kept.push_back(bit);
    const size_t n = std::min<size_t>(static_cast<size_t>(std::max(in.maxSideCount, 0)), kept.size());
    if (n == 0 || in.sleeves.empty()) return out;
    const float E = in.E;

    std::vector<SleeveWork> sleeves(in.sleeves.size());
    for (size_t i = 0; i < sleeves.size(); ++i) {
        SleeveWork& s = sleeves[i];
        s.x = in.sleeves[i].x;
        s.z = in.sleeves[i].z;
        std::array<std::pair<float, int32_t>, 4> d{{{std::fabs(s.x + e), 1}, {std::fabs(s.x - e), 4},
                                                    {std::fabs(s.z + f), 8}, {std::fabs(s.z - f), 2}}};
        std::stable_sort(d.begin(), d.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        s.nearestMask = d[0].second;
        // A sleeve near a corner belongs to both faces, so it blocks exit space on each of them
        // below.
        if (d[1].first - d[0].first <= E) s.nearestMask |= d[1].second;
        for (size_t k = 0; k < n; ++k) {
            const FaceLine& fl = faces[static_cast<size_t>(kept[k])];
            s.candidates.emplace_back(fl.bit, std::fabs(fl.fixed - acrossOf(fl, s.x, s.z)));
        }
        std::stable_sort(s.candidates.begin(), s.candidates.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    }

    using Slot = GroutRouteResult::Slot;
    // Indexed directly by face bit, hence nine entries to reach 8. Each sleeve enters just one
    // group, that of its nearest kept face; n is at least 1 here, so the candidate list has a
    // front.
    std::vector<std::vector<size_t>> groups(9);
    for (size_t i = 0; i < sleeves.size(); ++i) groups[static_cast<size_t>(sleeves[i].candidates.front().first)].push_back(i);
    for (int32_t bit : {1, 2, 4, 8}) {
        std::vector<size_t>& group = groups[static_cast<size_t>(bit)];
        if (group.empty()) continue;
        const FaceLine& fl = faces[static_cast<size_t>(bit)];
        std::stable_sort(group.begin(), group.end(), [&](size_t a, size_t b) {
            const float da = sleeves[a].candidates.front().second, db = sleeves[b].candidates.front().second;
            // Distances closer than 2 * E count as the same row, which is then ordered along the
            // face.
            if (std::fabs(da - db) >= 2 * E) return da < db;
            return alongOf(fl, sleeves[a].x, sleeves[a].z) < alongOf(fl, sleeves[b].x, sleeves[b].z);
        });
        const float d0 = sleeves[group.front()].candidates.front().second;
        std::vector<size_t> firstRow;
        for (size_t i : group) {
            SleeveWork& s = sleeves[i];
            // Only sleeves within E of the leading one's distance form the front row and leave at
            // right angles to the face.
            if (s.state != -1 || s.candidates.front().second > d0 + E) continue;
            s.state = 0;
            s.face = bit;
            std::tie(s.exitX, s.exitZ) = pointOn(fl, alongOf(fl, s.x, s.z), fl.fixed);
            firstRow.push_back(i);
        }
        IntervalList occupied;
        float lo = 10000, hi = -10000;
        // Uses sleeves from every group, since a corner sleeve of another face also takes up room
        // here. Exits are sought only between the outermost sleeves; if none touches this face, lo
        // stays above hi and the search is skipped.
        for (const SleeveWork& s : sleeves) {
            if (!(s.nearestMask & bit)) continue;
            const float a = alongOf(fl, s.x, s.z);
            occupied = unionIntervalLists(occupied, IntervalList{{a - E, a + E}}, 0);
            lo = std::min(lo, a);
            hi = std::max(hi, a);
        }
        std::vector<Slot> faceSlots;
        if (lo <= hi) {
            for (const Interval& gap : subtractIntervals(IntervalList{{lo, hi}}, occupied)) {
                std::vector<float> centres;
                float p = gap.min + 0.01f;
                // Packs pipes of half width w with 0.01 between them. In a gap from 0 to 0.20 with
                // w = 0.03, centres fall at 0.04 and 0.11, and the shift of 0.025 below centres
                // them at 0.065 and 0.135.
                while ((gap.max - 0.01f) + 0.001f > p + 2 * in.w) {
                    centres.push_back(p + in.w);
                    p = p + 2 * in.w + 0.01f;
                }
                if (centres.empty()) {
                    // A gap too narrow for one pipe still gets one slot at its middle.
                    centres.push_back((gap.min + gap.max) / 2);
                } else {
                    const float shift = (gap.min + gap.max) / 2 - (centres.front() + centres.back()) / 2;
                    for (float& c : centres) c += shift;
                }
                for (float c : centres) {
                    Slot slot;
                    std::tie(slot.x, slot.z) = pointOn(fl, c, fl.fixed);
                    slot.face = bit;
                    faceSlots.push_back(slot);
                }
            }
        }
        // Without any gap, the midpoints between neighbouring front-row sleeves serve as exits; a
        // single front sleeve gives none.
        if (faceSlots.empty()) {
            for (size_t k = 1; k < firstRow.size(); ++k) {
                const SleeveWork& a = sleeves[firstRow[k - 1]];
                const SleeveWork& b = sleeves[firstRow[k]];
                Slot slot;
                std::tie(slot.x, slot.z) =
                    pointOn(fl, (alongOf(fl, a.x, a.z) + alongOf(fl, b.x, b.z)) / 2, fl.fixed);
                slot.face = bit;
                faceSlots.push_back(slot);
            }
        }
        out.slots.insert(out.slots.end(), faceSlots.begin(), faceSlots.end());
    }

    std::vector<size_t> inner;
    for (size_t i = 0; i < sleeves.size(); ++i)
        if (sleeves[i].state == -1) inner.push_back(i);
    if (!out.slots.empty() && !inner.empty()) {
        const size_t slotCount = out.slots.size();
        // Rounds up so the slots can take all inner sleeves: 7 sleeves and 3 slots need 3 passes.
        const size_t passes = std::max<size_t>(2, (inner.size() + slotCount - 1) / slotCount);
        struct Pair {
            size_t sleeve, slot;
            float cost;
            bool opposite;
        };
        std::vector<Pair> pairs;
        for (size_t i : inner) {
            for (size_t k = 0; k < slotCount; ++k) {
                const Slot& slot = out.slots[k];
                const FaceLine& fl = faces[static_cast<size_t>(slot.face)];
                const SleeveWork& s = sleeves[i];
                const float across = std::fabs(acrossOf(fl, s.x, s.z) - acrossOf(fl, slot.x, slot.z));
                const float along = std::fabs(alongOf(fl, s.x, s.z) - alongOf(fl, slot.x, slot.z));
                int32_t near = 0;
                switch (slot.face) {
                case 1: near = 1 | 2 | 8; break;
                case 4: near = 4 | 2 | 8; break;
                case 2: near = 1 | 2 | 4; break;
                default: near = 1 | 4 | 8; break;
                }
                // True only when none of the sleeve's nearest faces is the slot's own face or one
                // next to it.
                const bool opposite = (s.nearestMask & near) == 0;
                pairs.push_back({i, k, across + along + (opposite ? 4 * across : 0.0f), opposite});
            }
        }
        for (size_t r = 0; r < passes; ++r) {
            // Puts unrouted sleeves first, and among them pairs on the same or a neighbouring face
            // by rising cost. Pairs across the column come last, ordered by the sleeve's position
            // along the face, then across it.
            std::stable_sort(pairs.begin(), pairs.end(), [&](const Pair& p, const Pair& q) {
                const bool pLive = sleeves[p.sleeve].state == -1, qLive = sleeves[q.sleeve].state == -1;
                if (pLive != qLive) return pLive;
                if (!pLive) return false;
                if (p.opposite != q.opposite) return !p.opposite;
                if (!p.opposite) return p.cost < q.cost;
                const FaceLine& fp = faces[static_cast<size_t>(out.slots[p.slot].face)];
                const FaceLine& fq = faces[static_cast<size_t>(out.slots[q.slot].face)];
                const SleeveWork& sp = sleeves[p.sleeve];
                const SleeveWork& sq = sleeves[q.sleeve];
                const float ap = alongOf(fp, sp.x, sp.z), aq = alongOf(fq, sq.x, sq.z);
                if (std::fabs(ap - aq) > 0.03f) return ap < aq;
                return acrossOf(fp, sp.x, sp.z) < acrossOf(fq, sq.x, sq.z);
            });
            int32_t counter = 1;
            for (const Pair& p : pairs) {
                SleeveWork& s = sleeves[p.sleeve];
                Slot& slot = out.slots[p.slot];
                // Pass r accepts a slot only while its count is at most r, so pipes spread over
                // the slots before any slot takes a further one.
                if (s.state != -1 || static_cast<size_t>(slot.count) > r) continue;
                s.state = counter++;
                s.face = slot.face;
                s.exitX = slot.x;
                s.exitZ = slot.z;
                s.slot = static_cast<int32_t>(p.slot);
                slot.count += 1;
            }
        }
    }

    // Follows the groups by nearest kept face, which can differ from the face where the pipe
    // leaves. Unrouted sleeves are still listed in groupOrder but get no points.
    for (int32_t bit : {1, 2, 4, 8}) {
        for (size_t i : groups[static_cast<size_t>(bit)]) {
            const SleeveWork& s = sleeves[i];
            GroutRoute& route = out.routes[i];
            route.state = s.state;
            route.face = s.face;
            route.slot = s.slot;
            out.groupOrder.push_back(static_cast<int32_t>(i));
            if (s.state < 0) continue;
            const FaceLine& fl = faces[static_cast<size_t>(s.face)];
            const float c = acrossOf(fl, s.x, s.z), a = alongOf(fl, s.x, s.z);
            const float sAlong = alongOf(fl, s.exitX, s.exitZ), F = acrossOf(fl, s.exitX, s.exitZ);
            // Front-row sleeves are already in line with their exit and need no bend.
            if (std::fabs(a - sAlong) > 0.001f) {
                const float d = std::fabs(a - sAlong);
                const float inset = 2 * in.hoopRadius + 2 * E + in.cover;
                const float L = F > 0 ? F - inset : F + inset;
                // The pipe moves outwards as far as it moves sideways, a 45 degree leg, but stops
                // at L inside the face. With F = 0.3, inset 0.07, c = 0.1 and d = 0.08 the bend is
                // at 0.18; with d = 0.2 it is held at 0.23 and the leg is flatter.
                const float b = F > 0 ? std::min(c + d, L) : std::max(c - d, L);
                route.points.push_back(pointOn(fl, sAlong, b));
            }
            float h = 0.0001f;
            if (in.circular && std::fabs(sAlong) > 0.001f) {
                const float R = std::fabs(F);
                const float g = std::fabs(std::fabs(sAlong) - in.sleeves[i].pipeWidth);
                // Pulls the end back from the flat face line to the round surface, measured
                // pipeWidth nearer the centre line. With R = 0.5, sAlong = 0.35 and pipeWidth =
                // 0.05, g is 0.3 and the arc lies at 0.4, so the end comes to 0.4001.
                h = 0.0001f - (R - std::sqrt(std::max(0.0f, R * R - g * g)));
            }
            route.points.push_back(pointOn(fl, sAlong, F > 0 ? F + h : F - h));
        }
    }
    return out;
}

}  // namespace zel
