// The panels' bar-end query against the plain form of it beside the bar-end benchmark: on the
// seeded floor of the benchmark every edge query gives the same finish, extra length and bend
// flag, bit for bit, and the floor's queries reach supports, joints, columns and stops alike.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "../../bench/SlabBarEndReference.h"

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
        float extraA = -7.0f, extraB = -7.0f;
        int32_t bentA = -7, bentB = -7;
        const BarEndTreatment a = q.panel->queryEdgeEndTreatment(q.point, q.direction, &extraA, &bentA);
        const BarEndTreatment b = ref::queryEdgeEndTreatment(*q.panel, q.point, q.direction, &extraB, &bentB);
        SCOPED_TRACE(::testing::Message() << q.point.x << "," << q.point.z << " dir " << q.direction.x << ","
                                          << q.direction.z);
        EXPECT_EQ(a.type, b.type);
        EXPECT_TRUE(sameBits(a.shift, b.shift)) << a.shift << " vs " << b.shift;
        EXPECT_TRUE(sameBits(a.valueA, b.valueA));
        EXPECT_TRUE(sameBits(a.valueB, b.valueB));
        EXPECT_TRUE(sameBits(a.length, b.length));
        EXPECT_TRUE(sameBits(extraA, extraB));
        EXPECT_EQ(bentA, bentB);
        const EdgeNeighbourInfo na = q.panel->findNeighbourAcrossEdge(q.point, q.direction);
        const EdgeNeighbourInfo nb = ref::findNeighbourAcrossEdge(*q.panel, q.point, q.direction);
        EXPECT_EQ(na.situation, nb.situation);
        EXPECT_EQ(na.side, nb.side);
        EXPECT_TRUE(sameBits(na.distance, nb.distance));
        EXPECT_TRUE(sameBits(na.edgeOffset, nb.edgeOffset));
        types.insert(a.type);
    }
    // The floor is varied enough to be a fair check: supports, stops and joint ends all occur.
    EXPECT_TRUE(types.count(1));
    EXPECT_TRUE(types.count(256));
    EXPECT_GT(types.size(), 2u);
}
