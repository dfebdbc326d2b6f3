/*
 * Checks pairBarLayers, which matches the bars of an upper and a lower column layer by layer and
 * returns one record per pair or unmatched bar. A plain second implementation serves as the
 * oracle: random layers go through both, and the record lists must agree, order included. The
 * remaining tests use small layouts whose pairs can be worked out by hand. In each record r1, x1,
 * z1 belong to the lower bar and r2, x2, z2 to the upper one, with a radius of 0 for a missing
 * side.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "column/ColumnBarLayout.h"

namespace zel {
namespace {

// The first and last items are opposite corners; the pairing reads its tie directions from these
// two.
ColumnBarLayer square(float half, float radius)
{
    ColumnBarLayer layer;
    for (auto [x, z] : {std::pair{-half, -half}, {half, -half}, {-half, half}, {half, half}}) {
        ColumnBarItem item;
        item.radius = radius;
        item.x = x;
        item.z = z;
        layer.push_back(item);
    }
    return layer;
}

// The pairing as first written (each layer copied, candidate lists grown one by one), kept as
// the oracle of the pairing.

float firstFormPlanDistance(const ColumnBarItem& a, const ColumnBarItem& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// In each layer the smaller side S chooses among the bars of the larger side T. Candidates are
// ranked, contested bars are settled, pairs are written, and then the leftovers of T.
std::vector<BarPairRecord> pairBarLayersFirstForm(std::vector<ColumnBarLayer> upper, const std::vector<ColumnBarLayer>& lower)
{
    std::vector<BarPairRecord> result;
    bool anyUpper = false;
    for (const auto& layer : upper) anyUpper = anyUpper || !layer.empty();
    if (!anyUpper || lower.empty()) return result;
    // Layers beyond the shorter list yield no records, not even one-sided ones; the same goes for
    // a layer that is empty on either side.
    const size_t layers = std::min(upper.size(), lower.size());
    for (size_t i = 0; i < layers; ++i) {
        ColumnBarLayer A = upper[i];
        ColumnBarLayer B = lower[i];
        if (A.empty() || B.empty()) continue;
        // Offsets between the two first bars (h in x, o in z) and the two last bars (m in x, l in
        // z) decide which coordinate breaks ties and in which direction.
        const float h = std::fabs(A.front().x - B.front().x), o = std::fabs(A.front().z - B.front().z);
        const float m = std::fabs(A.back().x - B.back().x), l = std::fabs(A.back().z - B.back().z);
        const bool flagX = h <= m;
        const bool flagZ = std::min(l, o) >= std::min(h, m);
        const bool flagC = l >= o;
        // With equal counts the lower layer is S.
        const bool sIsUpper = A.size() < B.size();
        ColumnBarLayer& S = sIsUpper ? A : B;
        ColumnBarLayer& T = sIsUpper ? B : A;
        // Since the preferred candidate comes last, "up" favours the larger coordinate. For
        // identical layers all offsets are 0, so both are false and smaller z wins, then smaller
        // x.
        const bool primaryUp = flagZ ? !flagC : !flagX;
        const bool secondaryUp = flagZ ? !flagX : !flagC;
        for (ColumnBarItem& item : S) {
            // Items may arrive with old candidates, which must not mix with the new ones.
            item.candidates.clear();
            // Candidates store positions in T, so T must keep its order from here on; only S is
            // sorted again.
            for (size_t j = 0; j < T.size(); ++j)
                item.candidates.emplace_back(static_cast<int32_t>(j), firstFormPlanDistance(item, T[j]));
            // Preferred candidate last: larger distances first; near-equal distances by the
            // primary coordinate of the other bar, then by the secondary one.
            auto before = [&](const std::pair<int32_t, float>& p, const std::pair<int32_t, float>& q) {
                if (std::fabs(p.second - q.second) > 0.01f) return p.second > q.second;
                const ColumnBarItem& tp = T[static_cast<size_t>(p.first)];
                const ColumnBarItem& tq = T[static_cast<size_t>(q.first)];
                const float pp = flagZ ? tp.z : tp.x, pq = flagZ ? tq.z : tq.x;
                if (std::fabs(pp - pq) > 0.02f) return primaryUp ? pp < pq : pp > pq;
                const float sp = flagZ ? tp.x : tp.z, sq = flagZ ? tq.x : tq.z;
                // A full tie keeps the order of T, because the sort is stable.
                if (sp == sq) return false;
                return secondaryUp ? sp < sq : sp > sq;
            };
            std::stable_sort(item.candidates.begin(), item.candidates.end(), before);
        }
        if (T.size() > 1) {
            // Each pass settles one conflict and starts over, since dropping a candidate can
            // change the order of S. It ends because every change shortens a list, and lists with
            // one entry are left alone.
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
                        // Compares the total cost of both ways to settle the conflict. With first
                        // and second choices of 0.04 and 0.06 for s, and 0.1 and 0.2 for t,
                        // keeping s costs 0.24 and keeping t 0.16, so s gives way. On equal cost t
                        // gives way.
                        const float sFirst = cs.back().second, sSecond = cs[cs.size() - 2].second;
                        const float tFirst = ct.back().second, tSecond = ct[ct.size() - 2].second;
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
        // Items claim bars in their last sorted order, closest first. This matters when two of
        // them are down to the same single candidate.
        for (const ColumnBarItem& item : S) {
            for (auto c = item.candidates.rbegin(); c != item.candidates.rend(); ++c) {
                ColumnBarItem& partner = T[static_cast<size_t>(c->first)];
                // Radius 0 doubles as the mark for a taken bar, so a T bar that comes in with
                // radius 0 is neither paired nor listed as a leftover.
                if (partner.radius == 0) continue;
                const ColumnBarItem& low = sIsUpper ? partner : item;
                const ColumnBarItem& up = sIsUpper ? item : partner;
                result.push_back({low.radius, low.x, low.z, up.radius, up.x, up.z});
                // Must follow the push: low or up refers to this same bar, and its radius would
                // otherwise be recorded as 0.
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

// Random layers on a coarse grid, so that bars coincide and distances tie within the sort's
// tolerances; layers and layer lists may be empty, radii may be zero.
std::vector<ColumnBarLayer> randomLayers(std::mt19937& random)
{
    std::vector<ColumnBarLayer> layers(random() % 4);
    for (ColumnBarLayer& layer : layers) {
        // Zero to eight bars, so either side can be the smaller one.
        layer.resize(random() % 9);
        for (ColumnBarItem& item : layer) {
            item.radius = random() % 5 == 0 ? 0.0f : 0.006f + 0.001f * float(random() % 8);
            // Positions run from -0.1 to 0.1 in steps of 0.005.
            item.x = 0.005f * float(int(random() % 41) - 20);
            item.z = 0.005f * float(int(random() % 41) - 20);
            // Leftover candidates on the input must not influence the result.
            if (random() % 7 == 0) item.candidates.emplace_back(int32_t(random() % 3), 0.5f);
        }
    }
    return layers;
}

TEST(ColumnBarPairing, GivesTheRecordsOfTheFirstFormForRandomLayers)
{
    std::mt19937 random(20261231);
    for (int round = 0; round < 4000; ++round) {
        SCOPED_TRACE(round);
        const std::vector<ColumnBarLayer> upper = randomLayers(random);
        // About one round in six pairs a layout with itself, where bars have a partner at distance
        // 0.
        const std::vector<ColumnBarLayer> lower = random() % 6 == 0 ? upper : randomLayers(random);
        EXPECT_EQ(pairBarLayers(upper, lower), pairBarLayersFirstForm(upper, lower));
    }
}

TEST(ColumnBarPairing, SamePositionsPairOneToOne)
{
    // The radii differ so that a swap of the upper and lower side would show.
    const auto pairs = pairBarLayers({square(0.25f, 0.01f)}, {square(0.25f, 0.011f)});
    ASSERT_EQ(pairs.size(), 4u);
    for (const BarPairRecord& p : pairs) {
        EXPECT_FLOAT_EQ(p.r1, 0.011f);
        EXPECT_FLOAT_EQ(p.r2, 0.01f);
        EXPECT_FLOAT_EQ(p.x1, p.x2);
        EXPECT_FLOAT_EQ(p.z1, p.z2);
    }
}

TEST(ColumnBarPairing, LowerBarsWithoutPartnerKeepAnEmptyUpperSide)
{
    // The upper corners find lower bars at distance 0, so the inner square at 0.1 is what remains.
    ColumnBarLayer lower = square(0.25f, 0.01f);
    for (const ColumnBarItem& item : square(0.1f, 0.01f)) lower.push_back(item);
    const auto pairs = pairBarLayers({square(0.25f, 0.01f)}, {lower});
    int both = 0, lowerOnly = 0;
    for (const BarPairRecord& p : pairs) {
        if (p.r1 > 0 && p.r2 > 0) {
            ++both;
            EXPECT_NEAR(std::fabs(p.x1), 0.25f, 1e-6f);
        } else if (p.r1 > 0) {
            ++lowerOnly;
            EXPECT_EQ(p.r2, 0.0f);
            EXPECT_NEAR(std::fabs(p.x1), 0.1f, 1e-6f);
        }
    }
    EXPECT_EQ(both, 4);
    EXPECT_EQ(lowerOnly, 4);
}

TEST(ColumnBarPairing, UpperBarWithoutPartner)
{
    // Five upper bars against four lower ones make the lower layer choose. Each corner has a
    // partner at distance 0, while the extra bar is 0.25 from the nearest corner and is left over.
    ColumnBarLayer upper = square(0.25f, 0.01f);
    ColumnBarItem extra;
    extra.radius = 0.008f;
    extra.x = 0;
    extra.z = -0.25f;
    upper.push_back(extra);
    const auto pairs = pairBarLayers({upper}, {square(0.25f, 0.01f)});
    // Without this flag the test would pass even if the extra bar had no record at all.
    bool found = false;
    for (const BarPairRecord& p : pairs)
        if (p.r1 == 0) {
            found = true;
            EXPECT_FLOAT_EQ(p.r2, 0.008f);
            EXPECT_FLOAT_EQ(p.z2, -0.25f);
        }
    EXPECT_TRUE(found);
}

TEST(ColumnBarPairing, ContestedBarGoesToTheItemThatLosesMostWithoutIt)
{
    // Upper bars at 0 and 0.1, lower bars at 0.06 and 0.2: both lower bars are nearest to the
    // upper bar at 0.1; giving it to the bar at 0.2 costs 0.16 in all, to the bar at 0.06 0.24.
    ColumnBarLayer upper, lower;
    for (float x : {0.0f, 0.1f}) upper.push_back({{}, 0.01f, x, 0});
    for (float x : {0.06f, 0.2f}) lower.push_back({{}, 0.01f, x, 0});
    const auto pairs = pairBarLayers({upper}, {lower});
    ASSERT_EQ(pairs.size(), 2u);
    // Pairs are recognised by the lower bar's x, so the test does not depend on record order.
    for (const BarPairRecord& p : pairs) {
        if (std::fabs(p.x1 - 0.2f) < 1e-6f) {
            EXPECT_NEAR(p.x2, 0.1f, 1e-6f);
        } else {
            EXPECT_NEAR(p.x1, 0.06f, 1e-6f);
            EXPECT_NEAR(p.x2, 0.0f, 1e-6f);
        }
    }
}

// A missing side gives no records at all, although the other side has four bars that could have
// been listed alone.
TEST(ColumnBarPairing, EmptySidesGiveNothing)
{
    EXPECT_TRUE(pairBarLayers({}, {square(0.2f, 0.01f)}).empty());
    EXPECT_TRUE(pairBarLayers({square(0.2f, 0.01f)}, {}).empty());
}

}  // namespace
}  // namespace zel
