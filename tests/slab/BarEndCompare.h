// The check shared by the bar-end query tests: a panel's edge query and neighbour query give the
// plain form's answers bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "../../bench/slab/SlabBarEndReference.h"

namespace zel::barEndReference {

inline bool sameFloatBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Asks the panel's end treatment and then its neighbour across the edge, each beside the plain
// form, and expects every value to be the same; returns the treatment's type.
inline int32_t expectPlainAnswers(const BarEndQuery& q)
{
    float extraA = -7.0f, extraB = -7.0f;
    int32_t bentA = -7, bentB = -7;
    const BarEndTreatment a = q.panel->queryEdgeEndTreatment(q.point, q.direction, &extraA, &bentA);
    const BarEndTreatment b = queryEdgeEndTreatment(*q.panel, q.point, q.direction, &extraB, &bentB);
    EXPECT_EQ(a.type, b.type);
    EXPECT_TRUE(sameFloatBits(a.shift, b.shift)) << a.shift << " vs " << b.shift;
    EXPECT_TRUE(sameFloatBits(a.valueA, b.valueA));
    EXPECT_TRUE(sameFloatBits(a.valueB, b.valueB));
    EXPECT_TRUE(sameFloatBits(a.length, b.length));
    EXPECT_TRUE(sameFloatBits(extraA, extraB));
    EXPECT_EQ(bentA, bentB);
    const EdgeNeighbourInfo na = q.panel->findNeighbourAcrossEdge(q.point, q.direction);
    const EdgeNeighbourInfo nb = findNeighbourAcrossEdge(*q.panel, q.point, q.direction);
    EXPECT_EQ(na.situation, nb.situation);
    EXPECT_EQ(na.side, nb.side);
    EXPECT_TRUE(sameFloatBits(na.distance, nb.distance)) << na.distance << " vs " << nb.distance;
    EXPECT_TRUE(sameFloatBits(na.edgeOffset, nb.edgeOffset));
    return a.type;
}

}  // namespace zel::barEndReference
