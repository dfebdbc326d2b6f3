// The neighbour searches of a result among its connections: along one ray, and across an edge by
// sixteen parallel rays and a vote.
#include "recognition/SearchResult.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <utility>

#include "geometry/PlaneClassification.h"
#include "geometry/RaySides.h"
#include "recognition/BPCSearch.h"
#include "recognition/NeighbourSearchForms.h"

namespace zel {

namespace {

struct Crossing {
    bool found = false;
    bool hasWidth = false;
    float entry = 0;
    float exit = 0;
};

// Whether every point of the outline (x, z) lies farther than the ray tolerance on one side of the
// ray's line (raySide2D, as the cast works the sides out): the cast then finds no hit at all.
bool outlineBesideRay(const VORN::FastArray<VORN::Vector3>& outline, const VORN::Vector2& q, const VORN::Vector2& d)
{
    bool left = true, right = true;
    for (const VORN::Vector3& p : outline) {
        const float c = raySide2D(q, d, planXZ(p));
        left = left && c > kRayTolerance;
        right = right && c < -kRayTolerance;
        if (!left && !right)
            return false;
    }
    return true;
}

// Where the ray from q along d enters and leaves the target; a wall's live holes cut the ray too.
// No crossing from inside the target. The quick form answers at once for a target other than a
// wall whose outline lies beside the ray's line (no crossing either way) and casts passing over
// the edges beside it; everyEdge is the form that tests every edge.
template <bool everyEdge>
Crossing crossTarget(const SearchResult& target, const VORN::Vector2& q, const VORN::Vector2& d)
{
    Crossing c;
    if (!everyEdge && target.kind != kResultWall && outlineBesideRay(target.recognisedOutline, q, d))
        return c;
    if (pointInPolygon2D(q, target.recognisedOutline, 1) == 1)
        return c;
    // The hit list lives on with the thread so that its storage is reused from ray to ray.
    thread_local VORN::FastArray<float> hits;
    hits.clear();
    if (everyEdge)
        castRayAgainstPolygonXZ(q, d, target.recognisedOutline, hits, 0.0f);
    else
        castRayAgainstPolygonXZSkippingBeside(q, d, target.recognisedOutline, hits);
    if (target.kind == kResultWall)
        for (const SearchResult* hole : collectLiveResults(target))
            castRayAgainstPolygonXZ(q, d, hole->recognisedOutline, hits, 0.0f);
    if (hits.size() < 2)
        return c;
    // The entry is the nearest hit, the exit the nearest one more than a millimetre beyond it.
    const float entry = *std::min_element(hits.begin(), hits.end());
    c.found = true;
    c.entry = entry;
    for (float v : hits)
        if (std::fabs(v - entry) > 0.001f && (!c.hasWidth || v < c.exit)) {
            c.hasWidth = true;
            c.exit = v;
        }
    return c;
}

// Columns of at most five points count only when elongated (longer side / shorter side at least
// the threshold) once the filter is on.
bool skippedColumn(const SearchResult& target, bool elongatedOnly, float threshold)
{
    if (!elongatedOnly || target.kind != kResultColumn)
        return false;
    const auto& outline = target.outline();
    if (outline.size() > 5)
        return false;
    if (outline.empty())
        return true;
    float minX = outline[0].x, maxX = minX, minZ = outline[0].z, maxZ = minZ;
    for (const auto& p : outline) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    const float a = maxX - minX, b = maxZ - minZ;
    const float small = std::min(a, b), large = std::max(a, b);
    return !(small > 0 && large / small >= threshold);
}

std::vector<std::shared_ptr<SearchResult>> liveConnections(const SearchResult& from)
{
    std::vector<std::shared_ptr<SearchResult>> out;
    for (const auto& link : from.connections)
        if (auto r = link.lock(); r && !r->hidden)
            out.push_back(std::move(r));
    return out;
}

void buildingLimits(const SearchResult& from, float& maxBeamWidth, float& maxWallThickness)
{
    maxBeamWidth = 0.6f;
    maxWallThickness = 0.65f;
    if (BPCSearch::buildingLimits)
        BPCSearch::buildingLimits(from.ownerFloor, maxBeamWidth, maxWallThickness);
}

// The search along one ray; everyEdge is the form that casts against every edge of every target
// and gathers the connections into a list of its own.
template <bool everyEdge>
NeighbourHit neighbourAlongRay(const SearchResult& from, const std::vector<int32_t>& kinds, const VORN::Vector2& p,
                               const VORN::Vector2& direction, bool acceptAnyWidth, bool elongatedColumnsOnly)
{
    VORN::Vector2 d = direction;
    if (!(d.normalise() > 0))
        return {};
    float maxBeam = 0, maxWall = 0;
    buildingLimits(from, maxBeam, maxWall);
    // The quick form gathers the connections into a list that lives on with the thread, so that
    // its storage is reused; it is emptied again before returning, so that it keeps no result
    // alive. Nothing below searches along a ray again.
    thread_local std::vector<std::shared_ptr<SearchResult>> kept;
    struct Emptied {
        bool active;
        ~Emptied()
        {
            if (active)
                kept.clear();
        }
    } emptied{!everyEdge};
    std::vector<std::shared_ptr<SearchResult>> own;
    std::vector<std::shared_ptr<SearchResult>>& targets = everyEdge ? own : kept;
    targets.clear();
    for (const auto& link : from.connections)
        if (auto r = link.lock(); r && !r->hidden)
            targets.push_back(std::move(r));
    float nearest = FLT_MAX;
    std::vector<std::pair<SearchResult*, std::vector<float>>> candidates;
    for (int32_t k : kinds) {
        SearchResult* found = nullptr;
        for (const auto& target : targets) {
            if (skippedColumn(*target, elongatedColumnsOnly, 2.3999f) || target->kind != k)
                continue;
            const float limit = k == kResultBeam ? maxBeam + 0.001f : 5.0f;
            const Crossing c = crossTarget<everyEdge>(*target, p, d);
            if (!c.found || !(c.entry < nearest))
                continue;
            found = target.get();
            const float w = c.hasWidth ? c.exit - c.entry : 0.0f;
            if ((acceptAnyWidth || w <= 1.414f * limit) && w > 0.05f) {
                auto it = std::find_if(candidates.begin(), candidates.end(),
                                       [&](const auto& e) { return e.first == target.get(); });
                if (it == candidates.end())
                    candidates.push_back({target.get(), {w}});
                else
                    it->second.push_back(w);
                nearest = c.entry;
            }
        }
        if (found)
            break;
    }
    NeighbourHit best;
    float bestWidth = FLT_MAX;
    for (const auto& [target, widths] : candidates) {
        const float w = *std::min_element(widths.begin(), widths.end());
        if (w < bestWidth) {
            bestWidth = w;
            best = {target, w};
        }
    }
    return best;
}

}  // namespace

NeighbourHit findNeighbourResultAlongRay(const SearchResult& from, const std::vector<int32_t>& kinds, const VORN::Vector2& p,
                                         const VORN::Vector2& direction, bool acceptAnyWidth, bool elongatedColumnsOnly)
{
    return neighbourAlongRay<false>(from, kinds, p, direction, acceptAnyWidth, elongatedColumnsOnly);
}

NeighbourHit findNeighbourResultAlongRayEveryEdge(const SearchResult& from, const std::vector<int32_t>& kinds,
                                                  const VORN::Vector2& p, const VORN::Vector2& direction,
                                                  bool acceptAnyWidth, bool elongatedColumnsOnly)
{
    return neighbourAlongRay<true>(from, kinds, p, direction, acceptAnyWidth, elongatedColumnsOnly);
}

NeighbourHit findNeighbourResultAlongEdge(const SearchResult& from, const std::vector<int32_t>& kinds, const VORN::Vector2& a,
                                          const VORN::Vector2& b, const VORN::Vector2& direction, bool elongatedColumnsOnly)
{
    VORN::Vector2 d = direction;
    if (!(d.normalise() > 0))
        return {};
    // d is (x, z); the edge runs along z when d points mostly along x.
    const bool alongZ = std::fabs(d.x) > std::fabs(d.y);
    const float a0 = alongZ ? a.y : a.x, b0 = alongZ ? b.y : b.x;
    const float step = (b0 - a0) / 16.0f;
    if (!(step >= 0.001f))
        return {};
    const float dAcross = alongZ ? d.x : d.y;
    const float across = dAcross + (dAcross > 0 ? (alongZ ? b.x : b.y) : (alongZ ? a.x : a.y));
    VORN::Vector2 n = alongZ ? VORN::Vector2(d.x, 0.0f) : VORN::Vector2(0.0f, d.y);
    n.normalise();
    std::vector<VORN::Vector2> samples;
    for (int i = 0; i < 64 && a0 + step * (float(i) + 0.5f) < b0; ++i) {
        const float t = a0 + step * (float(i) + 0.5f);
        VORN::Vector2 q = alongZ ? VORN::Vector2(across, t) : VORN::Vector2(t, across);
        // Pulled back to just inside from's edge.
        VORN::FastArray<float> hits;
        castRayAgainstPolygonXZ(q, -n, from.recognisedOutline, hits, 0.0f);
        if (!hits.empty())
            q = q - n * (*std::min_element(hits.begin(), hits.end()) + 0.02f);
        samples.push_back(q);
    }
    float maxBeam = 0, maxWall = 0;
    buildingLimits(from, maxBeam, maxWall);
    const auto targets = liveConnections(from);
    std::vector<std::pair<SearchResult*, std::vector<std::pair<float, float>>>> candidates;
    for (int32_t k : kinds) {
        bool lastChosen = false;
        for (const VORN::Vector2& q : samples) {
            float best = FLT_MAX;
            SearchResult* chosen = nullptr;
            std::pair<float, float> span;
            for (const auto& target : targets) {
                if (skippedColumn(*target, elongatedColumnsOnly, 3.5f) || target->kind != k)
                    continue;
                const float limit = (k == kResultColumn || k == kResultWall || k == kResultPrecastWall)
                                        ? maxWall + 0.001f
                                        : k == kResultBeam ? maxBeam + 0.001f : FLT_MAX;
                const Crossing c = crossTarget<true>(*target, q, d);
                if (!c.hasWidth)
                    continue;
                const float w = c.exit - c.entry;
                if (c.entry < best && w <= limit && w > 0.05f) {
                    chosen = target.get();
                    best = c.entry;
                    span = {c.entry, c.exit};
                }
            }
            if (chosen) {
                auto it = std::find_if(candidates.begin(), candidates.end(),
                                       [&](const auto& e) { return e.first == chosen; });
                if (it == candidates.end())
                    candidates.push_back({chosen, {span}});
                else
                    it->second.push_back(span);
            }
            lastChosen = chosen != nullptr;
        }
        if (lastChosen)
            break;
    }
    if (candidates.empty())
        return {};
    struct Vote {
        size_t count;
        float exit, entry;
        SearchResult* target;
    };
    std::vector<Vote> votes;
    for (const auto& [target, spans] : candidates) {
        // The width (whole millimetres) most pairs agree on, the smaller on a tie; its first pair.
        std::map<long, std::vector<std::pair<float, float>>> byWidth;
        for (const auto& s : spans)
            byWidth[std::lround((s.second - s.first) * 1000.0f)].push_back(s);
        const std::vector<std::pair<float, float>>* group = nullptr;
        for (const auto& [mm, members] : byWidth)
            if (!group || members.size() > group->size())
                group = &members;
        votes.push_back({spans.size(), group->front().second, group->front().first, target});
    }
    std::stable_sort(votes.begin(), votes.end(), [](const Vote& u, const Vote& v) {
        return u.count != v.count ? u.count > v.count : u.entry < v.entry;
    });
    return {votes.front().target, votes.front().exit - votes.front().entry};
}

}  // namespace zel
