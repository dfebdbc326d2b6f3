// The ray search among a result's connections against its plain form on random scenes: every hit
// list sorted, near-equal hits merged, the first two distinct ones taken as entry and exit. The
// scenes put target edges within a millimetre of each other and walls with openings on the rays,
// so that merged and unmerged hits both occur.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "RunFixtures.h"
#include "geometry/PlaneClassification.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

using namespace runtest;
using zel::NeighbourHit;
using zel::SearchResult;
using VORN::Vector2;

namespace {

// One target as the ray meets it, in distances along the ray. found without hasWidth means that
// all hits merged into one; exit then stays 0 and must not be used.
struct PlainCrossing {
    bool found = false, hasWidth = false;
    float entry = 0, exit = 0;
};

// Gathers the hits of the outline and, for a wall, of its openings into one list, so an opening
// ends the solid part. A wall from 0.5 to 0.8 with an opening from 0.6 to 0.7 gives 0.5, 0.6, 0.7,
// 0.8: entry 0.5, exit 0.6.
PlainCrossing plainCross(const SearchResult& target, const Vector2& q, const Vector2& d)
{
    PlainCrossing c;
    if (zel::pointInPolygon2D(q, target.recognisedOutline, 1) == 1)
        return c;
    VORN::FastArray<float> hits;
    zel::castRayAgainstPolygonXZ(q, d, target.recognisedOutline, hits, 0.0f);
    if (target.kind == zel::kResultWall)
        for (const SearchResult* hole : zel::collectLiveResults(target))
            zel::castRayAgainstPolygonXZ(q, d, hole->recognisedOutline, hits, 0.0f);
    // Counts raw hits, before merging. Two hits 0.0005 apart still make the target found, only
    // without a width.
    if (hits.size() < 2)
        return c;
    std::vector<float> sorted(hits.begin(), hits.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<float> distinct;
    // Compares with the last value kept, not with the last one seen: of 0, 0.0008 and 0.0016 the
    // second is dropped and the third stays.
    for (float v : sorted)
        if (distinct.empty() || std::fabs(v - distinct.back()) > 0.001f)
            distinct.push_back(v);
    c.found = true;
    c.entry = distinct[0];
    if (distinct.size() >= 2) {
        c.hasWidth = true;
        c.exit = distinct[1];
    }
    return c;
}

// Reference form of findNeighbourResultAlongRay without its elongated-column filter. Kinds are
// tried in the order given, and the narrowest recorded crossing wins, not the nearest.
NeighbourHit plainAlongRay(const SearchResult& from, const std::vector<int32_t>& kinds, const Vector2& p,
                           const Vector2& direction, bool acceptAnyWidth)
{
    // Unit length makes hit values distances, which the width limits below need. A zero direction
    // gives the default hit.
    Vector2 d = direction;
    if (!(d.normalise() > 0))
        return {};
    float maxBeam = 0.6f, maxWall = 0.65f;
    if (zel::BPCSearch::buildingLimits)
        zel::BPCSearch::buildingLimits(from.ownerFloor, maxBeam, maxWall);
    const auto targets = from.linkedResults();
    float nearest = FLT_MAX;
    std::vector<std::pair<SearchResult*, std::vector<float>>> candidates;
    for (int32_t k : kinds) {
        SearchResult* found = nullptr;
        for (const auto& target : targets) {
            if (target->kind != k)
                continue;
            // For a beam with the default 0.6 the widest accepted crossing is 1.414 x 0.601, about
            // 0.85; for other kinds it is 7.07.
            const float limit = k == zel::kResultBeam ? maxBeam + 0.001f : 5.0f;
            const PlainCrossing c = plainCross(*target, p, d);
            if (!c.found || !(c.entry < nearest))
                continue;
            // Set before the width check, while nearest changes only after it. A target crossed
            // too thinly or too widely thus keeps later kinds from being tried, but does not hide
            // farther targets of its own kind.
            found = target.get();
            const float w = c.hasWidth ? c.exit - c.entry : 0.0f;
            // acceptAnyWidth lifts the upper limit only. A crossing of 0.05 or less, including one
            // without a width, is never recorded.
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
        // Strictly less, so of equal widths the one recorded first stays.
        if (w < bestWidth) {
            bestWidth = w;
            best = {target, w};
        }
    }
    return best;
}

}  // namespace

TEST(NeighbourCrossing, RandomScenesMatchThePlainForm)
{
    // A fixed seed repeats the same scenes, so a reported scene and ray can be reproduced.
    std::mt19937 random(20261230);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // No target of kind 8 is ever made, so the second order also passes through a kind without a
    // match.
    const std::vector<int32_t> kindOrders[] = {{1, 2, 3}, {3, 2, 8, 1}, {2}};
    size_t hits = 0, walls = 0;
    for (int scene = 0; scene < 300; ++scene) {
        auto from = boxResult(zel::kResultSlab, -2, -2, 0, 2);
        // Holds a shared owner of each target and opening until all rays of the scene are cast,
        // whatever the links themselves hold.
        std::vector<std::shared_ptr<SearchResult>> keep;
        const int count = 1 + int(unit(random) * 8);
        double x = 0.05 + unit(random) * 0.4;
        for (int i = 0; i < count; ++i) {
            const int32_t kind = std::array<int32_t, 3>{zel::kResultColumn, zel::kResultWall, zel::kResultBeam}[size_t(unit(random) * 3)];
            // Widths around the limits; the next target starts on, or within a millimetre of, this one's far edge.
            const double width = 0.03 + unit(random) * 1.2;
            const double z0 = -1.5 + unit(random), z1 = 0.5 + unit(random);
            auto target = boxResult(kind, x, z0, x + width, z1);
            if (kind == zel::kResultWall && unit(random) < 0.6) {
                const double h0 = x + width * unit(random) * 0.5, h1 = h0 + width * (0.1 + 0.4 * unit(random));
                auto hole = boxResult(zel::kResultHole, h0, -0.8, std::min(h1, x + width), 0.8);
                hole->hidden = unit(random) < 0.2;
                target->holes.push_back(hole);
                keep.push_back(hole);
                ++walls;
            }
            target->hidden = unit(random) < 0.1;
            from->connections.push_back(target);
            keep.push_back(target);
            // In about 40 % of cases the gap is below 0.0015, so on either side of the 0.001
            // merging distance. As x only grows, targets never overlap and are linked from near to
            // far.
            const double gap = unit(random) < 0.4 ? unit(random) * 0.0015 : unit(random) * 0.5;
            x += width + gap;
        }
        for (int ray = 0; ray < 8; ++ray) {
            const Vector2 origin(float(-0.1 * unit(random)), float(-1.0 + 2.0 * unit(random)));
            const Vector2 direction(1.0f, float(-0.2 + 0.4 * unit(random)));
            // Taking the ray number modulo 3 and modulo 2 pairs each kind order with both width
            // modes within the first six rays.
            const auto& kinds = kindOrders[size_t(ray % 3)];
            const bool any = ray % 2 == 0;
            const NeighbourHit a = findNeighbourResultAlongRay(*from, kinds, origin, direction, any, false);
            const NeighbourHit b = plainAlongRay(*from, kinds, origin, direction, any);
            SCOPED_TRACE(::testing::Message() << "scene " << scene << " ray " << ray);
            EXPECT_EQ(a.result, b.result);
            // Compares bits, not values within a tolerance: both forms must arrive at the very
            // same float, also when nothing is hit.
            EXPECT_EQ(std::memcmp(&a.width, &b.width, sizeof(float)), 0) << a.width << " vs " << b.width;
            hits += a.result ? 1 : 0;
        }
    }
    // The scenes are varied enough to be a fair check.
    EXPECT_GT(hits, 500u);
    // Counts only walls given an opening, hidden ones included; without them the opening hits
    // would go untested.
    EXPECT_GT(walls, 50u);
}
