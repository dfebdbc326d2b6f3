// The panels' bar-end query against the plain form of it beside the bar-end benchmark: on the
// seeded floor of the benchmark every edge query gives the same finish, extra length and bend
// flag, bit for bit, and the floor's queries reach supports, joints, columns and stops alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "../../bench/slab/SlabBarEndReference.h"
#include "BarEndCompare.h"

using namespace zel;
namespace ref = zel::barEndReference;

namespace {

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(BarEndReference, SeededFloorGivesIdenticalResults)
{
    const ref::SeededFloor f;
    ASSERT_EQ(f.panels().size(), 65u);
    ASSERT_EQ(f.members, 250u);
    const auto queries = ref::edgeQueries(f);
    ASSERT_FALSE(queries.empty());
    std::set<int32_t> types;
    for (const auto& q : queries) {
        SCOPED_TRACE(::testing::Message() << q.point.x << "," << q.point.z << " dir " << q.direction.x << ","
                                          << q.direction.z);
        types.insert(ref::expectPlainAnswers(q));
    }
    // The floor is varied enough to be a fair check: supports, stops and joint ends all occur.
    EXPECT_TRUE(types.count(1));
    EXPECT_TRUE(types.count(256));
    EXPECT_GT(types.size(), 2u);
}

// The panel's query keeps the region-frame loops of the last region between queries: queries in
// random order, with panels moved and outlines edited and published again between them, still
// give the plain form's answers bit for bit.
TEST(BarEndReference, MovedPanelsAndNewOutlinesGiveIdenticalResults)
{
    ref::SeededFloor f;
    auto queries = ref::edgeQueries(f);
    ASSERT_FALSE(queries.empty());
    std::mt19937 random(1230);
    // Runs of queries of one region, in random order within the run, and now and then a query of
    // another region between them.
    std::stable_sort(queries.begin(), queries.end(),
                     [](const auto& a, const auto& b) { return a.panel->region() < b.panel->region(); });
    for (size_t k = 0; k + 8 < queries.size(); k += 8)
        std::shuffle(queries.begin() + std::ptrdiff_t(k), queries.begin() + std::ptrdiff_t(k + 8), random);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (size_t k = 0; k + 1 < queries.size(); ++k)
        if (unit(random) < 0.05f)
            std::swap(queries[k], queries[size_t(unit(random) * float(queries.size() - 1))]);
    size_t moved = 0, edited = 0;
    for (size_t i = 0; i < queries.size() && i < 3000; ++i) {
        const float roll = unit(random);
        // A panel of the region the query asks in.
        const auto inRegion = queries[i].panel->region()->panels();
        subPlate* panel = inRegion[size_t(unit(random) * float(inRegion.size() - 1))];
        if (roll < 0.08f) {
            panel->setPosition(panel->getPosition() + VORN::Vector3(0.01f * (unit(random) - 0.5f), 0, 0.01f), false, false);
            ++moved;
        } else if (roll < 0.14f) {
            {
                auto& vs = panel->baseOutline.lines.front().vertices;
                vs[size_t(unit(random) * float(vs.size() - 1))].x += 0.005f;
            }
            panel->publishOutlineWithoutColumns();
            ++edited;
        } else if (roll < 0.18f) {
            panel->publishOutlineWithoutColumns();  // the same outline under a new address
        }
        const auto& q = queries[i];
        // A panel that now has lost its region or outline is skipped by both alike.
        const EdgeNeighbourInfo na = q.panel->findNeighbourAcrossEdge(q.point, q.direction);
        const EdgeNeighbourInfo nb = ref::findNeighbourAcrossEdge(*q.panel, q.point, q.direction);
        SCOPED_TRACE(::testing::Message() << "query " << i);
        EXPECT_EQ(na.situation, nb.situation);
        EXPECT_EQ(na.side, nb.side);
        EXPECT_TRUE(sameBits(na.distance, nb.distance)) << na.distance << " vs " << nb.distance;
        EXPECT_TRUE(sameBits(na.edgeOffset, nb.edgeOffset));
        float extraA = -7.0f, extraB = -7.0f;
        int32_t bentA = -7, bentB = -7;
        const BarEndTreatment a = q.panel->queryEdgeEndTreatment(q.point, q.direction, &extraA, &bentA);
        const BarEndTreatment b = ref::queryEdgeEndTreatment(*q.panel, q.point, q.direction, &extraB, &bentB);
        EXPECT_EQ(a.type, b.type);
        EXPECT_TRUE(sameBits(a.shift, b.shift)) << a.shift << " vs " << b.shift;
        EXPECT_TRUE(sameBits(extraA, extraB));
        EXPECT_EQ(bentA, bentB);
    }
    EXPECT_GT(moved, 20u);
    EXPECT_GT(edited, 20u);
}

// A new thread meets its first region with an empty store of loops and fills it during its first
// query: the answers on such threads are the plain form's too, from the first query of each
// thread on, and on one thread that goes through every region in turn.
TEST(BarEndReference, FreshThreadsGiveIdenticalResults)
{
    const ref::SeededFloor f;
    const auto queries = ref::edgeQueries(f);
    ASSERT_FALSE(queries.empty());
    std::vector<EdgeNeighbourInfo> expected;
    for (const auto& q : queries)
        expected.push_back(ref::findNeighbourAcrossEdge(*q.panel, q.point, q.direction));
    // The queries of each region, in the order they were listed.
    std::map<const Plate*, std::vector<size_t>> byRegion;
    for (size_t i = 0; i < queries.size(); ++i)
        byRegion[queries[i].panel->region().get()].push_back(i);
    std::vector<std::vector<size_t>> runs;
    for (auto& [region, list] : byRegion)
        runs.push_back(list);
    ASSERT_GT(runs.size(), 2u);
    const auto ask = [&](const std::vector<size_t>& indices, std::vector<EdgeNeighbourInfo>& out) {
        for (size_t i : indices)
            out[i] = queries[i].panel->findNeighbourAcrossEdge(queries[i].point, queries[i].direction);
    };
    const auto same = [&](const std::vector<EdgeNeighbourInfo>& got, const std::vector<size_t>& indices,
                          const char* how) {
        for (size_t i : indices) {
            SCOPED_TRACE(::testing::Message() << how << ", query " << i);
            EXPECT_EQ(got[i].situation, expected[i].situation);
            EXPECT_EQ(got[i].side, expected[i].side);
            EXPECT_TRUE(sameBits(got[i].distance, expected[i].distance))
                << got[i].distance << " vs " << expected[i].distance;
            EXPECT_TRUE(sameBits(got[i].edgeOffset, expected[i].edgeOffset));
        }
    };
    // Each region's queries on a thread of its own.
    for (const auto& run : runs) {
        std::vector<EdgeNeighbourInfo> got(queries.size());
        std::thread([&] { ask(run, got); }).join();
        same(got, run, "a thread of its own");
    }
    // Every region on one fresh thread.
    std::vector<size_t> all;
    for (const auto& run : runs)
        all.insert(all.end(), run.begin(), run.end());
    std::vector<EdgeNeighbourInfo> got(queries.size());
    std::thread([&] { ask(all, got); }).join();
    same(got, all, "one thread for all");
}

// Inside a query scope a panel's queries reuse the region, loops and columns its first query
// gathered: every query of a panel asked in one scope, in random order, with now and then a query
// of another panel between them (which fills the thread's loop lists for its own region), gives
// the plain form's answers bit for bit.
TEST(BarEndReference, QueriesInsideAScopeGiveIdenticalResults)
{
    const ref::SeededFloor f;
    const auto queries = ref::edgeQueries(f);
    ASSERT_FALSE(queries.empty());
    std::map<const subPlate*, std::vector<size_t>> byPanel;
    for (size_t i = 0; i < queries.size(); ++i)
        byPanel[queries[i].panel].push_back(i);
    std::mt19937 random(4711);
    std::uniform_int_distribution<size_t> anyQuery(0, queries.size() - 1);
    std::set<int32_t> types;
    size_t between = 0;
    for (auto& [panel, list] : byPanel) {
        std::shuffle(list.begin(), list.end(), random);
        const subPlate::EdgeQueryScope scope(*panel);
        for (size_t i : list) {
            if (random() % 4 == 0) {
                const auto& other = queries[anyQuery(random)];
                if (other.panel != panel) {
                    const EdgeNeighbourInfo na = other.panel->findNeighbourAcrossEdge(other.point, other.direction);
                    const EdgeNeighbourInfo nb = ref::findNeighbourAcrossEdge(*other.panel, other.point, other.direction);
                    EXPECT_EQ(na.situation, nb.situation);
                    EXPECT_TRUE(sameBits(na.distance, nb.distance));
                    ++between;
                }
            }
            const auto& q = queries[i];
            SCOPED_TRACE(::testing::Message() << "query " << i);
            types.insert(ref::expectPlainAnswers(q));
        }
    }
    EXPECT_GT(between, 100u);
    EXPECT_TRUE(types.count(1));
    EXPECT_TRUE(types.count(256));
}
