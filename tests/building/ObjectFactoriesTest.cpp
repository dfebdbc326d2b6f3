// Factories, chunking and callables bound to components that may be deleted.
#include <gtest/gtest.h>

#include "model/ConsolidatePlateBatch.h"
#include "model/ObjectFactories.h"
#include "model/ObjectFactory.h"
#include "model/Shape3D.h"

using namespace zel;

TEST(ObjectFactories, ChunksOf30KeepATailOf31Together)
{
    // A remainder of up to 31 is kept whole; otherwise 30 are cut off. So 61 gives 30 and then 31,
    // while 32 gives 30 and 2.
    struct Case {
        size_t count;
        std::vector<size_t> chunks;
    } cases[] = {{0, {}}, {1, {1}}, {30, {30}}, {31, {31}}, {32, {30, 2}}, {60, {30, 30}}, {61, {30, 31}}, {91, {30, 30, 31}}};
    for (const Case& c : cases) {
        std::vector<int> records(c.count);
        // Numbered records make a lost, doubled or reordered one show up when the chunks are
        // joined again.
        for (size_t i = 0; i < c.count; ++i) records[i] = int(i);
        std::vector<std::vector<int>> out;
        splitIntoChunksOf30(records, out);
        std::vector<size_t> sizes;
        std::vector<int> joined;
        for (const auto& chunk : out) {
            sizes.push_back(chunk.size());
            joined.insert(joined.end(), chunk.begin(), chunk.end());
        }
        EXPECT_EQ(sizes, c.chunks) << c.count;
        EXPECT_EQ(joined, records) << c.count;
    }
}

TEST(ObjectFactories, FactoriesAndTypeFlags)
{
    EXPECT_EQ(makeShape3D()->getTypeFlag(), 0x1u);
    EXPECT_EQ(makeConsolidatePlateBatch()->getTypeFlag(), 0x800000u);
    auto batch = makeConsolidatePlateBatch();
    EXPECT_NO_THROW(batch->addConsolidateData());
    // Lives on the stack with no shared_ptr owning it, so the call, which needs a shared pointer
    // to its own object, throws.
    ConsolidatePlateBatch unowned;
    EXPECT_THROW(unowned.addConsolidateData(), std::bad_weak_ptr);
    for (uint32_t flag : {0x1u, 0x10u, 0x20u, 0x4000u})
        EXPECT_TRUE(makeObjectByType(flag)) << std::hex << flag;
    VORN::Vector3 v(0.001f, 1.5f, -2.0f);
    // Scales in place by 1000, signs kept: -2 becomes -2000.
    scaleVector3ToMillimetres(v);
    EXPECT_EQ(v, VORN::Vector3(1.0f, 1500.0f, -2000.0f));
}

TEST(ObjectFactories, CallablesIgnoreDeletedAndRemovedComponents)
{
    struct Counter : Shape3D {
        void hit(int n) { hits += n; }
        int hits = 0;
    };
    auto c = makeObject<Counter>();
    Event_Callable<Counter, int> call(3, c, &Counter::hit);
    EXPECT_TRUE(call(2));
    EXPECT_EQ(c->hits, 2);
    // The object is still alive here and only flagged, yet the call must be refused and the count
    // stay at 2.
    c->stateFlags |= BaseObject::kRemoved;
    EXPECT_FALSE(call(5));
    EXPECT_EQ(c->hits, 2);
    // Releases the last owner: the callable keeps no ownership, so it finds the component gone and
    // returns false.
    c.reset();
    EXPECT_FALSE(call(1));
}
